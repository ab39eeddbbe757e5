#include "scoring/derived_figures.h"

namespace piyomaru {

void fillDerivedFigures(EntryRecord& entry, const CompiledFormula& formula, int32_t baseCredits) {
  // The score first, then the base score: a formula that fails on both ends
  // the run with the score's failure.
  const ScorePair scores = evaluateScoreFormulaTwice(formula, entry, entry.credits, baseCredits);
  entry.score = scores.first;
  entry.baseScore = scores.second;
  fillRateFigures(entry);
}

void fillRateFigures(EntryRecord& entry) {
  // Without bouts or a positive score there is nothing to divide by.
  if (entry.bouts < 1 || entry.score < 1) {
    entry.winRate = 0.0;
    entry.fuguchiri = 0.0;
    return;
  }
  // The win rate is a single-precision quotient; its widened value is what
  // the table prints and sorts by.
  const float rate = static_cast<float>(entry.wins) / static_cast<float>(entry.bouts);
  entry.winRate = static_cast<double>(rate);
  entry.fuguchiri = (entry.winRate / static_cast<double>(entry.score)) * static_cast<double>(entry.credits);
}

}  // namespace piyomaru
