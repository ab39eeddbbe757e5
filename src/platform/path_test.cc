/*
 * Checks path splitting, wildcard matching, the search for matching files, the natural order of
 * names and the search that ignores case. Most tests walk a table of cases and print the input of
 * a case that fails. The searches run on a FakeFileSystem filled by the test itself, so listing
 * and lookup errors can be set up without touching a disk.
 */
#include "platform/path.h"

#include <gtest/gtest.h>

#include "core/sjis_literal.h"
#include "platform/fake_file_system.h"
#include "platform/find_file.h"
#include "platform/natural_order.h"

namespace piyomaru {
namespace {

// The cases expect a slash directory. A dot in the directory gives no extension, as in "a/b.c/d";
// a dot that begins the name stays in it, as in ".hidden"; and of several dots the last one
// counts, so "archive.tar.gz" keeps "archive.tar" as its name.
TEST(SplitPath, DirectoryIsEverythingUpToTheLastSlash) {
  struct Case {
    const char* path;
    const char* directory;
    const char* name;
    const char* extension;
  } cases[] = {
      {"r.txt", "", "r", ".txt"},           {"/srv/results.txt", "/srv/", "results", ".txt"},
      {"cfg/", "cfg/", "", ""},             {"cfg", "", "cfg", ""},
      {"a/b.c/d", "a/b.c/", "d", ""},       {".hidden", "", ".hidden", ""},
      {"x/archive.tar.gz", "x/", "archive.tar", ".gz"},
  };
  for (const Case& c : cases) {
    PathParts parts = splitPath(c.path);
    EXPECT_EQ(parts.drive, "") << c.path;
    EXPECT_EQ(parts.directory, c.directory) << c.path;
    EXPECT_EQ(parts.name, c.name) << c.path;
    EXPECT_EQ(parts.extension, c.extension) << c.path;
  }
}

// With "r*9?x.*" and "r1995x.dat" the star first stops before the first 9, where 'x' then meets
// '5'; it has to grow once more so that "95x" fits. Without the 'x' in the pattern no 9 is
// followed by one byte and a dot, so the match fails. Brackets stand for themselves, and the row
// of a's makes a matcher that retries every star very slow.
TEST(MatchWildcard, StarQuestionMarkAndAsciiCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.txt", "a.txt", true},        {"*.txt", "A.TXT", true},      {"*.txt", "a.txt.bak", false},
      {"*", ".hidden", true},          {"?.txt", "ab.txt", false},    {"??.txt", "ab.txt", true},
      {"r*9?x.*", "r1995x.dat", true}, {"r*9?.*", "r1995x.dat", false},  {"[ab].txt", "a.txt", false},  {"[ab].txt", "[ab].txt", true},
      {"*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
      {sjis<"やま*">, sjis<"やまだ.txt">, true},    {sjis<"ﾔ*">, sjis<"ﾔﾏﾀﾞ">, true},         {"\xe3\x82\x84*", "\xe3\x83\x84", false},
      {"", "", true},                  {"*", "", true},               {"a", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(matchWildcard(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(FindMatchingFiles, RegularFilesOfTheDirectoryInNaturalOrder) {
  using Problem = ResultFileMatches::Problem;
  FakeFileSystem fs;
  for (const char* name : {"r/b.txt", "r/A.TXT", "r/.c.txt", "r/a.dat", "r/sub/x.txt", "r/\x82\xA0.txt", "r/w10.txt",
                           "r/w2.txt", "plain"})
    fs.addFile(name, "");
  // The name fits "*.txt", but a directory is not a regular file, so the expected paths leave it
  // out.
  fs.addDirectory("r/dir.txt");
  fs.failLookup("r/loop", FileError{false, "Too many levels of symbolic links"});
  // The false says that the directory is not absent, which makes the problem kUnreadable instead
  // of kNoDirectory.
  fs.failListing("locked/", FileError{false, "Permission denied"});
  // The empty name is what a pattern without a directory part lists; the result reports it as ".".
  fs.failListing("", FileError{false, "Permission denied"});
  struct Case {
    const char* argument;
    std::vector<std::string> paths;
    Problem problem;
    const char* name;
    const char* reason;
  } cases[] = {
      {"r/*.txt", {"r/.c.txt", "r/A.TXT", "r/b.txt", "r/w2.txt", "r/w10.txt", "r/\x82\xA0.txt"}, Problem::kNone, "", ""},
      {"r/nothing*", {}, Problem::kNoMatch, "r/nothing*", ""},
      {"missing/*.txt", {}, Problem::kNoDirectory, "missing/", "No such file or directory"},
      {"plain/*.txt", {}, Problem::kNoDirectory, "plain/", "Not a directory"},
      {"locked/*.txt", {}, Problem::kUnreadable, "locked/", "Permission denied"},
      {"*.txt", {}, Problem::kUnreadable, ".", "Permission denied"},
      // Without wildcards the argument itself, as written, unless it is a directory or missing.
      {"r/b.txt", {"r/b.txt"}, Problem::kNone, "", ""},
      {"r/B.TXT", {}, Problem::kUnreadable, "r/B.TXT", "No such file or directory"},
      {"r/sub", {}, Problem::kUnreadable, "r/sub", "Is a directory"},
      {"r/loop", {}, Problem::kUnreadable, "r/loop", "Too many levels of symbolic links"},
      // Wildcards in the directory part are taken literally.
      {"*/b.txt", {}, Problem::kUnreadable, "*/b.txt", "No such file or directory"},
  };
  for (const Case& c : cases) {
    const ResultFileMatches m = findMatchingFiles(fs, c.argument);
    EXPECT_EQ(m.paths, c.paths) << c.argument;
    EXPECT_EQ(m.problem, c.problem) << c.argument;
    EXPECT_EQ(m.name, c.name) << c.argument;
    EXPECT_EQ(m.reason, c.reason) << c.argument;
  }
}

// The lists cover runs that differ only in leading zeros, letters that differ only in case, and
// numbers too long for an integer type. In "v1.2.txt" and "v1.10.txt" the dot ends a run, so 2 is
// compared with 10 by itself.
TEST(NaturalOrder, NumberedNamesInTheirNumbersOrder) {
  // Each list is in order; every name comes before every later one.
  const std::vector<std::vector<std::string>> orders = {
      {"week1.txt", "week2.txt", "week10.txt", "week11.txt", "week100.txt"},
      {"r7.txt", "r07.txt", "r007.txt", "r8.txt"},
      {"r1.txt", "R2.TXT", "r3.txt"},
      {"A.txt", "a.txt", "b.txt"},
      {"x", "x1", "x1a", "x01a", "x2"},
      {"a9b", "a9c", "a10b"},
      {"v1.2.txt", "v1.10.txt", "v2.1.txt"},
      {"n99999999999999999999", "n100000000000000000000"},
      {"z.txt", "\x82\xA0.txt"},
  };
  // Each pair is tried both ways and each name against itself, where the answer must be false:
  // std::sort needs a strict order.
  for (const auto& order : orders)
    for (std::size_t i = 0; i < order.size(); ++i)
      for (std::size_t j = 0; j < order.size(); ++j)
        EXPECT_EQ(naturalOrderLess(order[i], order[j]), i < j) << order[i] << " / " << order[j];
}

TEST(FindFileIgnoringCase, ExactNameFirstThenAnotherSpelling) {
  FakeFileSystem fs;
  fs.addFile("cfg/KANKYOU.DTF", "");
  fs.addFile("cfg/Kankyou.dtf", "");
  fs.addFile("cfg/qz71.dtf", "");
  fs.addDirectory("cfg/piyomaru.dat");
  fs.addFile("cfg/PIYOMARU.DAT", "");
  EXPECT_EQ(findFileIgnoringCase(fs, "cfg/qz71.dtf"), "cfg/qz71.dtf");
  // No file has exactly this spelling and two differ from it only in case; the one in capitals is
  // expected.
  EXPECT_EQ(findFileIgnoringCase(fs, "cfg/kankyou.dtf"), "cfg/KANKYOU.DTF");
  EXPECT_EQ(findFileIgnoringCase(fs, "cfg/piyomaru.dat"), std::nullopt);  // a directory stops the search
  // The path ends in its separator, so there is no file name to look for.
  EXPECT_EQ(findFileIgnoringCase(fs, "cfg/"), std::nullopt);
  EXPECT_EQ(findFileIgnoringCase(fs, "nowhere/qz71.dtf"), std::nullopt);
}

}  // namespace
}  // namespace piyomaru
