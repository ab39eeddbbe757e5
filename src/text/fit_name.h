#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "core/entry_name.h"

namespace piyomaru {

/// `name` made to fit exactly `width` bytes (width > 0): as it is, in its
/// half-width form, cut before its first name separator, or cut to width
/// without splitting a double-byte character; then padded with spaces.
std::string fitName(int width, std::string_view name);

/// fitName into `*out` for a name longer than `width` (or a width of 0 or
/// less, which gives the empty text).
void fitOverlongName(int width, std::string_view name, std::string* out);
void fitOverlongName(int width, std::string_view name, EntryName* out);

/// The same into `*out`, reusing its storage: a name that fits as it is costs
/// no allocation once `*out` has held `width` bytes. (Inline for the names
/// that fit, as most do.)
template <typename Text>
inline void fitName(int width, std::string_view name, Text* out) {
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

/// fitName of a name column for widths 14 and 16: the column's first
/// `length` bytes (its text without trailing blanks), where at least 16 bytes
/// of the line can be read from `column`. A name that fits is padded with
/// eight-byte words instead of a copy and a fill.
template <int width, typename Text>
inline void fitColumn(const char* column, std::size_t length, Text* out) {
  static_assert(width == 14 || width == 16);
  if constexpr (std::endian::native == std::endian::little) {
    if (length <= static_cast<std::size_t>(width)) {
      constexpr uint64_t kSpaces = 0x2020202020202020u;
      // The first `n` bytes of a word kept, the rest made spaces.
      auto keep = [](uint64_t word, std::size_t n) {
        if (n >= 8) return word;
        const uint64_t kept = n == 0 ? 0 : ~uint64_t{0} >> (64 - 8 * n);
        return (word & kept) | (kSpaces & ~kept);
      };
      uint64_t front, back;
      std::memcpy(&front, column, 8);
      std::memcpy(&back, column + 8, 8);
      front = keep(front, length);
      back = keep(back, length > 8 ? length - 8 : 0);
      out->resize(width);
      std::memcpy(out->data(), &front, 8);
      std::memcpy(out->data() + 8, &back, width - 8);
      return;
    }
  }
  fitName(width, std::string_view(column, length), out);
}

/// Over-long names fitted before, by their bytes: a name column that is
/// too long for its width mostly holds a name that other lines hold too
/// (the knight kinds above all), and its half-width form is worked out once.
/// Direct-mapped: a name whose cell another name took is fitted afresh.
struct FitCache {
  static constexpr std::size_t kCells = 512;
  static constexpr std::size_t kLongest = 18;  ///< the widest name column
  struct Cell {
    uint8_t width = 0;  ///< 0 in an empty cell
    uint8_t length = 0;
    char name[kLongest];
    char fitted[16];
  };
  std::unique_ptr<Cell[]> cells;  ///< made on first use
};

/// fitColumn, with over-long names of at most `FitCache::kLongest` bytes
/// looked up in (and added to) `cache`.
template <int width, typename Text>
inline void fitColumn(const char* column, std::size_t length, Text* out, FitCache& cache);

/// `name` as it is into `*out`, reusing its storage: one resize and a copy
/// (inline for the name columns that are taken as they stand).
template <typename Text>
inline void copyName(std::string_view name, Text* out) {
  out->resize(name.size());
  // An empty view may hold no pointer at all, which memcpy must never be given.
  if (!name.empty()) std::memcpy(out->data(), name.data(), name.size());
}

/// fitOverlongName through `cache`, for a name of at most `FitCache::kLongest` bytes.
void fitOverlongNameCached(int width, std::string_view name, std::string* out, FitCache& cache);
void fitOverlongNameCached(int width, std::string_view name, EntryName* out, FitCache& cache);

template <int width, typename Text>
inline void fitColumn(const char* column, std::size_t length, Text* out, FitCache& cache) {
  if (length > static_cast<std::size_t>(width) && length <= FitCache::kLongest) {
    fitOverlongNameCached(width, std::string_view(column, length), out, cache);
    return;
  }
  fitColumn<width>(column, length, out);
}

}  // namespace piyomaru
