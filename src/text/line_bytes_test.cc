#include "text/line_bytes.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/sjis_literal.h"

namespace piyomaru {
namespace {

TEST(CutColumnTest, ClipsTheFieldToTheLine) {
  const std::string line = "ABCDE\n";
  struct Case {
    int start;
    int count;
    const char* field;
  } cases[] = {
      {1, 3, "ABC"},
      {2, 1, "B"},
      {0, 2, "AB"},            // a column before the first counts from column 1
      {-5, 2, "AB"},
      {3, 100, "CDE\n"},       // the rest of the line, its newline included
      {1, 6, "ABCDE\n"},
      {6, 1, "\n"},
      {7, 1, ""},              // just past the end
      {100, 5, ""},
      {2, 0, ""},
      {2, -3, ""},
      {0, 0, ""},
      {INT_MAX, INT_MAX, ""},  // extremes clip instead of overflowing
      {1, INT_MAX, "ABCDE\n"},
      {INT_MIN, 2, "AB"},
      {INT_MIN, INT_MIN, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cutColumn(line, c.start, c.count), c.field) << "start " << c.start << " count " << c.count;
  }
  EXPECT_EQ(cutColumn("", 1, 5), "");
}

TEST(CutColumnTest, CutsBytesWithoutRegardToCharacters) {
  const std::string line = sjis<"アイ">;  // 83 41 83 43
  ASSERT_EQ(line, "\x83\x41\x83\x43");
  EXPECT_EQ(cutColumn(line, 2, 2), "\x41\x83");  // both ends halve a character
  EXPECT_EQ(cutColumn(line, 1, 3), "\x83\x41\x83");
}

TEST(AppendCharTest, WritesAtTheNulAndReturnsTheNewEnd) {
  char buffer[8] = "AB";
  char* end = appendChar('C', buffer);
  EXPECT_STREQ(buffer, "ABC");
  EXPECT_EQ(end, buffer + 3);
  EXPECT_EQ(*end, '\0');
  end = appendChar('\xB1', buffer);  // a half-width katakana byte
  EXPECT_STREQ(buffer, "ABC\xB1");
  EXPECT_EQ(end, buffer + 4);

  char empty[2] = "";
  EXPECT_EQ(appendChar(' ', empty), empty + 1);
  EXPECT_STREQ(empty, " ");
}

TEST(LastCharOfLineTest, GivesTheByteBeforeTheFirstNewline) {
  struct Case {
    std::string line;
    unsigned char last;
  } cases[] = {
      {"ABC\n", 'C'},
      {"\n", 0},
      {"", 0},
      {"ABC", 'C'},       // no newline: the line ends at its end
      {"AB\nCD\n", 'B'},  // the first newline counts
      {"\nX", 0},
      {sjis<"ア\n">, 0x41},     // the second byte of a double-byte character
      {"x\xB1\n", 0xB1},
  };
  for (const Case& c : cases) EXPECT_EQ(lastCharOfLine(c.line), c.last) << '"' << c.line << '"';
}

}  // namespace
}  // namespace piyomaru
