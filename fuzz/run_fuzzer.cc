// A whole run through runPiyomaru on the fake file system and the fake
// process launcher: random switches over random files.
//
// Input: a control byte, then sections separated by NUL bytes. The first
// section holds the arguments, one per line (the first 24 of them, each cut
// to 128 bytes); every further section is one file of the fake file system:
// its path up to the first line end, then its contents (a path that ends in
// "/" makes a directory).
//   control bits 0-1  how many bytes each read of a file hands over (a size, or
//                     a cycle of sizes)
//   control bit 2     the locale is UTF-8
//   control bits 3-4  how the external program ends: exit 0, cannot start,
//                     exit 1, killed by a signal
//   control bit 5     --format output goes to a stream of its own
//   control bit 6     file trouble: the first file fails to read halfway, the
//                     second does not open, and listed files vanish
//   control bit 7     standard output fails after 100 bytes
//
// The run never leaves the fakes: it is handed no other file system and no
// other launcher, and the fuzz build links none of the real ones. What the
// launcher was asked to start must be the O switch's program, once, and the
// table it was handed must decode.

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "core/exit_status.h"
#include "driver/messages.h"
#include "driver/run.h"
#include "fuzz_check.h"
#include "handoff/segment_check.h"
#include "handoff/segment_layout.h"
#include "handoff/segment_reader.h"
#include "platform/fake_file_system.h"
#include "platform/fake_process_launcher.h"
#include "platform/output_stream.h"

namespace piyomaru::fuzz {
namespace {

// Switches and a few files, a quoted record among them, fit in 8 KiB.
constexpr std::size_t kMaxInput = 8 * 1024;
// The sizes the reads of a file hand over, in turn: single bytes among longer
// reads rather than a whole file a byte at a time.
const std::vector<std::size_t> kChunkCycles[] = {{65536}, {1, 254}, {7}, {255, 1, 2}};
constexpr std::size_t kStdoutLimit = 100;
// Every switch once and a few file names. Further arguments would only
// repeat one: a switch given again, or a pattern that reads every file it
// matches once more.
constexpr std::size_t kMaxArguments = 24;
// A longer argument shows nothing new; it only lengthens every message that
// quotes it (with --check, a sort-key string is quoted once for each idle key).
constexpr std::size_t kMaxArgumentBytes = 128;

// An output stream that collects what it is given, on a disk that fills up
// after `limit` bytes. It writes into `text`, a buffer that the caller keeps
// from input to input, so that a run's output takes no memory of its own.
class CollectingOutputStream : public OutputStream {
 public:
  CollectingOutputStream(std::string& text, std::size_t limit) : text_(text), limit_(limit) { text_.clear(); }
  void write(std::string_view bytes) override {
    if (failed_) return;
    if (text_.size() + bytes.size() > limit_) {
      text_.append(bytes.substr(0, limit_ - text_.size()));
      recordFailure(ENOSPC);
      return;
    }
    text_.append(bytes);
  }
  bool flush() override { return !failed_; }
  const std::string& text() const { return text_; }

