#pragma once

#include <string>

namespace piyomaru {

/// The text of --help: every switch, the sort keys, the layouts, the rank
/// column, the formula language, the environment file and the exit statuses.
/// The paragraphs on the command line and the output encodings are this
/// system's own (platform/command_line.h).
std::string usageText();

/// The text of --version: "piyomaru" and the version the build gives.
extern const char* const kVersionText;

}  // namespace piyomaru
