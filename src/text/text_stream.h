#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "text/byte_scan.h"

namespace piyomaru {

/// Translates one chunk of raw file bytes as a DOS text-mode read does: a CR
/// LF pair becomes LF, a lone CR stays, a Ctrl-Z (0x1A) ends the file.
/// `pendingCr` carries a CR that ended the previous chunk; `ended` becomes
/// true at a Ctrl-Z (the rest of the chunk is dropped). Translated bytes are
/// appended to `out`. At the end of the file call it once with an empty chunk
/// so that a pending CR is written.
void translateTextMode(std::string_view chunk, bool atEndOfFile, bool& pendingCr, bool& ended, std::string& out);

/// Storage for the block that a TextStream reads into, handed on from one
/// stream to the next: a run that reads many files one after another sets
/// up its large block once, where each file would otherwise grow a block of
/// its own from small reads and give it back at its end. It serves one
/// stream at a time.
struct ReadBlock {
  std::unique_ptr<char[]> bytes;
  std::size_t capacity = 0;  ///< of `bytes`
};

/// A result, environment or settings file opened in text mode. Lines and
/// delimited fields can be read from it in any interleaving.
///
/// The file's bytes are read in large blocks and served from the block as
/// they stand: a CR LF pair stays two bytes in the block, and each way of
/// reading takes it as the one line end it is. A CR at the end of a block
/// is held back until the byte after it is known, so a CR that is served is
/// followed by its LF whenever it is the first byte of a line end.
class TextStream {
 public:
  explicit TextStream(ByteSource& source, ScanLevel scanLevel = bestScanLevel());
  /// Reads into `block`, which the stream may replace with a larger one;
  /// a block that a stream before it grew is read into in full at once.
  TextStream(ByteSource& source, ReadBlock& block, ScanLevel scanLevel = bestScanLevel());
  TextStream(const TextStream&) = delete;
  TextStream& operator=(const TextStream&) = delete;

  /// Reads one line piece as it stands in the file: at most `maxBytes` bytes
  /// of text-mode text (a CR LF counts as the one byte it reads as), up to
  /// and including the next line end, whose CR stays in the piece.
  /// `*textLength` is the length of its text before any NUL byte (the whole
  /// piece when it holds none). The view stays valid until the next read.
  /// False at the end of the file, when nothing is left.
  bool readPiece(std::string_view* piece, std::size_t* textLength, std::size_t maxBytes = 255) {
    // Most pieces are whole lines without a NUL, well inside the block.
    if (end_ - pos_ > maxBytes) {
      const char* start = block_ + pos_;
      const std::size_t at = scan_.lineEndOrNul(start, maxBytes);
      if (at < maxBytes && start[at] == '\n') {
        *piece = std::string_view(start, at + 1);
        *textLength = at + 1;
        pos_ += at + 1;
        return true;
      }
    }
    return readAnyPiece(piece, textLength, maxBytes);
  }

  /// The same piece as text mode reads it: its CR LF made one LF.
  bool readLine(std::string_view* line, std::size_t maxBytes = 255);

  /// The next byte (0 to 255) in text mode, or -1 at the end of the file.
  int getByte() {
    if (pos_ == end_ && !fill()) return -1;
    unsigned char c = static_cast<unsigned char>(block_[pos_++]);
    // A CR LF reads as its LF alone.
    if (c == '\r' && pos_ < have_ && block_[pos_] == '\n') c = static_cast<unsigned char>(block_[pos_++]);
    return c;
  }

  /// The bytes read ahead and not yet taken, as they stand in the file, for
  /// readers that scan many bytes at a time; it reads on from the file when
  /// none are left, and is empty at the end of the file. A CR followed by an
  /// LF in it is part of that line end and reads as nothing. `consume` takes
  /// the first `n` of them.
  std::string_view buffered() {
    if (pos_ == end_ && !fill()) return {};
    return std::string_view(block_ + pos_, end_ - pos_);
  }
  void consume(std::size_t n) { pos_ += n; }

  /// The byte scans this stream reads with.
  const ByteScanner& scanner() const { return scan_; }

  /// Starts counting the line ends taken from the stream, by lines and by
  /// fields alike, for `lineNumber`. Costs nothing until it is called.
  void countLines() {
    countingLines_ = true;
    countedTo_ = pos_;
  }
  /// The 1-based number of the line that the next byte taken belongs to
  /// (once `countLines` was called before anything was read).
  std::size_t lineNumber();

  /// How many bytes of the file, as they stand, have been taken so far: the
  /// position of the next byte from the start of the file.
  uint64_t position() const { return taken_ + pos_; }

  /// True when a read of the underlying file failed; the stream then reads as
  /// ended.
  bool failed() const { return failed_; }
  const std::string& errorText() const { return errorText_; }

 private:
  bool readAnyPiece(std::string_view* piece, std::size_t* textLength, std::size_t maxBytes);
  bool fill();  // false when no further byte can be had
  ByteSource& source_;
  const ByteScanner& scan_;
  ReadBlock own_;                  // the block of a stream given none
  ReadBlock& storage_;             // the block read into: own_ or the one given
  char* block_ = nullptr;          // storage_.bytes: the bytes read, served from pos_ to end_
  std::size_t capacity_ = 0;       // of block_
  std::size_t readSize_ = 0;       // asked of the file per read
  std::size_t pos_ = 0;
  uint64_t taken_ = 0;             // bytes before block_[0], all taken
  std::size_t end_ = 0;            // bytes that may be served: a CR held back is not
  std::size_t have_ = 0;           // bytes in block_
  std::string line_;               // a piece with its CR LF made LF
  bool ended_ = false;             // a Ctrl-Z was met
  bool sourceDone_ = false;
  bool failed_ = false;
  std::string errorText_;
  bool countingLines_ = false;
  std::size_t countedTo_ = 0;      // block_ before it has been counted
  std::size_t lineEndsTaken_ = 0;
};

}  // namespace piyomaru
