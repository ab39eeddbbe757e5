#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace piyomaru {

/// Translates one chunk of raw file bytes as a DOS text-mode read does: a CR
/// LF pair becomes LF, a lone CR stays, a Ctrl-Z (0x1A) ends the file.
/// `pendingCr` carries a CR that ended the previous chunk; `ended` becomes
/// true at a Ctrl-Z (the rest of the chunk is dropped). Translated bytes are
/// appended to `out`. At the end of the file call it once with an empty chunk
/// so that a pending CR is written.
void translateTextMode(std::string_view chunk, bool atEndOfFile, bool& pendingCr, bool& ended, std::string& out);

/// A result, environment or settings file opened in text mode. Lines and
/// delimited fields can be read from it in any interleaving.
class TextStream {
 public:
  explicit TextStream(ByteSource& source);

  /// Reads one line piece: at most `maxBytes` bytes, up to and including the
  /// next line end. The view stays valid until the next read. False at the
  /// end of the file, when nothing is left.
  bool readLine(std::string_view* line, std::size_t maxBytes = 255);

  /// The next byte (0 to 255), or -1 at the end of the file.
  int getByte() {
    if (pos_ == text_.size() && !fill()) return -1;
    return static_cast<unsigned char>(text_[pos_++]);
  }

  /// The bytes read ahead and not yet taken, for readers that scan many bytes
  /// at a time; it reads on from the file when none are left, and is empty
  /// at the end of the file. `consume` takes the first `n` of them.
  std::string_view buffered() {
    if (pos_ == text_.size() && !fill()) return {};
    return std::string_view(text_).substr(pos_);
  }
  void consume(std::size_t n) { pos_ += n; }

  /// Starts counting the line ends taken from the stream, by lines and by
  /// fields alike, for `lineNumber`. Costs nothing until it is called.
  void countLines() {
    countingLines_ = true;
    countedTo_ = pos_;
  }
  /// The 1-based number of the line that the next byte taken belongs to
  /// (once `countLines` was called before anything was read).
  std::size_t lineNumber();

  /// True when a read of the underlying file failed; the stream then reads as
  /// ended.
  bool failed() const { return failed_; }
  const std::string& errorText() const { return errorText_; }

 private:
  bool fill();  // false when nothing more can be had
  ByteSource& source_;
  std::unique_ptr<char[]> raw_;  // one chunk of the file's bytes, never read before it is written
  std::size_t rawSize_;
  std::string text_;      // translated bytes not yet consumed, from pos_
  std::size_t pos_ = 0;
  std::string line_;      // a line piece that straddled two chunks
  bool pendingCr_ = false;
  bool ended_ = false;
  bool sourceDone_ = false;
  bool failed_ = false;
  std::string errorText_;
  bool countingLines_ = false;
  std::size_t countedTo_ = 0;      // text_ before it has been counted
  std::size_t lineEndsTaken_ = 0;
};

}  // namespace piyomaru
