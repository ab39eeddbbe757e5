#pragma once

#include <string>
#include <string_view>

namespace piyomaru {

/// A C0 control byte or DEL: a byte a terminal may take for a command. No
/// Shift-JIS trail byte and no UTF-8 byte of a longer character lies in that
/// range, so replacing such a byte never breaks a character.
inline bool isControlByte(unsigned char c) { return c < 0x20 || c == 0x7F; }

/// Whether the line end is kept or shown like the other control bytes.
enum class LineEnds { kShown, kKept };

/// `text` with every control byte shown as '?' (the line end as well, unless
/// `lineEnds` keeps it), one byte for one byte, as `ls` shows such bytes.
std::string showControlBytes(std::string_view text, LineEnds lineEnds = LineEnds::kShown);

/// The same, in place.
void showControlBytesInPlace(std::string& text, LineEnds lineEnds = LineEnds::kShown);

}  // namespace piyomaru
