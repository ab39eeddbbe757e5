/*
 * Drives the whole program through runPiyomaru with a fake file system and a fake process
 * launcher, then checks what reached the output program and how its end changed the run's exit
 * status. The launcher is told beforehand how the child will end, and afterwards holds the
 * arguments and segment it was given. Most tests go through one helper that gathers status, both
 * streams and the launcher calls; where the table matters, the segment is decoded again with the
 * reader's own functions, so writer and reader are checked against each other.
 */
#include "driver/handoff.h"

#include <gtest/gtest.h>

#include "core/sjis_literal.h"
#include "support/texts.h"

#include "handoff/segment_reader.h"
#include "input/test_lines.h"
#include "platform/fake_file_system.h"
#include "platform/fake_process_launcher.h"

namespace piyomaru {
namespace {

using test_lines::standardLine;

using test_support::kPrefix;

struct HandOffRun {
  int status;
  std::string out;
  std::string err;
  std::vector<FakeProcessLauncher::Call> calls;
};

// The outcome has to be set before the run, since the launcher answers with it during the
// hand-off. By default the child starts and exits with status 0, so a test names an outcome only
// when the failure path matters.
HandOffRun run(const std::vector<std::string>& args, const std::string& results,
               ChildOutcome outcome = {true, "", true, 0, 0}) {
  FakeFileSystem fs;
  fs.addFile("r.txt", results);
  StringOutputStream out, err;
  FakeProcessLauncher processes;
  processes.outcome = outcome;
  RunIo io{fs, processes, out, err};
  int status = runPiyomaru(args, io);
  return {status, out.text(), err.text(), processes.calls};
}

// The lines stand in neither rank order nor its reverse: sorting gives HIGH, MID, LOW, so a table
// left unsorted cannot pass for a sorted one. MID has no pilot, which covers an empty name in the
// segment.
const std::string kThree = standardLine("LOW", "P1", "K1", " 10  1 1--", "01000") +
                           standardLine("HIGH", "P2", "K2", " 30 25 9 4", "50000") +
                           standardLine("MID", "", "K3", " 20 10 5--", "20000");

// Uses EXPECT because the ASSERT macros need a function returning void; after a failure the caller
// still gets whatever was decoded. The views in `argv` borrow the strings of `call`.
std::vector<EntryRecord> decoded(const FakeProcessLauncher::Call& call) {
  std::vector<EntryRecord> entries;
  std::string error;
  std::vector<std::string_view> argv(call.argv.begin(), call.argv.end());
  HandOffArguments where;
  EXPECT_TRUE(parseHandOffArguments(argv, &where, &error)) << error;
  EXPECT_TRUE(decodeSegmentTable(call.segment, where, &entries, &error)) << error;
  return entries;
}

// -O and --format both name where the ranking goes; -O wins, in either
// order: the program gets the table and standard output stays empty.
TEST(HandOff, OutputProgramWinsOverFormat) {
  for (const auto& args : {std::vector<std::string>{"-SK", "--format=csv", "-Oexporter", "r.txt"},
                           std::vector<std::string>{"-Oexporter", "--format=json", "r.txt"}}) {
    HandOffRun r = run(args, kThree);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    // Stops the test here when nothing was launched, before `calls[0]` is read.
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(decoded(r.calls[0]).size(), 3u);
    EXPECT_TRUE(r.err.ends_with(kPrefix + sjis<"おしまい\n">)) << r.err;
  }
}

TEST(HandOff, SortedTableReachesTheProgramInRankOrder) {
  HandOffRun r = run({"-SK", "-Oexporter", "r.txt"}, kThree);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  ASSERT_EQ(r.calls.size(), 1u);
  // The two 2s are unrelated: the first is the byte offset of the entries array, the second the
  // last index, 3 entries - 1. A fourth entry would change only the second, to 3.
  EXPECT_EQ(r.calls[0].argv, (std::vector<std::string>{"exporter", "2", "2", "1995"}));
  EXPECT_EQ(r.calls[0].segment.size(), 65536u);
  std::vector<EntryRecord> entries = decoded(r.calls[0]);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].owner, "HIGH");
  EXPECT_EQ(entries[0].knight, "K2");
  EXPECT_EQ(entries[0].pilot, "P2");
  EXPECT_EQ(entries[0].bouts, 30);
  EXPECT_EQ(entries[0].wins, 25);
  EXPECT_EQ(entries[0].recordExtra, 4);
  EXPECT_EQ(entries[0].credits, 50000);
  EXPECT_EQ(entries[1].owner, "MID");
  EXPECT_EQ(entries[1].pilot, "");
  EXPECT_EQ(entries[2].owner, "LOW");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(entries[i].rank, i);
  // Nothing is said between sorting and the end.
  EXPECT_TRUE(r.err.ends_with(kPrefix + sjis<"並べかえちゅう\n"> + kPrefix + sjis<"おしまい\n">)) << r.err;
}

