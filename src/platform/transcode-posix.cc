#include "platform/transcode.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace piyomaru {

struct Transcoder::Conversion {
  iconv_t cd;
};

Transcoder::Transcoder(const char* to, const char* from) {
  // The holder first: when it cannot be allocated, no descriptor is open to leak.
  auto conversion = std::make_unique<Conversion>();
  conversion->cd = iconv_open(to, from);
  if (conversion->cd != reinterpret_cast<iconv_t>(-1)) conversion_ = std::move(conversion);
}

Transcoder::~Transcoder() {
  if (conversion_) iconv_close(conversion_->cd);
}

std::size_t Transcoder::convert(std::string_view bytes, std::string& out, Replacement replace, bool wholeText) {
  iconv_t cd = conversion_->cd;
  while (!bytes.empty()) {
    char chunk[4096];
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* to = chunk;
    std::size_t toLeft = sizeof chunk;
    const std::size_t status = iconv(cd, &in, &inLeft, &to, &toLeft);
    const int error = errno;
    out.append(chunk, static_cast<std::size_t>(to - chunk));
    bytes.remove_prefix(bytes.size() - inLeft);
    if (status != static_cast<std::size_t>(-1) || error == E2BIG || bytes.empty()) continue;
    // EINVAL: the text ends inside a character; EILSEQ: no such character.
    if (error == EINVAL && !wholeText) return bytes.size();
    bytes.remove_prefix(std::min(replace(bytes, out), bytes.size()));
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return 0;
}

}  // namespace piyomaru
