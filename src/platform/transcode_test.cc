#include "platform/transcode.h"

#include <gtest/gtest.h>

namespace piyomaru {
namespace {

std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

TEST(Cp932ToUtf8, ConvertsAndReplacesWhatHasNoCharacter) {
  const std::string kBad = "\xEF\xBF\xBD";  // U+FFFD
  struct Case {
    std::string cp932;
    std::string utf8;
  } cases[] = {
      {"", ""},
      {"ABC \\~", "ABC \\~"},               // ASCII as it is, 0x5C and 0x7E included
      {"\x83\x4B", utf8(u8"ガ")},
      {"\xB6\xDE\xA1", utf8(u8"ｶﾞ｡")},      // half-width katakana
      {"\x87\x40", utf8(u8"①")},            // a code of code page 932 alone
      {"\x81\x40", utf8(u8"　")},
      {"A\x83", "A" + kBad},                 // a lead byte with nothing after it
      {"\x85\x40" "B", kBad + "@B"},         // an unassigned pair: the lead byte goes, its trail stays
      {"\x80\xA0\xFD" "Z", kBad + kBad + kBad + "Z"},
      {"\x83\x4B\x83", utf8(u8"ガ") + kBad},
  };
  for (const Case& c : cases) EXPECT_EQ(cp932ToUtf8(c.cp932), c.utf8) << testing::PrintToString(c.cp932);
}

TEST(Cp932ToUtf8, LongTextsConvertWhole) {
  // Longer than any buffer the conversion goes through.
  std::string cp932, expected;
  for (int i = 0; i < 1000; ++i) {
    cp932 += "\x83\x4B" "a";
    expected += utf8(u8"ガa");
  }
  EXPECT_EQ(cp932ToUtf8(cp932), expected);
}

}  // namespace
}  // namespace piyomaru
