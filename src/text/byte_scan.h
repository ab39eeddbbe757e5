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
/// SSE2, 32 with AVX2 (whose field skipper takes blocks of two 32 bytes).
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
/// (commas and LFs), CRs and lead-byte values, a bit for each byte. Which
/// bytes are the second bytes of double-byte characters is worked out for
/// the whole block; a block is taken whole unless a CR is a second byte
/// (the LF of a CR LF after it is the second byte then, as text mode reads
/// it), which the bytes are walked for.
namespace wide_scan {

struct BlockMasks {
  uint64_t quotes, ends, crs, leads;
};

/// The bits of `x` each made the parity of the bits at and below it.
inline uint64_t prefixParity(uint64_t x, unsigned width) {
  for (unsigned shift = 1; shift < width; shift <<= 1) x ^= x << shift;
  return x;
}

/// The second bytes of double-byte characters among `width` bytes whose
/// lead-byte values are `leads`: the leads pair up from the start of each
/// run of them, the last of an odd run taking the byte after it. `*carry`
/// tells whether the first byte is a second byte (of a lead before the
/// block), and becomes whether the byte after the block is one. The runs
/// are told apart by one subtraction: those that start at an even and at
/// an odd position borrow differently.
inline uint64_t secondBytes(uint64_t leads, unsigned width, bool* carry) {
  constexpr uint64_t kOdd = 0xAAAAAAAAAAAAAAAAu;
  const uint64_t all = width == 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1;
  const uint64_t first = *carry ? 1 : 0;
  // A lead that is itself a second byte takes no byte.
  const uint64_t taking = leads & ~first;
  // Each run of leads: its pairing leads and the byte after an odd run.
  const uint64_t pairs = (((taking << 1) | kOdd) - taking) ^ kOdd;
  const uint64_t second = (pairs ^ (leads | first)) & all;
  const uint64_t pairing = pairs & leads & all;
  *carry = ((pairing >> (width - 1)) & 1) != 0;
  return second;
}

/// One step of a skipper over blocks of `width` bytes: false when the block
/// must be walked (`*hazard` is then the offset just after its first byte
/// that needs the walk); true when it was taken, with `*endAt` the offset
/// just after the field end that completed the count, or `width` when the
/// block held fewer field ends than were still to be passed. `*carry` as
/// `secondBytes` keeps it, for a block taken whole.
inline bool takeBlock(const BlockMasks& m, unsigned width, bool* carry, int* count, bool* inQuotes,
                      std::size_t* endAt, std::size_t* hazard) {
  const uint64_t all = width == 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1;
  bool carryAfter = *carry;
  const uint64_t second = secondBytes(m.leads, width, &carryAfter);
  if ((m.crs & second) != 0) {
    *hazard = static_cast<std::size_t>(std::countr_zero(m.crs & second)) + 1;
    return false;
  }
  const uint64_t quotes = m.quotes & ~second;
  const uint64_t inside = (prefixParity(quotes, width) ^ (*inQuotes ? all : 0)) & all;
  uint64_t ends = m.ends & ~second & ~inside & all;
  const int found = std::popcount(ends);
  if (found < *count) {
    *count -= found;
    *inQuotes = ((inside >> (width - 1)) & 1) != 0;
    *carry = carryAfter;
    *endAt = width;
    return true;
  }
  for (int k = 1; k < *count; ++k) ends &= ends - 1;
  *endAt = static_cast<std::size_t>(std::countr_zero(ends)) + 1;
  *count = 0;
  *inQuotes = false;
  return true;
}

/// Where a skipper that stops at the start of a block may go on walking:
/// there, or at the lead before it that takes the block's first byte.
inline std::size_t characterStart(std::size_t blockStart, bool carry) { return carry ? blockStart - 1 : blockStart; }

}  // namespace wide_scan

}  // namespace piyomaru
