#include "platform/encoding.h"

#include <clocale>
#include <langinfo.h>

namespace piyomaru {

std::optional<std::string> adoptEnvironmentCtype() {
  // LC_CTYPE alone: LC_NUMERIC would make printf write "60,0" for "%5.1f".
  if (!std::setlocale(LC_CTYPE, "")) return std::nullopt;
  const char* codeset = nl_langinfo(CODESET);
  return std::string(codeset ? codeset : "");
}

bool localeIsUtf8(const EnvLookup& getenv) { return localeIsUtf8(adoptEnvironmentCtype(), getenv); }

}  // namespace piyomaru
