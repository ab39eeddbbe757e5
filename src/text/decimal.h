#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace piyomaru {

/// The standard decimal conversion of file fields and switch values: leading
/// blanks and tabs skipped, an optional sign, then digits up to the first
/// other byte, accumulated in 32-bit two's complement; 0 without digits.
/// (Inline: every figure of every table line goes through it.)
inline int32_t parseDecimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  uint32_t value = 0;  // unsigned, so that long digit runs wrap instead of overflowing
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10u + static_cast<uint32_t>(text[i] - '0');
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

/// parseDecimal of the `N` bytes at `p` when each is a digit or a space
/// and the last is a digit, as a table line's figure columns are once the
/// line has passed its layout's tests: no tab, no sign, and the leading
/// spaces end before the last byte. The 8 - N bytes before `p` are read too
/// (and play no part): a figure column stands well inside its line.
template <int N>
inline int32_t parseDigitsAndSpaces(const char* p) {
  static_assert(N >= 1 && N <= 8);
  if constexpr (std::endian::native == std::endian::little) {
    // One load of the eight bytes that end with the column: a word put
    // together from smaller pieces in memory would stall the load that
    // reads it back.
    uint64_t word;
    std::memcpy(&word, p + N - 8, 8);
    if constexpr (N < 8) word >>= 8 * (8 - N);
    // A space (0x20) has bit 4 clear, a digit (0x30 to 0x39) has it set. With
    // no space after a digit, the leading spaces count as zeros: the value
    // is that of all N bytes, the digits' low halves placed at the top of a
    // word and summed in pairs, fours and eights.
    constexpr uint64_t kBit4 = (N == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * N)) - 1) & 0x1010101010101010u;
    const uint64_t digits = word & kBit4;
    const uint64_t spaces = ~word & kBit4;
    if ((spaces & (digits << 8)) == 0) {
      uint64_t d = (word & 0x0F0F0F0F0F0F0F0Fu) << (8 * (8 - N));
      d = d * 10 + (d >> 8);
      d = (((d & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
           (((d >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >> 32;
      return static_cast<int32_t>(static_cast<uint32_t>(d));
    }
  }
  int i = 0;
  while (i < N - 1 && p[i] == ' ') ++i;
  uint32_t value = 0;
  for (; i < N && p[i] != ' '; ++i) value = value * 10u + static_cast<uint32_t>(p[i] - '0');
  return static_cast<int32_t>(value);
}

/// The low 16 bits of a value, read as signed.
inline int16_t low16(int32_t value) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value))); }

}  // namespace piyomaru
