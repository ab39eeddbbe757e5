/*
 * Finds the figures of a table row that do not fit their columns. cutFigures picks the checks and
 * widths for the layout; each check turns its value into text and hands it to checkFigure, which
 * appends to the one vector passed down to it. The order of the calls is therefore the order of
 * the result.
 */
#include "report/cut_figures.h"

#include <cstdio>

#include "report/table_texts.h"

namespace piyomaru {
namespace {

// The column widths here are those that the rows of report/ranking_row.cc
// give each figure; a figure is cut when its text is wider.
void checkFigure(std::vector<CutFigure>& cut, const char* label, std::string full, std::size_t shown) {
  // A text as wide as the column still fits. A longer one loses its front: 1234567 in 5 characters
  // leaves 34567. A minus sign counts as a character.
  if (full.size() > shown) cut.push_back(CutFigure{label, full, full.substr(full.size() - shown)});
}

void checkInteger(std::vector<CutFigure>& cut, const char* label, long long value, std::size_t shown) {
  checkFigure(cut, label, std::to_string(value), shown);
}

void checkFloating(std::vector<CutFigure>& cut, const char* label, double value, int decimals, std::size_t shown) {
  char text[400];
  const int written = std::snprintf(text, sizeof text, "%.*f", decimals, value);
  // snprintf returns the length the whole text would need, so it is capped at the 399 characters
  // the buffer can hold; a negative result marks a failure and adds nothing.
  if (written > 0) checkFigure(cut, label, std::string(text, static_cast<std::size_t>(written) < sizeof text
                                                                   ? static_cast<std::size_t>(written)
                                                                   : sizeof text - 1),
                               shown);
}

void checkRecord(std::vector<CutFigure>& cut, const EntryRecord& entry) {
  checkInteger(cut, kFigureBouts, entry.bouts, 3);
  checkInteger(cut, kFigureWins, entry.wins, 3);
  checkInteger(cut, kFigureGrade, entry.grade, 2);
  if (entry.recordExtra != -1) checkInteger(cut, kFigureRecordExtra, entry.recordExtra, 2);
}

}  // namespace

std::vector<CutFigure> cutFigures(Layout layout, const EntryRecord& entry) {
  std::vector<CutFigure> cut;
  if (layout == Layout::kO) {
    checkInteger(cut, kFigureBouts, entry.bouts, 2);
    checkInteger(cut, kFigureWins, entry.wins, 2);
    checkInteger(cut, kFigureCredits, entry.credits, 5);
    checkInteger(cut, kFigureScore, entry.score, 4);
    return cut;
  }
  checkRecord(cut, entry);
  checkInteger(cut, kFigureCredits, entry.credits, 5);
  switch (layout) {
    case Layout::kW:
      checkInteger(cut, kFigureScore, entry.score, 4);
      // The rate is a fraction, measured as a percentage: 0.825 becomes 82.500, six characters of
      // seven.
      checkFloating(cut, kFigureWinRate, entry.winRate * 100.0, 3, 7);
      checkFloating(cut, kFigureFuguchiri, entry.fuguchiri, 3, 7);
      break;
    case Layout::kA: checkFloating(cut, kFigureWinRate, entry.winRate * 100.0, 1, 5); break;
    case Layout::kB: checkInteger(cut, kFigureBaseScore, entry.baseScore, 4); break;
    case Layout::kF: checkFloating(cut, kFigureFuguchiri, entry.fuguchiri, 2, 5); break;
    case Layout::kN: break;
    default: checkInteger(cut, kFigureScore, entry.score, 4); break;
  }
  return cut;
}

}  // namespace piyomaru
