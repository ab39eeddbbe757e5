#pragma once

#include <string>
#include <string_view>

#include "platform/output_stream.h"

namespace piyomaru {

/// Writes one console message to the error stream: the program prefix when
/// `withPrefix`, the text, a line end.
void printMessage(OutputStream& err, bool withPrefix, std::string_view text);

/// `format` with each "%s" replaced by the next argument, in order, every
/// control byte of an argument (the line end too) shown as '?'. Messages
/// are never cut, however long the path they quote.
std::string formatMessage(std::string_view format, std::initializer_list<std::string_view> args);

}  // namespace piyomaru
