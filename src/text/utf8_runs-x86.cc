// The run converters for x86 processors: ASCII 16 bytes at a time with SSE2,
// 32 with AVX2 (compiled for AVX2 alone, as the byte scans are).

#include <immintrin.h>

#include "text/utf8_runs.h"

namespace piyomaru {
namespace {

using utf8_runs::multiByteRun;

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
  while (i < limit) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v);
    const unsigned high = static_cast<unsigned>(_mm256_movemask_epi8(v));
    if (high == 0) {
      i += 32;
      out += 32;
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

}  // namespace

Utf8RunConverter utf8RunConverter(ScanLevel level) {
  switch (level) {
    case ScanLevel::kAvx2: return convertRunsAvx2;
    case ScanLevel::kSse2: return convertRunsSse2;
    default: return utf8_runs::convertRunsPortable;
  }
}

}  // namespace piyomaru
