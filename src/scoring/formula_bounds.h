#pragma once

#include "scoring/score_formula.h"

namespace piyomaru {

/// True when the formula gives a score for every entry and every credits
/// value: worked through with the whole range of each operand, no divisor
/// can be zero and no result can reach the magnitude that fails to convert.
/// Such a formula cannot end the run, so when its scores are worked out
/// changes nothing that the run shows. False whenever it cannot be sure.
bool formulaNeverFails(const CompiledFormula& formula);

}  // namespace piyomaru
