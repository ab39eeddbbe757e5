#include "platform/utf8_char.h"

namespace piyomaru {

Utf8Char decodeUtf8Char(std::string_view s) {
  Utf8Char c;
  const unsigned char lead = static_cast<unsigned char>(s[0]);
  if (lead < 0x80) return {lead, 1, false};
  std::size_t length;
  std::uint32_t cp;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return c;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i == s.size()) {
      c.cutShort = true;
      return c;
    }
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (i == 1 ? (b < low || b > high) : (b & 0xC0) != 0x80) return c;
    cp = cp << 6 | (b & 0x3F);
  }
  return {cp, length, false};
}

}  // namespace piyomaru
