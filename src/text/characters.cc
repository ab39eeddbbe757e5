#include "text/characters.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "text/sjis.h"

namespace piyomaru {

namespace {

// The trailing-blank scan itself: a walk by characters that notes where the
// current run of blanks began.
std::string_view trimByWalking(std::string_view text) {
  // Blanks count only at character starts: in メ followed by '@' (83 81 40)
  // the 81 40 pair is not a full-width space.
  std::size_t runStart = std::string_view::npos;
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0x20) {
      if (runStart == std::string_view::npos) runStart = i;
      ++i;
    } else if (isLeadByte(c)) {
      // A lone lead byte at the end pairs with the terminating NUL: never a blank.
      const bool fullWidthSpace = c == 0x81 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x40;
      if (fullWidthSpace) {
        if (runStart == std::string_view::npos) runStart = i;
      } else {
        runStart = std::string_view::npos;
      }
      i += 2;
    } else {
      runStart = std::string_view::npos;
      ++i;
    }
  }
  return runStart == std::string_view::npos ? text : text.substr(0, runStart);
}

// The number of half-width spaces that end `text`, counted eight bytes at a
// time: the padding of a name column is mostly longer than a few bytes.
std::size_t trailingSpaces(std::string_view text) {
  constexpr uint64_t kSpaces = 0x2020202020202020u;
  std::size_t n = 0;
  while (text.size() - n >= 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + text.size() - n - 8, 8);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    // The last byte of the eight is now the highest byte of the word; the
    // bytes that are no space are nonzero after the exclusive or.
    const uint64_t differs = word ^ kSpaces;
    if (differs != 0) return n + static_cast<std::size_t>(std::countl_zero(differs)) / 8;
    n += 8;
  }
  while (n < text.size() && text[text.size() - 1 - n] == ' ') ++n;
  return n;
}

}  // namespace

std::string_view trimTrailingBlanks(std::string_view text) {
  // Most names in a column are padded with half-width spaces. Let b be the
  // byte before those spaces. When b is neither 0x40 nor a lead-byte value,
  // the character that b ends (b alone, or b as a second byte) is no blank,
  // so the spaces, each a character of its own, are the whole trailing run;
  // only otherwise does it take the walk from the start to tell.
  const std::size_t end = text.size() - trailingSpaces(text);
  if (end == 0) return text.substr(0, 0);
  const unsigned char before = static_cast<unsigned char>(text[end - 1]);
  if (before != 0x40 && !isLeadByte(before)) return text.substr(0, end);
  return trimByWalking(text);
}

std::string trimmedCopy(std::string_view text) { return std::string(trimTrailingBlanks(text)); }

std::size_t mbLength(std::string_view text) {
  // The walk steps two bytes at a lead byte, so a lone lead byte at the end
  // carries it one past the terminating NUL.
  std::size_t i = 0;
  while (i < text.size()) i += isLeadByte(text[i]) ? 2 : 1;
  return i;
}

int countChar(unsigned ch, std::string_view text) {
  int hits = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    unsigned code = c;
    std::size_t step = 1;
    if (isLeadByte(c)) {
      // The end of the text stands for the terminating NUL as second byte.
      const unsigned second = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
      code = c * 256u + second;
      step = 2;
    }
    if (code == ch) ++hits;
    i += step;
  }
  return hits;
}

}  // namespace piyomaru
