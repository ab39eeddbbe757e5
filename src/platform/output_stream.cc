/*
 * Remembers the first write failure and gathers small writes in a buffer, which goes out when the
 * next piece would not fit, on flush and on destruction.
 */
#include "platform/output_stream.h"

namespace piyomaru {

void OutputStream::recordFailure(int errnoValue) {
  if (!failed_) {
    failed_ = true;
    errorText_ = describeErrno(errnoValue);
  }
}

FdOutputStream::FdOutputStream(int fd, std::size_t bufferSize) : fd_(fd), capacity_(bufferSize) {
  buffer_.reserve(capacity_);
}

FdOutputStream::~FdOutputStream() { flush(); }

void FdOutputStream::write(std::string_view bytes) {
  if (failed_) return;
  if (buffer_.size() + bytes.size() > capacity_) {
    // The buffered bytes were written earlier, so they must go out first.
    flush();
    if (bytes.size() >= capacity_) {
      writeAll(bytes.data(), bytes.size());
      return;
    }
  }
  buffer_.append(bytes);
}

bool FdOutputStream::flush() {
  if (!buffer_.empty() && !failed_) writeAll(buffer_.data(), buffer_.size());
  buffer_.clear();
  return !failed_;
}

}  // namespace piyomaru
