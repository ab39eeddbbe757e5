#include "text/utf8_source.h"

#include <algorithm>
#include <cstring>

namespace piyomaru {
namespace {

// The file's bytes asked for per read: as much as the reading of a
// Shift-JIS file asks for, so that a UTF-8 file costs no more reads.
constexpr std::size_t kRawReadSize = 256 * 1024;

}  // namespace

void Utf8DecodingSource::finish() {
  converted_.resize(convertedEnd_);
  converter_.finish(converted_);
  convertedEnd_ = converted_.size();
}

ssize_t Utf8DecodingSource::read(char* buffer, std::size_t size, std::string* error) {
  while (pos_ == convertedEnd_) {
    if (ended_) {
      if (!failure_) return 0;
      *error = *failure_;
      return -1;
    }
    // The buffer keeps its length from read to read; only what the
    // conversion writes is used. It grows with what the reader asks for, so
    // that a short file takes no block of the largest size.
    pos_ = 0;
    convertedEnd_ = 0;
    const std::size_t want = std::min(std::max<std::size_t>(size, 1), kRawReadSize);
    if (raw_.size() < want) raw_.resize(want);
    std::string reason;
    const ssize_t n = source_.read(raw_.data(), want, &reason);
    if (n <= 0) {
      // What came before a failed read is handed over first, as a plain
      // file would hand it over; the failure follows.
      if (n < 0) failure_ = reason;
      ended_ = true;
      finish();
    } else {
      // The reading ends at a Ctrl-Z: what follows it is neither converted
      // nor counted.
      std::string_view bytes(raw_.data(), static_cast<std::size_t>(n));
      const std::size_t ctrlZ = bytes.find('\x1A');
      if (ctrlZ != std::string_view::npos) bytes = bytes.substr(0, ctrlZ + 1);
      convertedEnd_ = converter_.convertInto(bytes, converted_, 0);
      if (ctrlZ != std::string_view::npos) {
        ended_ = true;
        finish();
      }
    }
  }
  const std::size_t count = std::min(size, convertedEnd_ - pos_);
  std::memcpy(buffer, converted_.data() + pos_, count);
  pos_ += count;
  return static_cast<ssize_t>(count);
}

}  // namespace piyomaru
