// piyomaru-export holds one row at a time: under an address-space limit of
// 16 MiB it refuses a hostile segment (every slot pointing at one record
// whose names run to the end: gigabytes of names for a reader that trusts
// them) and writes the largest tables a segment can hold.

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "handoff/segment_writer.h"
#include "handoff/segment_layout.h"
#include "report/export_writer.h"
#include "handoff/segment_reader.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/texts.h"

namespace {

using namespace piyomaru::test_support;

constexpr rlim_t kMemoryLimit = 16 << 20;

struct ReaderRun {
  int status = -1;
  std::string out;
  std::string err;
  long peakKib = -1;  // the reader's peak resident memory
};

// piyomaru-export on the segment in `segmentPath`, as piyomaru starts it,
// with its address space limited to 16 MiB.
ReaderRun runReader(const ScratchFolder& dir, const std::string& segmentPath, int lastIndex, const std::string& format) {
  const std::string outPath = dir / "out", errPath = dir / "err";
  std::vector<std::string> words{PIYOMARU_EXPORT_BINARY, "2", std::to_string(lastIndex), "1995"};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    int segment = ::open(segmentPath.c_str(), O_RDONLY);
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (segment < 0 || out < 0 || err < 0) ::_exit(126);
    ::dup2(segment, 9);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::setenv("PIYOMARU_SEGMENT_FD", "9", 1);
    ::setenv("PIYOMARU_EXPORT_FORMAT", format.c_str(), 1);
    const rlimit limit{kMemoryLimit, kMemoryLimit};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(125);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ReaderRun run;
  int raw = 0;
  rusage usage{};
  if (pid < 0 || ::wait4(pid, &raw, 0, &usage) != pid) return run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = slurp(outPath);
  run.err = slurp(errPath);
  run.peakKib = usage.ru_maxrss;
  return run;
}

// The hostile segment: 32767 slots of 0x0101, each the offset of a record
// inside the slots, whose names start there and end at the last byte.
std::string hostileSegment() {
  std::string segment(piyomaru::kSegmentSize, '\x01');
  segment[0] = segment[1] = '\0';
  segment[piyomaru::kSegmentSize - 1] = '\0';
  return segment;
}

struct Table {
  const char* what;
  std::size_t count;
  std::size_t nameBytes;
};

// The image the run builds of `count` entries with names of `nameBytes`
// half-width katakana (three bytes each in UTF-8), and the text the reader
// must write for it.
std::string validSegment(const Table& t, const std::string& format, std::string* expected) {
  std::vector<piyomaru::EntryRecord> entries(t.count);
  std::vector<piyomaru::EntryRecord*> pointers;
  for (std::size_t i = 0; i < t.count; ++i) {
    entries[i].owner = std::string(t.nameBytes, '\xB1');
    entries[i].knight = std::string(t.nameBytes, '\xB2');
    entries[i].pilot = std::string(t.nameBytes, '\xB3');
    entries[i].rank = static_cast<int16_t>(i);
    pointers.push_back(&entries[i]);
  }
  std::optional<std::string> image = piyomaru::buildSegmentImage(pointers, true);
  if (!image) return "";
  piyomaru::StringOutputStream text;
  std::vector<const piyomaru::EntryRecord*> rows(pointers.begin(), pointers.end());
  piyomaru::writeExport(text, format == "json" ? piyomaru::ExportFormat::kJson : piyomaru::ExportFormat::kCsv, rows,
                        true);
  *expected = text.text();
  return *image;
}

TEST(ExportMemory, HostileSegmentIsRefusedAndLargestTablesAreWrittenIn16MiB) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves far more address space than any limit worth testing";
#endif
  ScratchFolder dir;
  spill(dir / "hostile", hostileSegment());
  for (const char* format : {"csv", "json"}) {
    ReaderRun run = runReader(dir, dir / "hostile", 32766, format);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "piyomaru-export: malformed segment: 32767 entries with their records and names do not fit in the "
              "segment\n");
    EXPECT_LT(run.peakKib * 1024, static_cast<long>(kMemoryLimit));
    std::printf("hostile segment, %s: peak resident %ld KiB\n", format, run.peakKib);
  }

  const Table tables[] = {
      {"most entries (empty names)", 1456, 0},
      {"most entries with 16-byte names", 704, 16},
      {"one entry, the longest row", 1, 21829},
  };
  for (const Table& t : tables) {
    for (const char* format : {"csv", "json"}) {
      std::string expected;
      const std::string segment = validSegment(t, format, &expected);
      ASSERT_EQ(segment.size(), piyomaru::kSegmentSize) << t.what;
      spill(dir / "segment", segment);
      ReaderRun run = runReader(dir, dir / "segment", static_cast<int>(t.count) - 1, format);
      EXPECT_EQ(run.status, 0) << t.what << ": " << run.err;
      EXPECT_TRUE(run.out == expected) << t.what << " " << format << ": " << run.out.size() << " bytes, not "
                                       << expected.size();
      EXPECT_LT(run.peakKib * 1024, static_cast<long>(kMemoryLimit));
      std::printf("%s, %s: %zu bytes written, peak resident %ld KiB\n", t.what, format, run.out.size(), run.peakKib);
    }
  }
}

TEST(ExportMemory, ArgumentsQuotedInMessagesShowControlBytesAsQuestionMarks) {
  ScratchFolder dir;
  Outcome o = runArgs(dir.path(), {PIYOMARU_EXPORT_BINARY, "2", "0", "19\x1B]0;owned\x07\nforged"});
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err, "piyomaru-export: marker '19?]0;owned??forged' is not 1995: not started by piyomaru\n");
}

}  // namespace
