#pragma once

#include <string>
#include <string_view>

namespace piyomaru {

/// UTF-8 text as the UTF-16 that a console's wide interface is given, in
/// pieces: every line end becomes CR LF, a character cut at the end of a
/// piece waits in `*pending` for the next one, and each byte that begins no
/// well-formed character shows as U+FFFD.
std::u16string consoleText(std::string_view utf8, std::string* pending);

}  // namespace piyomaru
