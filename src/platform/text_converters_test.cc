// A converter kept for many texts gives each text what a fresh conversion
// gives it: nothing of one text (a lead byte cut off at its end, a character
// without a form) carries over into the next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/encoding.h"
#include "platform/transcode.h"

namespace piyomaru {
namespace {

TEST(TextConverters, KeptConversionGivesEachTextItsOwnResult) {
  const std::vector<std::string> cp932 = {"\x82\xA8", "ab\x82", "\x40z", "\xA0\xFD", "plain", "\x87\x40\x82"};
  Cp932TextsToUtf8 toUtf8;
  for (const std::string& text : cp932) EXPECT_EQ(toUtf8.convert(text), cp932ToUtf8(text)) << text;

  const std::vector<std::string> utf8 = {"\xE3\x81\x8A", "x\xE3\x81", "\x8Ay", "\xF0\x9F\x98\x80", "ascii", "\xC3"};
  const LocaleTextConverter toCp932(true);
  for (const std::string& text : utf8) EXPECT_EQ(toCp932.toCp932(text), localeTextToCp932(text, true)) << text;
  EXPECT_EQ(toCp932.toCp932("\xE3\x81\x8A"), "\x82\xA8");
  EXPECT_EQ(LocaleTextConverter(false).toCp932("\xE3\x81"), "\xE3\x81");  // other locales: as they are
}

}  // namespace
}  // namespace piyomaru
