#pragma once

#include <string>
#include <string_view>

namespace piyomaru {

/// `name` made to fit exactly `width` bytes (width > 0): as it is, in its
/// half-width form, cut before its first name separator, or cut to width
/// without splitting a double-byte character; then padded with spaces.
std::string fitName(int width, std::string_view name);

}  // namespace piyomaru
