#include "text/characters.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "text/sjis.h"

namespace piyomaru {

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
