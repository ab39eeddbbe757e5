#include "text/utf8_to_cp932.h"

#include <gtest/gtest.h>

#include <vector>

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

// What `text` gives in pieces of one byte each: the character-by-character
// conversion alone, with no stretch converted whole.
std::string byteByByte(std::string_view text, RunLevel level, std::size_t* replaced) {
  Utf8ToCp932 converter(level);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) converter.convert(text.substr(i, 1), out);
  converter.finish(out);
  *replaced = converter.replaced();
  return out;
}

std::string wholeAt(std::string_view text, RunLevel level, std::size_t* replaced) {
  Utf8ToCp932 converter(level);
  std::string out;
  converter.convert(text, out);
  converter.finish(out);
  *replaced = converter.replaced();
  return out;
}

// Every BMP character among ASCII and kana, where the stretches are
// converted whole: each one gives what it gives read on its own.
TEST(Utf8ToCp932, StretchesAtEveryLevelGiveWhatOneCharacterAtATimeGives) {
  std::string text = std::string(40, 'x');
  for (char32_t c = 1; c < 0x10000; ++c) {
    if (c >= 0xD800 && c < 0xE000) continue;
    char bytes[3];
    std::size_t length;
    if (c < 0x80) {
      bytes[0] = static_cast<char>(c);
      length = 1;
    } else if (c < 0x800) {
      bytes[0] = static_cast<char>(0xC0 | c >> 6);
      bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
      length = 2;
    } else {
      bytes[0] = static_cast<char>(0xE0 | c >> 12);
      bytes[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
      bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
      length = 3;
    }
    // After ASCII, after a kana, and before both.
    text += "ab";
    text.append(bytes, length);
    text += u8(u8"か");
    text.append(bytes, length);
    text += u8(u8"き") + "cd";
  }
  text += std::string(40, 'y');
  for (RunLevel level : supportedRunLevels()) {
    std::size_t replacedWhole = 0, replacedAlone = 0;
    const std::string whole = wholeAt(text, level, &replacedWhole);
    const std::string alone = byteByByte(text, level, &replacedAlone);
    ASSERT_EQ(whole.size(), alone.size()) << static_cast<int>(level);
    for (std::size_t i = 0; i < whole.size(); ++i)
      ASSERT_EQ(whole[i], alone[i]) << "level " << static_cast<int>(level) << ", byte " << i;
    EXPECT_EQ(replacedWhole, replacedAlone);
  }
}

// Long mixtures, where stretches begin and end next to every kind of
// character and bad byte: every level, whole and in pieces of any size,
// gives what the conversion one byte at a time gives.
TEST(Utf8ToCp932, MixturesAtEveryLevelAndPieceSize) {
  const std::string parts[] = {"|", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "  ", "\r\n", u8(u8"かなカナ漢字"),
                               u8(u8"\u3099"), u8(u8"\u0323"), u8(u8"e\u0301"), u8(u8"\u1100\u1161"), u8(u8"\U0001F600"),
                               u8(u8"\u200B"), u8(u8"ｶﾞｷﾞ"), u8(u8"\u2126"), "\xE3\x81", "\xFF", "\x80", "\xE0\x80\x80",
                               "\xED\xA0\x80", u8(u8"×°±§Ωй"), u8(u8"é한"), std::string("\0\x1A", 2)};
  uint32_t seed = 2024;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 30; ++round) {
    std::string text;
    const int count = 100 + static_cast<int>(next() % 2000);
    for (int k = 0; k < count; ++k) {
      const std::string& part = parts[(next() >> 8) % std::size(parts)];
      const int repeat = next() % 8 == 0 ? 1 + static_cast<int>(next() % 40) : 1;
      for (int r = 0; r < repeat; ++r) text += part;
    }
    std::size_t replaced = 0;
    const std::string expected = byteByByte(text, RunLevel::kPortable, &replaced);
    for (RunLevel level : supportedRunLevels()) {
      std::size_t wholeReplaced = 0;
      EXPECT_EQ(wholeAt(text, level, &wholeReplaced), expected) << "round " << round;
      EXPECT_EQ(wholeReplaced, replaced);
      const std::size_t size = 1 + next() % 300;
      Utf8ToCp932 converter(level);
      std::string out;
      for (std::size_t i = 0; i < text.size(); i += size) converter.convert(std::string_view(text).substr(i, size), out);
      converter.finish(out);
      EXPECT_EQ(out, expected) << "round " << round << ", pieces of " << size;
      EXPECT_EQ(converter.replaced(), replaced);
    }
  }
}

