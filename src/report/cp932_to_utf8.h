#pragma once

#include <string>
#include <string_view>

namespace piyomaru {

/// `text` (Shift-JIS, code page 932) as UTF-8. A byte that does not begin a
/// convertible character (a lone lead byte, an unassigned code) becomes
/// U+FFFD and conversion goes on with the next byte.
std::string cp932ToUtf8(std::string_view text);

}  // namespace piyomaru
