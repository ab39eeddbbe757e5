#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/entry_record.h"

namespace piyomaru {

/// One symbol of a score formula that does something: a number, an operand
/// letter, a binary operator or "@". Ignored bytes and blanks leave no token.
struct FormulaToken {
  char symbol;         ///< '#' for a number, else the formula byte itself
  double number = 0.0; ///< the number's value, accumulated digit by digit
};

/// One step of a translated formula. The depth of the value stack before
/// each symbol depends on the symbols alone, never on the values, so every
/// step names its stack slots outright, and the symbols that do nothing (an
/// operator on an empty stack, a push onto a full one) leave no step.
struct FormulaStep {
  enum Op : uint8_t { kNumber, kBouts, kWins, kLosses, kGrade, kCredits, kFewWins, kFewLosses, kExtra,
                      kClamp, kMultiply, kAdd, kSubtract, kDivide };
  Op op;
  uint8_t slot;         ///< the slot a push writes, "@" clamps, or an operator takes its right value from
  double number = 0.0;  ///< for kNumber
};

/// Why a formula gave no score: it divided by zero, or its result is too
/// large to convert to a score. The evaluation throws it; the run ends on it.
enum class FormulaError { kDivisionByZero, kUnconvertible };
struct FormulaFailure {
  FormulaError error;
};

/// A score formula translated once for the run.
struct CompiledFormula {
  std::vector<FormulaToken> tokens;
  std::vector<FormulaStep> steps;
};

/// Translates the formula text (absent counts as empty).
CompiledFormula compileScoreFormula(const std::optional<std::string>& formula);

/// The formula's 16-bit score for `entry` with `credits` as operand G.
/// Throws FormulaFailure on a division by zero and when the result cannot be
/// converted.
int16_t evaluateScoreFormula(const CompiledFormula& formula, const EntryRecord& entry, int32_t credits);

/// The scores of `entry` for two credits values, worked out side by side:
/// what two evaluations one after the other give, the first one's failure
/// before the second one's.
struct ScorePair {
  int16_t first;
  int16_t second;
};
ScorePair evaluateScoreFormulaTwice(const CompiledFormula& formula, const EntryRecord& entry, int32_t firstCredits,
                                    int32_t secondCredits);

}  // namespace piyomaru
