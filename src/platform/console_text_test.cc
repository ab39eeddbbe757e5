#include "platform/console_text.h"

#include <gtest/gtest.h>

#include <string>

namespace piyomaru {
namespace {

TEST(ConsoleText, LineEndsAsCrLfAndCharactersAsUtf16) {
  struct Case {
    std::string utf8;
    std::u16string wide;
  } cases[] = {
      {"a\nb\n", u"a\r\nb\r\n"},
      {"\xE3\x81\xB4\xE3\x82\x88 \xEF\xBD\xB1", u"\u3074\u3088 \uFF71"},  // ぴよ ｱ
      {"\xF0\x9F\x90\xA4", u"\U0001F424"},                                 // a character beyond U+FFFF: two units
      {"x\xFFy", u"x\uFFFDy"},                                             // no character at all
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                                       // an overlong '/'
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},                             // a surrogate
      {"\xE3\x81z", u"\uFFFD\uFFFDz"},                                     // cut short inside the text: each byte
  };
  for (const Case& c : cases) {
    std::string pending;
    EXPECT_EQ(consoleText(c.utf8, &pending), c.wide) << c.utf8;
    EXPECT_EQ(pending, "") << c.utf8;
  }
}

TEST(ConsoleText, ACharacterCutBetweenPiecesWaitsForItsRest) {
  std::string pending;
  EXPECT_EQ(consoleText("\xE3\x81", &pending), u"");
  EXPECT_EQ(pending, "\xE3\x81");
  EXPECT_EQ(consoleText("\xB4\n", &pending), u"\u3074\r\n");
  EXPECT_EQ(pending, "");
}

}  // namespace
}  // namespace piyomaru
