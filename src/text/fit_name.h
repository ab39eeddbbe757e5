#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace piyomaru {

/// `name` made to fit exactly `width` bytes (width > 0): as it is, in its
/// half-width form, cut before its first name separator, or cut to width
/// without splitting a double-byte character; then padded with spaces.
std::string fitName(int width, std::string_view name);

/// fitName into `*out` for a name longer than `width` (or a width of 0 or
/// less, which gives the empty text).
void fitOverlongName(int width, std::string_view name, std::string* out);

/// The same into `*out`, reusing its storage: a name that fits as it is costs
/// no allocation once `*out` has held `width` bytes. (Inline for the names
/// that fit, as most do.)
inline void fitName(int width, std::string_view name, std::string* out) {
  if (width <= 0 || name.size() > static_cast<std::size_t>(width)) {
    fitOverlongName(width, name, out);
    return;
  }
  // Used as it is and padded: one resize, the name and its padding written over it.
  const auto w = static_cast<std::size_t>(width);
  out->resize(w);
  // An empty view may hold no pointer at all, which memcpy must never be given.
  if (!name.empty()) std::memcpy(out->data(), name.data(), name.size());
  std::memset(out->data() + name.size(), ' ', w - name.size());
}

/// `name` as it is into `*out`, reusing its storage: one resize and a copy
/// (inline for the name columns that are taken as they stand).
inline void copyName(std::string_view name, std::string* out) {
  out->resize(name.size());
  // An empty view may hold no pointer at all, which memcpy must never be given.
  if (!name.empty()) std::memcpy(out->data(), name.data(), name.size());
}

}  // namespace piyomaru