// Where a block of characters is converted whole, each kind of sequence
// that it must not take (or must take, as a one-byte form) at every offset
// of a block, and at offsets past the blocks converted together, among ASCII
// and kana: every level gives what one character at a time gives.
TEST(Utf8ToCp932, OddSequencesAtEveryOffsetOfABlock) {
  const std::string odd[] = {
      "\xE3\xE3\x81\x81",  // a lead byte where a continuation byte belongs
      "\xE3\x41\x81",       // ASCII there
      "\xE3\x81" "A",        // cut short
      "\xE3\x81" + u8(u8"か"), "\xE3" + u8(u8"か"),  // cut short by a character
      "\xE0\x80\x80",       // overlong
      "\xE0\xA0\x80",       // the first three-byte character
      "\xED\xA0\x80",       // surrogate
      "\xEF\xBF\xBF",       // the last BMP character
      "\x80", "\xFF", "\xC1\x81", "\xF0\x9F\x98\x80",
      u8(u8"\u3099"),         // a mark that composes with the kana before it
      u8(u8"ｶﾞ"),              // one-byte forms
      u8(u8"×Ω"),              // two-byte characters
      u8(u8"\u200B"),         // a format character
      u8(u8"한"),              // no form
      u8(u8"\uFF5E\u301C"),  // variants of one form
      std::string("\0\x1A", 2),
  };
  const std::string kana = u8(u8"かナ漢ー");
  // `length` bytes of ASCII and three-byte characters, in turns.
  auto filler = [&](std::size_t length, std::size_t seed) {
    std::string text;
    for (std::size_t k = seed; text.size() < length; ++k) {
      if (k % 3 != 0 && length - text.size() >= 3)
        text += kana.substr(3 * (k % 4), 3);
      else
        text += static_cast<char>('a' + k % 26);
    }
    return text;
  };
  for (const std::string& sequence : odd) {
    for (std::size_t offset = 0; offset < 1200; offset += offset < 140 ? 1 : 5) {
      const std::string text = filler(offset, offset) + sequence + filler(150, 7 * offset);
      std::size_t replaced = 0;
      const std::string expected = byteByByte(text, RunLevel::kPortable, &replaced);
      for (RunLevel level : supportedRunLevels()) {
        std::size_t levelReplaced = 0;
        ASSERT_EQ(wholeAt(text, level, &levelReplaced), expected)
            << "level " << static_cast<int>(level) << ", offset " << offset << ", sequence of " << sequence.size();
        ASSERT_EQ(levelReplaced, replaced);
      }
    }
  }
}

// Characters apart by ASCII runs of every length, from none to longer than
// a block, at every alignment to the blocks: every level gives what one
// character at a time gives, the bytes between the characters included.
TEST(Utf8ToCp932, CharactersApartByRunsOfEveryLengthAtEveryLevel) {
  const std::string kana = u8(u8"かナ漢ーＭ・");
  std::string body;
  for (std::size_t gap = 0; gap <= 80; ++gap) {
    body += kana.substr(3 * (gap % 6), 3);
    for (std::size_t k = 0; k < gap; ++k) body += static_cast<char>('a' + (gap + k) % 26);
    if (gap % 3 == 0) body += kana;  // a run of characters now and then
  }
  for (std::size_t shift = 0; shift < 64; ++shift) {
    const std::string text = std::string(shift, '.') + body + std::string(40, '.');
    std::size_t replaced = 0;
    const std::string expected = byteByByte(text, RunLevel::kPortable, &replaced);
    ASSERT_EQ(replaced, 0u);
    for (RunLevel level : supportedRunLevels()) {
      std::size_t levelReplaced = 0;
      ASSERT_EQ(wholeAt(text, level, &levelReplaced), expected)
          << "level " << static_cast<int>(level) << ", shifted by " << shift;
      ASSERT_EQ(levelReplaced, 0u);
    }
  }
}

