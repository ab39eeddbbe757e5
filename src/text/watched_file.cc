/*
 * Passes a file's bytes on unchanged while noting what encoding they suggest and where a Ctrl-Z
 * stands. Each read hands its chunk to scanUtf8, whose state lives in a Utf8Scan, so a sequence
 * may straddle chunks; encodingHintOf turns that state into a hint. Counting the bytes after a
 * Ctrl-Z drains the source, so it has to wait until the reader is done.
 */
#include "text/watched_file.h"

#include <algorithm>
#include <cstring>

#include "platform/utf8_char.h"

namespace piyomaru {
namespace {

constexpr char kCtrlZ = '\x1A';

// Needs eight readable bytes at p, at any alignment, hence the memcpy. The mask tests the top bit
// of each byte.
bool allAscii(const unsigned char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return (word & 0x8080808080808080ULL) == 0;
}

}  // namespace

void scanUtf8(Utf8Scan& scan, std::string_view bytes) {
  // The head fills even after the scan has failed: FF is invalid at once, yet the FE after it,
  // perhaps in the next read, is needed to recognise UTF-16.
  std::size_t i = 0;
  while (scan.headLength < sizeof scan.head && i < bytes.size()) scan.head[scan.headLength++] = static_cast<unsigned char>(bytes[i++]);
  if (scan.invalid) return;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    if (scan.continuationsNeeded == 0) {
      // Plain ASCII text goes by eight bytes at a time.
      while (i + 8 <= n && allAscii(p + i)) i += 8;
      if (i == n) break;
      const unsigned char c = p[i++];
      if (c < 0x80) continue;
      scan.sawMultiByte = true;
      const Utf8Lead lead = utf8Lead(c);
      if (lead.length == 0) {
        scan.invalid = true;
        return;
      }
      scan.continuationsNeeded = static_cast<int>(lead.length) - 1;
      scan.low = lead.low;
      scan.high = lead.high;
    } else {
      const unsigned char c = p[i++];
      if (c < scan.low || c > scan.high) {
        scan.invalid = true;
        return;
      }
      // The lead byte narrows only the byte right after it; later ones may be anything from 80 to
      // BF.
      scan.low = 0x80;
      scan.high = 0xBF;
      --scan.continuationsNeeded;
    }
  }
}

EncodingHint encodingHintOf(const Utf8Scan& scan) {
  const unsigned char* h = scan.head;
  // The marks come before the verdict on validity, so EF BB BF wins even when Shift-JIS follows.
  if (scan.headLength >= 3 && h[0] == 0xEF && h[1] == 0xBB && h[2] == 0xBF) return EncodingHint::kUtf8;
  if (scan.headLength >= 2 && ((h[0] == 0xFF && h[1] == 0xFE) || (h[0] == 0xFE && h[1] == 0xFF)))
    return EncodingHint::kUtf16;
  // A sequence cut off by the end of the file is not UTF-8 either.
  if (!scan.invalid && scan.continuationsNeeded == 0 && scan.sawMultiByte) return EncodingHint::kUtf8;
  return EncodingHint::kNone;
}

ssize_t WatchedByteSource::read(char* buffer, std::size_t size, std::string* error) {
  const ssize_t n = source_.read(buffer, size, error);
  if (n <= 0) return n;
  const std::size_t count = static_cast<std::size_t>(n);
  if (ctrlZSeen_) {
    bytesAfterCtrlZ_ += count;
    return n;
  }
  // Once the bytes cannot be UTF-8 and no Ctrl-Z is asked about, nothing
  // more is looked at.
  const bool scanning = (judgeUtf8_ && !scan_.invalid) || scan_.headLength < sizeof scan_.head;
  if (!scanning && !trackCtrlZ_) return n;
  std::size_t judged = count;
  if (const void* z = std::memchr(buffer, kCtrlZ, count)) {
    judged = static_cast<std::size_t>(static_cast<const char*>(z) - buffer);
    ctrlZSeen_ = true;
    // The Ctrl-Z itself is not counted: at offset 1 of 6 bytes it leaves 6 - 1 - 1 = 4.
    bytesAfterCtrlZ_ = count - judged - 1;
  }
  // A file read as UTF-8 already is looked at for its byte-order mark alone.
  if (scanning) scanUtf8(scan_, std::string_view(buffer, judgeUtf8_ ? judged : std::min(judged, sizeof scan_.head - scan_.headLength)));
  if (trackCtrlZ_) newlinesBeforeCtrlZ_ += static_cast<std::size_t>(std::count(buffer, buffer + judged, '\n'));
  return n;
}

uint64_t WatchedByteSource::bytesAfterCtrlZ() {
  char buffer[1 << 14];
  std::string error;
  for (;;) {
    const ssize_t n = source_.read(buffer, sizeof buffer, &error);
    if (n <= 0) break;
    bytesAfterCtrlZ_ += static_cast<uint64_t>(n);
  }
  return bytesAfterCtrlZ_;
}

}  // namespace piyomaru
