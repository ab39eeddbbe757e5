/*
 * Converts each write from code page 932 and hands it to the target, copying the target's failure
 * before and after, so that a failed stream writes nothing more.
 */
#include "platform/transcoding_output_stream.h"

namespace piyomaru {

TranscodingOutputStream::TranscodingOutputStream(OutputStream& target) : target_(target) { adoptTargetFailure(); }

TranscodingOutputStream::~TranscodingOutputStream() { flush(); }

void TranscodingOutputStream::write(std::string_view bytes) {
  adoptTargetFailure();
  if (failed_ || bytes.empty()) return;
  if (!converting()) {
    target_.write(bytes);
    adoptTargetFailure();
    return;
  }
  converted_.clear();
  converter_.convert(bytes, converted_);
  // Empty when the write held only a lead byte, which the converter keeps for the next one.
  if (!converted_.empty()) target_.write(converted_);
  adoptTargetFailure();
}

bool TranscodingOutputStream::flush() {
  adoptTargetFailure();
  const std::string_view rest = converter_.finish();
  if (!rest.empty() && !failed_) target_.write(rest);
  target_.flush();
  adoptTargetFailure();
  return !failed_;
}

void TranscodingOutputStream::adoptTargetFailure() {
  // Only the first failure is copied.
  if (target_.failed() && !failed_) {
    failed_ = true;
    errorText_ = target_.errorText();
  }
}

}  // namespace piyomaru
