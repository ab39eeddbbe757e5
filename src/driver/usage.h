#pragma once

namespace piyomaru {

/// The text of --help: every switch, the sort keys, the layouts, the rank
/// column, the formula language, the environment file and the exit statuses.
extern const char* const kUsageText;

/// The first line of --version.
inline constexpr char kVersionText[] = "piyomaru 1.23\n";

}  // namespace piyomaru
