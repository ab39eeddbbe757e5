#include "driver/diagnostics.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace piyomaru
