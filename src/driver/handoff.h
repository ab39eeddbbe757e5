#pragma once

#include <vector>

#include "driver/run_state.h"

namespace piyomaru {

/// Hands the finished table to the external output program of the O switch
/// instead of printing it, and waits for the program to end. Failures are
/// reported and make the run's exit status 1.
void handOffTable(RunState& run, const std::vector<EntryRecord*>& entries);

}  // namespace piyomaru
