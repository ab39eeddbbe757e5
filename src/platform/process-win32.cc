#include "platform/process.h"

#include <cerrno>

#include "platform/output_stream.h"

// The Windows process layer. Starting programs with the hand-off segment is
// not built yet: every start fails with a reason, so a run with -O reports
// that the program could not start and goes on to its end.

namespace piyomaru {
namespace {

class Win32ProcessLauncher : public ProcessLauncher {
 public:
  ChildOutcome runWithSegment(const std::vector<std::string>&, const std::string&) override {
    ChildOutcome outcome;
    outcome.error = describeErrno(ENOSYS);
    return outcome;
  }
};

}  // namespace

std::unique_ptr<ProcessLauncher> makeSystemProcessLauncher() { return std::make_unique<Win32ProcessLauncher>(); }

bool readHandedSegment(const char*, std::size_t, std::string*, std::string* error) {
  *error = "reading the segment is not built on Windows yet";
  return false;
}

}  // namespace piyomaru
