#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/entry_record.h"

namespace piyomaru {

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
  std::vector<FormulaStep> steps;
};

/// True for the bytes that leave a token besides digits: the operand
/// letters, the binary operators and "@".
bool isFormulaSymbol(unsigned char byte);

/// Translates the formula text (absent counts as empty).
CompiledFormula compileScoreFormula(const std::optional<std::string>& formula);

/// The formula's 16-bit scores of `entry` with two credits values as operand
/// G, worked out side by side: what two evaluations one after the other give.
/// A score is the formula's final value truncated toward zero, -32768 when
/// below it and 32767 when above it. Throws FormulaFailure on a division by
/// zero and when a result cannot be converted, the first one's failure
/// before the second one's.
struct ScorePair {
  int16_t first;
  int16_t second;
};
ScorePair evaluateScoreFormulaTwice(const CompiledFormula& formula, const EntryRecord& entry, int32_t firstCredits,
                                    int32_t secondCredits);

/// How many entries `evaluateScoreFormulaSideBySide` scores at once.
inline constexpr std::size_t kFormulaLanes = 8;

/// The scores of `count` entries (1 to `kFormulaLanes`) with each entry's
/// own credits and with `secondCredits` as operand G, worked out side by
/// side, the formula's steps taken once for all of them: what
/// `evaluateScoreFormulaTwice` gives for each. False, with nothing in
/// `scores`, when any of them would fail (a division by zero, a result that
/// cannot be converted): the caller then takes them one by one, so that
/// the failure comes where it comes.
bool evaluateScoreFormulaSideBySide(const CompiledFormula& formula, const EntryRecord* const* entries,
                                    std::size_t count, int32_t secondCredits, ScorePair* scores);

/// The formula's final value for `entry` with `credits` as operand G, before
/// it becomes a score (to tell a saturated score from one that is exactly at
/// a bound). Throws FormulaFailure on a division by zero.
double scoreFormulaValue(const CompiledFormula& formula, const EntryRecord& entry, int32_t credits);

}  // namespace piyomaru
