#include "text/half_width.h"

#include <array>
#include <cstdint>

#include "text/sjis.h"

namespace piyomaru {
namespace {

constexpr unsigned char kVoicedMark = 0xDE;      // ﾞ
constexpr unsigned char kSemiVoicedMark = 0xDF;  // ﾟ

// One full-width code and its half-width byte.
struct FixedForm {
  uint16_t code;
  unsigned char half;
};

// The full-width forms of the printable ASCII characters, besides the digits
// and letters, which run in order.
constexpr FixedForm kAsciiForms[] = {
    {0x8140, 0x20},  // 　
    {0x8149, 0x21},  // ！
    {0x8168, 0x22},  // ”
    {0x8194, 0x23},  // ＃
    {0x8190, 0x24},  // ＄
    {0x8193, 0x25},  // ％
    {0x8195, 0x26},  // ＆
    {0x8166, 0x27},  // ’
    {0x8169, 0x28},  // （
    {0x816A, 0x29},  // ）
    {0x8196, 0x2A},  // ＊
    {0x817B, 0x2B},  // ＋
    {0x8143, 0x2C},  // ，
    {0x817C, 0x2D},  // －
    {0x8144, 0x2E},  // ．
    {0x815E, 0x2F},  // ／
    {0x8146, 0x3A},  // ：
    {0x8147, 0x3B},  // ；
    {0x8183, 0x3C},  // ＜
    {0x8181, 0x3D},  // ＝
    {0x8184, 0x3E},  // ＞
    {0x8148, 0x3F},  // ？
    {0x8197, 0x40},  // ＠
    {0x816D, 0x5B},  // ［
    {0x818F, 0x5C},  // ￥ (the backslash byte shows as the yen sign)
    {0x816E, 0x5D},  // ］
    {0x814F, 0x5E},  // ＾
    {0x8151, 0x5F},  // ＿
    {0x8165, 0x60},  // ‘
    {0x816F, 0x7B},  // ｛
    {0x8162, 0x7C},  // ｜
    {0x8170, 0x7D},  // ｝
    {0x8150, 0x7E},  // ￣
};

// Japanese punctuation with a half-width form.
constexpr FixedForm kPunctuation[] = {
    {0x8141, 0xA4},  // 、
    {0x8142, 0xA1},  // 。
    {0x8145, 0xA5},  // ・
    {0x814A, 0xDE},  // ゛
    {0x814B, 0xDF},  // ゜
    {0x815B, 0xB0},  // ー
    {0x8175, 0xA2},  // 「
    {0x8176, 0xA3},  // 」
};

// The half-width byte of each katakana code from 0x8340 (ァ) to 0x8396 (ヶ),
// voicing dropped; 0x837F is no character.
constexpr unsigned kKatakanaFirst = 0x8340;
constexpr unsigned char kKatakanaHalf[] = {
    0xA7, 0xB1, 0xA8, 0xB2, 0xA9, 0xB3, 0xAA, 0xB4, 0xAB, 0xB5,              // ァアィイゥウェエォオ
    0xB6, 0xB6, 0xB7, 0xB7, 0xB8, 0xB8, 0xB9, 0xB9, 0xBA, 0xBA,              // カガキギクグケゲコゴ
    0xBB, 0xBB, 0xBC, 0xBC, 0xBD, 0xBD, 0xBE, 0xBE, 0xBF, 0xBF,              // サザシジスズセゼソゾ
    0xC0, 0xC0, 0xC1, 0xC1, 0xAF, 0xC2, 0xC2, 0xC3, 0xC3, 0xC4, 0xC4,        // タダチヂッツヅテデトド
    0xC5, 0xC6, 0xC7, 0xC8, 0xC9,                                            // ナニヌネノ
    0xCA, 0xCA, 0xCA, 0xCB, 0xCB, 0xCB, 0xCC, 0xCC, 0xCC,                    // ハバパヒビピフブプ
    0xCD, 0xCD, 0xCD, 0xCE, 0xCE, 0xCE,                                      // ヘベペホボポ
    0xCF, 0xD0, 0x00, 0xD1, 0xD2, 0xD3,                                      // マミ (0x837F) ムメモ
    0xAC, 0xD4, 0xAD, 0xD5, 0xAE, 0xD6,                                      // ャヤュユョヨ
    0xD7, 0xD8, 0xD9, 0xDA, 0xDB,                                            // ラリルレロ
    0xDC, 0xDC, 0xB2, 0xB4, 0xA6, 0xDD,                                      // ヮワヰヱヲン
    0xB3, 0xB6, 0xB9,                                                        // ヴヵヶ
};
static_assert(sizeof kKatakanaHalf == 0x8396 - kKatakanaFirst + 1);

// The hiragana ぁ (0x829F) to ん (0x82F1) run parallel to the katakana ァ to
// ン, one code shorter because the katakana skip 0x837F after ミ.
constexpr unsigned kHiraganaFirst = 0x829F;
constexpr unsigned kHiraganaLast = 0x82F1;
constexpr unsigned kKatakanaGap = 0x837F - kKatakanaFirst;

// The kana written with a following voiced mark ﾞ.
constexpr uint16_t voicedKana[] = {
    0x82AA, 0x82AC, 0x82AE, 0x82B0, 0x82B2,  // がぎぐげご
    0x82B4, 0x82B6, 0x82B8, 0x82BA, 0x82BC,  // ざじずぜぞ
    0x82BE, 0x82C0, 0x82C3, 0x82C5, 0x82C7,  // だぢづでど
    0x82CE, 0x82D1, 0x82D4, 0x82D7, 0x82DA,  // ばびぶべぼ
    0x834B, 0x834D, 0x834F, 0x8351, 0x8353,  // ガギグゲゴ
    0x8355, 0x8357, 0x8359, 0x835B, 0x835D,  // ザジズゼゾ
    0x835F, 0x8361, 0x8364, 0x8366, 0x8368,  // ダヂヅデド
    0x836F, 0x8372, 0x8375, 0x8378, 0x837B,  // バビブベボ
    0x8394,                                  // ヴ
};
static_assert(sizeof voicedKana / sizeof voicedKana[0] == 41);

// The kana written with a following semi-voiced mark ﾟ.
constexpr uint16_t semiVoicedKana[] = {
    0x82CF, 0x82D2, 0x82D5, 0x82D8, 0x82DB,  // ぱぴぷぺぽ
    0x8370, 0x8373, 0x8376, 0x8379, 0x837C,  // パピプペポ
};

// Every code with a half-width form lies in 0x8140..0x8396; one flat table
// over that range gives the half-width byte (0 for none) and the mark that
// follows it (0 for none).
constexpr unsigned kTableFirst = 0x8140;
constexpr unsigned kTableLast = 0x8396;

struct HalfWidthForm {
  unsigned char half = 0;
  unsigned char mark = 0;
};

constexpr std::array<HalfWidthForm, kTableLast - kTableFirst + 1> buildHalfWidthTable() {
  std::array<HalfWidthForm, kTableLast - kTableFirst + 1> table{};
  for (const FixedForm& f : kAsciiForms) table[f.code - kTableFirst].half = f.half;
  for (const FixedForm& f : kPunctuation) table[f.code - kTableFirst].half = f.half;
  for (unsigned i = 0; i < 10; ++i) table[0x824F + i - kTableFirst].half = static_cast<unsigned char>('0' + i);
  for (unsigned i = 0; i < 26; ++i) {
    table[0x8260 + i - kTableFirst].half = static_cast<unsigned char>('A' + i);
    table[0x8281 + i - kTableFirst].half = static_cast<unsigned char>('a' + i);
  }
  for (unsigned i = 0; i < sizeof kKatakanaHalf; ++i) table[kKatakanaFirst + i - kTableFirst].half = kKatakanaHalf[i];
  for (unsigned i = 0; i <= kHiraganaLast - kHiraganaFirst; ++i) {
    const unsigned katakana = i < kKatakanaGap ? i : i + 1;
    table[kHiraganaFirst + i - kTableFirst].half = kKatakanaHalf[katakana];
  }
  for (uint16_t code : voicedKana) table[code - kTableFirst].mark = kVoicedMark;
  for (uint16_t code : semiVoicedKana) table[code - kTableFirst].mark = kSemiVoicedMark;
  return table;
}

constexpr auto kHalfWidthTable = buildHalfWidthTable();

HalfWidthForm formOf(unsigned code) {
  if (code < kTableFirst || code > kTableLast) return {};
  return kHalfWidthTable[code - kTableFirst];
}

}  // namespace

int halfWidthOf(unsigned code) {
  const HalfWidthForm form = formOf(code);
  return form.half == 0 ? -1 : form.half;
}

std::size_t toHalfWidth(std::string_view text, char* out) {
  std::size_t n = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!isLeadByte(c)) {
      out[n++] = static_cast<char>(c);
      ++i;
      continue;
    }
    if (i + 1 == text.size()) {  // a lone lead byte before the end has no form
      out[n++] = static_cast<char>(c);
      break;
    }
    const unsigned char second = static_cast<unsigned char>(text[i + 1]);
    const HalfWidthForm form = formOf(c * 256u + second);
    if (form.half == 0) {
      out[n++] = static_cast<char>(c);
      out[n++] = static_cast<char>(second);
    } else {
      // At most two bytes for the two of the full-width character: the output
      // never outgrows the text.
      out[n++] = static_cast<char>(form.half);
      if (form.mark != 0) out[n++] = static_cast<char>(form.mark);
    }
    i += 2;
  }
  return n;
}

std::string toHalfWidth(std::string_view text) {
  std::string out(text.size(), '\0');
  out.resize(toHalfWidth(text, out.data()));
  return out;
}

}  // namespace piyomaru