 private:
  std::string& text_;
  std::size_t limit_;
};

// The parts of `text` between the separators, into `parts` (a vector kept
// from input to input, so that splitting takes no memory of its own).
void split(std::string_view text, char separator, std::vector<std::string_view>& parts) {
  parts.clear();
  for (;;) {
    const std::size_t end = text.find(separator);
    parts.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

// What the switches ask for, read the way the run reads them.
struct Requested {
  std::string program;        ///< the O switch's program; empty without one
  bool exportFormat = false;  ///< --format: CSV, JSON, Markdown or HTML instead of the table
  char displayMode = 0;       ///< the D switch's letter
};

Requested requestedBy(const std::vector<std::string>& args) {
  Requested requested;
  for (const std::string& arg : args) {
    if (arg.empty() || arg[0] != '-' || arg == "--") break;
    if (arg == "--format=csv" || arg == "--format=json" || arg == "--format=markdown" || arg == "--format=html") {
      requested.exportFormat = true;
      continue;
    }
    if (arg.size() > 2 && (arg[1] == 'O' || arg[1] == 'o')) requested.program = arg.substr(2);
    if (arg.size() > 1 && (arg[1] == 'D' || arg[1] == 'd')) requested.displayMode = arg.size() > 2 ? arg[2] : '\0';
  }
  return requested;
}

// The bytes of one line of the table in the layout of `displayMode`, its
// line end included.
std::size_t rowBytes(char displayMode) {
  switch (displayMode) {
    case 'A': case 'a': case 'F': case 'f': return 78;
    case 'O': case 'o': return 80;
    case 'W': case 'w': return 79;
    default: return 77;  // the default layout, B and N
  }
}

bool isControlByte(char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7F'; }

// The table's rules, label line and rows all have the width of its layout,
// and a row's only control byte is its line end: whatever the names hold
// (a quoted field may hold a line end, a file any escape sequence), they show
// as '?'.
void checkTable(const std::string& table, char displayMode) {
  const std::size_t row = rowBytes(displayMode);
  FUZZ_CHECK(table.size() % row == 0);
  for (std::size_t i = 0; i < table.size(); ++i)
    FUZZ_CHECK(isControlByte(table[i]) == (i % row == row - 1) && (i % row != row - 1 || table[i] == '\n'));
}

bool isUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// Every message line after the banner carries the program prefix, but the
// out-of-memory report, which has none; what a message quotes never splits
// it, and no message holds a control byte but its line end.
void checkMessages(const std::string& err) {
  for (char c : err) FUZZ_CHECK(c == '\n' || !isControlByte(c));
  const std::string_view banner = kBanner;
  FUZZ_CHECK(std::string_view(err).starts_with(banner) && err.size() > banner.size() && err[banner.size()] == '\n');
  FUZZ_CHECK(err.back() == '\n');
  std::string_view rest = std::string_view(err).substr(banner.size() + 1);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    FUZZ_CHECK(beginsWith(line, kMessagePrefix) || beginsWith(line, kMsgOutOfMemory));
    rest.remove_prefix(end + 1);
  }
}

bool endsWithMessage(const std::string& err, std::string_view message) {
  const std::string_view text = err;
  const std::string_view prefix = kMessagePrefix;
  if (!text.ends_with('\n')) return false;
  const std::string_view line = text.substr(0, text.size() - 1);
  return line.ends_with(message) && line.substr(0, line.size() - message.size()).ends_with(prefix);
}

void checkHandOff(const FakeProcessLauncher::Call& call) {
  FUZZ_CHECK(call.argv.size() == 4);
  FUZZ_CHECK(call.argv[3] == kHandOffMarker);
  FUZZ_CHECK(call.segment.size() == kSegmentSize);
  const std::vector<std::string_view> argv(call.argv.begin(), call.argv.end());
  HandOffArguments where;
  std::string error;
  FUZZ_CHECK(parseHandOffArguments(argv, &where, &error));
  FUZZ_CHECK(where.lastIndex >= 0);
  // The reader takes exactly the layout the run writes.
  FUZZ_CHECK(checkSegmentLayout(call.segment, where, &error));
  std::vector<EntryRecord> entries;
  FUZZ_CHECK(decodeSegmentTable(call.segment, where, &entries, &error));
  FUZZ_CHECK(entries.size() == static_cast<std::size_t>(where.lastIndex) + 1);
  for (const EntryRecord& entry : entries) {
    FUZZ_CHECK(entry.owner.size() <= 14 && entry.pilot.size() <= 16 && entry.knight.size() <= 16);
  }
}

}  // namespace
}  // namespace piyomaru::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace piyomaru;
  using namespace piyomaru::fuzz;
  if (size == 0 || size > kMaxInput) return 0;
  const uint8_t control = data[0];
  static std::vector<std::string_view> sections, lines;
  split(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), '\0', sections);
  split(sections[0], '\n', lines);

  std::size_t argCount = lines.size();
  if (lines.back().empty()) --argCount;  // the line end of the last argument
  argCount = std::min(argCount, kMaxArguments);
  std::vector<std::string> args;
  args.reserve(argCount);
  for (std::size_t i = 0; i < argCount; ++i) args.emplace_back(lines[i].substr(0, kMaxArgumentBytes));

  FakeFileSystem files;
  files.setChunkSizes(kChunkCycles[control & 3]);
  std::vector<std::string> paths;  // the first two files: the ones that file trouble strikes
  for (std::size_t i = 1; i < sections.size(); ++i) {
    const std::size_t end = sections[i].find('\n');
    const std::string path(sections[i].substr(0, end));
    const std::string_view contents = end == std::string_view::npos ? std::string_view() : sections[i].substr(end + 1);
    if (!path.empty() && path.back() == '/') {
      files.addDirectory(path.substr(0, path.size() - 1));
      continue;
    }
    files.addFileBorrowing(path, contents);
    if (paths.size() < 2) paths.push_back(path);
  }
  const bool fileTrouble = (control & 0x40) != 0;
  if (fileTrouble) {
    if (paths.size() > 0) files.failReadAfter(paths[0], sections[1].size() / 2, "Input/output error");
    if (paths.size() > 1) files.failOpen(paths[1], "Permission denied");
    files.vanishAfterListing();
  }

