/*
 * Decodes UTF-8 one character at a time into UTF-16, carrying a cut character over in `pending`,
 * so successive pieces of one text need the same string.
 */
#include "platform/console_text.h"

#include "platform/utf8_char.h"

namespace piyomaru {
namespace {

constexpr char16_t kReplacement = u'\uFFFD';

}  // namespace

std::u16string consoleText(std::string_view piece, std::string* pending) {
  std::string joined;
  std::string_view text = piece;
  if (!pending->empty()) {
    joined = *pending + std::string(piece);
    pending->clear();
    // The view now points into `joined`, which must therefore outlive the loop.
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
    const Utf8Char c = decodeUtf8Char(text.substr(i));
    if (c.length) {
      if (c.codePoint >= 0x10000) {
        // A surrogate pair carries the 20 bits above 0x10000: U+1F424 leaves 0xF424, whose high
        // bits 0x3D give D83D and low bits 0x24 give DC24.
        wide += static_cast<char16_t>(0xD800 + ((c.codePoint - 0x10000) >> 10));
        wide += static_cast<char16_t>(0xDC00 + ((c.codePoint - 0x10000) & 0x3FF));
      } else {
        wide += static_cast<char16_t>(c.codePoint);
      }
      i += c.length;
    } else if (c.cutShort) {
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
