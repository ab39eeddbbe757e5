/*
 * Runs byte strings through a watched source and a text stream, then checks the encoding hint and
 * the Ctrl-Z report. Each case is repeated with different read sizes, because the results must not
 * depend on where the chunks are cut.
 */
#include "text/watched_file.h"

#include <gtest/gtest.h>

#include <string>

#include "core/sjis_literal.h"
#include "platform/memory_byte_source.h"
#include "text/text_stream.h"

namespace piyomaru {
namespace {

// Reads all of `bytes` through a watched source, `chunk` bytes a read, as
// the reader does (it stops at a Ctrl-Z).
EncodingHint hintOf(const std::string& bytes, std::size_t chunk = 1 << 16) {
  MemoryByteSource file(bytes, chunk);
  // Ctrl-Z tracking is off here, so the cases with a Ctrl-Z show that the encoding verdict stops
  // there regardless.
  WatchedByteSource watched(file, false);
  TextStream stream(watched);
  std::string_view line;
  // The lines themselves are dropped; pulling them is what drives the bytes through the watcher.
  while (stream.readLine(&line)) {
  }
  return watched.hint();
}

TEST(WatchedByteSource, JudgesTheEncodingOfTheBytesRead) {
  const std::string kana = "\xE3\x83\xA4\xE3\x83\x9E\xE3\x83\x80";  // ヤマダ in UTF-8
  // The UTF-16 strings carry explicit lengths because they hold zero bytes. In the case cut off by
  // a Ctrl-Z, the A4 after it would complete E3 83 if scanning went on, so kNone proves that it
  // stops.
  struct Case {
    const char* what;
    std::string bytes;
    EncodingHint hint;
  } cases[] = {
      {"UTF-8 with Japanese", "title\r\n" + kana + "\r\n", EncodingHint::kUtf8},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBFtitle only\r\n", EncodingHint::kUtf8},
      {"a byte-order mark before Shift-JIS", "\xEF\xBB\xBF\x83\x84\x83\x7D", EncodingHint::kUtf8},
      {"UTF-16 little-endian", std::string("\xFF\xFEt\0i\0", 6), EncodingHint::kUtf16},
      {"UTF-16 big-endian", std::string("\xFE\xFF\0t\0i", 6), EncodingHint::kUtf16},
      {"Shift-JIS", "\x83\x84\x83\x7D\x83\x5F\r\n", EncodingHint::kNone},
      {sjis<"Shift-JIS valid UTF-8 by chance (half-width ﾃｽ)">, "\xC3\xBD\r\n", EncodingHint::kUtf8},
      {"Shift-JIS invalid after a chance pair", "\xC3\xBD\xC4\r\n", EncodingHint::kNone},
      {"ASCII alone", "|  1|A   |\r\n", EncodingHint::kNone},
      {"empty", "", EncodingHint::kNone},
      {"a sequence cut off by the end", "abc\xE3\x83", EncodingHint::kNone},
      {"an overlong form", "\xC0\x80", EncodingHint::kNone},
      {"an overlong three-byte form", "\xE0\x80\x80", EncodingHint::kNone},
      {"a surrogate", "\xED\xA0\x80", EncodingHint::kNone},
      {"past U+10FFFF", "\xF4\x90\x80\x80", EncodingHint::kNone},
      {"four bytes", "\xF0\x9F\x98\x80", EncodingHint::kUtf8},
      {"UTF-8 up to a Ctrl-Z, Shift-JIS after it", kana + "\x1A\x83\x84", EncodingHint::kUtf8},
      {"a sequence cut off by a Ctrl-Z", "\xE3\x83\x1A\xA4", EncodingHint::kNone},
      {"UTF-8 only after a Ctrl-Z", "abc\x1A" + kana, EncodingHint::kNone},
      {"a byte-order mark after a Ctrl-Z", "\x1A\xEF\xBB\xBF", EncodingHint::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hintOf(c.bytes), c.hint) << c.what;
    // A sequence split between two reads is judged as one.
    EXPECT_EQ(hintOf(c.bytes, 1), c.hint) << c.what << " (one byte a read)";
  }
}

TEST(WatchedByteSource, TellsWhereACtrlZEndedTheFile) {
  struct Case {
    std::string bytes;
    bool ended;
    std::size_t line;
    uint64_t after;
  } cases[] = {
      {"a\r\nb\r\n", false, 1, 0},
      {"a\r\nb\r\n\x1A", true, 3, 0},
      {"a\r\nb\x1Arest\r\nmore", true, 2, 10},
      {"\x1A\x1A", true, 1, 1},
  };
  for (const Case& c : cases) {
    for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 16}) {
      MemoryByteSource file(c.bytes, chunk);
      WatchedByteSource watched(file, true);
      TextStream stream(watched);
      std::string_view line;
      while (stream.readLine(&line)) {
      }
      EXPECT_EQ(watched.endedByCtrlZ(), c.ended) << c.bytes;
      // Without a Ctrl-Z the line and the count have no meaning, so the values in that case are
      // not compared.
      if (!c.ended) continue;
      EXPECT_EQ(watched.ctrlZLine(), c.line) << c.bytes;
      // With one byte a read, the count comes from draining the source here; with 65536, the read
      // that finds the Ctrl-Z can already hold everything after it. Both ways must add up to the
      // same number.
      EXPECT_EQ(watched.bytesAfterCtrlZ(), c.after) << c.bytes << " chunk " << chunk;
    }
  }
}

}  // namespace
}  // namespace piyomaru
