#include "text/fit_name.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/sjis_literal.h"
#include "text/characters.h"

namespace piyomaru {
namespace {

std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

TEST(FitNameTest, GivesTheWorkedResults) {
  struct Case {
    std::string name;
    std::size_t nameBytes;
    int width;
    std::string result;
  } cases[] = {
      {sjis<"ヤマダ・タロウ">, 14, 14, sjis<"ヤマダ・タロウ">},
      {sjis<"ヤマダ・タロウ">, 14, 16, sjis<"ヤマダ・タロウ  ">},
      {sjis<"ヤマダ・タロウ様">, 16, 14, padded(sjis<"ﾔﾏﾀﾞ･ﾀﾛｳ様">, 14)},
      {sjis<"山田・太郎左衛門">, 16, 14, padded(sjis<"山田">, 14)},
      {sjis<"ＴＡＲＯ＝ＹＡＭＡＤＡ">, 22, 14, padded("TARO=YAMADA", 14)},
      {"ALEXANDER THE GREAT", 19, 14, padded("ALEXANDER", 14)},
      {sjis<"長谷川太郎左衛門">, 16, 14, sjis<"長谷川太郎左衛">},
      {sjis<"Ａ長谷川太郎左衛門">, 18, 14, sjis<"A長谷川太郎左 ">},
      {sjis<"＝長谷川太郎左衛門">, 18, 14, std::string(14, ' ')},
      {"", 0, 14, std::string(14, ' ')},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.name.size(), c.nameBytes) << c.name;
    EXPECT_EQ(fitName(c.width, c.name), c.result) << c.name << " in " << c.width;
  }
}

TEST(FitNameTest, TakesEachCandidateInTurn) {
  struct Case {
    std::string name;
    int width;
    std::string result;
  } cases[] = {
      // The name's own front fits and is preferred to the half-width front ﾔﾏﾀﾞ.
      {sjis<"ヤマダ・タロウザエモンノスケ">, 14, padded(sjis<"ヤマダ">, 14)},
      // The name's own front is too long, that of its half-width form fits.
      {sjis<"アイウエオカキクケコ・タロウヤマダ">, 14, padded(sjis<"ｱｲｳｴｵｶｷｸｹｺ">, 14)},
      // A full-width separator found in the name itself.
      {sjis<"山田＿太郎左衛門之助">, 14, padded(sjis<"山田">, 14)},
      {"ABCDEFGHIJKLMNOPQ", 14, "ABCDEFGHIJKLMN"},
      {"ABCDEFGHIJKLMN", 14, "ABCDEFGHIJKLMN"},
      {"ABCDEFGHIJKLMN", 16, "ABCDEFGHIJKLMN  "},
      // A name that fits keeps its full-width characters.
      {sjis<"ＡＢＣ">, 14, padded(sjis<"ＡＢＣ">, 14)},
      // The cut may part a half-width kana from its voiced mark.
      {sjis<"アイウエオカキクケコサシスガ">, 14, sjis<"ｱｲｳｴｵｶｷｸｹｺｻｼｽｶ">},
      // Only the walk decides what is a lead byte: ｱ before the kanji shifts it.
      {sjis<"ｱ長谷川太郎左衛門">, 14, sjis<"ｱ長谷川太郎左 ">},
      {sjis<"長谷川太郎左衛門">, 1, " "},
      {sjis<"長谷川太郎左衛門">, 2, sjis<"長">},
      {sjis<"A長谷川">, 2, "A "},
      {"ABC", 1, "A"},
  };
  for (const Case& c : cases) EXPECT_EQ(fitName(c.width, c.name), c.result) << c.name << " in " << c.width;
}

TEST(FitNameTest, AlwaysGivesWidthBytesOfWholeCharacters) {
  // Names built from whole characters of every kind the fitting treats
  // differently: ASCII, separators in both widths, kana with marks, kanji.
  const std::string pieces[] = {"A", "z", " ", "=", sjis<"･">, sjis<"ｶ">, sjis<"ア">, sjis<"ガ">, sjis<"パ">, sjis<"ー">,
                                sjis<"・">, sjis<"＝">, sjis<"　">, sjis<"＿">, sjis<"漢">, sjis<"字">, sjis<"Ａ">, sjis<"１">, sjis<"ぢ">, sjis<"ヴ">};
  std::mt19937 random(20240601);
  for (int trial = 0; trial < 20000; ++trial) {
    std::string name;
    const int count = static_cast<int>(random() % 20);
    for (int i = 0; i < count; ++i) name += pieces[random() % std::size(pieces)];
    const int width = 1 + static_cast<int>(random() % 20);
    const std::string fitted = fitName(width, name);
    ASSERT_EQ(fitted.size(), static_cast<std::size_t>(width)) << name;
    // The walk over whole characters ends exactly at the width: no lead byte
    // has lost its second byte.
    ASSERT_EQ(mbLength(fitted), fitted.size()) << name << " in " << width;
    if (name.size() <= static_cast<std::size_t>(width)) {
      ASSERT_EQ(fitted.substr(0, name.size()), name);
    }
  }
}

// A name column of a table line, fitted by words: as fitName fits its text,
// for every length of text, whatever the column holds after it, into an
// output that held a longer or a shorter name before.
TEST(FitNameTest, ColumnsFitAsTheirText) {
  std::mt19937 random(77);
  const char bytes[] = {'a', ' ', '\x82', '\xA0', '=', '\x81', '\x40', '|', '\0'};
  for (int trial = 0; trial < 5000; ++trial) {
    std::string column(18, ' ');
    for (char& c : column) c = bytes[random() % sizeof bytes];
    const std::size_t length = random() % 19;
    for (std::string before : {std::string(), std::string(20, 'x')}) {
      std::string fitted14 = before, fitted16 = before;
      fitColumn<14>(column.data(), length, &fitted14);
      fitColumn<16>(column.data(), length, &fitted16);
      const std::string_view text(column.data(), length);
      ASSERT_EQ(fitted14, fitName(14, text)) << testing::PrintToString(column) << " " << length;
      ASSERT_EQ(fitted16, fitName(16, text)) << testing::PrintToString(column) << " " << length;
    }
  }
}

}  // namespace
}  // namespace piyomaru
