#include "text/utf8_to_cp932.h"

#include <gtest/gtest.h>

#include "platform/memory_byte_source.h"
#include "platform/transcode.h"
#include "text/text_stream.h"
#include "text/utf8_source.h"

namespace piyomaru {
namespace {

std::string u8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

struct Case {
  const char* what;
  std::string utf8;
  std::string cp932;
  std::size_t replaced;
};

TEST(Utf8ToCp932, ConvertsComposesAndReplaces) {
  const Case cases[] = {
      {"ASCII as it is", "|1 |ABC\\~\r\n", "|1 |ABC\\~\r\n", 0},
      {"kana and kanji", u8(u8"やまだ太郎"), "\x82\xE2\x82\xDC\x82\xBE\x91\xBE\x98\x59", 0},
      {"half-width katakana stay one byte", u8(u8"ﾔﾏﾀﾞ"), "\xD4\xCF\xC0\xDE", 0},
      {"a leading byte-order mark is dropped", u8(u8"\uFEFFA"), "A", 0},
      {"a later byte-order mark is a format character", u8(u8"A\uFEFFB"), "AB", 1},
      {"zero-width space dropped", u8(u8"A\u200BB"), "AB", 1},
      {"combining voiced mark composes", u8(u8"か\u3099は\u309A"), "\x82\xAA\x82\xCF", 0},
      {"composition across a blocking mark of a higher class", u8(u8"か\u0323\u3099"), "\x82\xAA?", 1},
      {"singleton decomposition (ohm sign)", u8(u8"\u2126"), "\x83\xB6", 0},
      {"a compatibility ideograph with a code keeps it", u8(u8"\uFA10"), "\xFA\x9C", 0},
      {"its canonical equivalent has its own", u8(u8"\u585A"), "\x92\xCB", 0},
      {"Latin A with ring takes the angstrom sign's code", u8(u8"\u00C5\u212B"), "\x81\xF0\x81\xF0", 0},
      {"yen sign and overline", u8(u8"\u00A5\u203E"), "\x5C\x7E", 0},
      {"narrow character without a form", u8(u8"é|"), "?|", 1},
      {"wide character without a form", u8(u8"한|"), "\x81\x48|", 1},
      {"decomposed Hangul composes before it is replaced", u8(u8"\u1112\u1161\u11AB|"), "\x81\x48|", 1},
      {"emoji outside the BMP is wide", u8(u8"\U0001F600|"), "\x81\x48|", 1},
      {"lone continuation byte", "A\x80" "B", "A?B", 1},
      {"truncated sequence then ASCII", "\xE3\x81" "A", "??A", 2},
      {"overlong form", "\xC0\xAF", "??", 2},
      {"surrogate", "\xED\xA0\x80", "???", 3},
      {"cut off at the end", "A\xE3\x81", "A??", 2},
      {"C1 control has no form", u8(u8"\u0085"), "?", 1},
      {"Ctrl-Z and NUL pass", std::string("A\x1A\0B", 4), std::string("A\x1A\0B", 4), 0},
  };
  for (const Case& c : cases) {
    std::size_t replaced = 0;
    EXPECT_EQ(utf8ToCp932(c.utf8, &replaced), c.cp932) << c.what;
    EXPECT_EQ(replaced, c.replaced) << c.what;
  }
}

TEST(Utf8ToCp932, TheSevenVariantCharactersMapInEitherForm) {
  const struct {
    const char8_t* jis;
    const char8_t* microsoft;
    const char* code;
  } variants[] = {
      {u8"\u301C", u8"\uFF5E", "\x81\x60"}, {u8"\u2016", u8"\u2225", "\x81\x61"}, {u8"\u2212", u8"\uFF0D", "\x81\x7C"},
      {u8"\u00A2", u8"\uFFE0", "\x81\x91"}, {u8"\u00A3", u8"\uFFE1", "\x81\x92"}, {u8"\u00AC", u8"\uFFE2", "\x81\xCA"},
      {u8"\u2014", u8"\u2015", "\x81\x5C"},
  };
  for (const auto& v : variants) {
    EXPECT_EQ(utf8ToCp932(u8(v.jis)), v.code) << u8(v.jis);
    EXPECT_EQ(utf8ToCp932(u8(v.microsoft)), v.code) << u8(v.microsoft);
  }
}

// Every character of code page 932, written out as UTF-8 by the system's
// own conversion, reads back as the code the system's conversion gives it:
// the program's own output, saved as UTF-8, reads back as it was (the
// compatibility ideographs of the IBM rows included).
TEST(Utf8ToCp932, AgreesWithTheSystemConversionOnEveryCharacter) {
  Transcoder toUtf8("UTF-8", "CP932");
  Transcoder toCp932("CP932", "UTF-8");
  if (!toUtf8.available() || !toCp932.available()) GTEST_SKIP() << "this machine's iconv has no CP932";
  auto fail = [](std::string_view, std::string&) -> std::size_t { return 1; };
  int checked = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead > 0x9F && lead < 0xE0) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const char code[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      std::string utf8, expected;
      toUtf8.convert(std::string_view(code, 2), utf8, fail, true);
      if (utf8.empty()) continue;
      toCp932.convert(utf8, expected, fail, true);
      std::size_t replaced = 0;
      ASSERT_EQ(utf8ToCp932(utf8, &replaced), expected) << std::hex << lead << ' ' << trail;
      ASSERT_EQ(replaced, 0u);
      ++checked;
    }
  }
  EXPECT_GT(checked, 7000);
}

