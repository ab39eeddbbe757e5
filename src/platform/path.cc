/*
 * Finds the files that a command argument names. findMatchingFiles splits the argument, then
 * either checks a plain name or lists the directory, filters its entries with matchWildcard and
 * sorts what is left. Problems come back in the result beside the paths, so a caller looks at the
 * problem before it uses them.
 */
#include "platform/path.h"

#include <algorithm>

#include "core/ascii.h"
#include "platform/natural_order.h"

namespace piyomaru {

void splitFileName(std::string_view file, PathParts& parts) {
  std::size_t dot = file.rfind('.');
  if (dot == std::string_view::npos || dot == 0) {
    parts.name = std::string(file);
  } else {
    parts.name = std::string(file.substr(0, dot));
    parts.extension = std::string(file.substr(dot));
  }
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
      // The last star takes one more byte and matching resumes after it. With "*b" and "ab" the
      // star first takes nothing, 'b' fails against 'a', then the star takes 'a' and 'b' matches.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up, so what is left of the pattern may only be stars, which match nothing.
  return p == pattern.size();
}

bool hasWildcards(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

ResultFileMatches findMatchingFiles(FileSystem& fileSystem, const std::string& argument) {
  using Problem = ResultFileMatches::Problem;
  ResultFileMatches matches;
  PathParts parts = splitPath(argument);
  std::string pattern = parts.name + parts.extension;
  if (!hasWildcards(pattern)) {
    // A plain name is opened as written, so that /dev/stdin or a FIFO can be read.
    FileError error;
    FileKind kind = fileSystem.kindOf(argument, &error);
    if (kind == FileKind::kMissing || kind == FileKind::kDirectory) {
      matches.problem = Problem::kUnreadable;
      matches.name = argument;
      matches.reason = kind == FileKind::kDirectory ? "Is a directory" : error.reason;
    } else {
      matches.paths.push_back(argument);
    }
    return matches;
  }
  std::vector<DirectoryEntry> entries;
  FileError error;
  // For a pattern such as "*.txt" the directory passed here is the empty string; only the report
  // below calls it ".".
  if (!fileSystem.listDirectory(parts.drive + parts.directory, &entries, &error)) {
    matches.problem = error.absent ? Problem::kNoDirectory : Problem::kUnreadable;
    matches.name = parts.drive + (parts.directory.empty() ? std::string(".") : parts.directory);
    matches.reason = error.reason;
    return matches;
  }
  std::vector<std::string> names;
  for (const DirectoryEntry& entry : entries)
    if (entry.regular && matchWildcard(pattern, entry.name)) names.push_back(entry.name);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return naturalOrderLess(a, b); });
  // Entry names are bare, so the drive and directory go back in front as they were written.
  // Sorting the bare names first gives the same order, as the prefix is common to them.
  for (const std::string& name : names) matches.paths.push_back(parts.drive + parts.directory + name);
  if (matches.paths.empty()) {
    matches.problem = Problem::kNoMatch;
    matches.name = argument;
  }
  return matches;
}

}  // namespace piyomaru
