#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace piyomaru {

/// A path split into its parts. The directory is everything up to and
/// including the last separator: '/' on Linux, where the drive is always
/// empty; '\' or '/' on Windows, after a drive such as "A:" when the path
/// begins with one.
struct PathParts {
  std::string drive;
  std::string directory;
  std::string name;       ///< the file name without its extension
  std::string extension;  ///< from the last '.' of the file name on, or empty
};

PathParts splitPath(std::string_view path);

/// The file-name part of a path into `parts.name` and `parts.extension`
/// (from its last '.' on, unless that is its first byte).
void splitFileName(std::string_view file, PathParts& parts);

/// True when `name` matches `pattern`: '*' is any run of bytes, '?' one byte,
/// ASCII letters match without regard to case, every other byte exactly.
bool matchWildcard(std::string_view pattern, std::string_view name);

bool hasWildcards(std::string_view text);

/// The files a result-file argument names, and what kept it from naming any.
struct ResultFileMatches {
  enum class Problem {
    kNone,
    kUnreadable,   ///< the name or the pattern's directory cannot be used: a failure to report
    kNoMatch,      ///< the pattern matched no file
    kNoDirectory,  ///< the pattern's directory does not exist or is not a directory
  };
  std::vector<std::string> paths;  ///< in the order they are read
  Problem problem = Problem::kNone;
  std::string name;    ///< with a problem: the argument, or the pattern's directory as written ("." for none)
  std::string reason;  ///< with kUnreadable and kNoDirectory: the error's text
};

/// The files a result-file argument names, in the order they are read. Without
/// wildcards the argument itself, unless it names nothing or a directory;
/// with them, the regular files of the argument's directory whose names
/// match, in natural order of their names (platform/natural_order.h).
ResultFileMatches findMatchingFiles(FileSystem& fileSystem, const std::string& argument);

}  // namespace piyomaru
