#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "text/utf8_to_cp932.h"

namespace piyomaru {

/// A UTF-8 file read as code page 932: the bytes of `source` are converted
/// as they arrive, before the text-mode reading sees them, so every rule of
/// the reading applies unchanged to the converted bytes. A Ctrl-Z ends the
/// file here as it ends the reading. Each read is filled as far as the file
/// goes, the converted bytes written straight into it; holds no more than
/// one read's worth of the file.
class Utf8DecodingSource : public ByteSource {
 public:
  explicit Utf8DecodingSource(ByteSource& source, RunLevel level = bestRunLevel())
      : source_(source), converter_(level, true) {}

  ssize_t read(char* buffer, std::size_t size, std::string* error) override;

  /// Characters and bytes replaced so far.
  std::size_t replaced() const { return converter_.replaced(); }

 private:
  void readFile();  // the file's next bytes into raw_, all of whose bytes were taken

  ByteSource& source_;
  Utf8ToCp932 converter_;
  std::unique_ptr<char[]> raw_;  // the file's bytes read, taken up to rawPos_, read up to rawEnd_
  std::size_t rawSize_ = 0;      // of raw_
  std::size_t rawWanted_ = 0;    // what raw_ grows to when it is next read into
  std::size_t rawPos_ = 0;
  std::size_t rawEnd_ = 0;
  bool rawLast_ = false;     // no bytes follow those in raw_: the file ended, failed or reached a Ctrl-Z
  std::string last_;         // what waited in the converter at the end of the text, handed over from lastPos_
  std::size_t lastPos_ = 0;
  bool ended_ = false;       // everything is converted
  std::optional<std::string> failure_;  // the reason of a failed read, told once the text before it is out
};

}  // namespace piyomaru
