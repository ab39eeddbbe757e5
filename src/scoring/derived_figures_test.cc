#include "scoring/derived_figures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>


namespace piyomaru {
namespace {

constexpr char kDefault[] = "G2000-@10\\F10*W10*D50*+++";

EntryRecord makeEntry(int16_t bouts, int16_t wins, int16_t grade, int32_t credits) {
  EntryRecord entry;
  entry.bouts = bouts;
  entry.wins = wins;
  entry.grade = grade;
  entry.credits = credits;
  return entry;
}

EntryRecord filled(EntryRecord entry, const std::string& formula = kDefault, int32_t baseCredits = 2000) {
  fillDerivedFigures(entry, compileScoreFormula(formula), baseCredits);
  return entry;
}

std::string threeDecimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

TEST(DerivedFigures, WorkedExample) {
  const EntryRecord entry = filled(makeEntry(30, 20, 5, 12345));
  EXPECT_EQ(entry.score, 1784);
  EXPECT_EQ(entry.baseScore, 750);
  EXPECT_EQ(entry.winRate, 0.6666666865348816);  // single-precision 20/30, widened
  EXPECT_NEAR(entry.fuguchiri, 4.613228837, 1e-9);
  // The read fields are left as they were.
  EXPECT_EQ(entry.credits, 12345);
  EXPECT_EQ(entry.bouts, 30);
  EXPECT_EQ(entry.wins, 20);
}

TEST(DerivedFigures, BaseScoreUsesBaseCredits) {
  EXPECT_EQ(filled(makeEntry(30, 20, 5, 12345), kDefault, 12000).baseScore, 1750);
  EXPECT_EQ(filled(makeEntry(0, 0, 0, 0), "G", -7).baseScore, -7);
}

TEST(DerivedFigures, SinglePrecisionRateShowsInPrint) {
  // 6 in 11 with score 100 and 1000000 credits.
  const EntryRecord entry = filled(makeEntry(11, 6, 0, 1000000), "100");
  ASSERT_EQ(entry.score, 100);
  EXPECT_EQ(threeDecimals(entry.fuguchiri), "5454.546");
  // A double-precision rate would print differently, so the case tells them apart.
  EXPECT_EQ(threeDecimals((6.0 / 11.0 / 100.0) * 1000000.0), "5454.545");

  EXPECT_EQ(filled(makeEntry(3, 1, 0, 1), "1").winRate, 0.3333333432674408);
}

TEST(DerivedFigures, FuguchiriDividesBeforeMultiplying) {
  // Rate 1/3 with score 3 and 1001 credits: the two orders differ in the last bit.
  const double rate = 0.3333333432674408;
  const double expected = (rate / 3.0) * 1001.0;
  ASSERT_NE(expected, rate * 1001.0 / 3.0);
  EXPECT_EQ(filled(makeEntry(3, 1, 0, 1001), "3").fuguchiri, expected);
}

TEST(DerivedFigures, MoreWinsThanBoutsIsNotClamped) {
  const EntryRecord entry = filled(makeEntry(4, 6, 0, 100), "10");
  EXPECT_EQ(entry.winRate, 1.5);
  EXPECT_EQ(entry.fuguchiri, 15.0);
}

TEST(DerivedFigures, ZeroRule) {
  struct Case {
    const char* what;
    EntryRecord entry;
    const char* formula;
    int16_t score;
  };
  const Case cases[] = {
      {"no bouts", makeEntry(0, 0, 3, 5000), kDefault, 450},
      {"negative bouts", makeEntry(-1, 0, 0, 5000), kDefault, 290},
      {"score zero", makeEntry(10, 5, 0, 100), "0", 0},
      {"score negative", makeEntry(10, 5, 0, 100), "0 5-", -5},
      {"score saturated below", makeEntry(10, 5, 0, 100), "0 40000-", -32768},
  };
  for (const Case& c : cases) {
    EntryRecord entry = c.entry;
    entry.winRate = 9.0;  // stale figures must be overwritten
    entry.fuguchiri = 9.0;
    entry = filled(entry, c.formula);
    EXPECT_EQ(entry.score, c.score) << c.what;
    EXPECT_EQ(entry.winRate, 0.0) << c.what;
    EXPECT_EQ(entry.fuguchiri, 0.0) << c.what;
  }
  // Both scores are still worked out under the zero rule.
  const EntryRecord noBouts = filled(makeEntry(0, 0, 3, 5000));
  EXPECT_EQ(noBouts.baseScore, 150);
}

TEST(DerivedFigures, SaturatedScoreKeepsItsWinRate) {
  // 37000 under the default formula: the highest score, with its win rate
  // and its fuguchiri worked out from 32767.
  const EntryRecord entry = filled(makeEntry(100, 60, 12, 350000));
  EXPECT_EQ(entry.score, 32767);
  EXPECT_EQ(entry.winRate, static_cast<double>(0.6f));
  EXPECT_EQ(entry.fuguchiri, static_cast<double>(0.6f) / 32767.0 * 350000.0);
}

TEST(DerivedFigures, FormulaFailureEndsTheRun) {
  EntryRecord entry = makeEntry(0, 0, 0, 0);
  try {
    fillDerivedFigures(entry, compileScoreFormula(std::string("WF/")), 2000);
    ADD_FAILURE() << "no formula failure";
  } catch (const FormulaFailure& failure) {
    EXPECT_EQ(failure.error, FormulaError::kDivisionByZero);
  }
}

// Entries scored side by side get what each gets alone, and a formula that
// fails on one of them fails there with the same failure, the entries
// before it scored as they would be one by one. Entries at the ends of the
// figures' ranges, in runs whose lengths are not a multiple of the lanes.
TEST(DerivedFigures, SideBySideAsOneByOne) {
  std::vector<EntryRecord> grid;
  const int16_t figures[] = {INT16_MIN, -11, -1, 0, 1, 10, 11, 250, INT16_MAX};
  const int32_t credits[] = {INT32_MIN, -1, 0, 2000, 123456, INT32_MAX};
  for (int16_t bouts : figures)
    for (int16_t wins : figures)
      for (int32_t g : credits) {
        EntryRecord entry = makeEntry(bouts, wins, static_cast<int16_t>(bouts % 36), g);
        entry.recordExtra = static_cast<int16_t>(wins % 3 - 1);
        grid.push_back(entry);
      }
  const char* const formulas[] = {kDefault, "", "@", "5-", "ad+e+LD*+", "F10/", "10F@1+/", "FWD**99999/",
                                  "G2*1+", "GG*", "WF/", "10F/", "99999999999999999999", "FWD**", "G10000/F-", "1 1F//"};
  for (const char* formula : formulas) {
    const CompiledFormula compiled = compileScoreFormula(std::string(formula));
    for (const std::size_t count : {std::size_t{1}, std::size_t{7}, std::size_t{9}, grid.size()}) {
      SCOPED_TRACE(std::string(formula) + " over " + std::to_string(count));
      std::vector<EntryRecord> alone(grid.begin(), grid.begin() + static_cast<std::ptrdiff_t>(count));
      std::vector<EntryRecord> sideBySide = alone;
      std::optional<FormulaError> aloneFailure, sideBySideFailure;
      try {
        for (EntryRecord& entry : alone) fillDerivedFigures(entry, compiled, 2000);
      } catch (const FormulaFailure& failure) {
        aloneFailure = failure.error;
      }
      std::vector<EntryRecord*> pointers;
      for (EntryRecord& entry : sideBySide) pointers.push_back(&entry);
      try {
        fillDerivedFigures(pointers.data(), pointers.size(), compiled, 2000);
      } catch (const FormulaFailure& failure) {
        sideBySideFailure = failure.error;
      }
      EXPECT_EQ(sideBySideFailure, aloneFailure);
      for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(sideBySide[i].score, alone[i].score) << i;
        EXPECT_EQ(sideBySide[i].baseScore, alone[i].baseScore) << i;
        EXPECT_EQ(std::memcmp(&sideBySide[i].winRate, &alone[i].winRate, sizeof(double)), 0) << i;
        EXPECT_EQ(std::memcmp(&sideBySide[i].fuguchiri, &alone[i].fuguchiri, sizeof(double)), 0) << i;
      }
    }
  }
}

}  // namespace
}  // namespace piyomaru
