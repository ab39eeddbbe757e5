#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace piyomaru {

/// The environment variable that tells a started program its segment's
/// descriptor (on Windows: its handle), in decimal.
inline constexpr char kSegmentFdVariable[] = "PIYOMARU_SEGMENT_FD";

/// How a started program ended, or why it could not start.
struct ChildOutcome {
  bool started = false;
  std::string error;    ///< why it did not start: the C-locale text of the errno
  bool exited = false;        ///< ended by itself; false when a signal or a crash ended it
  std::int64_t exitStatus = 0;  ///< its exit status, when `exited` (on Windows up to 0xBFFFFFFF)
  int signal = 0;             ///< the signal that ended it, when not `exited`
  /// The exception status that ended it (Windows: 0xC0000000 or more), when
  /// not `exited`; 0 when a signal ended it.
  std::uint32_t crashStatus = 0;
};

/// Starts external programs; tests replace it with a fake.
class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;
  /// Starts the program `argv[0]` as this system finds programs, with the
  /// arguments `argv`, hands it `segment` as memory it can read and not
  /// change, whose descriptor (POSIX: a sealed memory file) or handle
  /// (Windows: a file mapping) is in its environment variable
  /// PIYOMARU_SEGMENT_FD, and waits for it to end. The child inherits the
  /// standard streams and the segment, nothing else.
  ///
  /// POSIX finds the program as execvp does. Windows tries the name as
  /// written, then, when it holds no drive and no separator, each directory
  /// of PATH; a name without an extension with .com, .exe, .bat and .cmd in
  /// turn. A .bat or .cmd file runs through COMSPEC, unless its name holds a
  /// character cmd.exe would interpret.
  virtual ChildOutcome runWithSegment(const std::vector<std::string>& argv, const std::string& segment) = 0;
};

/// Starts real programs on this machine.
std::unique_ptr<ProcessLauncher> makeSystemProcessLauncher();

/// In a program that piyomaru started: the segment of `size` bytes it was
/// handed, through the value of PIYOMARU_SEGMENT_FD (`handleText`, null when
/// the variable is not set). False with `*error` set to why not (no such
/// variable, a value that names no segment, a shorter segment).
bool readHandedSegment(const char* handleText, std::size_t size, std::string* segment, std::string* error);

}  // namespace piyomaru
