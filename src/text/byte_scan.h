#pragma once

#include <cstddef>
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
}  // namespace portable_scan

}  // namespace piyomaru
