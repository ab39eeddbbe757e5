// The run converters for x86 processors: ASCII 16 bytes at a time with SSE2,
// 32 with AVX2 (compiled for AVX2 alone, as the byte scans are), and with
// AVX2 blocks of ASCII and three-byte characters 64 bytes at a time; with
// AVX-512 such text in windows at fixed steps, converted in groups: each
// window laid out with one byte compress, the group's forms gathered
// together, and each window's put in place with one byte expand.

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
    // The 64 bytes from the character's second byte, then its form over the
    // first two of them (its continuation bytes): the form, then the 62
    // bytes after the character. A store of its own puts the form in for
    // less than an insert into the vector.
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + j + 1));
    const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + j + 33));
    char* const at = out + (j - k);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), first);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at + 32), second);
    std::memcpy(at, &form, 2);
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

// The code points of up to 16 characters whose three bytes stand one after
// another in `triples` from character `first` on, in 32-bit lanes (the
// lanes past the characters hold what the bytes after them give).
__attribute__((target("avx2,bmi,bmi2,popcnt,avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2"), always_inline)) inline __m512i
codePointsOf(__m512i triples, unsigned first) {
  // Lane k: the third byte, the second, the lead byte and a 0.
  const __m512i order = _mm512_add_epi8(
      _mm512_set1_epi8(static_cast<char>(3 * first)),
      _mm512_set_epi32(0x2D2D2E2F, 0x2A2A2B2C, 0x27272829, 0x24242526, 0x21212223, 0x1E1E1F20, 0x1B1B1C1D, 0x1818191A,
                       0x15151617, 0x12121314, 0x0F0F1011, 0x0C0C0D0E, 0x09090A0B, 0x06060708, 0x03030405, 0x00000102));
  const __m512i bytes = _mm512_maskz_permutexvar_epi8(0x7777777777777777u, order, triples);
  const __m512i third = _mm512_and_si512(bytes, _mm512_set1_epi32(0x3F));
  const __m512i second = _mm512_and_si512(_mm512_maskz_srli_epi32(0xFFFF, bytes, 2), _mm512_set1_epi32(0x0FC0));
  const __m512i lead = _mm512_and_si512(_mm512_maskz_srli_epi32(0xFFFF, bytes, 4), _mm512_set1_epi32(0xF000));
  return _mm512_ternarylogic_epi32(third, second, lead, 0xFE);  // the three or'ed
}

// A window of the text, 64 bytes read 62 bytes after the last, laid out
// for conversion: the bytes kept of those it takes (all but each
// character's third byte), where its characters' forms go among the kept
// bytes, and how many characters it holds.
struct LaidWindow {
  uint64_t kept;
  uint64_t formPlaces;
  unsigned count;
};

// Windows are converted in groups, in three steps, so that no step waits on
// the loads of another: every window of the group is laid out and its
// characters' code points written one after another; the forms of all of
// them are looked up, sixteen to a gather; then each window's forms are
// checked and put in place of its characters' first two bytes with one
// byte expand. A window takes the characters that begin in its first 62
// bytes, whose continuation bytes may reach its last two; the next window's
// first two bytes are those last two, and it leaves the continuation bytes
// among them to this one. As windows begin at fixed steps, no window's
// loads wait on what the one before held.
constexpr std::size_t kWindowStep = 62;
constexpr std::size_t kGroupWindows = 16;
constexpr std::size_t kMostWindowChars = 21;  // 62 bytes begin at most 21 three-byte characters
constexpr std::size_t kGroupChars = kGroupWindows * kMostWindowChars + 32;  // and room for a window's 32-form load

