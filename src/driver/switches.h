#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "driver/settings.h"
#include "platform/output_stream.h"

namespace piyomaru {

/// Reads the switches from the first argument on into `settings`, reporting
/// unrecognised ones (counted in `*unrecognised` when given), and applies the
/// rank-column rule. Only '-' introduces a switch ("--format=csv", "json",
/// "markdown" or "html" chooses the output; "--check" and "--trim-names" turn
/// their modes on; "--input-encoding=" tells how files are read, "--title="
/// the heading of a Markdown or HTML ranking); the first other argument (an
/// absolute path among them) and all after it are result-file names, and so
/// is every argument after "--". Returns the index of the first of them.
/// `localeUtf8` tells how the arguments are encoded, for the messages that
/// quote them.
std::size_t readSwitches(const std::vector<std::string>& args, Settings& settings, OutputStream& err,
                         bool localeUtf8 = false, int* unrecognised = nullptr);

}  // namespace piyomaru
