#pragma once

// Names between the program (UTF-8 inside) and the wide (UTF-16) Windows
// interfaces. Included by the Windows files of this folder alone.

#include <string>
#include <string_view>

namespace piyomaru {

/// UTF-8 as UTF-16 for a wide Windows call.
std::wstring widen(std::string_view utf8);

/// UTF-16 from a wide Windows call as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string narrow(std::wstring_view wide);

}  // namespace piyomaru
