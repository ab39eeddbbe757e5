#include "core/sjis_literal.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace piyomaru {
namespace {

// glibc's own conversion of one character, or "" when it has no form.
std::string iconvCp932(const std::string& utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "?";
  std::string in = utf8;
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char buffer[8];
  char* outPtr = buffer;
  std::size_t outLeft = sizeof buffer;
  const std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1)) return "";
  return std::string(buffer, sizeof buffer - outLeft);
}

std::string utf8Of(std::uint32_t cp) {
  std::string s;
  if (cp < 0x800) {
    s += static_cast<char>(0xC0 | cp >> 6);
  } else {
    s += static_cast<char>(0xE0 | cp >> 12);
    s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
  }
  s += static_cast<char>(0x80 | (cp & 0x3F));
  return s;
}

// The table is the conversion the program's terminals use: every character
// outside ASCII and the private-use area converts as glibc converts it.
TEST(SjisLiteral, TableIsGlibcsCodePage932) {
  ASSERT_NE(iconvCp932("a"), "?") << "no CP932 conversion on this system";
  std::size_t next = 0;
  const std::size_t size = sizeof sjis_literal::kCp932Table / sizeof sjis_literal::kCp932Table[0];
  for (std::uint32_t cp = 0x80; cp < 0x10000; ++cp) {
    if ((cp >= 0xD800 && cp < 0xE000) || (cp >= 0xE000 && cp < 0xF900)) continue;
    const std::string expected = iconvCp932(utf8Of(cp));
    std::string inTable;
    if (next < size && sjis_literal::kCp932Table[next].codePoint == cp) {
      const std::uint16_t code = sjis_literal::kCp932Table[next++].code;
      if (code > 0xFF) inTable += static_cast<char>(code >> 8);
      inTable += static_cast<char>(code & 0xFF);
    }
    ASSERT_EQ(inTable, expected) << "U+" << std::hex << cp;
  }
  EXPECT_EQ(next, size) << "the table is not in code point order";
}

TEST(SjisLiteral, BytesOfLiterals) {
  struct Case {
    std::string_view converted;
    std::string_view bytes;
  };
  const Case cases[] = {
      {sjis<"ガ">, "\x83\x4B"},
      {sjis<"ｶﾞ">, "\xB6\xDE"},                    // half-width katakana: one byte each
      {sjis<"①">, "\x87\x40"},                     // a code of code page 932 alone
      {sjis<"￥ ¥">, "\x81\x8F \x5C"},              // the yen sign's single-byte form is the backslash byte
      {sjis<"ア\x83">, "\x83\x41\x83"},             // a byte of an escape stays as it is
      {sjis<"plain ASCII \\ ~">, "plain ASCII \\ ~"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.converted, c.bytes);
  // A NUL inside the literal stays, and the array ends with one more.
  const auto& withNul = sjis<"a\0ア">;
  EXPECT_EQ(std::string_view(withNul, sizeof withNul), std::string_view("a\0\x83\x41\0", 5));
}

TEST(SjisLiteral, StandsForTheLiteral) {
  constexpr const auto& text = sjis<"戦績">;
  static_assert(sizeof text == 5);
  const char* pointer = text;
  EXPECT_EQ(std::string(pointer), "\x90\xED\x90\xD1");
  EXPECT_EQ(&sjis<"戦績">, &text);  // one array for each distinct literal
}

}  // namespace
}  // namespace piyomaru