TEST(HandOff, UnsortedTableKeepsMergeOrderWithoutRanks) {
  HandOffRun r = run({"-Oexporter", "r.txt"}, kThree);
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.calls.size(), 1u);
  std::vector<EntryRecord> entries = decoded(r.calls[0]);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].owner, "LOW");
  EXPECT_EQ(entries[1].owner, "HIGH");
  EXPECT_EQ(entries[2].owner, "MID");
  // Without -SK there are no sort keys, so the image is built unranked and the entries decode with
  // rank -1 rather than a position from 0.
  for (const EntryRecord& e : entries) EXPECT_EQ(e.rank, -1);
  EXPECT_EQ(r.err.find(sjis<"並べかえちゅう">), std::string::npos);
}

TEST(HandOff, NothingOnStandardOutputWhateverTheTableSwitches) {
  HandOffRun r = run({"-DW", "-RH", "-SK", "-Oexporter", "r.txt"}, kThree);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.calls.size(), 1u);
  HandOffRun frameless = run({"-T", "-Oexporter", "r.txt"}, kThree);
  EXPECT_EQ(frameless.out, "");
}

TEST(HandOff, HowTheProgramEndedDecidesTheExitStatus) {
  const std::string finished = kPrefix + sjis<"並べかえちゅう\n"> + kPrefix + sjis<"おしまい\n">;
  // A child that did not exit counts as killed while `crashStatus` is 0, and its signal is
  // reported; any other value there is reported as a crash in hex.
  auto outcome = [](bool started, const char* error, bool exited, std::int64_t exitStatus, int signal,
                    std::uint32_t crashStatus = 0) {
    ChildOutcome o;
    o.started = started;
    o.error = error;
    o.exited = exited;
    o.exitStatus = exitStatus;
    o.signal = signal;
    o.crashStatus = crashStatus;
    return o;
  };
  struct Case {
    const char* what;
    ChildOutcome outcome;
    // The run's own status, not the child's: an exit status of 3 still makes it 1.
    int status;
    std::string tail;  // the end of the error stream
  } cases[] = {
      {"success", outcome(true, "", true, 0, 0), 0, finished},
      {"exit 3",
       outcome(true, "", true, 3, 0),
       1,
       kPrefix + sjis<"並べかえちゅう\n"> + kPrefix + sjis<"外部ぷろぐらむが失敗したよ(T_T) - 'exporter': 終了ステータス 3\n"> +
           kPrefix + sjis<"おしまい\n">},
      {"killed",
       outcome(true, "", false, 0, 9),
       1,
       kPrefix + sjis<"並べかえちゅう\n"> + kPrefix + sjis<"外部ぷろぐらむが失敗したよ(T_T) - 'exporter': シグナル 9\n"> + kPrefix +
           sjis<"おしまい\n">},
      {"exit 0xBFFFFFFF (a Windows status below the crashes)",
       outcome(true, "", true, 0xBFFFFFFF, 0),
       1,
       kPrefix + sjis<"並べかえちゅう\n"> + kPrefix + sjis<"外部ぷろぐらむが失敗したよ(T_T) - 'exporter': 終了ステータス 3221225471\n"> +
           kPrefix + sjis<"おしまい\n">},
      {"crashed (Windows)",
       outcome(true, "", false, 0, 0, 0xC0000005),
       1,
       kPrefix + sjis<"並べかえちゅう\n"> + kPrefix + sjis<"外部ぷろぐらむが失敗したよ(T_T) - 'exporter': 終了ステータス 0xC0000005\n"> +
           kPrefix + sjis<"おしまい\n">},
      {"not found",
       outcome(false, "No such file or directory", false, 0, 0),
       1,
       kPrefix + sjis<"外部ぷろぐらむを起動できないよ(T_T) - 'exporter': No such file or directory\n"> + kPrefix +
           sjis<"おしまい\n">},
  };
  for (const Case& c : cases) {
    HandOffRun r = run({"-SK", "-Oexporter", "r.txt"}, kThree, c.outcome);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    // Only the end of the stream is compared, so messages printed before the sorting do not matter
    // here.
    EXPECT_TRUE(r.err.ends_with(c.tail)) << c.what << "\n" << r.err;
  }
}

