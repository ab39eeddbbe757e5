#include "scoring/score_formula.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace piyomaru {
namespace {

constexpr char kDefault[] = "G2000-@10\\F10*W10*D50*+++";

EntryRecord makeEntry(int16_t bouts, int16_t wins, int16_t grade = 0, int16_t recordExtra = -1) {
  EntryRecord entry;
  entry.bouts = bouts;
  entry.wins = wins;
  entry.grade = grade;
  entry.recordExtra = recordExtra;
  return entry;
}

// The score with `credits` as operand G. Both evaluations of the pair get
// the same credits, so that the first is the score in question.
int16_t score(const CompiledFormula& formula, const EntryRecord& entry, int32_t credits) {
  return evaluateScoreFormulaTwice(formula, entry, credits, credits).first;
}

int16_t score(const std::string& formula, const EntryRecord& entry = EntryRecord{}, int32_t credits = 0) {
  return score(compileScoreFormula(formula), entry, credits);
}

// Runs the formula expecting it to fail; gives why, or nothing when it gave a score.
std::optional<FormulaError> failureOf(const std::string& formula, const EntryRecord& entry = EntryRecord{},
                                      int32_t credits = 0) {
  try {
    score(formula, entry, credits);
  } catch (const FormulaFailure& failure) {
    return failure.error;
  }
  return std::nullopt;
}

TEST(ScoreFormula, DefaultFormulaOnWorkedEntry) {
  const EntryRecord entry = makeEntry(30, 20, 5);
  const CompiledFormula formula = compileScoreFormula(std::string(kDefault));
  EXPECT_EQ(score(formula, entry, 12345), 1784);  // 1784.5 truncated
  EXPECT_EQ(score(formula, entry, 2000), 750);
  EXPECT_EQ(score(formula, entry, 1500), 750);  // "@" turns -500 into 0
  // Evaluating again gives the same figures: nothing carries over between calls.
  EXPECT_EQ(score(formula, entry, 12345), 1784);
}

TEST(ScoreFormula, OnlyActingSymbolsCount) {
  // Blanks, tab, newline, lower-case "f", the point and high bytes do
  // nothing; the point and the blanks still end a number.
  EXPECT_EQ(score(" 12 f\tG.3\xE0\x8A*+\n", EntryRecord{}, 5), 27);  // 12 + 5 * 3
  EXPECT_EQ(score("1.5", EntryRecord{}, 0), 1);                         // 1, then 5 above it
  EXPECT_EQ(score(compileScoreFormula(std::nullopt), makeEntry(5, 5), 9999), 0);
}

TEST(ScoreFormula, Examples) {
  struct Case {
    std::string formula;
    EntryRecord entry;
    int32_t credits;
    int16_t expected;
  };
  const Case cases[] = {
      {"ad+e+", makeEntry(57, 25, 0, 3), 0, 28},  // 12 + 13 + 3
      {"1 2", {}, 0, 1},                          // the second value is dropped
      {"2.5", {}, 0, 2},                          // the point separates 2 and 5
      {"1020", {}, 0, 1020},                      // one digit run, one number
      {"5-", {}, 0, 5},                           // folds into slot 0, slot 1 keeps 5
      {"f10*", makeEntry(7, 3), 0, 10},           // f is ignored
      {"w", makeEntry(7, 3), 0, 0},
      {"FWL++", makeEntry(7, 3), 0, 14},          // 7 + 3 + 4
      {"G2000", {}, 77, 77},                      // G needs no separator from 2000
      {"G", {}, 100000, 32767},                   // the 32-bit credits, saturated at the end
      {"7 2/2*", {}, 0, 7},                       // real division, no truncation
      {"7 2\\2*", {}, 0, 7},                      // backslash is the same division
      {"0 7-2/", {}, 0, -3},                      // -3.5 truncates toward zero
      {"0 1 2/-", {}, 0, 0},                      // -0.5 gives 0
      {"0 1-@", {}, 0, 0},                        // @ clamps a negative top
      {"3@", {}, 0, 3},
      {"  1 2+  ", {}, 0, 3},                     // trailing blanks end the formula
      {"1 2+\n", {}, 0, 3},                       // a newline is an ignored byte
      {"   ", {}, 0, 0},
      {"fwlgAE.,\t\x81\x40", {}, 0, 0},           // only ignored bytes
      {"@", {}, 0, 0},
      {"", {}, 0, 0},
      // Double-byte characters are two separate bytes: the trail byte of
      // "ゥ" (83 44) is D, the trail byte of "ソ" (83 5C) divides.
      {"\x83\x44", makeEntry(0, 0, 7), 0, 7},
      {"7 2\x83\x5C" "2*", {}, 0, 7},
      {std::string("3\0" "5+", 4), {}, 0, 3},    // the text ends at a NUL byte
  };
  for (const Case& c : cases) {
    EXPECT_EQ(score(c.formula, c.entry, c.credits), c.expected) << "formula \"" << c.formula << "\"";
  }
}

TEST(ScoreFormula, EntryDerivedOperands) {
  struct Case {
    const char* formula;
    int16_t bouts;
    int16_t wins;
    int16_t recordExtra;
    int16_t expected;
  };
  const Case cases[] = {
      // Compressed wins.
      {"a", 50, 0, -1, 0},
      {"a", 50, 10, -1, 10},
      {"a", 50, 11, -1, 11},
      {"a", 50, 19, -1, 11},
      {"a", 50, 20, -1, 12},
      {"a", 200, 99, -1, 19},
      {"a", 200, 100, -1, 20},
      {"a", 300, 250, -1, 35},
      {"a", 1000, 1000, -1, 110},
      {"a", 0, -5, -1, -5},  // negative counts stay as they are
      // Losses and compressed losses.
      {"L", 50, 20, -1, 30},
      {"d", 50, 20, -1, 13},
      {"d", 10, 0, -1, 10},
      {"d", 11, 0, -1, 11},
      {"L", 3, 20, -1, -17},  // more wins than bouts
      {"d", 3, 20, -1, -17},
      {"L", 32767, -1, -1, -32768},  // losses are a 16-bit figure
      // The fourth record figure.
      {"e", 0, 0, -1, 0},
      {"e", 0, 0, -2, -2},
      {"e", 0, 0, 3, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(score(c.formula, makeEntry(c.bouts, c.wins, 0, c.recordExtra)), c.expected)
        << c.formula << " bouts " << c.bouts << " wins " << c.wins << " extra " << c.recordExtra;
  }
}

TEST(ScoreFormula, ResultSaturatesAtThe16BitBounds) {
  const struct {
    const char* formula;
    int16_t expected;
  } cases[] = {
      {"32767", 32767},       {"32768", 32767},       {"40000", 32767},      {"37000", 32767},
      {"0 40000-", -32768},   {"0 32768-", -32768},   {"0 32767-", -32767},  {"2147483648", 32767},
      {"4294967295", 32767},  {"0 4294967295-", -32768}, {"17849 10/", 1784},  // 1784.9
      {"0 17849- 10/", -1784},
  };
  for (const auto& c : cases) EXPECT_EQ(score(c.formula), c.expected) << c.formula;
  // Under the default formula, 350000 credits with 100 bouts, 60 wins and grade 12 make 37000.
  EXPECT_EQ(score(kDefault, makeEntry(100, 60, 12), 350000), 32767);
  // The value before conversion tells a saturated score from one at the bound.
  EXPECT_EQ(scoreFormulaValue(compileScoreFormula(std::string(kDefault)), makeEntry(100, 60, 12), 350000), 37000.0);
}

TEST(ScoreFormula, StackStaysWithinItsSlots) {
  // 40 pushes: only 1 to 31 find a slot, so the sum is 496 (not 820).
  std::string pushes;
  for (int n = 1; n <= 40; ++n) pushes += std::to_string(n) + " ";
  EXPECT_EQ(score(pushes + std::string(39, '+')), 496);
  // The dropped pushes leave no trace: after one "+" there is room again.
  EXPECT_EQ(score(pushes + "+ 1000" + std::string(30, '+')), 1496);
  // Operators on an empty stack do nothing, dividing included.
  EXPECT_EQ(score("+-*/\\@"), 0);
  EXPECT_EQ(score(std::string(100, '*') + "9"), 9);
  EXPECT_EQ(score("9" + std::string(100, '-')), 9);
}

TEST(ScoreFormula, DivisionByZeroEndsTheRun) {
  const struct {
    const char* formula;
  } cases[] = {
      {"WF/"},              // no bouts
      {"5 0/"},
      {"5 0\\"},
      {"0/"},               // one value: slot 1 is the divisor
      {"5 0 1-0*/"},        // -0.0 is zero too
      {"1 2 3 3-/"},        // a divisor worked out by the formula
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failureOf(c.formula, makeEntry(0, 0)), FormulaError::kDivisionByZero) << c.formula;
  }
}

TEST(ScoreFormula, UnconvertibleResultEndsTheRun) {
  const std::string huge(10000, '9');  // grows to infinity digit by digit
  const std::string cases[] = {
      "4294967296",
      "0 4294967296-",
      "65536 65536*",
      huge,
      huge + " " + huge + "-",  // infinity minus infinity: NaN
  };
  for (const std::string& formula : cases) {
    EXPECT_EQ(failureOf(formula), FormulaError::kUnconvertible) << formula.substr(0, 40);
  }
  // Only slot 1 is converted: a huge value left above it is dropped.
  EXPECT_EQ(score("7 " + huge), 7);
}

// Both scores of an entry are worked out side by side; each is what its own
// evaluation gives, and the run ends as it would with the two evaluations
// one after the other: the first one's failure wins.
TEST(ScoreFormula, TwoCreditsSideBySide) {
  const EntryRecord entry = makeEntry(30, 20, 5, 3);
  const struct {
    const char* formula;
    int32_t first, second;
    int16_t firstScore, secondScore;
  } cases[] = {
      {kDefault, 12345, 2000, 1784, 750},
      {kDefault, 1500, 12345, 750, 1784},
      {"G", 350000, -70000, 32767, -32768},  // each G saturates on its own
      {"G7/@", 2000, -70000, 285, 0},
      {"G7/@", -70000, 2000, 0, 285},
      {"1 2 3G++", 4, 0, 1, 1},              // the pushes above slot 1 differ, the result does not
  };
  for (const auto& c : cases) {
    const ScorePair pair = evaluateScoreFormulaTwice(compileScoreFormula(std::string(c.formula)), entry, c.first, c.second);
    EXPECT_EQ(pair.first, c.firstScore) << c.formula << " G " << c.first;
    EXPECT_EQ(pair.second, c.secondScore) << c.formula << " G " << c.second;
  }
  // G G * overflows with 100000 credits; 1 G / divides by zero with none.
  const CompiledFormula compiled = compileScoreFormula(std::string("GG*1G/+"));
  const struct {
    int32_t first, second;
    FormulaError error;
  } failures[] = {
      {100000, 0, FormulaError::kUnconvertible},  // the first fails at its end, before the second divides
      {0, 100000, FormulaError::kDivisionByZero},
      {1, 0, FormulaError::kDivisionByZero},      // the first comes through; the second divides by zero
      {1, 100000, FormulaError::kUnconvertible},
  };
  for (const auto& f : failures) {
    try {
      evaluateScoreFormulaTwice(compiled, entry, f.first, f.second);
      ADD_FAILURE() << "no failure for G " << f.first << " and " << f.second;
    } catch (const FormulaFailure& failure) {
      EXPECT_EQ(failure.error, f.error) << "G " << f.first << " and " << f.second;
    }
  }
  EXPECT_EQ(evaluateScoreFormulaTwice(compiled, entry, 1, 2).second, 4);  // 4 + 0.5
}

}  // namespace
}  // namespace piyomaru
