#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/entry_record.h"

namespace piyomaru {

/// One symbol of a score formula that does something: a number, an operand
/// letter, a binary operator or "@". Ignored bytes and blanks leave no token.
struct FormulaToken {
  char symbol;         ///< '#' for a number, else the formula byte itself
  double number = 0.0; ///< the number's value, accumulated digit by digit
};

/// A score formula translated once for the run.
struct CompiledFormula {
  std::vector<FormulaToken> tokens;
};

/// Translates the formula text (absent counts as empty).
CompiledFormula compileScoreFormula(const std::optional<std::string>& formula);

/// The formula's 16-bit score for `entry` with `credits` as operand G.
/// Throws RunAbort (131) on a division by zero and (132) when the result
/// cannot be converted.
int16_t evaluateScoreFormula(const CompiledFormula& formula, const EntryRecord& entry, int32_t credits);

}  // namespace piyomaru
