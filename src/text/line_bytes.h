#pragma once

#include <cstdint>
#include <string_view>

// Byte-wise operations on lines: columns, the line end, the NUL that ends a
// line's text, appending to a NUL-ended text.

namespace piyomaru {

/// The field of `count` bytes from the 1-based byte column `startColumn` of
/// `line`, clipped to the line; byte-wise, with no regard to characters.
/// (Inline: the table-line parser cuts every field of every line with it.)
inline std::string_view cutColumn(std::string_view line, int startColumn, int count) {
  // Wide arithmetic, so that extreme columns and counts clip instead of overflowing.
  const int64_t length = static_cast<int64_t>(line.size());
  int64_t start = startColumn;
  int64_t n = count;
  if (start <= 0) {
    start = 1;
  } else if (start > length) {
    start = length + 1;
  }
  if (start + n - 1 > length) n = length - start + 1;
  if (n <= 0) return line.substr(0, 0);
  return line.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(n));
}

/// Writes `ch` at the terminating NUL of `text`, ends the text after it and
/// returns the position of the new NUL.
char* appendChar(char ch, char* text);

/// The byte before the first line end of `line` (or its last byte when it has
/// none); 0 when the line is empty or begins with its line end.
unsigned char lastCharOfLine(std::string_view line);

/// A line piece as it stands in the file, apart from its line end: its
/// first LF, or a CR LF, which text mode reads as one LF.
struct LineText {
  std::string_view text;  ///< the bytes before the line end
  std::size_t length;     ///< the piece's length in text mode, its line end included
};

inline LineText splitLineEnd(std::string_view piece) {
  const std::size_t lf = piece.find('\n');
  if (lf == std::string_view::npos) return {piece, piece.size()};
  const bool cr = lf > 0 && piece[lf - 1] == '\r';
  return {piece.substr(0, cr ? lf - 1 : lf), cr ? piece.size() - 1 : piece.size()};
}

/// The text of a line piece as the parsers see it: a NUL byte ends it.
inline std::string_view textBeforeNul(std::string_view piece) {
  std::size_t nul = piece.find('\0');
  return nul == std::string_view::npos ? piece : piece.substr(0, nul);
}

}  // namespace piyomaru
