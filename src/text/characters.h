#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "text/sjis.h"

// Shift-JIS texts walked by characters: trailing blanks, lengths, counts.

namespace piyomaru {

namespace trim_detail {

// Whether the byte at `i` is the last byte of a character. A byte that is no
// lead-byte value always ends one (alone, or as a second byte), so the
// characters before a run of lead-byte values end right before it and the
// run pairs up from its start: the byte at `i` ends a character when the run
// up to it has an even length (no run at all included).
inline bool endsCharacter(std::string_view text, std::size_t i) {
  std::size_t run = 0;
  while (run <= i && isLeadByte(text[i - run])) ++run;
  return run % 2 == 0;
}

// Whether a character starts at `i`.
inline bool startsCharacter(std::string_view text, std::size_t i) { return i == 0 || endsCharacter(text, i - 1); }

// The number of half-width spaces that end `text`, counted eight bytes at a
// time: the padding of a name column is mostly longer than a few bytes.
inline std::size_t trailingSpaces(std::string_view text) {
  constexpr uint64_t kSpaces = 0x2020202020202020u;
  std::size_t n = 0;
  while (text.size() - n >= 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + text.size() - n - 8, 8);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    // The last byte of the eight is now the highest byte of the word; the
    // bytes that are no space are nonzero after the exclusive or.
    const uint64_t differs = word ^ kSpaces;
    if (differs != 0) return n + static_cast<std::size_t>(std::countl_zero(differs)) / 8;
    n += 8;
  }
  while (n < text.size() && text[text.size() - 1 - n] == ' ') ++n;
  return n;
}

}  // namespace trim_detail

/// `text` without its trailing blanks (half-width 0x20 and full-width 0x8140
/// spaces, recognised only at character starts). (Inline: every name column
/// of every table line goes through it, most of them of a fixed width.)
inline std::string_view trimTrailingBlanks(std::string_view text) {
  // The trailing blanks are found from the end. Most names in a column are
  // padded with half-width spaces: they go eight at a time. The first of
  // them is a character of its own unless the byte before it is a lead byte
  // that takes it as its second byte; every space after it is one anyway.
  // Full-width spaces (81 40) count only where a character starts: in メ
  // followed by '@' (83 81 40) the 81 40 pair is no full-width space.
  std::size_t end = text.size();
  for (;;) {
    const std::size_t spacesFrom = end - trim_detail::trailingSpaces(std::string_view(text.data(), end));
    if (spacesFrom < end && !trim_detail::startsCharacter(text, spacesFrom))
      return std::string_view(text.data(), spacesFrom + 1);
    end = spacesFrom;
    const bool fullWidthSpace = end >= 2 && static_cast<unsigned char>(text[end - 2]) == 0x81 &&
                                static_cast<unsigned char>(text[end - 1]) == 0x40 &&
                                trim_detail::startsCharacter(text, end - 2);
    if (!fullWidthSpace) return std::string_view(text.data(), end);
    end -= 2;
  }
}

namespace trim_detail {

using Bytes16 = unsigned char __attribute__((vector_size(16)));

// One bit a byte (bit i for byte i) of a comparison's result, whose bytes
// are all ones or all zeros: each half's bits gathered into its top byte by
// one multiplication.
inline uint32_t bitsOf(Bytes16 holds) {
  constexpr uint64_t kBitOfByte = 0x8040201008040201u;
  constexpr uint64_t kGather = 0x0101010101010101u;
  uint64_t low, high;
  std::memcpy(&low, &holds, 8);
  std::memcpy(&high, reinterpret_cast<const char*>(&holds) + 8, 8);
  if constexpr (std::endian::native == std::endian::big) {
    low = __builtin_bswap64(low);
    high = __builtin_bswap64(high);
  }
  return static_cast<uint32_t>(((low & kBitOfByte) * kGather) >> 56) |
         static_cast<uint32_t>(((high & kBitOfByte) * kGather) >> 56) << 8;
}

}  // namespace trim_detail

