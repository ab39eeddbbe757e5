#pragma once

// Win32 errors as the rest of the program speaks of them. Included by the
// Windows files of this folder alone.

#include <string>

namespace piyomaru {

/// The errno value that stands for the Win32 error `error` (ENOENT for
/// ERROR_FILE_NOT_FOUND, EACCES for ERROR_ACCESS_DENIED, ...); 0 when none does.
int errnoOfWin32Error(unsigned long error);

/// The reason a message gives for `error`: the C-locale text of its errno,
/// as on every other system, or, for an error no errno stands for, the
/// system's own description in code page 932.
std::string describeWin32Error(unsigned long error);

}  // namespace piyomaru
