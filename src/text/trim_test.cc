#include "text/trim.h"

#include <gtest/gtest.h>

#include <string>

namespace piyomaru {
namespace {

TEST(TrimTest, CutsTheTrailingRunOfBlanks) {
  struct Case {
    std::string text;
    std::string trimmed;
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {"\x81\x40 \x81\x40", ""},                // full-width, half-width, full-width
      {"ABC\x81\x40 \x81\x40", "ABC"},
      {"  A B  ", "  A B"},                     // leading and inner blanks stay
      {"A\x81\x40" "B", "A\x81\x40" "B"},
      {"ア　", "ア"},
      {"ｱ ", "ｱ"},
      {"\x83\x81\x40", "\x83\x81\x40"},         // メ then '@': 81 40 is no full-width space
      {"\x83\x81\x40 ", "\x83\x81\x40"},
      {"\x83\x20", "\x83\x20"},                 // 0x20 as a second byte is no blank
      {"\x83\x20 ", "\x83\x20"},
      {"A \x81", "A \x81"},                     // a lone lead byte ends the run
      {"\x81\x40\x81", "\x81\x40\x81"},
      {"A\x81\x40 B ", "A\x81\x40 B"},
  };
  for (const Case& c : cases) {
    const std::string_view trimmed = trimTrailingBlanks(c.text);
    EXPECT_EQ(trimmed, c.trimmed) << '"' << c.text << '"';
    EXPECT_EQ(trimmed.data(), c.text.data());  // the same text, cut
    EXPECT_EQ(trimmedCopy(c.text), c.trimmed) << '"' << c.text << '"';
  }
  // The blank of the literal is the full-width space.
  EXPECT_EQ(std::string("　"), "\x81\x40");
}

TEST(MbLengthTest, CountsTheWalkOverALoneLeadByte) {
  struct Case {
    std::string text;
    std::size_t length;
  } cases[] = {
      {"", 0},
      {" ", 1},           // a blank name is not empty
      {"\x81\x40", 2},
      {"アイ", 4},
      {"ｱｲ", 2},
      {"\x83\x20", 2},
      {"A\x83", 3},       // one more: the walk steps over the end
      {"\x83", 2},
      {"\x83\x41\x83", 4},
  };
  for (const Case& c : cases) EXPECT_EQ(mbLength(c.text), c.length) << '"' << c.text << '"';
}

TEST(CountCharTest, ComparesWholeCharactersOnly) {
  struct Case {
    unsigned ch;
    std::string text;
    int count;
  } cases[] = {
      {',', "1,2,3", 2},
      {0x8145, "・・", 2},
      {0x8145, "ア・ｱ・・", 3},
      {0xA5, "ｱ･・", 1},          // the half-width form is a different character
      {',', "", 0},
      {0x8140, "\x83\x81\x40", 0},  // 81 40 straddles メ and '@'
      {0x40, "\x83\x81\x40", 1},
      {0x81, "\x83\x81\x40", 0},    // a second byte is never compared alone
      {0x41, "\x83\x41", 0},
      {0x8341, "\x83\x41" "A\x83\x41", 2},
      {'A', "A\x83", 1},            // the walk steps over a lone lead byte and ends
  };
  for (const Case& c : cases) EXPECT_EQ(countChar(c.ch, c.text), c.count) << std::hex << c.ch << " in \"" << c.text << '"';
  EXPECT_EQ(std::string("・"), "\x81\x45");
}

}  // namespace
}  // namespace piyomaru
