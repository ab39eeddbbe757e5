#include "driver/diagnostics.h"

#include "driver/messages.h"
#include "platform/control_bytes.h"

namespace piyomaru {

void printMessage(OutputStream& err, bool withPrefix, std::string_view text) {
  // One write per message, so that a message is never interleaved with another.
  std::string line;
  line.reserve(sizeof kMessagePrefix + text.size() + 1);
  if (withPrefix) line += kMessagePrefix;
  line += text;
  line += '\n';
  err.write(line);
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
