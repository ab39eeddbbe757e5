#include "driver/diagnostics.h"

#include <algorithm>

#include "driver/messages.h"
#include "platform/control_bytes.h"

namespace piyomaru {

void printMessage(OutputStream& err, bool withPrefix, std::string_view text) {
  // One write per message, so that a message is never interleaved with
  // another. Most messages fit in a line of 256 bytes, which takes no memory.
  const std::string_view prefix =
      withPrefix ? std::string_view(kMessagePrefix, sizeof kMessagePrefix - 1) : std::string_view();
  const std::size_t size = prefix.size() + text.size() + 1;
  char shortLine[256];
  std::string longLine;
  char* line = shortLine;
  if (size > sizeof shortLine) {
    longLine.resize(size);
    line = longLine.data();
  }
  std::copy(text.begin(), text.end(), std::copy(prefix.begin(), prefix.end(), line));
  line[size - 1] = '\n';
  err.write(std::string_view(line, size));
  err.flush();
}

std::string formatMessage(std::string_view format, std::initializer_list<std::string_view> args) {
  std::size_t size = format.size();
  for (std::string_view arg : args) size += arg.size();
  std::string text;
  text.reserve(size);
  auto next = args.begin();
  std::size_t i = 0;
  while (i < format.size()) {
    const std::size_t mark = format.find("%s", i);
    if (mark == std::string_view::npos || next == args.end()) {
      text.append(format.substr(i));
      break;
    }
    text.append(format.substr(i, mark - i));
    // What a message quotes (a file name, a program, an argument, a name
    // from a file) shows its control bytes as '?': a line end in it must
    // not split the message, nor let it forge a line of its own.
    const std::size_t start = text.size();
    text.append(*next++);
    for (std::size_t k = start; k < text.size(); ++k)
      if (isControlByte(static_cast<unsigned char>(text[k]))) text[k] = '?';
    i = mark + 2;
  }
  return text;
}

}  // namespace piyomaru
