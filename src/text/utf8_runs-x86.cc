// The run converters for x86 processors: ASCII 16 bytes at a time with SSE2,
// 32 with AVX2 (compiled for AVX2 alone, as the byte scans are), and with
// AVX2 blocks of ASCII and three-byte characters 64 bytes at a time; with
// AVX-512 such blocks laid out with one byte compress, their characters'
// forms gathered and put in place with one byte expand.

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

// The forms of up to 16 characters whose three bytes stand one after another
// in `triples` from character `first` on: the code points put together from
// the payload bits in 32-bit lanes, and their forms gathered from the table,
// in the low half of each lane that `present` marks (the other lanes 0).
__attribute__((target("avx2,bmi,bmi2,popcnt,avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2"), always_inline)) inline __m512i
gatherForms(__m512i triples, unsigned first, __mmask16 present, const uint16_t* threeByteForms) {
  // Lane k: the third byte, the second, the lead byte and a 0.
  const __m512i order = _mm512_add_epi8(
      _mm512_set1_epi8(static_cast<char>(3 * first)),
      _mm512_set_epi32(0x2D2D2E2F, 0x2A2A2B2C, 0x27272829, 0x24242526, 0x21212223, 0x1E1E1F20, 0x1B1B1C1D, 0x1818191A,
                       0x15151617, 0x12121314, 0x0F0F1011, 0x0C0C0D0E, 0x09090A0B, 0x06060708, 0x03030405, 0x00000102));
  const __m512i bytes = _mm512_maskz_permutexvar_epi8(0x7777777777777777u, order, triples);
  const __m512i third = _mm512_and_si512(bytes, _mm512_set1_epi32(0x3F));
  const __m512i second = _mm512_and_si512(_mm512_maskz_srli_epi32(0xFFFF, bytes, 2), _mm512_set1_epi32(0x0FC0));
  const __m512i lead = _mm512_and_si512(_mm512_maskz_srli_epi32(0xFFFF, bytes, 4), _mm512_set1_epi32(0xF000));
  const __m512i codePoints = _mm512_ternarylogic_epi32(third, second, lead, 0xFE);  // the three or'ed
  // Gathers go eight lanes at a time, the second eight only for a block with
  // more than eight characters.
  const __m256i low = _mm256_mmask_i32gather_epi32(_mm256_setzero_si256(), static_cast<__mmask8>(present),
                                                   _mm512_maskz_extracti64x4_epi64(0xF, codePoints, 0), threeByteForms, 2);
  __m256i high = _mm256_setzero_si256();
  if (present > 0xFF)
    high = _mm256_mmask_i32gather_epi32(_mm256_setzero_si256(), static_cast<__mmask8>(present >> 8),
                                        _mm512_maskz_extracti64x4_epi64(0xF, codePoints, 1), threeByteForms, 2);
  // (The masked forms of the moves between halves: the plain ones leave
  // GCC 12 warning of their undefined lanes.)
  return _mm512_maskz_inserti64x4(0xFF, _mm512_maskz_inserti64x4(0xFF, _mm512_setzero_si512(), low, 0), high, 1);
}

// A block of 64 bytes that holds only ASCII and three-byte characters with
// two-byte forms, converted with no branch on its characters: the third
// bytes of its characters are taken out with one vector compress, the
// characters' forms gathered from their code points (eight to a gather)
// with no loop over them, and put in place of each character's first two bytes with one
// byte expand. Gives the bytes the block takes (a character that crosses its
// end is left to the next block), or 0 when it holds anything else, and then
// nothing is written.
__attribute__((target("avx2,bmi,bmi2,popcnt,avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2"), always_inline)) inline std::size_t
convertBlock512(__m512i v, uint64_t high, char*& w, const uint16_t* threeByteForms) {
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
  const unsigned count = static_cast<unsigned>(std::popcount(leads));
  const __m512i triples = _mm512_maskz_compress_epi8(leads | seconds | thirds, v);
  const __mmask16 firstPresent = static_cast<__mmask16>(_bzhi_u32(0xFFFF, count));
  const __m512i firstForms = gatherForms(triples, 0, firstPresent, threeByteForms);
  // kNoRunForm in a lane's low half (the lanes not present are 0).
  const __m512i none = _mm512_set1_epi16(static_cast<short>(kNoRunForm));
  bool missing = _mm512_mask_cmpeq_epi16_mask(0x55555555u, firstForms, none) != 0;
  __m512i restForms = _mm512_setzero_si512();
  if (count > 16) [[unlikely]] {
    const __mmask16 restPresent = static_cast<__mmask16>(_bzhi_u32(0xFFFF, count - 16));
    restForms = gatherForms(triples, 16, restPresent, threeByteForms);
    missing |= _mm512_mask_cmpeq_epi16_mask(0x55555555u, restForms, none) != 0;
  }
  // The forms one after another: the low halves of the lanes.
  const __m512i halves =
      _mm512_set_epi32(0x7D7C7978, 0x75747170, 0x6D6C6968, 0x65646160, 0x5D5C5958, 0x55545150, 0x4D4C4948, 0x45444140,
                       0x3D3C3938, 0x35343130, 0x2D2C2928, 0x25242120, 0x1D1C1918, 0x15141110, 0x0D0C0908, 0x05040100);
  const __m512i forms = _mm512_permutex2var_epi8(firstForms, halves, restForms);
  if (missing) return 0;
  // The block with the third bytes taken out: the k-th character, j bytes
  // in, stands at j - k, and its form goes over its first two bytes there.
  const uint64_t kept = below & ~thirds;
  const uint64_t laidLeads = _pext_u64(leads, kept);
  _mm512_storeu_si512(w, _mm512_mask_expand_epi8(_mm512_maskz_compress_epi8(kept, v), laidLeads | laidLeads << 1, forms));
  w += width - count;
  return width;
}

__attribute__((target("avx2,bmi,bmi2,popcnt,avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2"))) std::size_t convertRunsAvx512(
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
    const std::size_t taken = convertBlock512(v, high, out, tables.threeByteForms);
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
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
         __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi2") && bestScanLevel() == ScanLevel::kAvx2;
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
