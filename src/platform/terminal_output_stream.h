#pragma once

#include <string>
#include <string_view>

#include "platform/output_stream.h"

namespace piyomaru {

/// What reaches a terminal: every control byte but the line end (an escape,
/// a carriage return, a backspace, a bell, DEL...) shows as '?', so that
/// bytes from files can neither move the cursor nor talk to the terminal.
/// Everything else passes to `target` unchanged, one write for each write.
class TerminalOutputStream : public OutputStream {
 public:
  /// `target` must outlive this stream.
  explicit TerminalOutputStream(OutputStream& target) : target_(target) {}
  TerminalOutputStream(const TerminalOutputStream&) = delete;
  TerminalOutputStream& operator=(const TerminalOutputStream&) = delete;

  void write(std::string_view bytes) override;
  bool flush() override;

 private:
  void adoptTargetFailure();

  OutputStream& target_;
  std::string shown_;  ///< the current write with its control bytes replaced
};

}  // namespace piyomaru
