#include "text/characters.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "text/sjis.h"

namespace piyomaru {

namespace {

// Whether the byte at `i` is the last byte of a character. A byte that is no
// lead-byte value always ends one (alone, or as a second byte), so the
// characters before a run of lead-byte values end right before it and the
// run pairs up from its start: the byte at `i` ends a character when the run
// up to it has an even length (no run at all included).
bool endsCharacter(std::string_view text, std::size_t i) {
  std::size_t run = 0;
  while (run <= i && isLeadByte(text[i - run])) ++run;
  return run % 2 == 0;
}

// Whether a character starts at `i`.
bool startsCharacter(std::string_view text, std::size_t i) { return i == 0 || endsCharacter(text, i - 1); }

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
  // The trailing blanks are found from the end. Most names in a column are
  // padded with half-width spaces: they go eight at a time. The first of
  // them is a character of its own unless the byte before it is a lead byte
  // that takes it as its second byte; every space after it is one anyway.
  // Full-width spaces (81 40) count only where a character starts: in メ
  // followed by '@' (83 81 40) the 81 40 pair is no full-width space.
  std::size_t end = text.size();
  for (;;) {
    const std::size_t spacesFrom = end - trailingSpaces(text.substr(0, end));
    if (spacesFrom < end && !startsCharacter(text, spacesFrom)) return text.substr(0, spacesFrom + 1);
    end = spacesFrom;
    const bool fullWidthSpace = end >= 2 && static_cast<unsigned char>(text[end - 2]) == 0x81 &&
                                static_cast<unsigned char>(text[end - 1]) == 0x40 && startsCharacter(text, end - 2);
    if (!fullWidthSpace) return text.substr(0, end);
    end -= 2;
  }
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