// Lays out the window `v`, whose first bytes named by `claimed` are
// continuation bytes of the window before's last character: false when it
// holds anything but ASCII and well-formed three-byte characters (a Ctrl-Z
// included). Its characters' code points go to `codePoints`; `claimed`
// becomes the next window's.
__attribute__((target("avx2,bmi,bmi2,popcnt,avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2"), always_inline)) inline bool
layWindow(__m512i v, uint64_t& claimed, LaidWindow& laid, uint32_t* codePoints) {
  constexpr uint64_t kOwnStarts = (uint64_t{1} << kWindowStep) - 1;
  const uint64_t high =
      _mm512_movepi8_mask(v) | _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(static_cast<char>(kRunCtrlZ)));
  const uint64_t continuations = _mm512_cmpeq_epi8_mask(_mm512_and_si512(v, _mm512_set1_epi8(static_cast<char>(0xC0))),
                                                        _mm512_set1_epi8(static_cast<char>(0x80)));
  const uint64_t leads = _mm512_cmpeq_epi8_mask(_mm512_and_si512(v, _mm512_set1_epi8(static_cast<char>(0xF0))),
                                                _mm512_set1_epi8(static_cast<char>(0xE0))) &
                         kOwnStarts;
  const uint64_t seconds = leads << 1, thirds = leads << 2;
  const uint64_t taken = (kOwnStarts & ~claimed) | seconds | thirds;
  // Every byte from 80 up is a lead byte E0 to EF or one of its two
  // continuation bytes, or one of the window before's.
  const uint64_t trailing = seconds | thirds | claimed;
  if ((high & (taken | claimed)) != (leads | trailing) || (trailing & ~continuations) != 0) return false;
  const unsigned count = static_cast<unsigned>(std::popcount(leads));
  const __m512i triples = _mm512_maskz_compress_epi8(leads | seconds | thirds, v);
  // All 16 lanes are stored: those past the window's characters are written
  // over by the next window's, or left unread.
  _mm512_storeu_si512(codePoints, codePointsOf(triples, 0));
  if (count > 16) [[unlikely]]
    _mm512_storeu_si512(codePoints + 16, codePointsOf(triples, 16));
  const uint64_t kept = taken & ~thirds;
  const uint64_t laidLeads = _pext_u64(leads, kept);
  laid = {kept, laidLeads | laidLeads << 1, count};
  claimed = (seconds | thirds) >> kWindowStep;
  return true;
}

__attribute__((target("avx2,bmi,bmi2,popcnt,avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2"))) std::size_t convertRunsAvx512(
    const unsigned char* p, std::size_t limit, char** w, const RunTables& shared) {
  // Copies that the stores through `out` cannot change.
  const RunTables tables = shared;
  std::size_t i = 0;
  char* out = *w;
  LaidWindow laid[kGroupWindows];
  // Lanes past the characters are gathered and loaded too: they must hold
  // code points, and are never used.
  uint32_t codePoints[kGroupChars] = {};
  uint16_t forms[kGroupChars] = {};
  const __m512i none = _mm512_set1_epi16(static_cast<short>(kNoRunForm));
  // A window's loads and stores stay within `limit`; the rest goes 32 bytes
  // at a time.
  while (i + 64 <= limit) {
    // The windows from `i`, a character's start, up to one that cannot be
    // taken or the group's end: the first `windows` of them laid out.
    std::size_t windows = 0, chars = 0;
    uint64_t claimed = 0;
    bool whole = true;  // whether the group took all its windows
    uint64_t claims[kGroupWindows + 1];
    claims[0] = 0;
    while (windows < kGroupWindows && i + windows * kWindowStep + 64 <= limit) {
      if (!layWindow(_mm512_loadu_si512(p + i + windows * kWindowStep), claimed, laid[windows], codePoints + chars)) {
        whole = false;
        break;
      }
      chars += laid[windows].count;
      ++windows;
      claims[windows] = claimed;
    }
    for (std::size_t k = 0; k < chars; k += 16) {
      const __m512i indices = _mm512_loadu_si512(codePoints + k);
      const __m512i found = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), 0xFFFF, indices, tables.threeByteForms, 2);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(forms + k), _mm512_maskz_cvtepi32_epi16(0xFFFF, found));
    }
    std::size_t first = 0, done = 0;
    for (; done < windows; ++done) {
      const LaidWindow& window = laid[done];
      const __m512i windowForms = _mm512_loadu_si512(forms + first);
      // A character with no two-byte form ends the group's stretch there.
      if (_mm512_mask_cmpeq_epi16_mask(_bzhi_u32(~0u, window.count), windowForms, none) != 0) [[unlikely]] {
        whole = false;
        break;
      }
      const __m512i v = _mm512_loadu_si512(p + i + done * kWindowStep);
      _mm512_storeu_si512(out, _mm512_mask_expand_epi8(_mm512_maskz_compress_epi8(window.kept, v), window.formPlaces,
                                                       windowForms));
      out += std::popcount(window.kept);
      first += window.count;
    }
    // The next character begins after the continuation bytes that the last
    // window taken left to the next.
    i += done * kWindowStep + static_cast<std::size_t>(std::popcount(claims[done]));
    if (whole) continue;
    // The window at `i` holds something the groups do not take: its ASCII
    // goes as it stands, then its characters one at a time.
    const __m512i v = _mm512_loadu_si512(p + i);
    const uint64_t high =
        _mm512_movepi8_mask(v) | _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(static_cast<char>(kRunCtrlZ)));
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
