#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace piyomaru {

/// Where an entry was read: a file of the run (by its place in `files`) and
/// a 1-based line.
struct EntrySource {
  std::size_t file = 0;
  std::size_t line = 0;
};

/// What the --check mode keeps while the run goes on, to tell what the
/// reading passed over. Unused (and empty) without --check.
struct CheckState {
  int notices = 0;                       ///< given so far; any makes the exit status 1
  std::vector<std::string> files;        ///< each file read, as messages show it
  std::unordered_map<std::string, EntrySource> keySources;  ///< merge key -> where its entry in the table came from
  std::vector<std::size_t> correctionLines;  ///< per correction record: its line in the environment file
  std::vector<char> correctionUsed;          ///< per correction record: applied to a wide line
  bool holding = false;                  ///< notices are held back in `held` ...
  std::vector<std::string> held;         ///< ... until the file's encoding notice is out
};

}  // namespace piyomaru
