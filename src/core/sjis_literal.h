#pragma once

// sjis<"テキスト">: a string literal written in UTF-8, as the compiler reads
// every source, turned into its code page 932 (Shift-JIS) bytes while
// compiling. It names a static char array holding those bytes and a
// terminating NUL, so it stands wherever the literal itself would (a const
// char*, a std::string, sizeof, a constexpr std::string_view). Adjacent
// literals inside the brackets join as usual.
//
// The conversion is glibc's CP932 table (cp932_table.inc), the one that reads
// and writes the program's files and terminals. ASCII stays as it is, and so
// does every byte that is not part of a UTF-8 character, so that an escape
// such as "\x83" (a lone lead byte) keeps its byte. A character that code page
// 932 cannot hold stops the build.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace piyomaru {
namespace sjis_literal {

struct CodePair {
  std::uint16_t codePoint;
  std::uint16_t code;  // one byte when below 0x100
};

inline constexpr CodePair kCp932Table[] = {
#include "core/cp932_table.inc"
};

/// The UTF-8 character that starts at text[i], or length 0 when the bytes
/// there are no well-formed character of two or three bytes.
struct Utf8Char {
  std::uint32_t codePoint;
  std::size_t length;
};

constexpr Utf8Char decodeAt(const char* text, std::size_t size, std::size_t i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  auto continuation = [&](std::size_t k) { return k < size && (byte(k) & 0xC0) == 0x80; };
  const unsigned char lead = byte(i);
  if (lead >= 0xC2 && lead <= 0xDF && continuation(i + 1))
    return {static_cast<std::uint32_t>(lead & 0x1F) << 6 | (byte(i + 1) & 0x3F), 2};
  if (lead >= 0xE0 && lead <= 0xEF && continuation(i + 1) && continuation(i + 2)) {
    const std::uint32_t cp = static_cast<std::uint32_t>(lead & 0x0F) << 12 |
                             static_cast<std::uint32_t>(byte(i + 1) & 0x3F) << 6 | (byte(i + 2) & 0x3F);
    if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) return {cp, 3};
  }
  return {0, 0};
}

// Not constexpr: reaching it while compiling is the build's error message.
void characterWithoutCodePage932Form();

constexpr std::uint16_t cp932Code(std::uint32_t codePoint) {
  std::size_t low = 0;
  std::size_t high = sizeof kCp932Table / sizeof kCp932Table[0];
  while (low < high) {
    const std::size_t mid = (low + high) / 2;
    if (kCp932Table[mid].codePoint < codePoint) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  if (low == sizeof kCp932Table / sizeof kCp932Table[0] || kCp932Table[low].codePoint != codePoint)
    characterWithoutCodePage932Form();
  return kCp932Table[low].code;
}

/// Writes the code page 932 form of text into out (when not null) and gives
/// its length in bytes.
constexpr std::size_t convert(const char* text, std::size_t size, char* out) {
  std::size_t n = 0;
  auto put = [&](unsigned value) {
    if (out) out[n] = static_cast<char>(value);
    ++n;
  };
  for (std::size_t i = 0; i < size;) {
    const Utf8Char c = decodeAt(text, size, i);
    if (c.length == 0) {
      put(static_cast<unsigned char>(text[i]));
      ++i;
      continue;
    }
    const std::uint16_t code = cp932Code(c.codePoint);
    if (code > 0xFF) put(code >> 8);
    put(code & 0xFF);
    i += c.length;
  }
  return n;
}

/// A string literal as a template argument (its terminating NUL included).
template <std::size_t N>
struct Utf8Literal {
  char bytes[N];
  constexpr Utf8Literal(const char (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i) bytes[i] = text[i];
  }
};

template <std::size_t N>
struct Bytes {
  char data[N];
};

template <Utf8Literal text>
constexpr auto toCp932() {
  constexpr std::size_t size = convert(text.bytes, sizeof text.bytes - 1, nullptr);
  Bytes<size + 1> result{};
  convert(text.bytes, sizeof text.bytes - 1, result.data);
  return result;
}

template <Utf8Literal text>
inline constexpr auto kConverted = toCp932<text>();

}  // namespace sjis_literal

template <sjis_literal::Utf8Literal text>
inline constexpr const auto& sjis = sjis_literal::kConverted<text>.data;

// The one check that the conversion gives the code page's bytes: the
// program's name, its message prefix.
static_assert(std::string_view(sjis<"ぴよまる  : ">) == "\x82\xD2\x82\xE6\x82\xDC\x82\xE9  : ");

}  // namespace piyomaru
