/*
 * Checks the label and rule lines of the ranking table byte for byte against a table of expected
 * texts, and against the rows they have to line up with. Display mode characters go through
 * layoutOf, the same step the rows take here, and the printed text is captured in a string stream.
 * One expectation table, whose first entry is the default layout, drives the comparisons of text,
 * separator offsets and letter case. Offsets and widths are counted in code page 932 bytes, so a
 * full-width character counts two and a half-width one counts one.
 */
#include "report/table_header.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/sjis_literal.h"
#include "report/ranking_row.h"

namespace piyomaru {
namespace {

std::string headerOf(char displayMode, bool hasSortKeys) {
  StringOutputStream out;
  printTableHeader(out, layoutOf(displayMode), hasSortKeys);
  return out.text();
}

std::string ruleOf(char displayMode) {
  StringOutputStream out;
  printTableRule(out, layoutOf(displayMode));
  return out.text();
}

// Scans bytes, not characters. In code page 932 the byte of '|' (7C) can also be the second half
// of a two-byte character, such as ポ (83 7C), so texts passed here must not contain one, or a
// false separator is reported.
std::vector<std::size_t> positionsOf(const std::string& line, char separator) {
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == separator) positions.push_back(i);
  }
  return positions;
}

struct Frame {
  char mode;
  const char* labels;  // with a sort-key string
  const char* rule;
  std::size_t width;   // without the newline
};

// The default layout must stay first: LayoutChoiceMatchesTheRows takes kFrames[0] as the fallback
// for unknown modes.
const Frame kFrames[] = {
    {'\0', sjis<"|順 |   オーナー   |   パイロット   | アーマーナイト |  戦  績  | Ｃr |賞金|\n">,
     "+---+--------------+----------------+----------------+----------+-----+----+\n", 76},
    {'A', sjis<"|順 |   オーナー   |   パイロット   | アーマーナイト |  戦  績  | Ｃr |勝 率|\n">,
     "+---+--------------+----------------+----------------+----------+-----+-----+\n", 77},
    {'B', sjis<"|順 |   オーナー   |   パイロット   | アーマーナイト |  戦  績  | Ｃr | 基 |\n">,
     "+---+--------------+----------------+----------------+----------+-----+----+\n", 76},
    {'F', sjis<"|順 |   オーナー   |   パイロット   | アーマーナイト |  戦  績  | Ｃr |ﾌｸﾞﾁﾘ|\n">,
     "+---+--------------+----------------+----------------+----------+-----+-----+\n", 77},
    {'N', sjis<"|順 |   オーナー   |   パイロット   | アーマーナイト |  戦  績  | Ｃr |    |\n">,
     "+---+--------------+----------------+----------------+----------+-----+----+\n", 76},
    {'O', sjis<"|順 |    オーナー    |    パイロット    |  アーマーナイト  | 戦 績 | Ｃr |賞金|\n">,
     "+---+----------------+------------------+------------------+-------+-----+----+\n", 79},
    {'W', sjis<"|順 |   オーナー   |   パイロット   |   戦   績   | Ｃr |賞金| 勝 率 | ﾌｸﾞﾁﾘ |\n">,
     "+---+--------------+----------------+-------------+-----+----+-------+-------+\n", 78},
};

// The figures agree with each other: 15 wins in 25 bouts give 0.6, and 0.6 / 4250 * 34500 gives
// about 4.8706.
EntryRecord fittingEntry() {
  EntryRecord e;
  e.owner = sjis<"やまだ">;
  e.pilot = "KEN";
  e.knight = "GALAHAD";
  e.bouts = 25;
  e.wins = 15;
  e.grade = 12;
  e.credits = 34500;
  e.rank = 0;
  e.score = 4250;
  e.baseScore = 1000;
  e.winRate = 0.6;
  e.fuguchiri = 4.8706;
  return e;
}

