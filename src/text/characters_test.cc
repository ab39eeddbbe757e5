#include "text/characters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/sjis_literal.h"
#include "text/sjis.h"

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
      {sjis<"ア　">, sjis<"ア">},
      {sjis<"ｱ ">, sjis<"ｱ">},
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
}

// The cut against a plain walk by characters, on texts made of the bytes
// that matter: blanks, the bytes of a full-width space, other lead bytes and
// second bytes, and plain letters.
TEST(TrimTest, AgreesWithAWalkByCharactersOnEveryShortText) {
  const char alphabet[] = {' ', '\x40', '\x81', '\x83', '\xE0', 'A', '\x5F', '\xA0'};
  auto walkedLength = [](const std::string& text) {
    std::size_t runStart = std::string::npos;
    for (std::size_t i = 0; i < text.size();) {
      const bool lead = isLeadByte(text[i]);
      const bool blank = text[i] == ' ' || (text[i] == '\x81' && i + 1 < text.size() && text[i + 1] == '\x40');
      if (!blank) {
        runStart = std::string::npos;
      } else if (runStart == std::string::npos) {
        runStart = i;
      }
      i += lead ? 2 : 1;
    }
    return runStart == std::string::npos ? text.size() : runStart;
  };
  // Every text of up to six bytes over the alphabet (8^6 of them), alone,
  // behind a longer start and before runs of spaces that span whole words
  // of eight bytes.
  for (int length = 0; length <= 6; ++length) {
    int count = 1;
    for (int i = 0; i < length; ++i) count *= 8;
    for (int n = 0; n < count; ++n) {
      std::string text;
      for (int i = 0, m = n; i < length; ++i, m /= 8) text += alphabet[m % 8];
      for (const std::string& variant : {text, "ABCDEFGHIJ" + text, text + std::string(8, ' '), text + std::string(19, ' ')})
        ASSERT_EQ(trimTrailingBlanks(variant).size(), walkedLength(variant)) << testing::PrintToString(variant);
    }
  }
}

TEST(MbLengthTest, CountsTheWalkOverALoneLeadByte) {
  struct Case {
    std::string text;
    std::size_t length;
  } cases[] = {
      {"", 0},
      {" ", 1},           // a blank name is not empty
      {"\x81\x40", 2},
      {sjis<"アイ">, 4},
      {sjis<"ｱｲ">, 2},
      {"\x83\x20", 2},
      {"A\x83", 3},       // one more: the walk steps over the end
      {"\x83", 2},
      {"\x83\x41\x83", 4},
  };
  for (const Case& c : cases) EXPECT_EQ(mbLength(c.text), c.length) << '"' << c.text << '"';
}

// A name column judged on all its bytes at once trims as the walk does, for
// columns drawn from the bytes that matter to it: spaces, the two bytes of
// a full-width space, lead-byte values at the edges of their ranges, and
// bytes that are none (padding runs long, so that blanks come in runs).
TEST(TrimTest, ColumnJudgedAtOnceTrimsAsTheWalk) {
  const unsigned char kinds[] = {' ', ' ', ' ', 0x81, 0x40, 0x82, 0xE2, 'a', 0xA5, 0x9F, 0xE0, 0xFC, 0xFD, 0x80, 0xA0};
  uint32_t seed = 7;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  for (int trial = 0; trial < 20000; ++trial) {
    char column[16];
    const std::size_t text = next(17);
    for (std::size_t i = 0; i < 16; ++i)
      column[i] = static_cast<char>(i < text || next(4) == 0 ? kinds[next(sizeof kinds)] : ' ');
    const std::string_view bytes(column, 16);
    ASSERT_EQ(trimmedColumnLength<16>(column), trimTrailingBlanks(bytes).size()) << trial;
    ASSERT_EQ(trimmedColumnLength<14>(column), trimTrailingBlanks(bytes.substr(0, 14)).size()) << trial;
  }
}

TEST(CountCharTest, ComparesWholeCharactersOnly) {
  struct Case {
    unsigned ch;
    std::string text;
    int count;
  } cases[] = {
      {',', "1,2,3", 2},
      {0x8145, sjis<"・・">, 2},
      {0x8145, sjis<"ア・ｱ・・">, 3},
      {0xA5, sjis<"ｱ･・">, 1},          // the half-width form is a different character
      {',', "", 0},
      {0x8140, "\x83\x81\x40", 0},  // 81 40 straddles メ and '@'
      {0x40, "\x83\x81\x40", 1},
      {0x81, "\x83\x81\x40", 0},    // a second byte is never compared alone
      {0x41, "\x83\x41", 0},
      {0x8341, "\x83\x41" "A\x83\x41", 2},
      {'A', "A\x83", 1},            // the walk steps over a lone lead byte and ends
  };
  for (const Case& c : cases) EXPECT_EQ(countChar(c.ch, c.text), c.count) << std::hex << c.ch << " in \"" << c.text << '"';
}

}  // namespace
}  // namespace piyomaru
