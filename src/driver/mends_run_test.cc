// Whole runs that must not lose a file, a switch, an entry or a figure
// without a word.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/sjis_literal.h"
#include "driver/test_run.h"
#include "input/test_lines.h"
#include "support/texts.h"

namespace piyomaru {
namespace {

using test_lines::quotedEntry;
using test_lines::standardLine;
using test_lines::unrankedLine;
using test_lines::wideLine;
using test_run::run;
using test_run::RunResult;

using test_support::kPrefix;

// Builds one whole line of the error stream. The name and the reason are spliced in as the bytes
// they are, and only the fixed text around them is converted to Shift-JIS. The wording is spelled
// out here rather than taken from messages.h, so a changed message fails these tests.
std::string cannotOpen(const std::string& name, const std::string& reason) {
  return kPrefix + sjis<"ふぁいるが開けないよ(T_T) - \""> + name + "\": " + reason + "\n";
}

std::string reading(const std::string& name) { return kPrefix + sjis<"読み込み中 -> \""> + name + "\"\n"; }

// A name that cannot be opened costs status 1 but the other files are still read. A pattern that
// matches nothing, or whose directory does not exist, leaves status 0 and no error line. With no
// entry read at all the status is 255, which outranks the 1.
TEST(ResultFileNames, ThatNameNoFileAreReportedAndTheRunGoesOn) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;  // what the error stream holds after the configuration message
  } cases[] = {
      {{"missing.txt", "a.txt"}, 1, cannotOpen("missing.txt", "No such file or directory") + reading("a.txt")},
      {{"a.txt", "dir"}, 1, reading("a.txt") + cannotOpen("dir", "Is a directory")},
      {{"loop", "a.txt"}, 1, cannotOpen("loop", "Too many levels of symbolic links") + reading("a.txt")},
      {{"shut/a.txt", "a.txt"}, 1, cannotOpen("shut/a.txt", "Permission denied") + reading("a.txt")},
      {{"locked/*.txt", "a.txt"}, 1, cannotOpen("locked/", "Permission denied") + reading("a.txt")},
      {{"nothing*.txt", "a.txt"}, 0, reading("a.txt")},
      {{"nowhere/*.txt", "a.txt"}, 0, reading("a.txt")},
      {{"a.txt/*.txt", "a.txt"}, 0, reading("a.txt")},
      {{"missing.txt"}, 255, cannotOpen("missing.txt", "No such file or directory")},
  };
  for (const Case& c : cases) {
    FakeFileSystem fs;
    fs.addFile("a.txt", standardLine("A", "P", "K"));
    fs.addFile("dir/b.txt", standardLine("B", "P", "K"));
    fs.addFile("locked/c.txt", standardLine("C", "P", "K"));
    fs.failLookup("loop", FileError{false, "Too many levels of symbolic links"});
    fs.failLookup("shut/a.txt", FileError{false, "Permission denied"});
    fs.failListing("locked/", FileError{false, "Permission denied"});
    RunResult r = run(fs, c.args);
    const std::string what = c.args[0];
    EXPECT_EQ(r.status, c.status) << what;
    // No piyomaru.dat is added, so the run reports that the configuration is absent. The
    // comparison starts right after that line.
    const std::string afterConfiguration = kPrefix + sjis<"環境ふぁいるがないよん\n">;
    const std::size_t start = r.err.find(afterConfiguration);
    // This has to stop the test: npos plus the length would wrap round to a small offset, and the
    // next check would compare unrelated text.
    ASSERT_NE(start, std::string::npos) << what;
    // Only as many bytes as expected are compared, so later messages do not matter, while an
    // unexpected line before or between the expected ones shifts the text and fails.
    EXPECT_EQ(r.err.substr(start + afterConfiguration.size(), c.err.size()), c.err) << what << "\n" << r.err;
  }
}

// An unknown switch gives 1, and a missing file beside it leaves it at 1. Having no entry gives
// 255, and a failing formula has its own status: "-C1 0/" divides 1 by 0 and ends with 131, while
// the constant 99999999999 is too large and ends with 132.
TEST(UnknownSwitch, EndsTheRunWithStatus1UnlessSomethingWorseHappens) {
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"a.txt"}, 0},
      {{"-X", "a.txt"}, 1},
      {{"-", "a.txt"}, 1},
      {{"-X", "missing.txt", "a.txt"}, 1},
      {{"-X"}, 255},
      {{"-X", "-C1 0/", "a.txt"}, 131},
      {{"-X", "-C99999999999", "a.txt"}, 132},
  };
  for (const Case& c : cases) {
    FakeFileSystem fs;
    fs.addFile("a.txt", standardLine("A", "P", "K"));
    RunResult r = run(fs, c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0];
    // Picks the cases that open with "-X" or a lone "-", which is itself reported as an unknown
    // switch. The case that starts with a file name has no message to look for.
    if (c.args[0][0] == '-' && c.args[0].size() <= 2) {
      EXPECT_NE(r.err.find(kPrefix + sjis<"スイッチがわかんない(T_T) - '"> + c.args[0] + "'\n"), std::string::npos);
    }
  }
}

