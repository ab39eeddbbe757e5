#include "report/cp932_to_utf8.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace piyomaru {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Closes the conversion however the function is left: growing the result
// may run out of memory.
struct IconvCloser {
  iconv_t cd;
  ~IconvCloser() { iconv_close(cd); }
};

}  // namespace

std::string cp932ToUtf8(std::string_view text) {
  // Code page 932 keeps ASCII as it is (0x5C is the backslash, 0x7E the tilde).
  if (isAscii(text)) return std::string(text);

  std::string utf8;
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // Without the code page's tables only the ASCII bytes can be kept.
    for (char c : text) utf8 += static_cast<unsigned char>(c) < 0x80 ? std::string(1, c) : kReplacement;
    return utf8;
  }
  IconvCloser closer{cd};
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char buffer[256];
  while (inLeft > 0) {
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    std::size_t done = iconv(cd, &in, &inLeft, &out, &outLeft);
    utf8.append(buffer, static_cast<std::size_t>(out - buffer));
    if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // EILSEQ (no such character) or EINVAL (a lead byte at the end): one
      // byte is given up, and the byte after it is read afresh.
      utf8 += kReplacement;
      ++in;
      --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return utf8;
}

}  // namespace piyomaru
