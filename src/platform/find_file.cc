/*
 * Tries the path exactly as written, and lists its directory to compare names only when that
 * lookup finds nothing.
 */
#include "platform/find_file.h"

#include <algorithm>

#include "core/ascii.h"
#include "platform/path.h"

namespace piyomaru {

std::optional<std::string> findFileIgnoringCase(FileSystem& fileSystem, const std::string& path) {
  FileKind kind = fileSystem.kindOf(path);
  if (kind == FileKind::kRegular) return path;
  // A dangling link also counts as missing, so the search goes on past it.
  if (kind != FileKind::kMissing) return std::nullopt;
  PathParts parts = splitPath(path);
  std::string name = parts.name + parts.extension;
  if (name.empty()) return std::nullopt;
  std::vector<DirectoryEntry> entries;
  if (!fileSystem.listDirectory(parts.drive + parts.directory, &entries)) return std::nullopt;
  std::vector<std::string> names;
  for (const DirectoryEntry& entry : entries)
    if (entry.regular && equalIgnoringAsciiCase(entry.name, name)) names.push_back(entry.name);
  if (names.empty()) return std::nullopt;
  // Listings come in any order; taking the smallest keeps the choice stable: DATA.TXT wins over
  // Data.txt, as 'A' sorts before 'a'.
  return parts.drive + parts.directory + *std::min_element(names.begin(), names.end());
}

}  // namespace piyomaru
