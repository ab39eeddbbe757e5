// Whole runs over result files in the host game's quoted record format.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "core/sjis_literal.h"
#include "driver/test_run.h"
#include "input/test_lines.h"

namespace piyomaru {
namespace {

using test_lines::padRight;
using test_lines::fieldsAfterRecord;
using test_lines::quotedEntry;
using test_lines::standardLine;

using test_run::run;
using test_run::RunResult;

// A row of the N layout without rank: owner 14, pilot 16, knight 16, the
// record (bouts, wins, grade, fourth figure) and credits, then a blank column.
std::string row(std::string_view owner, std::string_view pilot, std::string_view knight, std::string_view record,
                std::string_view credits) {
  return "|   |" + padRight(owner, 14) + "|" + padRight(pilot, 16) + "|" + padRight(knight, 16) + "|" +
         std::string(record) + "|" + std::string(credits) + "|    |\n";
}

std::string readRepositoryFile(const std::string& relative) {
  const std::string here = __FILE__;
  const std::string root = here.substr(0, here.rfind("src/driver/"));
  std::ifstream in(root + relative, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(QuotedRun, FixtureFileGivesItsEntriesInFileOrder) {
  const std::string fixture = readRepositoryFile("tests/fixtures/quoted.txt");
  ASSERT_FALSE(fixture.empty()) << "tests/fixtures/quoted.txt not found";
  EXPECT_EQ(readRepositoryFile("examples/quoted.txt"), fixture);
  ASSERT_NE(fixture.find("\r\n"), std::string::npos);
  FakeFileSystem fs;
  fs.addFile("quoted.txt", fixture);
  RunResult r = run(fs, {"-T", "-DN", "quoted.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, row(sjis<"やまだ">, "KEN", "GALAHAD", " 25 1512 3", "15450") +
                       // Owner and knight too long for their columns, fitted to their half-width forms.
                       row(sjis<"ﾔﾏﾀﾞ･ﾀﾛｳ様">, sjis<"シンジ">, sjis<"ｴｳﾞｧﾝｹﾞﾘｵﾝ初号機">, " 88 7035 0", "99999") +
                       row("Tanaka", sjis<"ジロー">, sjis<"鉄人２８号">, " 12  8 5--", " 9100") +
                       row(sjis<"すずき　はなこ">, "", sjis<"ブルーエンジェル">, " 40 221012", "27300"));

  // The same file seen through the O layout: two-digit record and grade letter.
  r = run(fs, {"-T", "-DO", "quoted.txt"});
  EXPECT_NE(r.out.find("|   |" + padRight(sjis<"ﾔﾏﾀﾞ･ﾀﾛｳ様">, 16) + "|" + padRight(sjis<"シンジ">, 18) + "|" +
                       padRight(sjis<"ｴｳﾞｧﾝｹﾞﾘｵﾝ初号機">, 18) + "|88-70-Z|99999|"),
            std::string::npos)
      << r.out;
}

// After the last field the driver reads on from where the fields stopped:
// here in the middle of a line, whose rest is a table line.
TEST(QuotedRun, TableLineRightAfterTheLastFieldIsRead) {
  FakeFileSystem fs;
  fs.addFile("mid.txt", quotedEntry("1200,300", sjis<"やまだ">, "KEN", "GALAHAD", ",") + standardLine("TABLE", "P", "K") +
                            quotedEntry("10,5", "Tanaka", sjis<"ジロー">, sjis<"鉄人">));
  RunResult r = run(fs, {"-T", "-DN", "mid.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, row(sjis<"やまだ">, "KEN", "GALAHAD", " 25 1512 4", " 1500") +
                       row("TABLE", "P", "K", " 25 1512--", "34500") +
                       row("Tanaka", sjis<"ジロー">, sjis<"鉄人">, " 25 1512 4", "   15"));
}

// The parser's state lasts the whole run: an entry begun in one file is
// finished by the next; one unfinished after the last file gives nothing.
TEST(QuotedRun, EntryContinuesIntoTheNextFile) {
  FakeFileSystem fs;
  fs.addFile("r/1.txt", sjis<"title\r\n1200,300\r\n\"やまだ\"\r\n">);
  fs.addFile("r/2.txt", "\"ENTRY\"\r\n" + fieldsAfterRecord("KEN", "GALAHAD") + "500,5\r\n\"Tanaka\"\r\n");
  RunResult r = run(fs, {"-T", "-DN", "r/*.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, row(sjis<"やまだ">, "KEN", "GALAHAD", " 25 1512 4", " 1500"));
}

TEST(QuotedRun, SwitchAReadsTableLinesOnly) {
  FakeFileSystem fs;
  fs.addFile("mixed.txt", quotedEntry("1200,300", sjis<"やまだ">, "KEN", "GALAHAD") + standardLine("TABLE", "P", "K"));
  RunResult r = run(fs, {"-A", "-T", "-DN", "mixed.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, row("TABLE", "P", "K", " 25 1512--", "34500"));

  fs.addFile("quoted.txt", quotedEntry("1200,300", sjis<"やまだ">, "KEN", "GALAHAD"));
  r = run(fs, {"-a", "-T", "quoted.txt"});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, "");
}

// A NUL ends the line that the parser sees: the credits line below reads as
// 12,3 and the owner line ends at its closing quote.
TEST(QuotedRun, NulEndsTheParsedLine) {
  FakeFileSystem fs;
  static const char lines[] = "12,3\0" "4\n\"ABC\"\0junk\n\"ENTRY\"\n";
  fs.addFile("nul.txt", std::string(lines, sizeof lines - 1) + fieldsAfterRecord("KEN", "GALAHAD"));
  RunResult r = run(fs, {"-T", "-DN", "nul.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, row("ABC", "KEN", "GALAHAD", " 25 1512 4", "   15"));
}

}  // namespace
}  // namespace piyomaru
