#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace piyomaru {

/// The environment variable that tells a started program its segment's descriptor.
inline constexpr char kSegmentFdVariable[] = "PIYOMARU_SEGMENT_FD";

/// How a started program ended, or why it could not start.
struct ChildOutcome {
  bool started = false;
  std::string error;    ///< why it did not start: the C-locale text of the errno
  bool exited = false;  ///< ended by itself; false when a signal ended it
  int exitStatus = 0;   ///< its exit status, when `exited`
  int signal = 0;       ///< the signal that ended it, when not `exited`
};

/// Starts external programs; tests replace it with a fake.
class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;
  /// Starts the program `argv[0]` as execvp finds it, with the arguments
  /// `argv`, hands it `segment` as a sealed read-only memory file whose
  /// descriptor number is in its environment variable PIYOMARU_SEGMENT_FD,
  /// and waits for it to end. The child inherits the standard streams.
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