TEST(Utf8ToCp932, PiecesGiveWhatTheWholeGives) {
  const std::string text = u8(u8"\uFEFF|やまだ\u200B|か\u3099|한|\u1112\u1161\u11AB|") + "\xE3\x81" "A\r\n";
  const std::string whole = utf8ToCp932(text);
  for (std::size_t size = 1; size <= 7; ++size) {
    Utf8ToCp932 converter;
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += size) converter.convert(std::string_view(text).substr(i, size), out);
    converter.finish(out);
    EXPECT_EQ(out, whole) << "pieces of " << size;
  }
}

// Texts mixing every kind of character and bad byte, cut into pieces of
// every size: the pieces convert as the whole does.
TEST(Utf8ToCp932, RandomMixturesInPieces) {
  const std::string parts[] = {"|", "A", "  ", "\r\n", u8(u8"か"), u8(u8"\u3099"), u8(u8"\u0323"), u8(u8"e\u0301"),
                               u8(u8"\u1100\u1161"), u8(u8"\u11A8"), u8(u8"\U0001F600"), u8(u8"\u200B"),
                               u8(u8"\uFEFF"), u8(u8"ｶﾞ"), u8(u8"\u2126"), "\xE3\x81", "\xFF", "\x80", "\xF0\x9F",
                               u8(u8"\u00E9"), u8(u8"漢字")};
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 40; ++round) {
    std::string text;
    const int count = 50 + static_cast<int>(next() % 400);
    for (int k = 0; k < count; ++k) {
      // Runs of marks now and then, longer than a segment holds.
      const std::string& part = parts[(next() >> 8) % std::size(parts)];
      const int repeat = next() % 16 == 0 ? 40 : 1;
      for (int r = 0; r < repeat; ++r) text += part;
    }
    std::size_t replaced = 0;
    const std::string whole = utf8ToCp932(text, &replaced);
    EXPECT_LE(whole.size(), text.size());
    const std::size_t size = 1 + next() % 37;
    Utf8ToCp932 converter;
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += size) converter.convert(std::string_view(text).substr(i, size), out);
    converter.finish(out);
    EXPECT_EQ(out, whole) << "round " << round << ", pieces of " << size;
    EXPECT_EQ(converter.replaced(), replaced) << "round " << round;
  }
}

TEST(Utf8DecodingSource, FeedsTheTextModeReaderConvertedBytes) {
  MemoryByteSource file(u8(u8"\uFEFFやまだ\r\nか\u3099\r\n\x1A") + "\x82\xA0\xFF", 3);
  Utf8DecodingSource decoded(file);
  TextStream stream(decoded);
  std::string_view line;
  ASSERT_TRUE(stream.readLine(&line));
  EXPECT_EQ(line, "\x82\xE2\x82\xDC\x82\xBE\n");
  ASSERT_TRUE(stream.readLine(&line));
  EXPECT_EQ(line, "\x82\xAA\n");
  EXPECT_FALSE(stream.readLine(&line));  // the Ctrl-Z ends the file
  EXPECT_EQ(decoded.replaced(), 0u) << "nothing after the Ctrl-Z is converted";
}

TEST(Utf8DecodingSource, HandsOverTheTextBeforeAFailedRead) {
  const std::string text = u8(u8"あい");
  MemoryByteSource file(text, 64, 4);  // the read after "あ" and one byte fails
  Utf8DecodingSource decoded(file);
  TextStream stream(decoded);
  std::string_view line;
  ASSERT_TRUE(stream.readLine(&line));
  EXPECT_EQ(line, "\x82\xA0?");
  EXPECT_TRUE(stream.failed());
  EXPECT_EQ(stream.errorText(), "Input/output error");
}

}  // namespace
}  // namespace piyomaru
