#pragma once

#include <string>
#include <string_view>

#include "platform/output_stream.h"
#include "platform/transcode.h"

namespace piyomaru {

/// Shows code page 932 text on a UTF-8 terminal: everything written is
/// converted to UTF-8 and handed to `target`, one write for each write.
/// A double-byte character split between two writes is joined; every byte
/// that does not convert shows as one U+FFFD and the text after it goes on.
/// Failures of `target` show in failed() and errorText().
class TranscodingOutputStream : public OutputStream {
 public:
  /// `target` must outlive this stream.
  explicit TranscodingOutputStream(OutputStream& target);
  ~TranscodingOutputStream() override;
  TranscodingOutputStream(const TranscodingOutputStream&) = delete;
  TranscodingOutputStream& operator=(const TranscodingOutputStream&) = delete;

  void write(std::string_view bytes) override;
  /// Shows a lead byte still waiting for its trail byte as U+FFFD, then
  /// flushes `target`.
  bool flush() override;
  /// False when this machine lacks the CP932 tables; the bytes then pass
  /// unchanged.
  bool converting() const { return converter_.available(); }

 private:
  void adoptTargetFailure();

  OutputStream& target_;
  Cp932ToUtf8 converter_;
  std::string converted_;  ///< the UTF-8 text of the current write
};

}  // namespace piyomaru
