#pragma once

namespace piyomaru {

/// The text of --help: every switch, the sort keys, the layouts, the rank
/// column, the formula language, the environment file and the exit statuses.
extern const char* const kUsageText;

/// The text of --version: "piyomaru" and the version the build gives.
extern const char* const kVersionText;

}  // namespace piyomaru
