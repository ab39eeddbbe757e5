#include "text/line_bytes.h"

#include <cstdint>

namespace piyomaru {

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
