/*
 * Decodes one UTF-8 character, its lead byte setting the length and the range of the second byte.
 */
#include "platform/utf8_char.h"

namespace piyomaru {

Utf8Char decodeUtf8Char(std::string_view s) {
  Utf8Char c;
  const Utf8Lead lead = utf8Lead(static_cast<unsigned char>(s[0]));
  if (lead.length == 0) return c;
  std::uint32_t cp = lead.bits;
  for (std::size_t i = 1; i < lead.length; ++i) {
    if (i == s.size()) {
      c.cutShort = true;
      return c;
    }
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (i == 1 ? (b < lead.low || b > lead.high) : (b & 0xC0) != 0x80) return c;
    // E3 81 82 gives 0x3, then 0xC1, then 0x3042.
    cp = cp << 6 | (b & 0x3F);
  }
  return {cp, lead.length, false};
}

}  // namespace piyomaru
