// The run converter for processors without wider forms of their own.

#include "text/utf8_runs.h"

namespace piyomaru {

Utf8RunConverter utf8RunConverter(ScanLevel /*level*/) { return utf8_runs::convertRunsPortable; }

}  // namespace piyomaru
