// The run converters for x86 processors: ASCII 16 bytes at a time with SSE2,
// 32 with AVX2 (compiled for AVX2 alone, as the byte scans are), and with
// AVX2 blocks of ASCII and three-byte characters 64 bytes at a time; with
// AVX-512 such blocks laid out with one byte compress, a character's form
// written with one two-byte store.

#include <immintrin.h>

#include "text/utf8_runs.h"

#include "text/byte_scan.h"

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
    // The bytes from 80 up and the Ctrl-Zs.
    const unsigned high = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(v, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kRunCtrlZ))))));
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
  const __m256i ctrlZ = _mm256_set1_epi8(static_cast<char>(kRunCtrlZ));
  while (i < limit) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v);
    // The bytes from 80 up and the Ctrl-Zs, which no block takes.
    const uint32_t high = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(v, _mm256_cmpeq_epi8(v, ctrlZ))));
    if (high == 0) {
      i += 32;
      out += 32;
      continue;
    }
    // A block of 64: its stores read up to 64 bytes past it, within what may
    // be read below `limit`.
    if (limit - i >= 96) {
      const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32));
      const uint64_t high64 =
          high | static_cast<uint64_t>(static_cast<uint32_t>(
                     _mm256_movemask_epi8(_mm256_or_si256(v1, _mm256_cmpeq_epi8(v1, ctrlZ)))))
                     << 32;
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

// A block of 64 bytes that holds only ASCII and three-byte characters with
// two-byte forms, converted with one vector compress: the third bytes of its
// characters are taken out, the rest stored as it stands, and each
// character's form written over its first two bytes, its code point put
// together from the three bytes' payload bits in one step. Gives the bytes
// the block takes (a character that crosses its end is left to the next
// block), or 0 when it holds anything else, and then nothing written counts.
// Stores 64 bytes at `w` in any case.
__attribute__((target("avx2,bmi,bmi2,popcnt,avx512f,avx512bw,avx512vbmi2"), always_inline)) inline std::size_t
convertBlock512(const unsigned char* p, __m512i v, uint64_t high, char*& w, const uint16_t* threeByteForms) {
  const uint64_t continuations = _mm512_cmpeq_epi8_mask(_mm512_and_si512(v, _mm512_set1_epi8(static_cast<char>(0xC0))),
                                                        _mm512_set1_epi8(static_cast<char>(0x80)));
  uint64_t leads = _mm512_cmpeq_epi8_mask(_mm512_and_si512(v, _mm512_set1_epi8(static_cast<char>(0xF0))),
                                          _mm512_set1_epi8(static_cast<char>(0xE0)));
  const uint64_t crossing = leads & uint64_t{3} << 62;
  const std::size_t width = crossing != 0 ? static_cast<std::size_t>(std::countr_zero(crossing)) : 64;
  const uint64_t below = crossing != 0 ? (uint64_t{1} << width) - 1 : ~uint64_t{0};
  leads &= below;
  const uint64_t seconds = leads << 1, thirds = leads << 2;
  // Every byte from 80 up is a lead byte E0 to EF or one of its two
  // continuation bytes.
  if ((high & below) != (leads | seconds | thirds) || ((seconds | thirds) & ~continuations) != 0) return 0;
  char* const out = w;
  _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(below & ~thirds, v));
  // The k-th character, j bytes in, lands at j - k.
  std::size_t k = 0;
  uint32_t missing = 0;
  while (leads != 0) {
    const std::size_t j = static_cast<std::size_t>(std::countr_zero(leads));
    leads &= leads - 1;
    uint32_t bytes;
    std::memcpy(&bytes, p + j, 4);
    // The lead byte first: the payload bits in the order of the code point.
    const uint16_t form = threeByteForms[_pext_u32(__builtin_bswap32(bytes), 0x0F3F3F00u)];
    missing |= form + 1u;  // bit 16 for kNoRunForm
    std::memcpy(out + (j - k), &form, 2);
    ++k;
  }
  if ((missing & 0x10000) != 0) return 0;
  w = out + (width - k);
  return width;
}

__attribute__((target("avx2,bmi,bmi2,popcnt,avx512f,avx512bw,avx512vbmi2"))) std::size_t convertRunsAvx512(
    const unsigned char* p, std::size_t limit, char** w, const RunTables& shared) {
  // Copies that the stores through `out` cannot change.
  const RunTables tables = shared;
  std::size_t i = 0;
  char* out = *w;
  // A block's loads and stores stay within `limit`; the rest goes 32 bytes
  // at a time.
  while (i + 64 <= limit) {
    const __m512i v = _mm512_loadu_si512(p + i);
    // The bytes from 80 up and the Ctrl-Zs, which no block takes.
    const uint64_t high =
        _mm512_movepi8_mask(v) | _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(static_cast<char>(kRunCtrlZ)));
    if (high == 0) {
      _mm512_storeu_si512(out, v);
      i += 64;
      out += 64;
      continue;
    }
    const std::size_t taken = convertBlock512(p + i, v, high, out, tables.threeByteForms);
    if (taken != 0) {
      i += taken;
      continue;
    }
    const std::size_t ascii = static_cast<std::size_t>(std::countr_zero(high));
    _mm512_storeu_si512(out, v);
    i += ascii;
    out += ascii;
    if (!multiByteRun(p, i, limit, out, tables)) {
      *w = out;
      return i;
    }
  }
  if (i < limit) i += convertRunsAvx2(p + i, limit - i, &out, tables);
  *w = out;
  return i;
}

bool runsAvx512() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi2") && bestScanLevel() == ScanLevel::kAvx2;
}

}  // namespace

RunLevel bestRunLevel() {
  static const RunLevel best = runsAvx512()                          ? RunLevel::kAvx512
                               : bestScanLevel() == ScanLevel::kAvx2 ? RunLevel::kAvx2
                                                                     : RunLevel::kSse2;
  return best;
}

std::vector<RunLevel> supportedRunLevels() {
  std::vector<RunLevel> levels{RunLevel::kPortable, RunLevel::kSse2};
  if (bestRunLevel() >= RunLevel::kAvx2) levels.push_back(RunLevel::kAvx2);
  if (bestRunLevel() == RunLevel::kAvx512) levels.push_back(RunLevel::kAvx512);
  return levels;
}

Utf8RunConverter utf8RunConverter(RunLevel level) {
  switch (level) {
    case RunLevel::kAvx512: return convertRunsAvx512;
    case RunLevel::kAvx2: return convertRunsAvx2;
    case RunLevel::kSse2: return convertRunsSse2;
    default: return utf8_runs::convertRunsPortable;
  }
}

}  // namespace piyomaru