namespace trim_detail {

// `trimmedColumnLength` of any column: which bytes are spaces and lead-byte
// values is found for the 16 bytes together; a run of lead-byte values that
// ends just before a byte tells whether that byte starts a character (the
// run pairs up from its start). Out of line: most columns need none of it.
template <std::size_t width>
[[gnu::noinline]] std::size_t judgedColumnLength(const char* column) {
  Bytes16 v;
  std::memcpy(&v, column, 16);
  auto all = [](unsigned char c) { return Bytes16{} + c; };
  constexpr uint32_t kColumn = (1u << width) - 1;
  const uint32_t spaces = bitsOf(reinterpret_cast<Bytes16>(v == all(' '))) & kColumn;
  const uint32_t leads = bitsOf(reinterpret_cast<Bytes16>((static_cast<Bytes16>(v - all(0x81)) <= all(0x9F - 0x81)) |
                                                          (static_cast<Bytes16>(v - all(0xE0)) <= all(0xFC - 0xE0)))) &
                         kColumn;
  // Whether a character starts at `i`: the run of lead-byte values before it is even.
  auto startsCharacter = [leads](std::size_t i) {
    return i == 0 || std::countl_one(leads << (32 - i)) % 2 == 0;
  };
  std::size_t end = width;
  for (;;) {
    const uint32_t texts = ~spaces & ((uint32_t{1} << end) - 1);
    const std::size_t spacesFrom = texts == 0 ? 0 : 32 - static_cast<std::size_t>(std::countl_zero(texts));
    // A first space that a lead byte takes as its second byte stays.
    if (spacesFrom < end && !startsCharacter(spacesFrom)) return spacesFrom + 1;
    end = spacesFrom;
    const bool fullWidthSpace = end >= 2 && static_cast<unsigned char>(column[end - 2]) == 0x81 &&
                                column[end - 1] == 0x40 && startsCharacter(end - 2);
    if (!fullWidthSpace) return end;
    end -= 2;
  }
}

}  // namespace trim_detail

/// The length of `trimTrailingBlanks` of the `width` bytes at `column`
/// (width at most 16), where 16 bytes can be read from `column`: the name
/// columns of a table line, judged on all their bytes at once.
template <std::size_t width>
inline std::size_t trimmedColumnLength(const char* column) {
  static_assert(width >= 1 && width <= 16);
  if constexpr (std::endian::native == std::endian::little) {
    // Most columns end in a character whose last byte is no lead-byte value
    // and no '@' (the second byte of a full-width space): the half-width
    // spaces after it are all blanks, and no full-width one comes before
    // them. Its end is the last byte that is no space, found in two words.
    constexpr uint64_t kSpaces = 0x2020202020202020u;
    uint64_t low, high;
    std::memcpy(&low, column, 8);
    std::memcpy(&high, column + 8, 8);
    uint64_t lowTexts = low ^ kSpaces, highTexts = high ^ kSpaces;
    if constexpr (width < 8) lowTexts &= ~uint64_t{0} >> (8 * (8 - width));
    if constexpr (width <= 8) highTexts = 0;
    if constexpr (width > 8 && width < 16) highTexts &= ~uint64_t{0} >> (8 * (16 - width));
    const std::size_t end = highTexts != 0  ? 16 - static_cast<std::size_t>(std::countl_zero(highTexts)) / 8
                            : lowTexts != 0 ? 8 - static_cast<std::size_t>(std::countl_zero(lowTexts)) / 8
                                            : 0;
    if (end == 0) return 0;
    const unsigned char last = static_cast<unsigned char>(column[end - 1]);
    if (last != 0x40 && (end == width || !isLeadByte(last))) return end;
  }
  return trim_detail::judgedColumnLength<width>(column);
}

/// A copy of `text` without its trailing blanks.
std::string trimmedCopy(std::string_view text);

/// The byte length of `text` walked by characters: one more than its length
/// when it ends in a lone lead byte; 0 exactly when it is empty.
std::size_t mbLength(std::string_view text);

/// Occurrences of the character `ch` (a byte, or a double-byte code) in
/// `text`, comparing whole characters only.
int countChar(unsigned ch, std::string_view text);

}  // namespace piyomaru
