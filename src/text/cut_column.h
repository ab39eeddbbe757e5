#pragma once

#include <string_view>

namespace piyomaru {

/// The field of `count` bytes from the 1-based byte column `startColumn` of
/// `line`, clipped to the line; byte-wise, with no regard to characters.
std::string_view cutColumn(std::string_view line, int startColumn, int count);

/// Writes `ch` at the terminating NUL of `text`, ends the text after it and
/// returns the position of the new NUL.
char* appendChar(char ch, char* text);

/// The byte before the first line end of `line` (or its last byte when it has
/// none); 0 when the line is empty or begins with its line end.
unsigned char lastCharOfLine(std::string_view line);

}  // namespace piyomaru
