// The scans for x86 processors: SSE2, which every x86-64 processor has, and
// AVX2 where the processor has it. The AVX2 forms are compiled for AVX2
// alone (a target attribute), so the rest of the program runs anywhere.

#include <immintrin.h>

#include <bit>

#include "text/byte_scan.h"

namespace piyomaru {
namespace {

std::size_t lineEndOrNulSse2(const char* p, std::size_t n) {
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i nul = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const unsigned marks = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, nul))));
    if (marks != 0) return i + static_cast<std::size_t>(std::countr_zero(marks));
  }
  return i + portable_scan::lineEndOrNul(p + i, n - i);
}

__attribute__((target("avx2"))) std::size_t lineEndOrNulAvx2(const char* p, std::size_t n) {
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i nul = _mm256_setzero_si256();
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    const unsigned marks =
        static_cast<unsigned>(_mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(v, lf), _mm256_cmpeq_epi8(v, nul))));
    if (marks != 0) return i + static_cast<std::size_t>(std::countr_zero(marks));
  }
  return i + lineEndOrNulSse2(p + i, n - i);
}

// The field skippers: a block is taken whole (see wide_scan::takeBlock), or
// the skipper stops where a character starts, for the bytes to be walked.
// Lead-byte values are told by two ranges, compared as signed bytes once
// their top bit is flipped.
wide_scan::BlockMasks masksSse2(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  auto bits = [](__m128i m) { return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(m))); };
  const __m128i x = _mm_xor_si128(v, _mm_set1_epi8(static_cast<char>(0x80)));
  const __m128i leads =
      _mm_or_si128(_mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8(0x00)), _mm_cmplt_epi8(x, _mm_set1_epi8(0x20))),
                   _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8(0x5F)), _mm_cmplt_epi8(x, _mm_set1_epi8(0x7D))));
  return {bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('"'))),
          bits(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(',')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')))),
          bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))), bits(leads)};
}

std::size_t skipFieldBlocksSse2(const char* p, std::size_t n, int* count, bool* inQuotes, std::size_t* walkTo) {
  constexpr unsigned kWidth = 16;
  std::size_t pos = 0;
  bool carry = false;
  for (; pos + kWidth <= n; pos += kWidth) {
    std::size_t endAt, hazard;
    if (!wide_scan::takeBlock(masksSse2(p + pos), kWidth, &carry, count, inQuotes, &endAt, &hazard)) {
      *walkTo = pos + hazard;
      return wide_scan::characterStart(pos, carry);
    }
    if (*count == 0) return pos + endAt;
  }
  const std::size_t stop = wide_scan::characterStart(pos, carry);
  *walkTo = stop + 1;
  return stop;
}

__attribute__((target("avx2"))) wide_scan::BlockMasks masksAvx2(const char* p) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  auto bits = [](__m256i m) __attribute__((target("avx2"))) {
    return static_cast<uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(m)));
  };
  const __m256i x = _mm256_xor_si256(v, _mm256_set1_epi8(static_cast<char>(0x80)));
  const __m256i leads = _mm256_or_si256(
      _mm256_and_si256(_mm256_cmpgt_epi8(x, _mm256_set1_epi8(0x00)), _mm256_cmpgt_epi8(_mm256_set1_epi8(0x20), x)),
      _mm256_and_si256(_mm256_cmpgt_epi8(x, _mm256_set1_epi8(0x5F)), _mm256_cmpgt_epi8(_mm256_set1_epi8(0x7D), x)));
  return {bits(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('"'))),
          bits(_mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(',')), _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n')))),
          bits(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r'))), bits(leads)};
}

// One block of 64 bytes from two halves of 32: the work on a block's masks
// (its second bytes, the parity of its quotes, its field ends) costs no
// more for 64 bytes than for 32.
__attribute__((target("avx2"))) wide_scan::BlockMasks masks64Avx2(const char* p) {
  const wide_scan::BlockMasks low = masksAvx2(p), high = masksAvx2(p + 32);
  return {low.quotes | high.quotes << 32, low.ends | high.ends << 32, low.crs | high.crs << 32,
          low.leads | high.leads << 32};
}

__attribute__((target("avx2"))) std::size_t skipFieldBlocksAvx2(const char* p, std::size_t n, int* count,
                                                                bool* inQuotes, std::size_t* walkTo) {
  constexpr unsigned kWidth = 64;
  std::size_t pos = 0;
  bool carry = false;
  for (; pos + kWidth <= n; pos += kWidth) {
    std::size_t endAt, hazard;
    if (!wide_scan::takeBlock(masks64Avx2(p + pos), kWidth, &carry, count, inQuotes, &endAt, &hazard)) {
      *walkTo = pos + hazard;
      return wide_scan::characterStart(pos, carry);
    }
    if (*count == 0) return pos + endAt;
  }
  const std::size_t stop = wide_scan::characterStart(pos, carry);
  *walkTo = stop + 1;
  return stop;
}

constexpr ByteScanner kPortable{ScanLevel::kPortable, portable_scan::lineEndOrNul, portable_scan::skipFieldBlocks,
                                portable_scan::kFieldBlock};
constexpr ByteScanner kSse2{ScanLevel::kSse2, lineEndOrNulSse2, skipFieldBlocksSse2, 16};
constexpr ByteScanner kAvx2{ScanLevel::kAvx2, lineEndOrNulAvx2, skipFieldBlocksAvx2, 64};

bool hasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

}  // namespace

ScanLevel bestScanLevel() {
  // Asked once: the processor does not change during the run.
  static const ScanLevel best = hasAvx2() ? ScanLevel::kAvx2 : ScanLevel::kSse2;
  return best;
}

std::vector<ScanLevel> supportedScanLevels() {
  std::vector<ScanLevel> levels{ScanLevel::kPortable, ScanLevel::kSse2};
  if (bestScanLevel() == ScanLevel::kAvx2) levels.push_back(ScanLevel::kAvx2);
  return levels;
}

const ByteScanner& byteScanner(ScanLevel level) {
  switch (level) {
    case ScanLevel::kAvx2: return kAvx2;
    case ScanLevel::kSse2: return kSse2;
    default: return kPortable;
  }
}

}  // namespace piyomaru
