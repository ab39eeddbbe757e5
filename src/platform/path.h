#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace piyomaru {

/// A path split into its parts. On this platform the drive is always empty
/// and the directory is everything up to and including the last '/'.
struct PathParts {
  std::string drive;
  std::string directory;
  std::string name;       ///< the file name without its extension
  std::string extension;  ///< from the last '.' of the file name on, or empty
};

PathParts splitPath(std::string_view path);

/// True when `name` matches `pattern`: '*' is any run of bytes, '?' one byte,
/// ASCII letters match without regard to case, every other byte exactly.
bool matchWildcard(std::string_view pattern, std::string_view name);

bool hasWildcards(std::string_view text);

/// The files a result-file argument names, in the order they are read. Without
/// wildcards the argument itself, unless it names nothing or a directory;
/// with them, the regular files of the argument's directory whose names
/// match, in byte order of their names.
std::vector<std::string> findMatchingFiles(FileSystem& fileSystem, const std::string& argument);

}  // namespace piyomaru