TEST(PilotFilter, DropsBlankAndFullWidthBlankPilotsOfEveryLayout) {
  // Two full-width spaces, each the Shift-JIS byte pair 81 40.
  const std::string fullWidthBlanks = "\x81\x40\x81\x40";
  struct Case {
    const char* what;
    std::string line;
  } cases[] = {
      {"wide, blank", wideLine("NOPILOT", "", "K")},
      {"wide, full-width blank", wideLine("NOPILOT", fullWidthBlanks, "K")},
      {"standard, blank", standardLine("NOPILOT", "", "K")},
      {"standard, full-width blank", standardLine("NOPILOT", fullWidthBlanks, "K")},
      {"standard, dead pilot", standardLine("NOPILOT", "P", "K", " 25 1512--", "34500", sjis<"死 ">)},
      {"unranked, blank", unrankedLine("NOPILOT", "", "K")},
      {"unranked, full-width blank", unrankedLine("NOPILOT", fullWidthBlanks, "K")},
      {"quoted, empty", quotedEntry("1200,300", "NOPILOT", "", "K")},
      {"quoted, full-width blank", quotedEntry("1200,300", "NOPILOT", fullWidthBlanks, "K")},
  };
  // Each line is run twice. The run without -K proves that the line becomes an entry, so its
  // absence with -K is the filter's doing and not a line that failed to parse. The dead pilot has
  // a name, P, and is dropped all the same.
  for (const Case& c : cases) {
    FakeFileSystem fs;
    // The entry with a pilot keeps the filtered table from being empty, which would end the run
    // with 255 instead of 0.
    fs.addFile("r.txt", standardLine("WITHPILOT", "P", "K") + c.line);
    RunResult without = run(fs, {"r.txt"});
    EXPECT_NE(without.out.find("NOPILOT"), std::string::npos) << c.what;
    RunResult with = run(fs, {"-K", "r.txt"});
    EXPECT_EQ(with.status, 0) << c.what;
    EXPECT_NE(with.out.find("WITHPILOT"), std::string::npos) << c.what;
    EXPECT_EQ(with.out.find("NOPILOT"), std::string::npos) << c.what << "\n" << with.out;
  }
}

TEST(WildcardMatches, AreReadInNaturalOrderSoTheLastWeekWins) {
  FakeFileSystem fs;
  // The same owner each week; the credits tell which week the table shows.
  fs.addFile("week1.txt", standardLine("A", "P", "K", " 25 1512--", "10001"));
  fs.addFile("week2.txt", standardLine("A", "P", "K", " 25 1512--", "10002"));
  // Plain byte order would read week1, week10, week2, and the table would then show 10002.
  fs.addFile("week10.txt", standardLine("A", "P", "K", " 25 1512--", "10010"));
  RunResult r = run(fs, {"week*.txt"});
  EXPECT_EQ(r.status, 0);
  // The three lines are searched for as one string, so their order is checked and also that
  // nothing comes between them.
  EXPECT_NE(r.err.find(reading("week1.txt") + reading("week2.txt") + reading("week10.txt")), std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("|10010|"), std::string::npos) << r.out;
}

