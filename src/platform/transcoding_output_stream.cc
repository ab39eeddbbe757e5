#include "platform/transcoding_output_stream.h"

#include <cerrno>

namespace piyomaru {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

TranscodingOutputStream::TranscodingOutputStream(OutputStream& target)
    // CP932, not SHIFT_JIS: the NEC and IBM rows (87 40 is ①) exist only there.
    : target_(target), cd_(iconv_open("UTF-8", "CP932")) {
  adoptTargetFailure();
}

TranscodingOutputStream::~TranscodingOutputStream() {
  flush();
  if (converting()) iconv_close(cd_);
}

void TranscodingOutputStream::write(std::string_view bytes) {
  adoptTargetFailure();
  if (failed_ || bytes.empty()) return;
  if (!converting()) {
    target_.write(bytes);
    adoptTargetFailure();
    return;
  }
  converted_.clear();
  if (!pending_.empty()) {
    // The lead byte left by the last write meets its trail byte. When the
    // pair does not convert, the lead alone is replaced and the byte after it
    // is read again as the start of a character.
    char pair[2] = {pending_[0], bytes[0]};
    pending_.clear();
    // Left over is nothing (the byte was used) or the byte itself, a lead.
    std::size_t left = convert(pair, 2);
    if (left == 0) bytes.remove_prefix(1);
  }
  std::size_t left = convert(bytes.data(), bytes.size());
  pending_.assign(bytes.substr(bytes.size() - left));
  if (!converted_.empty()) target_.write(converted_);
  adoptTargetFailure();
}

bool TranscodingOutputStream::flush() {
  adoptTargetFailure();
  if (!pending_.empty() && !failed_) target_.write(kReplacement);
  pending_.clear();
  target_.flush();
  adoptTargetFailure();
  return !failed_;
}

// Converts `data` into converted_ in chunks and returns how many bytes at its
// end were left over: a lead byte whose trail byte has not been written yet.
std::size_t TranscodingOutputStream::convert(const char* data, std::size_t size) {
  char* in = const_cast<char*>(data);
  std::size_t inLeft = size;
  while (inLeft > 0) {
    char chunk[4096];
    char* out = chunk;
    std::size_t outLeft = sizeof chunk;
    std::size_t status = iconv(cd_, &in, &inLeft, &out, &outLeft);
    int error = errno;
    converted_.append(chunk, static_cast<std::size_t>(out - chunk));
    if (status != static_cast<std::size_t>(-1) || error == E2BIG) continue;
    if (error == EINVAL) return inLeft;
    // One byte is replaced and skipped, never two: the byte after a bad lead
    // byte may start a good character, and a replacement for every byte keeps
    // each table column where it was (a byte is one column, and so is U+FFFD).
    converted_ += kReplacement;
    ++in;
    --inLeft;
  }
  return 0;
}

void TranscodingOutputStream::adoptTargetFailure() {
  if (target_.failed() && !failed_) {
    failed_ = true;
    errorText_ = target_.errorText();
  }
}

}  // namespace piyomaru
