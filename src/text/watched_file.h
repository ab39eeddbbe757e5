#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace piyomaru {

/// What the bytes of a file suggest about its encoding. Files are read as
/// Shift-JIS whatever this says; it only lets the run tell the user.
enum class EncodingHint {
  kNone,
  kUtf8,   ///< begins with the byte-order mark EF BB BF, or is valid UTF-8 holding a multi-byte sequence
  kUtf16,  ///< begins with FF FE or FE FF
};

/// Judges bytes fed in order as UTF-8. It stops looking at the first byte
/// that cannot be UTF-8, so a Shift-JIS file costs a few bytes of it.
struct Utf8Scan {
  unsigned char head[3] = {};  ///< the first bytes, for the byte-order marks
  std::size_t headLength = 0;
  int continuationsNeeded = 0;  ///< of the multi-byte sequence under way
  unsigned char low = 0x80, high = 0xBF;  ///< the range of the next continuation byte
  bool invalid = false;
  bool sawMultiByte = false;
};

void scanUtf8(Utf8Scan& scan, std::string_view bytes);

/// The hint of the bytes scanned so far, taken as the whole file.
EncodingHint encodingHintOf(const Utf8Scan& scan);

/// A file's bytes watched on their way to the reader: the encoding they
/// suggest, judged on the bytes up to a Ctrl-Z, and, when `trackCtrlZ`, the
/// Ctrl-Z that ended the file early.
class WatchedByteSource : public ByteSource {
 public:
  /// Without `judgeUtf8` (a file read as UTF-8 already) only the first bytes
  /// are looked at, for the byte-order marks.
  WatchedByteSource(ByteSource& source, bool trackCtrlZ, bool judgeUtf8 = true)
      : source_(source), trackCtrlZ_(trackCtrlZ), judgeUtf8_(judgeUtf8) {}

  ssize_t read(char* buffer, std::size_t size, std::string* error) override;

  EncodingHint hint() const { return encodingHintOf(scan_); }

  /// With `trackCtrlZ`: whether a Ctrl-Z ended the file, and the 1-based
  /// line it stands on.
  bool endedByCtrlZ() const { return ctrlZSeen_; }
  std::size_t ctrlZLine() const { return newlinesBeforeCtrlZ_ + 1; }

  /// The bytes after the Ctrl-Z, reading the rest of the file to count them
  /// (the reader itself stops at the Ctrl-Z). Counts what can be read.
  uint64_t bytesAfterCtrlZ();

 private:
  ByteSource& source_;
  bool trackCtrlZ_;
  bool judgeUtf8_;
  Utf8Scan scan_;
  bool ctrlZSeen_ = false;
  std::size_t newlinesBeforeCtrlZ_ = 0;
  uint64_t bytesAfterCtrlZ_ = 0;
};

}  // namespace piyomaru
