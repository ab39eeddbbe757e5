#include "scoring/formula_bounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace piyomaru {
namespace {

// The values that a stack slot may hold, as a closed range. Each step widens
// its result by a little more than the rounding of one double operation, so
// that the range holds the value that the evaluation really computes.
struct Range {
  double low;
  double high;
};

constexpr double kRoundingMargin = 1e-12;
// 2^32: the first magnitude that no longer converts to a score.
constexpr double kConvertibleLimit = 4294967296.0;

Range widened(double low, double high) {
  return Range{low - std::fabs(low) * kRoundingMargin, high + std::fabs(high) * kRoundingMargin};
}

Range spanOf(std::initializer_list<double> values) {
  return widened(std::min(values), std::max(values));
}

bool finite(const Range& r) { return std::isfinite(r.low) && std::isfinite(r.high); }

constexpr Range kAny16{INT16_MIN, INT16_MAX};
constexpr Range kAnyCredits{INT32_MIN, INT32_MAX};

}  // namespace

bool formulaNeverFails(const CompiledFormula& formula) {
  // Slot 0 and slot 1 hold 0.0 until the formula writes them; any other slot
  // is read only after a push into it.
  std::array<Range, 32> slot;
  slot.fill(Range{0.0, 0.0});
  for (const FormulaStep& step : formula.steps) {
    Range& top = slot[step.slot];
    switch (step.op) {
      case FormulaStep::kNumber: top = Range{step.number, step.number}; break;
      // Every entry figure is a 16-bit number (losses and the compressed
      // counts included), the credits a 32-bit one.
      case FormulaStep::kBouts:
      case FormulaStep::kWins:
      case FormulaStep::kLosses:
      case FormulaStep::kGrade:
      case FormulaStep::kFewWins:
      case FormulaStep::kFewLosses:
      case FormulaStep::kExtra: top = kAny16; break;
      case FormulaStep::kCredits: top = kAnyCredits; break;
      case FormulaStep::kClamp: top = Range{std::max(top.low, 0.0), std::max(top.high, 0.0)}; break;
      case FormulaStep::kMultiply:
      case FormulaStep::kAdd:
      case FormulaStep::kSubtract:
      case FormulaStep::kDivide: {
        Range& left = slot[step.slot - 1];
        const Range a = left;
        const Range b = top;
        if (step.op == FormulaStep::kAdd) {
          left = widened(a.low + b.low, a.high + b.high);
        } else if (step.op == FormulaStep::kSubtract) {
          left = widened(a.low - b.high, a.high - b.low);
        } else if (step.op == FormulaStep::kMultiply) {
          left = spanOf({a.low * b.low, a.low * b.high, a.high * b.low, a.high * b.high});
        } else {
          if (b.low <= 0.0 && b.high >= 0.0) return false;  // the divisor may be zero
          left = spanOf({a.low / b.low, a.low / b.high, a.high / b.low, a.high / b.high});
        }
        break;
      }
    }
    if (!finite(top) || !finite(slot[step.slot == 0 ? 0 : step.slot - 1])) return false;
  }
  const Range& result = slot[1];
  return finite(result) && result.low > -kConvertibleLimit && result.high < kConvertibleLimit;
}

}  // namespace piyomaru
