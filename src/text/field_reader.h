#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "text/text_stream.h"

namespace piyomaru {

/// Reads one delimited field: the bytes up to the next comma or line end
/// outside double quotes, or up to the end of the file. The ending comma or
/// line end is consumed and not included; quotes stay in the text; the byte
/// after a lead byte is never examined. A NUL byte ends the field's text (the
/// rest of the field is still consumed).
std::string readField(TextStream& stream);

/// One destination of `readFields`: a text for 's', a 16-bit number for 'd',
/// a 32-bit number for 'l'.
using FieldDestination = std::variant<std::optional<std::string>*, int16_t*, int32_t*>;

/// Reads one field per letter of `format` and stores the fields of the
/// letters s, d and l into `destinations`, in order; other letters discard
/// their field. 's' stores the text after the first double quote, without
/// trailing blanks and the closing byte, or nothing when the field holds no
/// quote. Returns 0.
int readFields(TextStream& stream, std::string_view format, std::initializer_list<FieldDestination> destinations);

/// Passes over `count` fields; returns how many were still to be skipped when
/// the file ended (0 when all were passed over). Stores nothing.
int skipFields(int count, TextStream& stream);

}  // namespace piyomaru