TEST(TableHeaderTest, LabelsAndRulesOfEveryLayout) {
  for (const Frame& f : kFrames) {
    SCOPED_TRACE(std::string("layout '") + f.mode + "'");
    const std::string labels = headerOf(f.mode, true);
    const std::string rule = ruleOf(f.mode);
    EXPECT_EQ(labels, f.labels);
    EXPECT_EQ(rule, f.rule);
    EXPECT_EQ(labels.size(), f.width + 1);
    EXPECT_EQ(rule.size(), f.width + 1);

    // Without a sort-key string only the rank label changes.
    std::string unranked = f.labels;
    // Both rank labels are five bytes long, as 順 takes two, so the rest of the line keeps its
    // offsets.
    unranked.replace(0, 5, "|   |");
    EXPECT_EQ(headerOf(f.mode, false), unranked);
  }
}

// The label line, the rule and a row of the same layout form one table.
TEST(TableHeaderTest, SeparatorsLineUpWithTheRows) {
  const EntryRecord e = fittingEntry();
  for (const Frame& f : kFrames) {
    SCOPED_TRACE(std::string("layout '") + f.mode + "'");
    char row[kMaxRowBytes];
    // The formatter's return value is the row's length, newline included, so the buffer needs no
    // terminator.
    const std::string rowText(row, formatRankingRow(layoutOf(f.mode), RankColumn::kPlaces, e, row));
    const std::vector<std::size_t> bars = positionsOf(rowText, '|');
    ASSERT_GE(bars.size(), 8u);
    EXPECT_EQ(bars.back(), f.width - 1);
    EXPECT_EQ(rowText.size(), f.width + 1);
    for (bool hasSortKeys : {true, false}) {
      // Comparing whole vectors catches a missing or extra separator as well as a shifted one.
      EXPECT_EQ(positionsOf(headerOf(f.mode, hasSortKeys), '|'), bars);
    }
    EXPECT_EQ(positionsOf(ruleOf(f.mode), '+'), bars);
  }
}

TEST(TableHeaderTest, LabelBytesAreShiftJis) {
  const std::string ranked = headerOf('F', true);
  const unsigned char rankLabel[] = {0x7C, 0x8F, 0x87, 0x20, 0x7C};  // "|順 |"
  EXPECT_EQ(std::memcmp(ranked.data(), rankLabel, sizeof rankLabel), 0);
  // ﾌｸﾞﾁﾘ is five single bytes between the last two separators.
  const unsigned char fuguchiri[] = {0xCC, 0xB8, 0xDE, 0xC1, 0xD8, 0x7C, 0x0A};
  // Keeps the subtraction below from wrapping around on a short line.
  ASSERT_GE(ranked.size(), sizeof fuguchiri);
  EXPECT_EQ(std::memcmp(ranked.data() + ranked.size() - sizeof fuguchiri, fuguchiri, sizeof fuguchiri), 0);
  // " Ｃr " is a full-width C (82 62) and an ASCII r.
  const unsigned char credits[] = {0x7C, 0x20, 0x82, 0x62, 0x72, 0x20, 0x7C};
  // Offset 64 is the separator before the Ｃr column: the earlier ones in layout F stand at 0, 4,
  // 19, 36 and 53.
  EXPECT_EQ(ranked.substr(64, sizeof credits), std::string(reinterpret_cast<const char*>(credits), sizeof credits));
}

TEST(TableHeaderTest, LayoutChoiceMatchesTheRows) {
  for (const Frame& f : kFrames) {
    // The default mode is no letter, so it has no lower-case form to try.
    if (f.mode == '\0') continue;
    const char lower = static_cast<char>(f.mode - 'A' + 'a');
    EXPECT_EQ(headerOf(lower, true), f.labels) << lower;
    EXPECT_EQ(ruleOf(lower), f.rule) << lower;
  }
  // The last two are bytes above 7F, which are negative where char is signed; the message casts
  // through unsigned char to show them as 130 and 255.
  for (char mode : {'Z', '1', 'H', '\x82', '\xFF'}) {
    EXPECT_EQ(headerOf(mode, false), headerOf('\0', false)) << static_cast<int>(static_cast<unsigned char>(mode));
    EXPECT_EQ(ruleOf(mode), kFrames[0].rule);
  }
}

}  // namespace
}  // namespace piyomaru
