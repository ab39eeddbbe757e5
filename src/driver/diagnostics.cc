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
  std::string text;
  auto next = args.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's' && next != args.end()) {
      // What a message quotes (a file name, a program, an argument, a name
      // from a file) shows its control bytes as '?': a line end in it must
      // not split the message, nor let it forge a line of its own.
      text += showControlBytes(*next++);
      ++i;
    } else {
      text += format[i];
    }
  }
  return text;
}

}  // namespace piyomaru
