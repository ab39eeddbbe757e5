/*
 * Splits a path after its last '/': "a/b.c/d" gives the directory "a/b.c/" and the name "d".
 */
#include "platform/path.h"

namespace piyomaru {

PathParts splitPath(std::string_view path) {
  PathParts parts;
  std::size_t slash = path.rfind('/');
  std::string_view file = path;
  if (slash != std::string_view::npos) {
    parts.directory = std::string(path.substr(0, slash + 1));
    file = path.substr(slash + 1);
  }
  splitFileName(file, parts);
  return parts;
}

}  // namespace piyomaru
