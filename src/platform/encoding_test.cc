/*
 * Checks how a locale is judged to be UTF-8, which encoding each output stream gets and what
 * locale text becomes in code page 932. The variables come from envOf, so the expected answers
 * depend neither on the real environment nor on the process locale. The larger tests walk a table
 * of cases and print the input with a failure, which tells the failing row.
 */
#include "platform/encoding.h"

#include <clocale>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace piyomaru {
namespace {

using Vars = std::map<std::string, std::string>;

// A getenv over a fixed set of variables.
EnvLookup envOf(Vars vars) {
  // The lambda owns the map, and the pointers it returns point into that map: they last only as
  // long as the EnvLookup. A missing name gives null, while a variable set to nothing gives "", so
  // both cases can be tested.
  return [vars = std::move(vars)](const char* name) -> const char* {
    auto it = vars.find(name);
    return it == vars.end() ? nullptr : it->second.c_str();
  };
}

// A codeset, once given, decides alone, and the variables are not looked up.
TEST(LocaleIsUtf8, CodesetOfAdoptedLocaleWinsOverVariables) {
  EXPECT_TRUE(localeIsUtf8(std::string("UTF-8"), envOf({{"LANG", "C"}})));
  // The C locale was adopted: its ASCII answer stands, whatever LANG says.
  EXPECT_FALSE(localeIsUtf8(std::string("ANSI_X3.4-1968"), envOf({{"LANG", "ja_JP.UTF-8"}})));
  EXPECT_FALSE(localeIsUtf8(std::string("EUC-JP"), envOf({})));
}

TEST(LocaleIsUtf8, MissingLocaleFallsBackToFirstNonEmptyVariable) {
  struct Case {
    Vars vars;
    bool utf8;
  };
  // The first non-empty variable ends the search even when its answer is no, so
  // LC_CTYPE=ja_JP.SJIS hides a UTF-8 LANG. The name only has to contain "utf-8" or "utf8" after
  // lower-casing, which "utf-16" does not.
  const Case cases[] = {
      {{}, false},
      {{{"LANG", "ja_JP.UTF-8"}}, true},
      {{{"LANG", "ja_JP.utf8"}}, true},
      {{{"LANG", "en_US.Utf-8"}}, true},
      {{{"LANG", "ja_JP.UTF8"}}, true},
      {{{"LANG", "ja_JP.SJIS"}}, false},
      {{{"LANG", "ja_JP.UTF-16"}}, false},
      // LC_ALL comes before LC_CTYPE, which comes before LANG.
      {{{"LC_ALL", "ja_JP.eucJP"}, {"LC_CTYPE", "ja_JP.UTF-8"}, {"LANG", "ja_JP.UTF-8"}}, false},
      {{{"LC_ALL", "ja_JP.UTF-8"}, {"LC_CTYPE", "ja_JP.SJIS"}}, true},
      {{{"LC_CTYPE", "ja_JP.SJIS"}, {"LANG", "ja_JP.UTF-8"}}, false},
      {{{"LC_CTYPE", "ja_JP.UTF-8"}, {"LANG", "C"}}, true},
      // An empty variable counts as unset.
      {{{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", "ja_JP.UTF-8"}}, true},
      {{{"LC_ALL", ""}, {"LANG", "C"}}, false},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& [name, value] : c.vars) shown += name + "=" + value + " ";
    // nullopt is what adoptEnvironmentCtype gives for a locale the machine lacks; only then do the
    // variables count.
    EXPECT_EQ(localeIsUtf8(std::nullopt, envOf(c.vars)), c.utf8) << shown;
  }
}

TEST(ChooseStreamEncodings, DecisionTable) {
  constexpr auto U = StreamEncoding::kUtf8;
  constexpr auto S = StreamEncoding::kShiftJis;
  struct Case {
    bool outTerminal, errTerminal, localeUtf8;
    const char* override;  // PIYOMARU_ENCODING, or null when unset
    StreamEncoding out, err;
    // Whether `unknownName` is expected to be set; the choice itself prints nothing.
    bool warns;
  };
  // Names are compared whole, apart from case: "shift-jis" with a hyphen and " utf-8" with a
  // leading space are both unknown. With "latin1", output on a terminal and errors redirected, the
  // automatic rule then gives UTF-8 and Shift-JIS.
  const Case cases[] = {
      // Automatic: UTF-8 on a terminal of a UTF-8 locale only.
      {true, true, true, nullptr, U, U, false},
      {true, false, true, nullptr, U, S, false},
      {false, true, true, nullptr, S, U, false},
      {false, false, true, nullptr, S, S, false},
      {true, true, false, nullptr, S, S, false},
      {true, true, true, "", U, U, false},
      // The override forces both streams, terminal or not.
      {false, false, false, "utf-8", U, U, false},
      {false, false, false, "UTF-8", U, U, false},
      {false, true, false, "Utf8", U, U, false},
      {true, true, true, "sjis", S, S, false},
      {true, true, true, "SJIS", S, S, false},
      {true, true, true, "Shift_JIS", S, S, false},
      {true, true, true, "cp932", S, S, false},
      {true, false, true, "CP932", S, S, false},
      // Unknown values warn and leave the choice to the automatic rule.
      {true, false, true, "latin1", U, S, true},
      {false, false, true, "utf-16", S, S, true},
      {true, true, true, "shift-jis", U, U, true},
      {true, true, true, " utf-8", U, U, true},
  };
  for (const Case& c : cases) {
    Vars vars;
    // Null leaves the variable out of the map, whereas "" sets it to an empty value, which must
    // act the same and not warn.
    if (c.override) vars["PIYOMARU_ENCODING"] = c.override;
    EncodingChoice choice = chooseStreamEncodings(c.outTerminal, c.errTerminal, c.localeUtf8, envOf(vars));
    std::string label = std::string(c.override ? c.override : "(unset)") + " out tty " +
                        std::to_string(c.outTerminal) + " err tty " + std::to_string(c.errTerminal) +
                        " utf8 " + std::to_string(c.localeUtf8);
    EXPECT_EQ(choice.out, c.out) << label;
    EXPECT_EQ(choice.err, c.err) << label;
    EXPECT_EQ(choice.unknownName.has_value(), c.warns) << label;
  }
}

TEST(ChooseStreamEncodings, KeepsAnUnknownValueAsItIs) {
  // The value is kept byte for byte: lower-casing for the comparison works on a copy, and no
  // conversion is applied.
  EncodingChoice choice = chooseStreamEncodings(true, true, true, envOf({{"PIYOMARU_ENCODING", "\xE3\x82\x86"}}));
  EXPECT_EQ(choice.unknownName, "\xE3\x82\x86");
}

TEST(LocaleTextToCp932, ConvertsUtf8AndMarksWhatHasNoCp932Form) {
  struct Case {
    std::string in, out;
  };
  // A well-formed character without a CP932 form is replaced whole, so the four-byte emoji gives
  // one '?', but malformed input is replaced byte by byte, so the cut "\xE3\x81" gives two.
  // Literals such as "\x80" "b" are split because 'b' is a hex digit and would be read as part of
  // the escape.
  const Case cases[] = {
      {"plain/name.txt", "plain/name.txt"},
      {"\xE3\x82\x84\xE3\x81\xBE\xE3\x81\xA0.txt", "\x82\xE2\x82\xDC\x82\xBE.txt"},  // やまだ.txt
      {"\xEF\xBE\x8C\xEF\xBD\xB8", "\xCC\xB8"},                                     // ﾌｸ
      {"\xE2\x91\xA0", "\x87\x40"},                                                 // ①
      {"a\xF0\x9F\x98\x80" "b", "a?b"},                                             // an emoji
      {"\xC3\xA9t\xC3\xA9", "?t?"},                                                 // é
      {"a\x80" "b", "a?b"},
      {"\xFF\xFE", "??"},
      {"\xC0\xAF", "??"},              // overlong '/'
      {"\xED\xA0\x80", "???"},         // a surrogate
      {"x\xE3\x81", "x??"},            // cut off at the end
      {"\xE3\x81" "a", "??a"},         // cut off in the middle
      {"\xE3\x82\x84\xFF\xE3\x82\x84", "\x82\xE2?\x82\xE2"},
  };
  for (const Case& c : cases) EXPECT_EQ(localeTextToCp932(c.in, true), c.out) << c.in;
}

TEST(LocaleTextToCp932, OtherLocalesPassBytesUnchanged) {
  // The length is given because the text holds a NUL byte: without it the string would end after
  // five bytes, and neither the NUL nor the 'z' would be tested.
  const std::string bytes("\xE3\x82\x84\xFF\x80\x00z", 7);
  EXPECT_EQ(localeTextToCp932(bytes, false), bytes);
}

}  // namespace
}  // namespace piyomaru