  FakeProcessLauncher launcher;
  const int ending = (control >> 3) & 3;
  if (ending == 1) launcher.outcome = ChildOutcome{false, "No such file or directory", false, 0, 0};
  if (ending == 2) launcher.outcome = ChildOutcome{true, "", true, 1, 0};
  if (ending == 3) launcher.outcome = ChildOutcome{true, "", false, 0, 9};

  // The streams' buffers, kept from input to input.
  static std::string outText, errText, rawText;
  CollectingOutputStream out(outText, (control & 0x80) ? kStdoutLimit : kMaxInput * 64);
  CollectingOutputStream err(errText, std::string::npos);
  CollectingOutputStream raw(rawText, std::string::npos);
  RunIo io{files, launcher, out, err};
  // One processor: threads read the files ahead only where --jobs asks for
  // them. Starting them costs more than the rest of a short run, and the
  // read-ahead takes the same steps with any number of them.
  io.processors = 1;
  io.localeUtf8 = (control & 4) != 0;
  // The conversion of names for messages is set up once, not for every run.
  static const LocaleTextConverter utf8Names(true), plainNames(false);
  io.names = io.localeUtf8 ? &utf8Names : &plainNames;
  if (control & 0x20) io.rawOut = &raw;

  const int status = runPiyomaru(args, io);

  FUZZ_CHECK(status == kExitCompleted || status == kExitFailure || status == kExitDivisionByZero ||
             status == kExitFormulaOverflow || status == kExitNoEntry);
  FUZZ_CHECK(launcher.calls.size() <= 1);
  if (out.failed()) FUZZ_CHECK(status == kExitFailure);

  const bool information = !args.empty() && (args[0] == "--help" || args[0] == "--version");
  if (information) {
    FUZZ_CHECK(err.text().empty() || status == kExitFailure);
    FUZZ_CHECK(launcher.calls.empty() && raw.text().empty());
    return 0;
  }
  checkMessages(err.text());

  // The external program, when there is one, is the O switch's, started once
  // the table is complete; nothing then goes to standard output.
  const Requested requested = requestedBy(args);
  const std::string& program = requested.program;
  if (!launcher.calls.empty()) {
    FUZZ_CHECK(!program.empty());
    FUZZ_CHECK(launcher.calls[0].argv[0] == program);
    FUZZ_CHECK(out.text().empty() && raw.text().empty());
    checkHandOff(launcher.calls[0]);
    if (ending != 0) FUZZ_CHECK(status == kExitFailure);
  }
  if (program.empty()) FUZZ_CHECK(launcher.calls.empty());

  switch (status) {
    case kExitNoEntry:
      FUZZ_CHECK(endsWithMessage(err.text(), kMsgNoEntry));
      FUZZ_CHECK(launcher.calls.empty() && out.text().empty() && raw.text().empty());
      break;
    case kExitDivisionByZero:
    case kExitFormulaOverflow:
      // The formula ends the run while the files are read: nothing of the ranking is out.
      FUZZ_CHECK(launcher.calls.empty() && out.text().empty() && raw.text().empty());
      break;
    case kExitCompleted:
      FUZZ_CHECK(endsWithMessage(err.text(), kMsgFinished));
      if (program.empty()) FUZZ_CHECK(launcher.calls.empty());
      else FUZZ_CHECK(launcher.calls.size() == 1);
      break;
    default:
      break;
  }
  // What went to standard output: the table, or an export, which is UTF-8
  // whatever bytes the names held.
  if (!io.rawOut || !requested.exportFormat) FUZZ_CHECK(raw.text().empty());
  if (launcher.calls.empty() && (status == kExitCompleted || status == kExitFailure) && !out.failed()) {
    if (requested.exportFormat) {
      FUZZ_CHECK(isUtf8(io.rawOut ? raw.text() : out.text()));
      if (io.rawOut) FUZZ_CHECK(out.text().empty());
    } else {
      if (status == kExitCompleted) FUZZ_CHECK(!out.text().empty());
      if (!out.text().empty()) checkTable(out.text(), requested.displayMode);
    }
  }
  return 0;
}
