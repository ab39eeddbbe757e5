/*
 * Checks the conversion of Shift-JIS text to half-width bytes from two sides: whole strings
 * through toHalfWidth, and single codes through halfWidthOf. Hand-written pairs fix the expected
 * bytes, while two sweeps over code ranges check counts, output ranges and length. The length
 * bound matters because the buffer form of toHalfWidth takes no size and relies on its output
 * never outgrowing the text.
 */
#include "text/half_width.h"

#include <gtest/gtest.h>

#include <string>

#include "core/sjis_literal.h"
#include "text/sjis.h"

namespace piyomaru {
namespace {

// The byte-level cases fix where characters begin: in 83 81 40 the walk takes 0x8381 first and
// leaves 0x40 single, whereas a search for 81 40 would wrongly find a full-width space.
TEST(HalfWidthTest, ConvertsTheExamples) {
  struct Case {
    std::string text;
    std::string half;
  } cases[] = {
      {sjis<"ガ">, sjis<"ｶﾞ">},
      {sjis<"パ">, sjis<"ﾊﾟ">},
      {sjis<"ヴ">, sjis<"ｳﾞ">},
      {sjis<"ぢ">, sjis<"ﾁﾞ">},
      {sjis<"ヶ">, sjis<"ｹ">},
      {sjis<"ヵ">, sjis<"ｶ">},
      {sjis<"゛">, sjis<"ﾞ">},
      {sjis<"゜">, sjis<"ﾟ">},
      {sjis<"ＡＢＣ１２３">, "ABC123"},
      {sjis<"山田太郎">, sjis<"山田太郎">},            // kanji pass through
      {"", ""},
      {sjis<"aｱ漢Ａ　">, sjis<"aｱ漢A ">},             // single bytes copied
      {sjis<"ヤマダ・タロウ様">, sjis<"ﾔﾏﾀﾞ･ﾀﾛｳ様">},
      {sjis<"「ハロー、ワールド。」">, sjis<"｢ﾊﾛｰ､ﾜｰﾙﾄﾞ｡｣">},
      {"\x83\x81\x40", "\xD2\x40"},        // メ then '@': bytes pair up from the start
      {"\x82\x81\x40", "a\x40"},
      {"\x83\x20", "\x83\x20"},            // no character, no form
      {sjis<"ア\x83">, sjis<"ｱ\x83">},                 // a lone lead byte at the end is copied
      {"\x81", "\x81"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toHalfWidth(c.text), c.half) << '"' << c.text << '"';
    char out[64];
    // Must come before the call below, which writes into the buffer without knowing its size.
    ASSERT_LE(c.text.size(), sizeof out);
    // The buffer form adds no NUL, so the returned length alone marks the end of the result.
    EXPECT_EQ(std::string(out, toHalfWidth(c.text, out)), c.half);
  }
}

TEST(HalfWidthTest, ConvertsEveryKanaAndAsciiForm) {
  // The mapping loses information: ヮ, ヵ and ヶ come out as the full-sized ﾜ, ｶ and ｹ, and ヰ and ヱ
  // as ｲ and ｴ.
  EXPECT_EQ(toHalfWidth(sjis<"ァアィイゥウェエォオカガキギクグケゲコゴサザシジスズセゼソゾタダチヂッツヅテデトド"
                        "ナニヌネノハバパヒビピフブプヘベペホボポマミムメモャヤュユョヨラリルレロヮワヰヱヲンヴヵヶ">),
            sjis<"ｧｱｨｲｩｳｪｴｫｵｶｶﾞｷｷﾞｸｸﾞｹｹﾞｺｺﾞｻｻﾞｼｼﾞｽｽﾞｾｾﾞｿｿﾞﾀﾀﾞﾁﾁﾞｯﾂﾂﾞﾃﾃﾞﾄﾄﾞ"
            "ﾅﾆﾇﾈﾉﾊﾊﾞﾊﾟﾋﾋﾞﾋﾟﾌﾌﾞﾌﾟﾍﾍﾞﾍﾟﾎﾎﾞﾎﾟﾏﾐﾑﾒﾓｬﾔｭﾕｮﾖﾗﾘﾙﾚﾛﾜﾜｲｴｦﾝｳﾞｶｹ">);
  // Hiragana share the katakana bytes but have no gap after み: む (0x82DE) lies 0x3F past ぁ, yet
  // needs the entry 0x40 past ァ, that of ム.
  EXPECT_EQ(toHalfWidth(sjis<"ぁあぃいぅうぇえぉおかがきぎくぐけげこごさざしじすずせぜそぞただちぢっつづてでとど"
                        "なにぬねのはばぱひびぴふぶぷへべぺほぼぽまみむめもゃやゅゆょよらりるれろゎわゐゑをん">),
            sjis<"ｧｱｨｲｩｳｪｴｫｵｶｶﾞｷｷﾞｸｸﾞｹｹﾞｺｺﾞｻｻﾞｼｼﾞｽｽﾞｾｾﾞｿｿﾞﾀﾀﾞﾁﾁﾞｯﾂﾂﾞﾃﾃﾞﾄﾄﾞ"
            "ﾅﾆﾇﾈﾉﾊﾊﾞﾊﾟﾋﾋﾞﾋﾟﾌﾌﾞﾌﾟﾍﾍﾞﾍﾟﾎﾎﾞﾎﾟﾏﾐﾑﾒﾓｬﾔｭﾕｮﾖﾗﾘﾙﾚﾛﾜﾜｲｴｦﾝ">);
  EXPECT_EQ(toHalfWidth(sjis<"　！”＃＄％＆’（）＊＋，－．／０１２３４５６７８９：；＜＝＞？"
                        "＠ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ［￥］＾＿"
                        "‘ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ｛｜｝￣">),
            " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~");
  EXPECT_EQ(toHalfWidth(sjis<"、。・゛゜ー「」">), sjis<"､｡･ﾞﾟｰ｢｣">);
}

TEST(HalfWidthTest, MapsExactlyTheFixedCodes) {
  struct Case {
    unsigned code;
    int half;
  } cases[] = {
      {0x8168, 0x22}, {0x8166, 0x27}, {0x8165, 0x60}, {0x818F, 0x5C}, {0x8150, 0x7E}, {0x8162, 0x7C},
      {0x817C, 0x2D}, {0x8140, 0x20}, {0x8145, 0xA5}, {0x8390, 0xB2}, {0x8396, 0xB9}, {0x82F1, 0xDD},
      // No half-width form: neighbours of the ranges and look-alikes.
      {0x8167, -1},  // “
      {0x815F, -1},  // ＼
      {0x8160, -1},  // ～
      {0x817D, -1},  // ±
      {0x824E, -1}, {0x8259, -1}, {0x825F, -1}, {0x827A, -1}, {0x8280, -1}, {0x829B, -1},
      {0x829E, -1}, {0x82F2, -1}, {0x833F, -1}, {0x837F, -1},
      {0x8397, -1},  // Α
      {0x889F, -1},  // 亜
      {0x8740, -1},  // ①
      {0x0041, -1}, {0x0000, -1}, {0xFFFF, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(halfWidthOf(c.code), c.half) << std::hex << c.code;

  // 95 ASCII forms, 86 katakana, 83 hiragana and 8 punctuation marks, and
  // every printable ASCII byte from exactly one code.
  int forms = 0;
  int asciiSources[128] = {};
  for (unsigned code = 0; code <= 0xFFFF; ++code) {
    const int half = halfWidthOf(code);
    if (half < 0) continue;
    ++forms;
    EXPECT_TRUE((half >= 0x20 && half <= 0x7E) || (half >= 0xA1 && half <= 0xDF)) << std::hex << code;
    // Kana bytes start at 0xA1 and would index past the 128 counters.
    if (half < 0x80) ++asciiSources[half];
  }
  EXPECT_EQ(forms, 95 + 86 + 83 + 8);
  // The total above counts codes, so it would still hold if two codes shared one byte and another
  // byte had none.
  for (int c = 0x20; c <= 0x7E; ++c) EXPECT_EQ(asciiSources[c], 1) << std::hex << c;
}

TEST(HalfWidthTest, NeverLengthensAnyTwoByteText) {
  // Every lead byte with every possible following byte (a NUL would end the
  // text), alone and with a following character.
  for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
    if (!isLeadByte(static_cast<unsigned char>(lead))) continue;
    for (unsigned second = 0x01; second <= 0xFF; ++second) {
      const std::string text{static_cast<char>(lead), static_cast<char>(second)};
      const std::string half = toHalfWidth(text);
      ASSERT_LE(half.size(), text.size()) << std::hex << lead << ' ' << second;
      const int form = halfWidthOf(lead * 256 + second);
      if (form < 0) {
        EXPECT_EQ(half, text);
      } else {
        // Only the first byte is compared, since a voiced kana adds its mark: 0x834B gives B6 DE.
        EXPECT_EQ(static_cast<unsigned char>(half[0]), form);
      }
      // The appended lead byte has no second byte, so the bound is also tried with a cut-off
      // character at the end.
      const std::string longer = text + "\x81";
      ASSERT_LE(toHalfWidth(longer).size(), longer.size());
    }
  }
}

}  // namespace
}  // namespace piyomaru
