#include "text/text_stream.h"

#include <algorithm>
#include <cstring>

namespace piyomaru {
namespace {

// Bytes asked of the file per read: a first read of 1 KiB, and each read
// that fills its room doubles it, up to 256 KiB, so that a short file (an
// environment file, a result file of a few lines) sets up no large block.
// A block handed on from a stream before is read into in full from the
// first read.
// The block has room besides for the bytes kept from the last read: the
// start of a piece (at most 256 bytes) and a CR held back.
constexpr std::size_t kFirstReadSize = 1024;
constexpr std::size_t kBlockSize = 256 * 1024;
constexpr std::size_t kKeptRoom = 512;
constexpr char kCtrlZ = '\x1A';

}  // namespace

void translateTextMode(std::string_view chunk, bool atEndOfFile, bool& pendingCr, bool& ended, std::string& out) {
  if (ended) return;
  const char* p = chunk.data();
  std::size_t n = chunk.size();
  // A Ctrl-Z ends the file: everything from it on is dropped, now and later.
  if (const void* z = n ? std::memchr(p, kCtrlZ, n) : nullptr) {
    n = static_cast<std::size_t>(static_cast<const char*>(z) - p);
    ended = true;
  }
  // After this piece nothing follows, so a CR at its end is a lone CR.
  bool lastPiece = ended || atEndOfFile;
  std::size_t i = 0;
  if (pendingCr) {
    if (n > 0) {
      pendingCr = false;
      if (p[0] == '\n') {
        out.push_back('\n');
        i = 1;
      } else {
        out.push_back('\r');
      }
    } else if (lastPiece) {
      pendingCr = false;
      out.push_back('\r');
    } else {
      return;  // an empty chunk decides nothing
    }
  }
  while (i < n) {
    const void* found = std::memchr(p + i, '\r', n - i);
    if (!found) {
      out.append(p + i, n - i);
      break;
    }
    std::size_t cr = static_cast<std::size_t>(static_cast<const char*>(found) - p);
    out.append(p + i, cr - i);
    if (cr + 1 < n) {
      if (p[cr + 1] == '\n') {
        out.push_back('\n');
        i = cr + 2;
      } else {
        out.push_back('\r');
        i = cr + 1;
      }
    } else {
      // The CR ends the chunk: only the next chunk tells whether an LF follows.
      if (lastPiece) {
        out.push_back('\r');
      } else {
        pendingCr = true;
      }
      i = n;
    }
  }
}

TextStream::TextStream(ByteSource& source, ScanLevel scanLevel) : TextStream(source, own_, scanLevel) {}

// The block is not cleared: a read fills what is used of it.
TextStream::TextStream(ByteSource& source, ReadBlock& block, ScanLevel scanLevel)
    : source_(source), scan_(byteScanner(scanLevel)), storage_(block) {
  if (storage_.capacity < kFirstReadSize + kKeptRoom) {
    storage_.bytes = std::make_unique_for_overwrite<char[]>(kFirstReadSize + kKeptRoom);
    storage_.capacity = kFirstReadSize + kKeptRoom;
  }
  block_ = storage_.bytes.get();
  capacity_ = storage_.capacity;
  readSize_ = std::min(capacity_ - kKeptRoom, kBlockSize);
}

std::size_t TextStream::lineNumber() {
  if (countedTo_ < pos_) {
    lineEndsTaken_ += static_cast<std::size_t>(std::count(block_ + countedTo_, block_ + pos_, '\n'));
    countedTo_ = pos_;
  }
  return lineEndsTaken_ + 1;
}

bool TextStream::fill() {
  // The bytes about to be dropped were all taken: count their line ends first.
  if (countingLines_) lineNumber();
  // What is not yet taken (a piece's start, a CR held back) moves to the
  // front of the block, and the file's next bytes are read after it.
  const std::size_t kept = have_ - pos_;
  const std::size_t servedBefore = end_ - pos_;
  if (capacity_ < kept + readSize_) {
    capacity_ = kept + readSize_ + kKeptRoom;
    auto larger = std::make_unique_for_overwrite<char[]>(capacity_);
    if (kept > 0) std::memcpy(larger.get(), block_ + pos_, kept);
    storage_.bytes = std::move(larger);
    storage_.capacity = capacity_;
    block_ = storage_.bytes.get();
  } else if (pos_ > 0 && kept > 0) {
    std::memmove(block_, block_ + pos_, kept);
  }
  countedTo_ = countedTo_ > pos_ ? countedTo_ - pos_ : 0;
  taken_ += pos_;
  pos_ = 0;
  have_ = kept;
  end_ = servedBefore;
  // A read may add nothing that can be served (a lone CR held back), so read
  // on until there is a further byte to serve or the file is over.
  while (end_ == servedBefore) {
    if (ended_ || sourceDone_) break;
    std::string error;
    const std::size_t asked = capacity_ - have_;
    const ssize_t n = source_.read(block_ + have_, asked, &error);
    if (n < 0) {
      // A failed read ends the file; what was read before it still counts,
      // a CR held back at the block's end included.
      failed_ = true;
      errorText_ = error;
      sourceDone_ = true;
    } else if (n == 0) {
      sourceDone_ = true;
    } else {
      std::size_t got = static_cast<std::size_t>(n);
      // A Ctrl-Z ends the file: nothing from it on is read or served.
      if (const void* z = std::memchr(block_ + have_, kCtrlZ, got)) {
        got = static_cast<std::size_t>(static_cast<const char*>(z) - (block_ + have_));
        ended_ = true;
      }
      have_ += got;
      if (static_cast<std::size_t>(n) == asked && readSize_ < kBlockSize) {
        // A longer file: its further reads take twice as much.
        readSize_ = std::min(2 * readSize_, kBlockSize);
      }
    }
    end_ = have_;
    // Only the next byte tells whether a CR at the end begins a CR LF.
    if (!ended_ && !sourceDone_ && end_ > 0 && block_[end_ - 1] == '\r') --end_;
  }
  return end_ > servedBefore;
}

bool TextStream::readAnyPiece(std::string_view* piece, std::size_t* textLength, std::size_t maxBytes) {
  if (maxBytes == 0) maxBytes = 1;  // a piece always takes at least one byte
  for (;;) {
    const char* start = block_ + pos_;
    const std::size_t available = end_ - pos_;
    // The piece's bytes, and the one after them: a CR LF that holds the
    // last byte of text counts as that one byte.
    const std::size_t window = std::min(available, maxBytes + 1);
    std::size_t lineEnd = scan_.lineEndOrNul(start, window);
    std::size_t text = std::string_view::npos;  // the piece's own length, unless a NUL cuts it
    if (lineEnd < window && start[lineEnd] == '\0') {
      text = lineEnd;
      const void* lf = std::memchr(start + text, '\n', window - text);
      lineEnd = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) : window;
    }
    std::size_t take = 0;
    if (lineEnd < window) {
      take = lineEnd < maxBytes || start[lineEnd - 1] == '\r' ? lineEnd + 1 : maxBytes;
    } else if (available > maxBytes || (available == maxBytes && start[maxBytes - 1] != '\r')) {
      take = maxBytes;  // no line end among the bytes that a piece can hold
    } else if (fill()) {
      continue;  // more bytes to judge the piece by
    } else {
      if (available == 0) return false;
      take = available;  // the file's last bytes, without a line end
      start = block_ + pos_;  // the fill moved them to the block's front
    }
    *piece = std::string_view(start, take);
    *textLength = std::min(text, take);
    pos_ += take;
    return true;
  }
}

bool TextStream::readLine(std::string_view* line, std::size_t maxBytes) {
  std::size_t textLength;
  if (!readPiece(line, &textLength, maxBytes)) return false;
  if (line->size() >= 2 && line->substr(line->size() - 2) == "\r\n") {
    line_.assign(line->data(), line->size() - 2);
    line_.push_back('\n');
    *line = line_;
  }
  return true;
}

}  // namespace piyomaru
