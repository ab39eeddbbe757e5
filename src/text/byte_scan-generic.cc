// The scans for processors without wider forms of their own: the portable
// forms at every level.

#include "text/byte_scan.h"

namespace piyomaru {
namespace {

constexpr ByteScanner kPortable{ScanLevel::kPortable, portable_scan::lineEndOrNul, portable_scan::skipFieldBlocks,
                                portable_scan::kFieldBlock};

}  // namespace

ScanLevel bestScanLevel() { return ScanLevel::kPortable; }

std::vector<ScanLevel> supportedScanLevels() { return {ScanLevel::kPortable}; }

const ByteScanner& byteScanner(ScanLevel /*level*/) { return kPortable; }

}  // namespace piyomaru
