#include "scoring/derived_figures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>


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

}  // namespace
}  // namespace piyomaru
