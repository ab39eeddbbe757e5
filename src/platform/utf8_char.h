#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace piyomaru {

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