TEST(EncodingNotices, FollowTheFileTheyAreAbout) {
  const std::string utf8Owner = "\xE3\x82\x84\xE3\x81\xBE\xE3\x81\xA0";  // やまだ in UTF-8
  const std::string looksUtf8 = sjis<"ふぁいるが UTF-8 みたいだよ(・_・) - \"">;
  FakeFileSystem fs;
  fs.addFile("u8.txt", standardLine(utf8Owner, "P", "K"));
  fs.addFile("bom.txt", "\xEF\xBB\xBF" + standardLine("B", "P", "K"));
  // The length is given because the text holds a NUL: a byte order mark FF FE, then "|" as 7C 00.
  // Built from the bare literal, the string would lose its last byte.
  fs.addFile("u16.txt", std::string("\xFF\xFE|\0", 4));
  fs.addFile("sjis.txt", standardLine(sjis<"やまだ">, "P", "K"));
  // The record of zeros makes -CWF/ fail with 131, the status of a division by zero, before the
  // file is read to its end. Its owner is in UTF-8, so a full reading would have earned a notice.
  fs.addFile("zero.txt", standardLine(utf8Owner, "P", "K", "  0  012--"));
  fs.addFile("piyomaru.dat", "=G" + utf8Owner + "\n");
  RunResult r = run(fs, {"u8.txt", "bom.txt", "u16.txt", "sjis.txt"});
  EXPECT_EQ(r.status, 0);  // a notice changes no exit status
  // One unbroken stretch of the error stream: each notice directly follows the reading line of its
  // own file. The line for sjis.txt is followed at once by the closing message, so real Shift-JIS
  // earns no notice.
  const std::string expected =
      kPrefix + sjis<"読み込み中 -> 環境ふぁいる\"piyomaru.dat\"\n"> + kPrefix + looksUtf8 +
      sjis<"piyomaru.dat\": --input-encoding=utf-8 で読めます\n"> + reading("u8.txt") + kPrefix + looksUtf8 +
      sjis<"u8.txt\": --input-encoding=utf-8 で読めます\n"> + reading("bom.txt") + kPrefix + looksUtf8 +
      sjis<"bom.txt\": --input-encoding=utf-8 で読めます\n"> + reading("u16.txt") + kPrefix +
      sjis<"ふぁいるが UTF-16 みたいだよ(・_・) - \"u16.txt\": UTF-8 か Shift-JIS で保存してください\n"> + reading("sjis.txt") +
      kPrefix + sjis<"おしまい\n">;
  EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
  // The file is read as Shift-JIS all the same: the owner's bytes as they are.
  EXPECT_NE(r.out.find(utf8Owner), std::string::npos);
  // A run that ends inside the file gives no notice about it.
  RunResult ended = run(fs, {"-CWF/", "zero.txt"});
  EXPECT_EQ(ended.status, 131);
  EXPECT_EQ(ended.err.find("zero.txt\": --input"), std::string::npos) << ended.err;
}

TEST(TrimNames, OneOwnerWhateverTheLayout) {
  FakeFileSystem fs;
  // The same owner, pilot and knight in four layouts. The credits, 10001 to 10004, tell which file
  // an entry in the table came from.
  fs.addFile("w.txt", wideLine(sjis<"やまだ">, "KEN", "GALAHAD", "25-15-C", "10001"));
  fs.addFile("s.txt", standardLine(sjis<"やまだ">, "KEN", "GALAHAD", " 25 1512--", "10002"));
  fs.addFile("u.txt", unrankedLine(sjis<"やまだ">, "KEN", "GALAHAD", " 25- 15- 12", "  10003"));
  fs.addFile("q.txt", quotedEntry("10004,0", sjis<"やまだ">, "KEN", "GALAHAD"));
  const std::vector<std::string> files = {"w.txt", "s.txt", "u.txt", "q.txt"};
  // Four lines of the output are not entries. The count is signed, so an empty output gives -4 and
  // not a huge number.
  auto rows = [](const std::string& out) { return std::count(out.begin(), out.end(), '\n') - 4; };
  RunResult apart = run(fs, files);
  EXPECT_EQ(rows(apart.out), 2) << apart.out;  // padded and unpadded: two owners
  std::vector<std::string> args = files;
  args.insert(args.begin(), "--trim-names");
  RunResult merged = run(fs, args);
  EXPECT_EQ(merged.status, 0);
  ASSERT_EQ(rows(merged.out), 1) << merged.out;
  // The last file's entry, its names padded to their columns in the table.
  EXPECT_NE(merged.out.find(sjis<"|   |やまだ        |KEN             |GALAHAD         |">), std::string::npos) << merged.out;
  // The quoted file is read last, so its entry replaces the others. Its credits are the sum of the
  // two figures, 10004 and 0.
  EXPECT_NE(merged.out.find("|10004|"), std::string::npos) << merged.out;
  // The hand-off carries the names as stored: without their blanks.
  FakeProcessLauncher processes;
  args.insert(args.begin(), "-Oreader");
  EXPECT_EQ(run(fs, args, &processes).status, 0);
  // Stops the test before calls[0] is used when no program was launched.
  ASSERT_EQ(processes.calls.size(), 1u);
  // Bound as a reference to the array, so sizeof counts the NULs between the names, and the 1
  // taken off is the literal's own terminator. The NUL right after each name is what proves that
  // no padding blanks were stored.
  static constexpr const auto& kNames = sjis<"やまだ\0GALAHAD\0KEN\0">;  // owner, knight, pilot
  EXPECT_NE(processes.calls[0].segment.find(std::string(kNames, sizeof kNames - 1)), std::string::npos);
}

}  // namespace
}  // namespace piyomaru
