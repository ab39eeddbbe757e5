#include "report/cut_figures.h"

#include <cstdio>

#include "core/sjis_literal.h"

namespace piyomaru {
namespace {

// The column widths here are those that the rows of report/ranking_row.cc
// give each figure; a figure is cut when its text is wider.
void checkFigure(std::vector<CutFigure>& cut, const char* label, std::string full, std::size_t shown) {
  if (full.size() > shown) cut.push_back(CutFigure{label, full, full.substr(full.size() - shown)});
}

void checkInteger(std::vector<CutFigure>& cut, const char* label, long long value, std::size_t shown) {
  checkFigure(cut, label, std::to_string(value), shown);
}

void checkFloating(std::vector<CutFigure>& cut, const char* label, double value, int decimals, std::size_t shown) {
  char text[400];
  const int written = std::snprintf(text, sizeof text, "%.*f", decimals, value);
  if (written > 0) checkFigure(cut, label, std::string(text, static_cast<std::size_t>(written) < sizeof text
                                                                   ? static_cast<std::size_t>(written)
                                                                   : sizeof text - 1),
                               shown);
}

void checkRecord(std::vector<CutFigure>& cut, const EntryRecord& entry) {
  checkInteger(cut, sjis<"戦数">, entry.bouts, 3);
  checkInteger(cut, sjis<"勝数">, entry.wins, 3);
  checkInteger(cut, sjis<"グレード">, entry.grade, 2);
  if (entry.recordExtra != -1) checkInteger(cut, sjis<"記録の四つめ">, entry.recordExtra, 2);
}

}  // namespace

std::vector<CutFigure> cutFigures(Layout layout, const EntryRecord& entry) {
  std::vector<CutFigure> cut;
  if (layout == Layout::kO) {
    checkInteger(cut, sjis<"戦数">, entry.bouts, 2);
    checkInteger(cut, sjis<"勝数">, entry.wins, 2);
    checkInteger(cut, sjis<"Ｃr">, entry.credits, 5);
    checkInteger(cut, sjis<"得点">, entry.score, 4);
    return cut;
  }
  checkRecord(cut, entry);
  checkInteger(cut, sjis<"Ｃr">, entry.credits, 5);
  switch (layout) {
    case Layout::kW:
      checkInteger(cut, sjis<"得点">, entry.score, 4);
      checkFloating(cut, sjis<"勝率">, entry.winRate * 100.0, 3, 7);
      checkFloating(cut, sjis<"ﾌｸﾞﾁﾘ">, entry.fuguchiri, 3, 7);
      break;
    case Layout::kA: checkFloating(cut, sjis<"勝率">, entry.winRate * 100.0, 1, 5); break;
    case Layout::kB: checkInteger(cut, sjis<"基本点">, entry.baseScore, 4); break;
    case Layout::kF: checkFloating(cut, sjis<"ﾌｸﾞﾁﾘ">, entry.fuguchiri, 2, 5); break;
    case Layout::kN: break;
    default: checkInteger(cut, sjis<"得点">, entry.score, 4); break;
  }
  return cut;
}

}  // namespace piyomaru
