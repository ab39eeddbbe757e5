#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace piyomaru {

/// What a byte that begins a UTF-8 character tells.
struct Utf8Lead {
  /// The character's length in bytes: 1 for ASCII, 0 for a byte that begins
  /// no well-formed character (a continuation byte, C0, C1, F5 and up).
  unsigned length;
  /// The code point's bits that the byte carries.
  std::uint32_t bits;
  /// The range of the byte after it: no overlong forms, no surrogates,
  /// nothing above U+10FFFF.
  unsigned char low, high;
};

/// The lead byte `b` read.
constexpr Utf8Lead utf8Lead(unsigned char b) {
  if (b < 0x80) return {1, b, 0x80, 0xBF};
  if (b >= 0xC2 && b <= 0xDF) return {2, b & 0x1Fu, 0x80, 0xBF};
  if (b >= 0xE0 && b <= 0xEF)
    return {3, b & 0x0Fu, static_cast<unsigned char>(b == 0xE0 ? 0xA0 : 0x80),
            static_cast<unsigned char>(b == 0xED ? 0x9F : 0xBF)};
  if (b >= 0xF0 && b <= 0xF4)
    return {4, b & 0x07u, static_cast<unsigned char>(b == 0xF0 ? 0x90 : 0x80),
            static_cast<unsigned char>(b == 0xF4 ? 0x8F : 0xBF)};
  return {0, 0, 0x80, 0xBF};
}

/// The UTF-8 character at the start of a text.
struct Utf8Char {
  std::uint32_t codePoint = 0;
  /// Its length in bytes; 0 when the bytes there are no well-formed
  /// character (no overlong forms, no surrogates, nothing above U+10FFFF).
  std::size_t length = 0;
  /// With length 0: the text ends inside what would be a character.
  bool cutShort = false;
};

/// The character that `text` (not empty) begins with.
Utf8Char decodeUtf8Char(std::string_view text);

}  // namespace piyomaru
