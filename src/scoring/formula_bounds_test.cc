#include "scoring/formula_bounds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace piyomaru {
namespace {

// True when some entry at the ends of every figure's range (and a few values
// between) makes the formula fail.
bool failsOnSomeCorner(const CompiledFormula& formula) {
  const int16_t figures[] = {INT16_MIN, -11, -1, 0, 1, 10, 11, INT16_MAX};
  const int32_t credits[] = {INT32_MIN, -1, 0, 2000, INT32_MAX};
  for (int16_t bouts : figures)
    for (int16_t wins : figures)
      for (int16_t grade : {int16_t{INT16_MIN}, int16_t{0}, int16_t{INT16_MAX}})
        for (int16_t extra : {int16_t{INT16_MIN}, int16_t{-1}, int16_t{INT16_MAX}})
          for (int32_t g : credits) {
            EntryRecord entry;
            entry.bouts = bouts;
            entry.wins = wins;
            entry.grade = grade;
            entry.recordExtra = extra;
            try {
              evaluateScoreFormulaTwice(formula, entry, g, g);
            } catch (const FormulaFailure&) {
              return true;
            }
          }
  return false;
}

TEST(FormulaNeverFails, JudgesFormulasAndAgreesWithTheEvaluator) {
  struct Case {
    const char* formula;
    bool neverFails;
    bool failsOnACorner;  // for the formulas judged unsafe: whether the grid above finds the failure
  };
  const Case cases[] = {
      {"G2000-@10\\F10*W10*D50*+++", true, false},  // the built-in formula
      {"", true, false},
      {"@", true, false},
      {"5-", true, false},                          // the operator folds into slot 0
      {"f10*", true, false},
      {"ad+e+LD*+", true, false},
      {"G2*", false, true},                         // -2^31 * 2 is -2^32 exactly
      {"G2*1+", true, false},                       // ... and one more fits again
      {"GG*", false, true},
      {"WF/", false, true},                         // no bouts: a division by zero
      {"F10/", true, false},
      {"10F/", false, true},
      {"10F@/", false, true},                       // clamped, the divisor may still be 0
      {"10F@1+/", true, false},                     // at least 1
      {"10 0/", false, true},
      {"99999999999999999999", false, true},         // too large a result
      {"1 99999999999999999999", true, false},      // the second value is dropped: slot 1 is the result
      {"FWD**", false, true},                       // -2^45 at its lowest
      {"FWD**99999/", true, false},                 // ... but below 2^32 once divided
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    const CompiledFormula compiled = compileScoreFormula(std::string(c.formula));
    EXPECT_EQ(formulaNeverFails(compiled), c.neverFails);
    // A formula judged safe never fails; the unsafe ones listed fail somewhere.
    EXPECT_EQ(failsOnSomeCorner(compiled), !c.neverFails && c.failsOnACorner);
  }
}

}  // namespace
}  // namespace piyomaru
