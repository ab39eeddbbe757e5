/*
 * Masks control bytes on the way to the target and takes over the target's failure, so callers can
 * ask this stream alone.
 */
#include "platform/terminal_output_stream.h"

#include <algorithm>

#include "platform/control_bytes.h"

namespace piyomaru {

void TerminalOutputStream::write(std::string_view bytes) {
  adoptTargetFailure();
  if (failed_) return;
  const auto control = [](char c) { return c != '\n' && isControlByte(static_cast<unsigned char>(c)); };
  if (std::none_of(bytes.begin(), bytes.end(), control)) {
    target_.write(bytes);
  } else {
    // The view's bytes are read-only, so the masking works on a copy: "\x1B[2J" goes out as
    // "?[2J".
    shown_.assign(bytes);
    showControlBytesInPlace(shown_, LineEnds::kKept);
    target_.write(shown_);
  }
  adoptTargetFailure();
}

bool TerminalOutputStream::flush() {
  target_.flush();
  adoptTargetFailure();
  return !failed_;
}

void TerminalOutputStream::adoptTargetFailure() {
  if (target_.failed() && !failed_) {
    failed_ = true;
    errorText_ = target_.errorText();
  }
}

}  // namespace piyomaru
