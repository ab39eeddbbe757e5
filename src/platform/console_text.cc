#include "platform/console_text.h"

#include <cstdint>

namespace piyomaru {
namespace {

constexpr char16_t kReplacement = u'\uFFFD';

// The length a well-formed character starting with `lead` has (0 for a byte
// that begins none), and the range its second byte must lie in.
std::size_t sequenceLength(unsigned char lead, unsigned char* low, unsigned char* high) {
  *low = 0x80;
  *high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (lead == 0xE0) *low = 0xA0;
    if (lead == 0xED) *high = 0x9F;  // no surrogates
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (lead == 0xF0) *low = 0x90;
    if (lead == 0xF4) *high = 0x8F;
    return 4;
  }
  return 0;
}

}  // namespace

std::u16string consoleText(std::string_view piece, std::string* pending) {
  std::string joined;
  std::string_view text = piece;
  if (!pending->empty()) {
    joined = *pending + std::string(piece);
    pending->clear();
    text = joined;
  }
  std::u16string wide;
  wide.reserve(text.size() + 8);
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      if (lead == '\n') wide += u'\r';
      wide += static_cast<char16_t>(lead);
      ++i;
      continue;
    }
    unsigned char low, high;
    const std::size_t length = sequenceLength(lead, &low, &high);
    std::uint32_t cp = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
    std::size_t k = 1;
    for (; length && k < length && i + k < text.size(); ++k) {
      const unsigned char b = static_cast<unsigned char>(text[i + k]);
      if (k == 1 ? (b < low || b > high) : (b & 0xC0) != 0x80) break;
      cp = cp << 6 | (b & 0x3F);
    }
    if (length && k == length) {
      if (cp >= 0x10000) {
        wide += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
        wide += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
      } else {
        wide += static_cast<char16_t>(cp);
      }
      i += length;
    } else if (length && i + k == text.size()) {
      pending->assign(text.substr(i));  // the rest of the character comes with the next piece
      break;
    } else {
      wide += kReplacement;
      ++i;
    }
  }
  return wide;
}

}  // namespace piyomaru
