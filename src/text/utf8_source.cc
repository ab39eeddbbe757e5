#include "text/utf8_source.h"

#include <algorithm>
#include <cstring>

namespace piyomaru {

ssize_t Utf8DecodingSource::read(char* buffer, std::size_t size, std::string* error) {
  while (pos_ == converted_.size()) {
    if (ended_) {
      if (!failure_) return 0;
      *error = *failure_;
      return -1;
    }
    converted_.clear();
    pos_ = 0;
    raw_.resize(1 << 16);
    std::string reason;
    const ssize_t n = source_.read(raw_.data(), raw_.size(), &reason);
    if (n <= 0) {
      // What came before a failed read is handed over first, as a plain
      // file would hand it over; the failure follows.
      if (n < 0) failure_ = reason;
      ended_ = true;
      converter_.finish(converted_);
    } else {
      // The reading ends at a Ctrl-Z: what follows it is neither converted
      // nor counted.
      std::string_view bytes(raw_.data(), static_cast<std::size_t>(n));
      const std::size_t ctrlZ = bytes.find('\x1A');
      if (ctrlZ != std::string_view::npos) bytes = bytes.substr(0, ctrlZ + 1);
      converter_.convert(bytes, converted_);
      if (ctrlZ != std::string_view::npos) {
        ended_ = true;
        converter_.finish(converted_);
      }
    }
  }
  const std::size_t count = std::min(size, converted_.size() - pos_);
  std::memcpy(buffer, converted_.data() + pos_, count);
  pos_ += count;
  return static_cast<ssize_t>(count);
}

}  // namespace piyomaru
