#include "platform/encoding.h"

namespace piyomaru {

// Arguments and file names come from the wide interfaces and are held as
// UTF-8; the C library's locale plays no part in them.
std::optional<std::string> adoptEnvironmentCtype() { return std::string("UTF-8"); }

bool localeIsUtf8(const EnvLookup&) { return true; }

}  // namespace piyomaru
