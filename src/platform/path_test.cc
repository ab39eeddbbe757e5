#include "platform/path.h"

#include <gtest/gtest.h>

#include "platform/fake_file_system.h"
#include "platform/find_file.h"

namespace piyomaru {
namespace {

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
      {"やま*", "やまだ.txt", true},    {"ﾔ*", "ﾔﾏﾀﾞ", true},         {"\xe3\x82\x84*", "\xe3\x83\x84", false},
      {"", "", true},                  {"*", "", true},               {"a", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(matchWildcard(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(FindMatchingFiles, RegularFilesOfTheDirectoryInByteOrder) {
  FakeFileSystem fs;
  for (const char* name : {"r/b.txt", "r/A.TXT", "r/.c.txt", "r/a.dat", "r/sub/x.txt", "r/\x82\xA0.txt"})
    fs.addFile(name, "");
  fs.addDirectory("r/dir.txt");
  EXPECT_EQ(findMatchingFiles(fs, "r/*.txt"),
            (std::vector<std::string>{"r/.c.txt", "r/A.TXT", "r/b.txt", "r/\x82\xA0.txt"}));
  EXPECT_EQ(findMatchingFiles(fs, "r/nothing*"), std::vector<std::string>{});
  EXPECT_EQ(findMatchingFiles(fs, "missing/*.txt"), std::vector<std::string>{});
  // Without wildcards the argument itself, as written, unless it is a directory or missing.
  EXPECT_EQ(findMatchingFiles(fs, "r/b.txt"), std::vector<std::string>{"r/b.txt"});
  EXPECT_EQ(findMatchingFiles(fs, "r/B.TXT"), std::vector<std::string>{});
  EXPECT_EQ(findMatchingFiles(fs, "r/sub"), std::vector<std::string>{});
  // Wildcards in the directory part are taken literally.
  EXPECT_EQ(findMatchingFiles(fs, "*/b.txt"), std::vector<std::string>{});
}

TEST(FindFileIgnoringCase, ExactNameFirstThenAnotherSpelling) {
  FakeFileSystem fs;
  fs.addFile("cfg/KANKYOU.DTF", "");
  fs.addFile("cfg/Kankyou.dtf", "");
  fs.addFile("cfg/qz71.dtf", "");
  fs.addDirectory("cfg/piyomaru.dat");
  fs.addFile("cfg/PIYOMARU.DAT", "");
  EXPECT_EQ(findFileIgnoringCase(fs, "cfg/qz71.dtf"), "cfg/qz71.dtf");
  EXPECT_EQ(findFileIgnoringCase(fs, "cfg/kankyou.dtf"), "cfg/KANKYOU.DTF");
  EXPECT_EQ(findFileIgnoringCase(fs, "cfg/piyomaru.dat"), std::nullopt);  // a directory stops the search
  EXPECT_EQ(findFileIgnoringCase(fs, "cfg/"), std::nullopt);
  EXPECT_EQ(findFileIgnoringCase(fs, "nowhere/qz71.dtf"), std::nullopt);
}

}  // namespace
}  // namespace piyomaru
