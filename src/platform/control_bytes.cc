/*
 * Overwrites control bytes with '?' one for one, so length and offsets stay the same; the copying
 * form runs the in-place one.
 */
#include "platform/control_bytes.h"

namespace piyomaru {

void showControlBytesInPlace(std::string& text, LineEnds lineEnds) {
  for (char& c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (isControlByte(byte) && !(byte == '\n' && lineEnds == LineEnds::kKept)) c = '?';
  }
}

std::string showControlBytes(std::string_view text, LineEnds lineEnds) {
  std::string shown(text);
  showControlBytesInPlace(shown, lineEnds);
  return shown;
}

}  // namespace piyomaru
