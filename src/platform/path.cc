#include "platform/path.h"

#include <algorithm>

#include "core/ascii.h"

namespace piyomaru {

PathParts splitPath(std::string_view path) {
  PathParts parts;
  std::size_t slash = path.rfind('/');
  std::string_view file = path;
  if (slash != std::string_view::npos) {
    parts.directory = std::string(path.substr(0, slash + 1));
    file = path.substr(slash + 1);
  }
  std::size_t dot = file.rfind('.');
  if (dot == std::string_view::npos || dot == 0) {
    parts.name = std::string(file);
  } else {
    parts.name = std::string(file.substr(0, dot));
    parts.extension = std::string(file.substr(dot));
  }
  return parts;
}

bool matchWildcard(std::string_view pattern, std::string_view name) {
  // Iterative glob with one backtrack point: linear in practice, never exponential.
  std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || asciiLower(pattern[p]) == asciiLower(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool hasWildcards(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

std::vector<std::string> findMatchingFiles(FileSystem& fileSystem, const std::string& argument) {
  std::vector<std::string> paths;
  PathParts parts = splitPath(argument);
  std::string pattern = parts.name + parts.extension;
  if (!hasWildcards(pattern)) {
    // A plain name is opened as written, so that /dev/stdin or a FIFO can be read.
    FileKind kind = fileSystem.kindOf(argument);
    if (kind != FileKind::kMissing && kind != FileKind::kDirectory) paths.push_back(argument);
    return paths;
  }
  std::vector<DirectoryEntry> entries;
  if (!fileSystem.listDirectory(parts.directory, &entries)) return paths;
  std::vector<std::string> names;
  for (const DirectoryEntry& entry : entries)
    if (entry.regular && matchWildcard(pattern, entry.name)) names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) paths.push_back(parts.drive + parts.directory + name);
  return paths;
}

}  // namespace piyomaru
