#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

// The byte scans that the reading spends its time in, each in a portable
// form and in the wider forms of the processors that have them. The widest
// form the processor runs is chosen once, when the program starts; every
// form gives the same results (the tests run them all side by side).

namespace piyomaru {

/// How wide a scan goes: eight bytes at a time in portable code, 16 with
/// SSE2, 32 with AVX2.
enum class ScanLevel { kPortable, kSse2, kAvx2 };

/// The scans of one level.
struct ByteScanner {
  ScanLevel level;
  /// The offset of the first LF or NUL among the `n` bytes at `p`, or `n`.
  std::size_t (*lineEndOrNul)(const char* p, std::size_t n);
  /// Passes over delimited fields (ended by a comma or an LF outside double
  /// quotes) a block of `fieldBlock` bytes at a time, from `p` where no lead
  /// byte waits for its second byte, while `*count` fields are still to be
  /// passed and the blocks need no walk by characters. Gives the bytes passed
  /// over, with `*count` and `*inQuotes` as they are after them; when
  /// `*count` is not 0 then, `*walkTo` (more than the bytes passed) is where
  /// the blocks may go on once the bytes before it have been walked.
  std::size_t (*skipFieldBlocks)(const char* p, std::size_t n, int* count, bool* inQuotes, std::size_t* walkTo);
  std::size_t fieldBlock;
};

/// The widest level this processor runs.
ScanLevel bestScanLevel();

/// Every level this processor runs, the portable one first.
std::vector<ScanLevel> supportedScanLevels();

/// The scans of `level` (which the processor must run).
const ByteScanner& byteScanner(ScanLevel level);

/// The portable forms, which the wider ones fall back on for a short tail.
namespace portable_scan {
std::size_t lineEndOrNul(const char* p, std::size_t n);
std::size_t skipFieldBlocks(const char* p, std::size_t n, int* count, bool* inQuotes, std::size_t* walkTo);
constexpr std::size_t kFieldBlock = 8;
}  // namespace portable_scan

/// What the wide field skippers share: one block's quotes, field ends
/// (commas and LFs), CRs and bytes from 0x80 up, a bit for each byte. The
/// block is taken whole unless one of its delimiters or CRs follows a byte
/// from 0x80 up (which a lead byte before it may take as its second byte);
/// `highBefore` tells whether the byte before the block is one.
namespace wide_scan {

struct BlockMasks {
  uint64_t quotes, ends, crs, high;
};

/// The bits of `x` each made the parity of the bits at and below it.
inline uint64_t prefixParity(uint64_t x, unsigned width) {
  for (unsigned shift = 1; shift < width; shift <<= 1) x ^= x << shift;
  return x;
}

/// One step of a skipper over blocks of `width` bytes: false when the block
/// must be walked (`*hazard` is then the offset just after its first byte
/// that needs the walk); true when it was taken, with `*endAt` the offset
/// just after the field end that completed the count, or `width` when the
/// block held fewer field ends than were still to be passed.
inline bool takeBlock(const BlockMasks& m, unsigned width, bool highBefore, int* count, bool* inQuotes,
                      std::size_t* endAt, std::size_t* hazard) {
  const uint64_t all = width == 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1;
  const uint64_t taken = ((m.high << 1) | (highBefore ? 1 : 0)) & (m.quotes | m.ends | m.crs) & all;
  if (taken != 0) {
    *hazard = static_cast<std::size_t>(std::countr_zero(taken)) + 1;
    return false;
  }
  const uint64_t inside = (prefixParity(m.quotes, width) ^ (*inQuotes ? all : 0)) & all;
  uint64_t ends = m.ends & ~inside & all;
  const int found = std::popcount(ends);
  if (found < *count) {
    *count -= found;
    *inQuotes = ((inside >> (width - 1)) & 1) != 0;
    *endAt = width;
    return true;
  }
  for (int k = 1; k < *count; ++k) ends &= ends - 1;
  *endAt = static_cast<std::size_t>(std::countr_zero(ends)) + 1;
  *count = 0;
  *inQuotes = false;
  return true;
}

/// The offset just after the last byte below 0x80 of a block taken whole,
/// where no lead byte waits: `fallback` when all its bytes are from 0x80 up.
inline std::size_t afterLastLowByte(uint64_t high, unsigned width, std::size_t blockStart, std::size_t fallback) {
  const uint64_t all = width == 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1;
  const uint64_t low = ~high & all;
  if (low == 0) return fallback;
  return blockStart + static_cast<std::size_t>(64 - std::countl_zero(low));
}

}  // namespace wide_scan

}  // namespace piyomaru
