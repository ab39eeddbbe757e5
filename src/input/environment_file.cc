/*
 * Recognises a correction line by its bars and hyphens alone, then cuts its cells into a record.
 */
#include "input/environment_file.h"

#include "text/characters.h"
#include "text/decimal.h"
#include "text/line_bytes.h"

namespace piyomaru {

bool isCorrectionLine(std::string_view line) {
  // Column 51 is the highest one tested, so 52 bytes keep every index below in range.
  if (line.size() < 52) return false;
  return line[0] == '|' && line[17] == '|' && line[36] == '|' && line[51] == '|' && line[41] == '-' &&
         line[46] == '-';
}

void readCorrectionLine(BonusRecord& record, std::string_view line) {
  record.owner = trimmedCopy(cutColumn(line, 2, 16));
  record.pilot = trimmedCopy(cutColumn(line, 19, 18));
  record.boutsWraps = low16(parseDecimal(cutColumn(line, 38, 4)));
  record.winsWraps = low16(parseDecimal(cutColumn(line, 43, 4)));
  record.creditsWraps = low16(parseDecimal(cutColumn(line, 48, 4)));
}

}  // namespace piyomaru
