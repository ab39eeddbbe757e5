#include "text/utf8_source.h"

#include <algorithm>
#include <cstring>

namespace piyomaru {
namespace {

// The file's bytes asked for per read at most: as much as the reading of a
// Shift-JIS file asks for, so that a UTF-8 file costs no more reads.
constexpr std::size_t kRawReadSize = 256 * 1024;

}  // namespace

void Utf8DecodingSource::readFile() {
  if (rawSize_ < rawWanted_) {
    rawSize_ = rawWanted_;
    raw_ = std::make_unique_for_overwrite<char[]>(rawSize_);
  }
  rawPos_ = 0;
  rawEnd_ = 0;
  std::string reason;
  const ssize_t n = source_.read(raw_.get(), rawSize_, &reason);
  if (n <= 0) {
    // What came before a failed read is handed over first, as a plain file
    // would hand it over; the failure follows.
    if (n < 0) failure_ = reason;
    rawLast_ = true;
    return;
  }
  rawEnd_ = static_cast<std::size_t>(n);
}

ssize_t Utf8DecodingSource::read(char* buffer, std::size_t size, std::string* error) {
  // The file's bytes are read into a buffer that grows with what the reader
  // asks for, so that a short file takes no block of the largest size.
  rawWanted_ = std::max(rawWanted_, std::min(size, kRawReadSize));
  std::size_t filled = 0;
  while (filled < size) {
    if (lastPos_ < last_.size()) {
      const std::size_t count = std::min(size - filled, last_.size() - lastPos_);
      std::memcpy(buffer + filled, last_.data() + lastPos_, count);
      lastPos_ += count;
      filled += count;
      continue;
    }
    if (ended_) break;
    if (rawPos_ == rawEnd_ && !rawLast_) {
      readFile();
      continue;
    }
    // Straight into the reader's buffer: the conversion stops where the
    // room does, and what a character gives beyond it waits for the next read.
    const std::string_view rest(raw_.get() + rawPos_, rawEnd_ - rawPos_);
    const Utf8ToCp932::Converted done = converter_.convertSome(rest, buffer + filled, size - filled);
    rawPos_ += done.consumed;
    filled += done.written;
    // The reading ends at a Ctrl-Z, which the conversion stops at: what
    // follows it is neither converted nor counted, nor read.
    if (converter_.endedAtCtrlZ() && !rawLast_) {
      rawEnd_ = rawPos_;
      rawLast_ = true;
    }
    if (done.consumed > 0 || done.written > 0) continue;
    // Everything read is converted, and nothing follows: what still waits in
    // the converter comes last.
    converter_.finish(last_);
    ended_ = true;
  }
  if (filled > 0 || !failure_) return static_cast<ssize_t>(filled);
  *error = *failure_;
  return -1;
}

}  // namespace piyomaru
