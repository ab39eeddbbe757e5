#include "platform/output_stream.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <locale.h>
#include <unistd.h>

namespace piyomaru {

std::string describeErrno(int errnoValue) {
  // strerror follows LC_MESSAGES; the messages quote the C locale's texts.
  locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  std::string text = c ? strerror_l(errnoValue, c) : std::strerror(errnoValue);
  if (c) freelocale(c);
  return text;
}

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

void FdOutputStream::writeAll(const char* data, std::size_t size) {
  while (size > 0 && !failed_) {
    ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      recordFailure(errno);
      return;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace piyomaru
