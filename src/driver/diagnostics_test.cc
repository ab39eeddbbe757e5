#include "driver/diagnostics.h"

#include <gtest/gtest.h>

#include <string>

#include "driver/messages.h"
#include "platform/output_stream.h"

namespace piyomaru {
namespace {

TEST(FormatMessage, FillsEachPlaceInTurnAndShowsControlBytes) {
  struct Case {
    std::string_view format;
    std::initializer_list<std::string_view> args;
    std::string expected;
  };
  const std::string longPath(300, 'p');
  const Case cases[] = {
      {"no places", {}, "no places"},
      {"%s", {"a.txt"}, "a.txt"},
      {"%s: %s", {"a.txt", "Permission denied"}, "a.txt: Permission denied"},
      {"[%s]", {"a\nb\rc\x1B]0;t\x07\x7F"}, "[a?b?c?]0;t??]"},
      // An argument is copied, never read as a format of its own.
      {"%s and %s", {"%s", "x"}, "%s and x"},
      // A place without an argument stays as it is written.
      {"%s, %s", {"only"}, "only, %s"},
      {"100%% %s%", {"done"}, "100%% done%"},
      {"%s", {longPath}, longPath},
      {"%s", {std::string_view("a\0b", 3)}, "a?b"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatMessage(c.format, c.args), c.expected) << c.format;
}

// A message is one write of its prefix, its text and a line end, short or
// long: around the length that still fits the line kept on the stack.
TEST(PrintMessage, WritesPrefixTextAndLineEndAtOnce) {
  const std::string prefix = kMessagePrefix;
  for (bool withPrefix : {true, false}) {
    for (std::size_t length : {0, 1, 200, 243, 244, 245, 254, 255, 256, 257, 5000}) {
      std::string text(length, 'x');
      if (length > 0) text[0] = 'a';
      StringOutputStream err;
      printMessage(err, withPrefix, text);
      EXPECT_EQ(err.text(), (withPrefix ? prefix : std::string()) + text + "\n") << length << " " << withPrefix;
    }
  }
}

}  // namespace
}  // namespace piyomaru
