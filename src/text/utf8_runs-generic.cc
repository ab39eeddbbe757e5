// The run converter for processors without wider forms of their own.

#include "text/utf8_runs.h"

namespace piyomaru {

RunLevel bestRunLevel() { return RunLevel::kPortable; }

std::vector<RunLevel> supportedRunLevels() { return {RunLevel::kPortable}; }

Utf8RunConverter utf8RunConverter(RunLevel /*level*/) { return utf8_runs::convertRunsPortable; }

}  // namespace piyomaru
