#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "driver/settings.h"
#include "platform/output_stream.h"

namespace piyomaru {

/// Reads the switches from the first argument on into `settings`, reporting
/// unrecognised ones, and applies the rank-column rule. Only '-' introduces a
/// switch; the first other argument (an absolute path among them) and all
/// after it are result-file names. Returns the index of the first of them.
std::size_t readSwitches(const std::vector<std::string>& args, Settings& settings, OutputStream& err);

}  // namespace piyomaru
