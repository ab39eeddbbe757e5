/*
 * Moves the stream past the leading fields, so that the string field read next is the formula.
 */
#include "input/host_settings.h"

#include "text/field_reader.h"

namespace piyomaru {

std::optional<std::string> readHostFormula(TextStream& stream, int fieldsBeforeFormula) {
  skipFields(fieldsBeforeFormula, stream);
  std::optional<std::string> formula;
  readFields(stream, "s", {&formula});
  return formula;
}

}  // namespace piyomaru
