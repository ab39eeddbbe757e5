// The run converters for x86 processors: ASCII 16 bytes at a time with SSE2,
// 32 with AVX2 (compiled for AVX2 alone, as the byte scans are), and with
// AVX2 blocks of ASCII and three-byte characters 64 bytes at a time.

#include <immintrin.h>

#include "text/utf8_runs.h"

namespace piyomaru {
namespace {

using utf8_runs::multiByteRun;

// A block of 64 bytes that holds only ASCII and three-byte characters with
// two-byte forms is converted with no branch on where its runs end: the
// whole block is stored as it stands, then each character in turn is
// written over its place with its form, followed by the 62 bytes after it
// (the next character writing over them). The k-th character of the block,
// j bytes in, lands at j - k, so no store waits for another's lookup.
// `high` and `leads` mark the block's bytes of 80 or above and its lead
// bytes E0 to EF. Gives the bytes the block takes (64, or less when a
// character crosses its end; all ASCII when that one is its only
// character), or 0 when the block holds anything else, and then nothing
// written counts. The stores after a character read and write up to 64
// bytes past the block's end.
__attribute__((target("avx2"), always_inline)) inline std::size_t convertBlock(const unsigned char* p, uint64_t high,
                                                                                uint64_t leads, char*& w,
                                                                                const RunTables& tables) {
  // A character whose continuations cross the block's end is left to the
  // next block.
  const uint64_t crossing = leads & (uint64_t{3} << 62);
  const std::size_t width = crossing != 0 ? static_cast<std::size_t>(std::countr_zero(crossing)) : 64;
  const uint64_t below = crossing != 0 ? (uint64_t{1} << width) - 1 : ~uint64_t{0};
  leads &= below;
  if (((high ^ (leads | leads << 1 | leads << 2)) & below) != 0) return 0;
  char* const out = w;
  std::size_t k = 0;
  while (leads != 0) {
    const std::size_t j = static_cast<std::size_t>(std::countr_zero(leads));
    leads &= leads - 1;
    uint16_t pair;
    std::memcpy(&pair, p + j, 2);
    const uint16_t form = tables.forms[tables.blockOfPair[pair] + p[j + 2]];
    // No form, a one-byte form, or no well-formed sequence.
    if (static_cast<uint16_t>(form - 0x100u) >= 0xFEFFu) [[unlikely]]
      return 0;
    // The 32 bytes from the character's second byte with its two
    // continuation bytes replaced by its form: the form, then the 30 bytes
    // after the character.
    const __m256i first =
        _mm256_insert_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + j + 1)), static_cast<short>(form), 0);
    const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + j + 33));
    char* const at = out + (j - k);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), first);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at + 32), second);
    ++k;
  }
  w = out + (width - k);
  return width;
}

std::size_t convertRunsSse2(const unsigned char* p, std::size_t limit, char** w, const RunTables& shared) {
  // Copies that the stores through `out` cannot change.
  const RunTables tables = shared;
  std::size_t i = 0;
  char* out = *w;
  while (i < limit) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
    const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
    // A block of ASCII alone moves on by a constant, so that the next load
    // need not wait for this one.
    if (high == 0) {
      i += 16;
      out += 16;
      continue;
    }
    const std::size_t ascii = static_cast<std::size_t>(std::countr_zero(high));
    i += ascii;
    out += ascii;
    if (!multiByteRun(p, i, limit, out, tables)) break;
  }
  *w = out;
  return i;
}

__attribute__((target("avx2"))) std::size_t convertRunsAvx2(const unsigned char* p, std::size_t limit, char** w,
                                                            const RunTables& shared) {
  // Copies that the stores through `out` cannot change.
  const RunTables tables = shared;
  std::size_t i = 0;
  char* out = *w;
  const __m256i leadMask = _mm256_set1_epi8(static_cast<char>(0xF0));
  const __m256i leadBits = _mm256_set1_epi8(static_cast<char>(0xE0));
  while (i < limit) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v);
    const uint32_t high = static_cast<uint32_t>(_mm256_movemask_epi8(v));
    if (high == 0) {
      i += 32;
      out += 32;
      continue;
    }
    // A block of 64: its stores read up to 64 bytes past it, within what may
    // be read below `limit`.
    if (limit - i >= 96) {
      const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32));
      const uint64_t high64 = high | static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(v1))) << 32;
      const uint64_t leads =
          static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(v, leadMask), leadBits))) |
          static_cast<uint64_t>(static_cast<uint32_t>(
              _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(v1, leadMask), leadBits))))
              << 32;
      if (leads != 0) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), v1);
        const std::size_t taken = convertBlock(p + i, high64, leads, out, tables);
        if (taken != 0) {
          i += taken;
          continue;
        }
      }
    }
    const std::size_t ascii = static_cast<std::size_t>(std::countr_zero(high));
    i += ascii;
    out += ascii;
    if (!multiByteRun(p, i, limit, out, tables)) break;
  }
  *w = out;
  return i;
}

}  // namespace

Utf8RunConverter utf8RunConverter(ScanLevel level) {
  switch (level) {
    case ScanLevel::kAvx2: return convertRunsAvx2;
    case ScanLevel::kSse2: return convertRunsSse2;
    default: return utf8_runs::convertRunsPortable;
  }
}

}  // namespace piyomaru