TEST(HandOff, TableTooLargeStartsNothing) {
  // Full-length names: 91 bytes of segment an entry, so 720 fit and 721 do not.
  auto table = [](int count) {
    // Counting from 100000000 keeps the owners distinct and 14 bytes long, so the entries stay
    // separate and equal in size. 720 of them take 65520 bytes, which fits the 65536-byte segment
    // behind the 2-byte offset; 721 would take 65611.
    std::string lines;
    for (int i = 0; i < count; ++i)
      lines += standardLine("owner" + std::to_string(100000000 + i), std::string(16, 'p'), std::string(16, 'k'));
    return lines;
  };
  HandOffRun r = run({"-SK", "-Oexporter", "r.txt"}, table(721));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // The image is built before the launcher is called, so a table that does not fit returns early.
  EXPECT_TRUE(r.calls.empty());
  EXPECT_TRUE(r.err.ends_with(kPrefix + sjis<"表が大きすぎて外部ぷろぐらむに渡せないよ(T_T)\n"> + kPrefix + sjis<"おしまい\n">))
      << r.err;

  HandOffRun fits = run({"-SK", "-Oexporter", "r.txt"}, table(720));
  EXPECT_EQ(fits.status, 0);
  ASSERT_EQ(fits.calls.size(), 1u);
  EXPECT_EQ(fits.calls[0].argv[2], "719");
}

}  // namespace
}  // namespace piyomaru

namespace piyomaru {
namespace {

TEST(HandOff, ProgramNameInTheMessageIsShownInCodePage932) {
  FakeFileSystem fs;
  fs.addFile("r.txt", kThree);
  StringOutputStream out, err;
  FakeProcessLauncher processes;
  processes.outcome = {false, "No such file or directory", false, 0, 0};
  // Builds its own RunIo because the helper above leaves the locale flag at its default. The name
  // goes in as six UTF-8 bytes and must come out in the message as four bytes of code page 932.
  RunIo io{fs, processes, out, err, /*localeUtf8=*/true};
  // "ぷろ" as the file system (a UTF-8 locale) holds it.
  EXPECT_EQ(runPiyomaru({"-SK", "-O\xE3\x81\xB7\xE3\x82\x8D", "r.txt"}, io), 1);
  EXPECT_NE(err.text().find(kPrefix + sjis<"外部ぷろぐらむを起動できないよ(T_T) - 'ぷろ': No such file or directory\n">),
            std::string::npos)
      << err.text();
}

}  // namespace
}  // namespace piyomaru
