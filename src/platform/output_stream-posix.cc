/*
 * Turns errno values into C-locale text and sends bytes to a descriptor with write(2) until all
 * are out or a failure is recorded.
 */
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

void FdOutputStream::writeAll(const char* data, std::size_t size) {
  while (size > 0 && !failed_) {
    ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      recordFailure(errno);
      return;
    }
    // write may take only part of the bytes; the next round sends the rest.
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace piyomaru
