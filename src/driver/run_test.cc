/*
 * Runs the whole program in one process on a fake file system and checks its exit status, standard
 * output and messages. Each test fills a FakeFileSystem, starts the run and searches the captured
 * text; the encoding test builds its own RunIo, because it needs a locale flag and an encoding
 * name that the run helper does not pass. Messages come out in code page 932, so the expected
 * Japanese texts go through sjis or are spelled as byte escapes.
 */
#include "driver/run.h"

#include <gtest/gtest.h>

#include "core/sjis_literal.h"
#include "support/texts.h"

#include "driver/test_run.h"
#include "input/test_lines.h"

namespace piyomaru {
namespace {

using test_lines::standardLine;
using test_lines::wideLine;

const std::string kBannerLine = test_support::kBanner;
using test_support::kPrefix;

using test_run::run;
using test_run::RunResult;

TEST(Run, PrefixAndBannerBytes) {
  FakeFileSystem fs;
  RunResult r = run(fs, {});
  ASSERT_GE(r.err.size(), 12u);
  // ら ん き ん ぐ in code page 932.
  EXPECT_EQ(r.err.substr(0, 10), "\x82\xE7\x82\xF1\x82\xAB\x82\xF1\x82\xAE");
  EXPECT_EQ(r.err.substr(0, kBannerLine.size()), kBannerLine);
}

TEST(Run, UnknownEncodingIsWarnedOfAfterTheBannerInCp932) {
  FakeFileSystem fs;
  FakeProcessLauncher noPrograms;
  for (const bool utf8 : {false, true}) {
    // New streams for each pass, so that the second run's text again starts with the banner.
    StringOutputStream out, err;
    // A value typed in a UTF-8 locale is quoted in the program's own code page.
    RunIo io{fs, noPrograms, out, err, utf8, std::string(utf8 ? "\xE3\x82\x86" : "latin1")};
    runPiyomaru({}, io);
    const std::string warning = kPrefix + "PIYOMARU_ENCODING \x82\xAA\x82\xED\x82\xA9\x82\xF1\x82\xC8\x82\xA2(T_T) - '" +
                                (utf8 ? "\x82\xE4" : "latin1") + "'\n";
    // The comparison starts at the byte after the banner, so nothing may be printed between the
    // two.
    EXPECT_EQ(err.text().substr(kBannerLine.size(), warning.size()), warning);
  }
}

TEST(Run, NoEntryEndsWith255AndNoClosingMessage) {
  FakeFileSystem fs;
  // The file can be read, but its only line gives no entry, so the run still ends as an empty one.
  fs.addFile("empty.txt", "title line\n");
  RunResult r = run(fs, {"empty.txt", "missing*.txt", "missing.txt"});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(kPrefix + sjis<"読み込み中 -> \"empty.txt\"\n">), std::string::npos);
  EXPECT_TRUE(r.err.ends_with(kPrefix + sjis<"だれもいないよぉ(T^T)\n">)) << r.err;
  EXPECT_EQ(r.err.find(sjis<"おしまい">), std::string::npos);
}

TEST(Run, ReadsEveryMatchInByteOrderAndEndsWithClosingMessage) {
  FakeFileSystem fs;
  // The upper-case extension must still match *.txt, while c.dat and the file in the subdirectory
  // must not.
  fs.addFile("res/b.TXT", standardLine("B", "P", "K"));
  fs.addFile("res/a.txt", standardLine("A", "P", "K"));
  fs.addFile("res/c.dat", standardLine("C", "P", "K"));
  fs.addFile("res/sub/d.txt", standardLine("D", "P", "K"));
  RunResult r = run(fs, {"res/*.txt"});
  EXPECT_EQ(r.status, 0);
  // b was added before a, so reading a first cannot come from the order of adding.
  std::size_t a = r.err.find("\"res/a.txt\""), b = r.err.find("\"res/b.TXT\"");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  EXPECT_LT(a, b);
  EXPECT_EQ(r.err.find("c.dat"), std::string::npos);
  EXPECT_EQ(r.err.find("d.txt"), std::string::npos);
  EXPECT_TRUE(r.err.ends_with(kPrefix + sjis<"おしまい\n">));
}

TEST(Run, UnreadableFilesAreReportedAndTheRestStillRead) {
  FakeFileSystem fs;
  fs.addFile("r/1.txt", standardLine("A", "P", "K"));
  fs.addFile("r/2.txt", standardLine("B", "P", "K"));
  fs.addFile("r/3.txt", standardLine("C", "P", "K") + standardLine("D", "P", "K"));
  fs.failOpen("r/2.txt", "Permission denied");
  // This failure comes in the middle of reading, so 3.txt is announced first and reported
  // afterwards, unlike 2.txt, which fails on opening.
  fs.failReadAfter("r/3.txt", 40, "Input/output error");
  RunResult r = run(fs, {"r/*.txt"});
  // The entry from 1.txt is enough for the run to reach its closing message, but the status still
  // tells of the reported failures.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(kPrefix + sjis<"ふぁいるが開けないよ(T_T) - \"r/2.txt\": Permission denied\n">), std::string::npos);
  EXPECT_NE(r.err.find(kPrefix + sjis<"読み込み中 -> \"r/3.txt\"\n"> + kPrefix +
                       sjis<"ふぁいるが開けないよ(T_T) - \"r/3.txt\": Input/output error\n">),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(r.err.ends_with(kPrefix + sjis<"おしまい\n">));
}

TEST(Run, FileThatVanishesAfterTheSearchIsReported) {
  FakeFileSystem fs;
  fs.addFile("v/1.txt", standardLine("A", "P", "K"));
  fs.vanishAfterListing();
  RunResult r = run(fs, {"v/*.txt"});
  // The report alone would make the status 1, as in the test above; with no entry left to rank,
  // 255 takes its place.
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.err.find(sjis<"ふぁいるが開けないよ(T_T) - \"v/1.txt\": No such file or directory">), std::string::npos);
}

TEST(Run, DirectoryArgumentIsReportedAndPassedOver) {
  FakeFileSystem fs;
  fs.addFile("dir/x.txt", standardLine("A", "P", "K"));
  fs.addFile("a.txt", standardLine("A", "P", "K"));
  // The directory is given with and without its slash: each spelling is quoted as typed, and a.txt
  // between them is still read.
  RunResult r = run(fs, {"dir", "a.txt", "dir/"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(kPrefix + sjis<"ふぁいるが開けないよ(T_T) - \"dir\": Is a directory\n"> + kPrefix +
                       sjis<"読み込み中 -> \"a.txt\"\n"> + kPrefix + sjis<"ふぁいるが開けないよ(T_T) - \"dir/\": Is a directory\n">),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find(sjis<"読み込み中 -> \"dir">), std::string::npos);
}

TEST(Run, TooManyEntriesEndsTheRunWithoutATable) {
  FakeFileSystem fs;
  std::string lines;
  // One entry more than the limit of 32768. The owner names all differ, because lines of the same
  // owner would merge into one entry.
  for (int i = 0; i < 32769; ++i) lines += standardLine("o" + std::to_string(i), "P", "K");
  fs.addFile("many.txt", lines);
  RunResult r = run(fs, {"many.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.ends_with(kPrefix + sjis<"えんとりーが多すぎるよ(T_T) - 最大 32768 件\n">));
}

TEST(Run, TextModeLinesReachTheParser) {
  FakeFileSystem fs;
  std::string crlf = standardLine("CRLF", "P", "K");
  // The last byte of the line is its newline, so the carriage return lands just before it.
  crlf.insert(crlf.size() - 1, "\r");
  std::string nul = standardLine("NUL", "P", "K");
  nul[75] = '\0';  // after the last tested column: the line still counts
  std::string cut = standardLine("CUT", "P", "K");
  cut[30] = '\0';  // inside the pilot column: the line is too short
  std::string tail = standardLine("AFTER", "P", "K");
  // The 600 x bytes make an overlong line that gives no entry, and the line after it must still be
  // read. The byte 0x1A ends the text, so GONE behind it never becomes an entry.
  fs.addFile("t.txt", crlf + nul + cut + std::string(600, 'x') + "\n" + tail + "\x1A" + standardLine("GONE", "P", "K"));
  RunResult r = run(fs, {"-Dn", "t.txt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("|CRLF"), std::string::npos);
  EXPECT_NE(r.out.find("|NUL"), std::string::npos);
  EXPECT_EQ(r.out.find("|CUT"), std::string::npos);
  EXPECT_NE(r.out.find("|AFTER"), std::string::npos);
  EXPECT_EQ(r.out.find("GONE"), std::string::npos);
}

}  // namespace
}  // namespace piyomaru
