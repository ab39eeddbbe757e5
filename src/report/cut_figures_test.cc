/*
 * Checks which figures cutFigures reports as cut, and that its account agrees with the row
 * formatRankingRow writes. One entry with large figures runs through a table of layouts. The same
 * entry with its figures reduced must then yield nothing.
 */
#include "report/cut_figures.h"

#include <gtest/gtest.h>

#include "core/sjis_literal.h"
#include "report/ranking_row.h"

namespace piyomaru {
namespace {

EntryRecord strongEntry() {
  EntryRecord e;
  e.owner = "ALEX THE      ";
  e.pilot = "ALEX";
  e.knight = "BUCEPHALUS";
  e.bouts = 120;
  e.wins = 99;
  e.grade = 30;
  e.credits = 1234567;
  e.score = 32767;
  e.baseScore = 3690;
  e.winRate = 0.825;
  e.fuguchiri = 123.456;
  return e;
}

TEST(CutFigures, TheFiguresEachLayoutShowsInPart) {
  struct Case {
    Layout layout;
    std::vector<std::string> cut;  // label, full, shown for each
  } const cases[] = {
      {Layout::kDefault, {sjis<"Ｃr">, "1234567", "34567", sjis<"得点">, "32767", "2767"}},
      {Layout::kO, {sjis<"戦数">, "120", "20", sjis<"Ｃr">, "1234567", "34567", sjis<"得点">, "32767", "2767"}},  // 99 wins fit in two
      {Layout::kB, {sjis<"Ｃr">, "1234567", "34567"}},
      {Layout::kF, {sjis<"Ｃr">, "1234567", "34567", sjis<"ﾌｸﾞﾁﾘ">, "123.46", "23.46"}},
      {Layout::kN, {sjis<"Ｃr">, "1234567", "34567"}},
      {Layout::kA, {sjis<"Ｃr">, "1234567", "34567"}},
  };
  for (const Case& c : cases) {
    const EntryRecord entry = strongEntry();
    std::vector<std::string> got;
    char row[kMaxRowBytes];
    // The text is taken by the length that formatRankingRow returns, so the buffer needs no
    // terminator.
    const std::string shownRow(row, formatRankingRow(c.layout, RankColumn::kBlank, entry, row));
    for (const CutFigure& f : cutFigures(c.layout, entry)) {
      got.insert(got.end(), {f.label, f.full, f.shown});
      // What the notice says the row shows is what the row shows.
      EXPECT_NE(shownRow.find("|" + f.shown), std::string::npos) << static_cast<int>(c.layout) << " " << f.label << "\n" << shownRow;
    }
    // The comparison covers order as well as content, three strings for each figure.
    EXPECT_EQ(got, c.cut) << "layout " << static_cast<int>(c.layout);
  }
  // Figures that fit give nothing.
  EntryRecord small = strongEntry();
  small.bouts = 12;
  small.credits = 99999;
  // The minus sign takes one of the four characters.
  small.score = -999;
  // With two decimals this is 99.99, exactly the five characters layout F allows; 123.456 gives
  // 123.46 and is one too wide.
  small.fuguchiri = 99.994;
  small.grade = -9;
  small.recordExtra = 99;
  EXPECT_TRUE(cutFigures(Layout::kDefault, small).empty());
  EXPECT_TRUE(cutFigures(Layout::kF, small).empty());
  EXPECT_TRUE(cutFigures(Layout::kO, small).empty());
}

}  // namespace
}  // namespace piyomaru
