#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace piyomaru {

/// The half-width byte of a double-byte code (lead byte x 256 + second byte),
/// or -1 when the code has no half-width form.
int halfWidthOf(unsigned code);

/// `text` with every full-width character that has a half-width form replaced
/// by it (voiced and semi-voiced kana followed by their half-width marks).
std::string toHalfWidth(std::string_view text);

/// The same into `out`, which has room for `text.size()` bytes; returns the
/// length written (never more than `text.size()`).
std::size_t toHalfWidth(std::string_view text, char* out);

}  // namespace piyomaru
