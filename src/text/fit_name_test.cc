#include "text/fit_name.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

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
      {"ヤマダ・タロウ", 14, 14, "ヤマダ・タロウ"},
      {"ヤマダ・タロウ", 14, 16, "ヤマダ・タロウ  "},
      {"ヤマダ・タロウ様", 16, 14, padded("ﾔﾏﾀﾞ･ﾀﾛｳ様", 14)},
      {"山田・太郎左衛門", 16, 14, padded("山田", 14)},
      {"ＴＡＲＯ＝ＹＡＭＡＤＡ", 22, 14, padded("TARO=YAMADA", 14)},
      {"ALEXANDER THE GREAT", 19, 14, padded("ALEXANDER", 14)},
      {"長谷川太郎左衛門", 16, 14, "長谷川太郎左衛"},
      {"Ａ長谷川太郎左衛門", 18, 14, "A長谷川太郎左 "},
      {"＝長谷川太郎左衛門", 18, 14, std::string(14, ' ')},
      {"", 0, 14, std::string(14, ' ')},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.name.size(), c.nameBytes) << c.name;
    EXPECT_EQ(fitName(c.width, c.name), c.result) << c.name << " in " << c.width;
  }
  EXPECT_EQ(std::string("A長谷川太郎左 "), "A\x92\xB7\x92\x4A\x90\xEC\x91\xBE\x98\x59\x8D\xB6 ");
}

TEST(FitNameTest, TakesEachCandidateInTurn) {
  struct Case {
    std::string name;
    int width;
    std::string result;
  } cases[] = {
      // The name's own front fits and is preferred to the half-width front ﾔﾏﾀﾞ.
      {"ヤマダ・タロウザエモンノスケ", 14, padded("ヤマダ", 14)},
      // The name's own front is too long, that of its half-width form fits.
      {"アイウエオカキクケコ・タロウヤマダ", 14, padded("ｱｲｳｴｵｶｷｸｹｺ", 14)},
      // A full-width separator found in the name itself.
      {"山田＿太郎左衛門之助", 14, padded("山田", 14)},
      {"ABCDEFGHIJKLMNOPQ", 14, "ABCDEFGHIJKLMN"},
      {"ABCDEFGHIJKLMN", 14, "ABCDEFGHIJKLMN"},
      {"ABCDEFGHIJKLMN", 16, "ABCDEFGHIJKLMN  "},
      // A name that fits keeps its full-width characters.
      {"ＡＢＣ", 14, padded("ＡＢＣ", 14)},
      // The cut may part a half-width kana from its voiced mark.
      {"アイウエオカキクケコサシスガ", 14, "ｱｲｳｴｵｶｷｸｹｺｻｼｽｶ"},
      // Only the walk decides what is a lead byte: ｱ before the kanji shifts it.
      {"ｱ長谷川太郎左衛門", 14, "ｱ長谷川太郎左 "},
      {"長谷川太郎左衛門", 1, " "},
      {"長谷川太郎左衛門", 2, "長"},
      {"A長谷川", 2, "A "},
      {"ABC", 1, "A"},
  };
  for (const Case& c : cases) EXPECT_EQ(fitName(c.width, c.name), c.result) << c.name << " in " << c.width;
}

TEST(FitNameTest, AlwaysGivesWidthBytesOfWholeCharacters) {
  // Names built from whole characters of every kind the fitting treats
  // differently: ASCII, separators in both widths, kana with marks, kanji.
  const std::string pieces[] = {"A", "z", " ", "=", "･", "ｶ", "ア", "ガ", "パ", "ー",
                                "・", "＝", "　", "＿", "漢", "字", "Ａ", "１", "ぢ", "ヴ"};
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

}  // namespace
}  // namespace piyomaru