// Converted into room of any size, a call at a time: the bytes come out
// whole and in order, and no call writes past its room.
TEST(Utf8ToCp932, ConvertSomeKeepsToItsRoom) {
  std::string text;
  for (int k = 0; k < 200; ++k)
    text += u8(u8"やまだ|Yamada   |") + std::string(k % 7, ' ') + u8(u8"\U0001D160\U0001D160か\u3099\u0323") + "\xE3\r\n";
  std::size_t replaced = 0;
  const std::string expected = byteByByte(text, RunLevel::kPortable, &replaced);
  for (std::size_t room : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{40}, std::size_t{97},
                           std::size_t{200}, std::size_t{5000}}) {
    for (RunLevel level : supportedRunLevels()) {
      Utf8ToCp932 converter(level);
      std::string out;
      std::string_view rest = text;
      std::string buffer(room + 64, '#');
      for (int calls = 0; !rest.empty() || calls == 0; ++calls) {
        const Utf8ToCp932::Converted done = converter.convertSome(rest.substr(0, 300), buffer.data(), room);
        ASSERT_LE(done.written, room);
        ASSERT_EQ(buffer.substr(room), std::string(64, '#')) << "room " << room;
        ASSERT_TRUE(done.consumed > 0 || done.written > 0) << "room " << room;
        out.append(buffer, 0, done.written);
        rest.remove_prefix(done.consumed);
      }
      // What still waits comes out of a call with nothing more to take.
      for (;;) {
        const Utf8ToCp932::Converted done = converter.convertSome({}, buffer.data(), room);
        if (done.written == 0) break;
        out.append(buffer, 0, done.written);
      }
      converter.finish(out);
      EXPECT_EQ(out, expected) << "room " << room << ", level " << static_cast<int>(level);
      EXPECT_EQ(converter.replaced(), replaced);
    }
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

// Read with buffers of any size from a file that hands over pieces of any
// size: every read but the last fills its buffer (the reader reads more at
// a time after a full read), the bytes are the whole text's, and a Ctrl-Z
// ends them.
TEST(Utf8DecodingSource, FillsEveryReadUpToTheCtrlZ) {
  std::string text;
  for (int k = 0; k < 3000; ++k) text += u8(u8"| １|ChihoNra      |ガヨケ          |ミカヅキ改      |3252682799|\r\n");
  const std::string beforeCtrlZ = text + u8(u8"か\u3099");
  const std::string file = beforeCtrlZ + "\x1A" + u8(u8"あとの文字\uFFFF");
  std::size_t replaced = 0;
  const std::string expected = utf8ToCp932(beforeCtrlZ + "\x1A", &replaced);
  for (std::size_t readSize : {std::size_t{1}, std::size_t{5}, std::size_t{97}, std::size_t{1536}, std::size_t{70000},
                               std::size_t{300000}}) {
    for (std::size_t chunk : {std::size_t{3}, std::size_t{4096}, std::size_t{1} << 20}) {
      MemoryByteSource source(file, chunk);
      Utf8DecodingSource decoded(source);
      std::string out, error;
      std::vector<char> buffer(readSize);
      for (;;) {
        const ssize_t n = decoded.read(buffer.data(), readSize, &error);
        ASSERT_GE(n, 0);
        if (n == 0) break;
        out.append(buffer.data(), static_cast<std::size_t>(n));
        if (static_cast<std::size_t>(n) < readSize) {
          EXPECT_EQ(decoded.read(buffer.data(), readSize, &error), 0) << "a read short of its buffer is the last";
          break;
        }
      }
      EXPECT_EQ(out, expected) << "reads of " << readSize << ", pieces of " << chunk;
      EXPECT_EQ(decoded.replaced(), replaced);
    }
  }
}

// A Ctrl-Z at every offset of a stretch longer than the blocks converted
// together, at every level: the reading ends with it, and nothing after it
// is converted or counted.
TEST(Utf8DecodingSource, EndsAtACtrlZAnywhereInAStretch) {
  std::string before;
  for (int k = 0; k < 200; ++k) before += k % 2 ? u8(u8"カナ漢") : "ab ";
  const std::string after = u8(u8"あとの文字") + "\xFF\x80" + std::string(200, 'z');
  for (RunLevel level : supportedRunLevels()) {
    for (std::size_t cut = 0; cut <= before.size(); ++cut) {
      const std::string text = before.substr(0, cut) + "\x1A" + after;
      std::size_t replaced = 0;
      const std::string expected = utf8ToCp932(before.substr(0, cut) + "\x1A", &replaced);
      MemoryByteSource file(text, 1 << 20);
      Utf8DecodingSource decoded(file, level);
      std::string out, error;
      char buffer[4096];
      for (ssize_t n; (n = decoded.read(buffer, sizeof buffer, &error)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
      ASSERT_EQ(out, expected) << "level " << static_cast<int>(level) << ", Ctrl-Z at " << cut;
      ASSERT_EQ(decoded.replaced(), replaced);
    }
  }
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
