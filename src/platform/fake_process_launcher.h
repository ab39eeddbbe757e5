#pragma once

#include <string>
#include <vector>

#include "platform/process.h"

namespace piyomaru {

/// Records every program the run would start and answers with `outcome`;
/// never starts anything.
class FakeProcessLauncher : public ProcessLauncher {
 public:
  struct Call {
    std::vector<std::string> argv;
    std::string segment;
  };

  ChildOutcome runWithSegment(const std::vector<std::string>& argv, const std::string& segment) override {
    calls.push_back({argv, segment});
    return outcome;
  }

  ChildOutcome outcome{true, "", true, 0, 0};
  std::vector<Call> calls;
};

}  // namespace piyomaru
