#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Shift-JIS texts walked by characters: trailing blanks, lengths, counts.

namespace piyomaru {

/// `text` without its trailing blanks (half-width 0x20 and full-width 0x8140
/// spaces, recognised only at character starts).
std::string_view trimTrailingBlanks(std::string_view text);

/// A copy of `text` without its trailing blanks.
std::string trimmedCopy(std::string_view text);

/// The byte length of `text` walked by characters: one more than its length
/// when it ends in a lone lead byte; 0 exactly when it is empty.
std::size_t mbLength(std::string_view text);

/// Occurrences of the character `ch` (a byte, or a double-byte code) in
/// `text`, comparing whole characters only.
int countChar(unsigned ch, std::string_view text);

}  // namespace piyomaru
