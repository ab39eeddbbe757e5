#include "platform/path.h"

namespace piyomaru {

PathParts splitPath(std::string_view path) {
  PathParts parts;
  // A drive letter and its colon ("A:") come first; "A:name" is that drive's
  // current directory. Names are UTF-8 inside, so no byte of a character can
  // be taken for a separator.
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (path.size() >= 2 && letter(path[0]) && path[1] == ':') {
    parts.drive = std::string(path.substr(0, 2));
    path.remove_prefix(2);
  }
  std::size_t separator = path.find_last_of("\\/");
  std::string_view file = path;
  if (separator != std::string_view::npos) {
    parts.directory = std::string(path.substr(0, separator + 1));
    file = path.substr(separator + 1);
  }
  splitFileName(file, parts);
  return parts;
}

}  // namespace piyomaru
