#include "text/byte_scan.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace piyomaru {
namespace {

constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;

// The high bit of each byte of `word` that is zero, and of no other byte.
uint64_t zeroBytes(uint64_t word) { return ~(((word & kLow7) + kLow7) | word | kLow7); }

// The index of the first byte (in memory order) that `marks` sets.
std::size_t firstMarked(uint64_t marks) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
  } else {
    return static_cast<std::size_t>(std::countl_zero(marks)) / 8;
  }
}

}  // namespace

namespace portable_scan {

std::size_t lineEndOrNul(const char* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    const uint64_t marks = zeroBytes(word) | zeroBytes(word ^ (kOnes * '\n'));
    if (marks != 0) return i + firstMarked(marks);
  }
  for (; i < n; ++i)
    if (p[i] == '\n' || p[i] == '\0') return i;
  return n;
}

// Eight bytes at a time outside quotes while they hold no double quote and
// no byte from 0x80 up (every lead byte is one) and fewer field ends than
// are still to be passed: each of their commas and LFs ends a field.
std::size_t skipFieldBlocks(const char* p, std::size_t n, int* count, bool* inQuotes, std::size_t* walkTo) {
  std::size_t i = 0;
  if (!*inQuotes) {
    for (; i + 8 <= n; i += 8) {
      uint64_t word;
      std::memcpy(&word, p + i, 8);
      if ((word & 0x8080808080808080u) != 0 || zeroBytes(word ^ (kOnes * '"')) != 0) break;
      // One bit to a byte, summed into the top byte by the multiplication (at
      // most 8, so no sum overflows into the next byte).
      const uint64_t ones = (zeroBytes(word ^ (kOnes * ',')) | zeroBytes(word ^ (kOnes * '\n'))) >> 7;
      const int ends = static_cast<int>((ones * kOnes) >> 56);
      if (ends >= *count) break;
      *count -= ends;
    }
  }
  *walkTo = i + 1;
  return i;
}

}  // namespace portable_scan
}  // namespace piyomaru
