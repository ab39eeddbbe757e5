#include "text/text_stream.h"

#include <algorithm>
#include <cstring>

namespace piyomaru {
namespace {

// Raw bytes taken from the file per read: a first read of 1 KiB, and each
// read that fills the buffer doubles it, up to 64 KiB, so that a short file
// (an environment file, a result file of a few lines) sets up no 64 KiB.
constexpr std::size_t kFirstChunkSize = 1024;
constexpr std::size_t kChunkSize = 64 * 1024;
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

// The chunk buffer is not cleared: a read fills what is used of it.
TextStream::TextStream(ByteSource& source)
    : source_(source), raw_(std::make_unique_for_overwrite<char[]>(kFirstChunkSize)), rawSize_(kFirstChunkSize) {}

std::size_t TextStream::lineNumber() {
  if (countedTo_ < pos_) {
    lineEndsTaken_ += static_cast<std::size_t>(std::count(text_.begin() + static_cast<std::ptrdiff_t>(countedTo_),
                                                          text_.begin() + static_cast<std::ptrdiff_t>(pos_), '\n'));
    countedTo_ = pos_;
  }
  return lineEndsTaken_ + 1;
}

bool TextStream::fill() {
  // The bytes about to be dropped were all taken: count their line ends first.
  if (countingLines_) lineNumber();
  countedTo_ = 0;
  text_.clear();
  pos_ = 0;
  // A chunk may translate to nothing (a lone pending CR, an LF-less split), so
  // read on until there is a byte to serve or the file is over.
  while (text_.empty()) {
    if (ended_ || sourceDone_) return false;
    std::string error;
    ssize_t n = source_.read(raw_.get(), rawSize_, &error);
    if (n < 0) {
      // A failed read ends the file; what was read before it still counts,
      // a CR held back at the chunk's end included.
      failed_ = true;
      errorText_ = error;
      sourceDone_ = true;
      translateTextMode({}, true, pendingCr_, ended_, text_);
    } else if (n == 0) {
      sourceDone_ = true;
      translateTextMode({}, true, pendingCr_, ended_, text_);
    } else {
      translateTextMode(std::string_view(raw_.get(), static_cast<std::size_t>(n)), false, pendingCr_, ended_, text_);
      if (static_cast<std::size_t>(n) == rawSize_ && rawSize_ < kChunkSize) {
        // A longer file: its further reads take twice as much.
        rawSize_ = std::min(2 * rawSize_, kChunkSize);
        raw_ = std::make_unique_for_overwrite<char[]>(rawSize_);
      }
    }
  }
  return true;
}

bool TextStream::readLine(std::string_view* line, std::size_t maxBytes) {
  if (maxBytes == 0) maxBytes = 1;  // a piece always takes at least one byte
  line_.clear();
  for (;;) {
    if (pos_ == text_.size() && !fill()) break;
    const char* start = text_.data() + pos_;
    std::size_t take = std::min(text_.size() - pos_, maxBytes - line_.size());
    const void* newline = std::memchr(start, '\n', take);
    if (newline) take = static_cast<std::size_t>(static_cast<const char*>(newline) - start) + 1;
    bool complete = newline || line_.size() + take == maxBytes;
    if (complete && line_.empty()) {
      // The whole piece lies in the buffer: hand it out without a copy.
      *line = std::string_view(start, take);
      pos_ += take;
      return true;
    }
    line_.append(start, take);
    pos_ += take;
    if (complete) break;
  }
  if (line_.empty()) return false;
  *line = line_;
  return true;
}

}  // namespace piyomaru
