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

void fillDerivedFigures(EntryRecord* const* entries, std::size_t count, const CompiledFormula& formula,
                        int32_t baseCredits) {
  ScorePair scores[kFormulaLanes];
  for (std::size_t at = 0; at < count; at += kFormulaLanes) {
    const std::size_t lanes = count - at < kFormulaLanes ? count - at : kFormulaLanes;
    if (!evaluateScoreFormulaSideBySide(formula, entries + at, lanes, baseCredits, scores)) {
      // One of them fails: one by one, up to the failure.
      for (std::size_t i = at; i < at + lanes; ++i) fillDerivedFigures(*entries[i], formula, baseCredits);
      continue;
    }
    for (std::size_t lane = 0; lane < lanes; ++lane) {
      EntryRecord& entry = *entries[at + lane];
      entry.score = scores[lane].first;
      entry.baseScore = scores[lane].second;
      fillRateFigures(entry);
    }
  }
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
