#pragma once

#include <optional>
#include <string>

#include "text/text_stream.h"

namespace piyomaru {

/// Reads the formula field of a host settings file: the quoted text of the
/// field after `fieldsBeforeFormula` fields, or nothing when the field holds
/// no double quote (or the file ends before it).
std::optional<std::string> readHostFormula(TextStream& stream, int fieldsBeforeFormula);

}  // namespace piyomaru
