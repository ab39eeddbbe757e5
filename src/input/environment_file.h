#pragma once

#include <string_view>

#include "core/bonus_record.h"

namespace piyomaru {

/// A formula line of the environment file begins with "=".
inline bool isFormulaLine(std::string_view line) { return !line.empty() && line[0] == '='; }

/// A correction line has bars at byte columns 0, 17, 36 and 51 and hyphens at
/// 41 and 46: a wide line's owner and pilot cells followed by three counts.
bool isCorrectionLine(std::string_view line);

/// Fills `record` from a correction line: owner and pilot without trailing
/// blanks, and the hundreds of bouts, hundreds of wins and hundred-thousands
/// of credits to add.
void readCorrectionLine(BonusRecord& record, std::string_view line);

}  // namespace piyomaru
