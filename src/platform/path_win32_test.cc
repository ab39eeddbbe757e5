/*
 * Checks how splitPath takes Windows paths apart: a drive first, then the directory up to the last
 * separator, then the name and its extension.
 */
#include "platform/path.h"

#include <gtest/gtest.h>

namespace piyomaru {
namespace {

// The drive is cut off before the separator search, so "A:RESULT.TXT" has an empty directory. Both
// separators count, and the later one ends the directory: "/league/sub\w.txt" splits before the
// 'w'.
TEST(SplitPathWindows, DriveThenDirectoryToTheLastSeparatorOfEitherKind) {
  struct Case {
    const char* path;
    const char* drive;
    const char* directory;
    const char* name;
    const char* extension;
  } cases[] = {
      {"A:RESULT.TXT", "A:", "", "RESULT", ".TXT"},
      {"a:\\league\\week1.txt", "a:", "\\league\\", "week1", ".txt"},
      {"C:/league/sub\\w.txt", "C:", "/league/sub\\", "w", ".txt"},
      {"\\league\\*.txt", "", "\\league\\", "*", ".txt"},
      {"league\\", "", "league\\", "", ""},
      {"Z:", "Z:", "", "", ""},
      {"1:x.txt", "", "", "1:x", ".txt"},  // no drive letter
      {"\xE3\x83\xAA\xE3\x83\xBC\xE3\x82\xB0\\\xE7\xB5\x90\xE6\x9E\x9C.txt", "", "\xE3\x83\xAA\xE3\x83\xBC\xE3\x82\xB0\\",
       "\xE7\xB5\x90\xE6\x9E\x9C", ".txt"},  // リーグ\結果.txt in UTF-8
  };
  for (const Case& c : cases) {
    PathParts parts = splitPath(c.path);
    EXPECT_EQ(parts.drive, c.drive) << c.path;
    EXPECT_EQ(parts.directory, c.directory) << c.path;
    EXPECT_EQ(parts.name, c.name) << c.path;
    EXPECT_EQ(parts.extension, c.extension) << c.path;
  }
}

}  // namespace
}  // namespace piyomaru
