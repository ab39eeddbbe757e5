#pragma once

#include <string>
#include <string_view>

namespace piyomaru {

/// `name` made to fit exactly `width` bytes (width > 0): as it is, in its
/// half-width form, cut before its first name separator, or cut to width
/// without splitting a double-byte character; then padded with spaces.
std::string fitName(int width, std::string_view name);

/// The same into `*out`, reusing its storage: a name that fits as it is costs
/// no allocation once `*out` has held `width` bytes.
void fitName(int width, std::string_view name, std::string* out);

}  // namespace piyomaru
