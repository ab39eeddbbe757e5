#pragma once

#include <string>

namespace piyomaru {

/// Exit statuses of a run.
enum ExitStatus : int {
  kExitCompleted = 0,
  kExitFailure = 1,          ///< a failure the program reports (unreadable file, full disk, ...)
  kExitDivisionByZero = 131, ///< the score formula divided by zero
  kExitFormulaOverflow = 132,///< the score formula's result is too large to convert
  kExitNoEntry = 255,        ///< no entry was left after all result files
};

/// Ends the run early. Thrown anywhere below the run function, which prints
/// `message` (when not empty) with the program prefix and returns `status`.
struct RunAbort {
  ExitStatus status;
  std::string message;
};

}  // namespace piyomaru
