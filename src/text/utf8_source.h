#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "text/utf8_to_cp932.h"

namespace piyomaru {

/// A UTF-8 file read as code page 932: the bytes of `source` are converted
/// as they arrive, before the text-mode reading sees them, so every rule of
/// the reading applies unchanged to the converted bytes. A Ctrl-Z ends the
/// file here as it ends the reading. Holds no more than one read's worth of
/// the file.
class Utf8DecodingSource : public ByteSource {
 public:
  explicit Utf8DecodingSource(ByteSource& source) : source_(source) {}

  ssize_t read(char* buffer, std::size_t size, std::string* error) override;

  /// Characters and bytes replaced so far.
  std::size_t replaced() const { return converter_.replaced(); }

 private:
  ByteSource& source_;
  Utf8ToCp932 converter_;
  std::string raw_;
  void finish();             // the converter's last bytes after those converted
  std::string converted_;   // converted bytes not yet handed over, from pos_ to convertedEnd_
  std::size_t pos_ = 0;
  std::size_t convertedEnd_ = 0;
  bool ended_ = false;
  std::optional<std::string> failure_;  // the reason of a failed read, told once the text before it is out
};

}  // namespace piyomaru
