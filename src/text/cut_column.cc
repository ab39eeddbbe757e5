#include "text/cut_column.h"

#include <cstdint>

namespace piyomaru {

std::string_view cutColumn(std::string_view line, int startColumn, int count) {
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

char* appendChar(char ch, char* text) {
  while (*text != '\0') ++text;
  *text++ = ch;
  *text = '\0';
  return text;
}

unsigned char lastCharOfLine(std::string_view line) {
  // A line piece without its newline (the last line of a file, or the front
  // of an over-long line) ends at the end of the view.
  const std::size_t end = line.find('\n');
  const std::size_t last = end == std::string_view::npos ? line.size() : end;
  return last == 0 ? 0 : static_cast<unsigned char>(line[last - 1]);
}

}  // namespace piyomaru
