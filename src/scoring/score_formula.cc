#include "scoring/score_formula.h"

#include <array>
#include <cmath>

namespace piyomaru {

namespace {

// One symbol of a score formula that does something: a number, an operand
// letter, a binary operator or "@". Ignored bytes and blanks leave no token.
struct FormulaToken {
  char symbol;         // '#' for a number, else the formula byte itself
  double number = 0.0; // the number's value, accumulated digit by digit
};

// Slot 0 is the floor under the stack; pushed values occupy slots 1 to 31.
constexpr int kStackSlots = 32;
constexpr int kMaxDepth = kStackSlots - 1;

// 2^32: the first magnitude that no longer converts to a score.
constexpr double kConvertibleLimit = 4294967296.0;

bool isDigit(unsigned char byte) { return byte >= '0' && byte <= '9'; }


// Up to ten wins (or losses) count one each, beyond that one per further ten.
int16_t compressedCount(int16_t n) {
  return n <= 10 ? n : static_cast<int16_t>(n / 10 + 10);
}

// Truncates toward zero and saturates at the ends of the 16-bit range: a
// score past 32767 stays the highest score instead of wrapping to a
// negative one. The magnitude is below 2^32 here, so the 64-bit conversion
// is exact.
int16_t toScore(double value) {
  const auto whole = static_cast<int64_t>(value);
  if (whole > INT16_MAX) return INT16_MAX;
  if (whole < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(whole);
}

// The steps of the tokens: a dry run of the value stack that follows only
// its depth.
void translateToSteps(const std::vector<FormulaToken>& tokens, CompiledFormula& compiled) {
  int depth = 0;
  for (const FormulaToken& token : tokens) {
    FormulaStep::Op op;
    switch (token.symbol) {
      case '#': op = FormulaStep::kNumber; break;
      case 'F': op = FormulaStep::kBouts; break;
      case 'W': op = FormulaStep::kWins; break;
      case 'L': op = FormulaStep::kLosses; break;
      case 'D': op = FormulaStep::kGrade; break;
      case 'G': op = FormulaStep::kCredits; break;
      case 'a': op = FormulaStep::kFewWins; break;
      case 'd': op = FormulaStep::kFewLosses; break;
      case 'e': op = FormulaStep::kExtra; break;
      case '@':
        // On an empty stack this clamps slot 0, which is harmless.
        compiled.steps.push_back(FormulaStep{FormulaStep::kClamp, static_cast<uint8_t>(depth)});
        continue;
      default: {
        // A binary operator; with one value it folds slot 1 into slot 0,
        // with none it would reach below the stack and does nothing.
        if (depth == 0) continue;
        const FormulaStep::Op binary = token.symbol == '*'   ? FormulaStep::kMultiply
                                       : token.symbol == '+' ? FormulaStep::kAdd
                                       : token.symbol == '-' ? FormulaStep::kSubtract
                                                             : FormulaStep::kDivide;  // '/' and backslash
        compiled.steps.push_back(FormulaStep{binary, static_cast<uint8_t>(depth)});
        --depth;
        continue;
      }
    }
    // A 32nd value has no slot; the push is dropped.
    if (depth == kMaxDepth) continue;
    ++depth;
    compiled.steps.push_back(FormulaStep{op, static_cast<uint8_t>(depth), token.number});
  }
}

[[noreturn]] void throwDivisionByZero() {
  throw FormulaFailure{FormulaError::kDivisionByZero};
}

// The score of a formula's result, or the end of the run when it is too large.
int16_t toCheckedScore(double result) {
  if (!(std::fabs(result) < kConvertibleLimit)) {  // also catches infinities and NaN
    throw FormulaFailure{FormulaError::kUnconvertible};
  }
  return toScore(result);
}

}  // namespace

// Every other byte (blanks, lower-case "f", the point, a lead byte of a
// double-byte character...) is skipped.
bool isFormulaSymbol(unsigned char byte) {
  switch (byte) {
    case '*': case '+': case '-': case '/': case '\\': case '@':
    case 'F': case 'W': case 'L': case 'D': case 'G':
    case 'a': case 'd': case 'e':
      return true;
    default:
      return false;
  }
}

CompiledFormula compileScoreFormula(const std::optional<std::string>& formula) {
  CompiledFormula compiled;
  if (!formula) return compiled;
  const std::string& text = *formula;
  std::vector<FormulaToken> tokens;
  // The formula is a NUL-terminated text: reading stops at the first NUL.
  size_t pos = 0;
  while (pos < text.size() && text[pos] != '\0') {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (isDigit(byte)) {
      // A number is the longest run of digits, built up exactly as the
      // stack slot would build it.
      double number = 0.0;
      while (pos < text.size() && isDigit(static_cast<unsigned char>(text[pos]))) {
        number = number * 10.0 + static_cast<double>(text[pos] - '0');
        ++pos;
      }
      tokens.push_back(FormulaToken{'#', number});
      continue;
    }
    if (isFormulaSymbol(byte)) tokens.push_back(FormulaToken{static_cast<char>(byte)});
    ++pos;
  }
  translateToSteps(tokens, compiled);
  return compiled;
}

namespace {

// The two evaluations' final values, before conversion.
struct FormulaValues {
  double first;
  double second;
  bool secondDividedByZero;
};

FormulaValues runFormulaTwice(const CompiledFormula& formula, const EntryRecord& entry, int32_t firstCredits,
                              int32_t secondCredits) {
  const auto losses = static_cast<int16_t>(entry.bouts - entry.wins);

  // The formula is fixed for the run, so every evaluation writes the same
  // slots; a stack cleared here gives what a run-long one would. Only slot
  // 0 (below every pushed value) and slot 1 (the result, when nothing was
  // pushed) can be read before this evaluation writes them: a slot above 0
  // is within the stack only after a push into it. The two evaluations run
  // side by side, one stack each: they differ only in G.
  std::array<double, kStackSlots> first;
  std::array<double, kStackSlots> second;
  first[0] = first[1] = second[0] = second[1] = 0.0;
  // The second evaluation's division by zero ends the run only once the
  // first one has come through.
  bool secondDividedByZero = false;

  for (const FormulaStep& step : formula.steps) {
    double& x = first[step.slot];
    double& y = second[step.slot];
    switch (step.op) {
      case FormulaStep::kNumber: x = y = step.number; break;
      case FormulaStep::kBouts: x = y = entry.bouts; break;
      case FormulaStep::kWins: x = y = entry.wins; break;
      case FormulaStep::kLosses: x = y = losses; break;
      case FormulaStep::kGrade: x = y = entry.grade; break;
      case FormulaStep::kCredits:
        x = firstCredits;
        y = secondCredits;
        break;
      case FormulaStep::kFewWins: x = y = compressedCount(entry.wins); break;
      case FormulaStep::kFewLosses: x = y = compressedCount(losses); break;
      case FormulaStep::kExtra: x = y = entry.recordExtra == -1 ? 0 : entry.recordExtra; break;
      case FormulaStep::kClamp:
        if (x < 0.0) x = 0.0;
        if (y < 0.0) y = 0.0;
        break;
      case FormulaStep::kMultiply:
        first[step.slot - 1] *= x;
        second[step.slot - 1] *= y;
        break;
      case FormulaStep::kAdd:
        first[step.slot - 1] += x;
        second[step.slot - 1] += y;
        break;
      case FormulaStep::kSubtract:
        first[step.slot - 1] -= x;
        second[step.slot - 1] -= y;
        break;
      case FormulaStep::kDivide:
        if (x == 0.0) throwDivisionByZero();
        first[step.slot - 1] /= x;
        // Past its failure the second stack's values no longer matter.
        if (y == 0.0) {
          secondDividedByZero = true;
        } else {
          second[step.slot - 1] /= y;
        }
        break;
    }
  }

  return FormulaValues{first[1], second[1], secondDividedByZero};
}

}  // namespace

ScorePair evaluateScoreFormulaTwice(const CompiledFormula& formula, const EntryRecord& entry, int32_t firstCredits,
                                    int32_t secondCredits) {
  const FormulaValues values = runFormulaTwice(formula, entry, firstCredits, secondCredits);
  ScorePair scores;
  scores.first = toCheckedScore(values.first);
  if (values.secondDividedByZero) throwDivisionByZero();
  scores.second = toCheckedScore(values.second);
  return scores;
}

bool evaluateScoreFormulaSideBySide(const CompiledFormula& formula, const EntryRecord* const* entries,
                                    std::size_t count, int32_t secondCredits, ScorePair* scores) {
  constexpr std::size_t kLanes = kFormulaLanes;
  using Lanes = std::array<double, kLanes>;
  // The operands of every entry, one lane each; the lanes past `count`
  // repeat the first entry, whose values are left unused.
  Lanes bouts, wins, losses, grade, credits, fewWins, fewLosses, extra;
  for (std::size_t lane = 0; lane < kLanes; ++lane) {
    const EntryRecord& entry = *entries[lane < count ? lane : 0];
    const auto lost = static_cast<int16_t>(entry.bouts - entry.wins);
    bouts[lane] = entry.bouts;
    wins[lane] = entry.wins;
    losses[lane] = lost;
    grade[lane] = entry.grade;
    credits[lane] = entry.credits;
    fewWins[lane] = compressedCount(entry.wins);
    fewLosses[lane] = compressedCount(lost);
    extra[lane] = entry.recordExtra == -1 ? 0 : entry.recordExtra;
  }
  // As in runFormulaTwice: only slots 0 and 1 can be read before a step
  // writes them.
  std::array<Lanes, kStackSlots> first;
  std::array<Lanes, kStackSlots> second;
  first[0].fill(0.0);
  first[1].fill(0.0);
  second[0].fill(0.0);
  second[1].fill(0.0);
  auto both = [](Lanes& x, Lanes& y, const Lanes& value) {
    x = value;
    y = value;
  };
  for (const FormulaStep& step : formula.steps) {
    Lanes& x = first[step.slot];
    Lanes& y = second[step.slot];
    switch (step.op) {
      case FormulaStep::kNumber:
        x.fill(step.number);
        y.fill(step.number);
        break;
      case FormulaStep::kBouts: both(x, y, bouts); break;
      case FormulaStep::kWins: both(x, y, wins); break;
      case FormulaStep::kLosses: both(x, y, losses); break;
      case FormulaStep::kGrade: both(x, y, grade); break;
      case FormulaStep::kCredits:
        x = credits;
        y.fill(secondCredits);
        break;
      case FormulaStep::kFewWins: both(x, y, fewWins); break;
      case FormulaStep::kFewLosses: both(x, y, fewLosses); break;
      case FormulaStep::kExtra: both(x, y, extra); break;
      case FormulaStep::kClamp:
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
          if (x[lane] < 0.0) x[lane] = 0.0;
          if (y[lane] < 0.0) y[lane] = 0.0;
        }
        break;
      case FormulaStep::kMultiply:
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
          first[step.slot - 1][lane] *= x[lane];
          second[step.slot - 1][lane] *= y[lane];
        }
        break;
      case FormulaStep::kAdd:
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
          first[step.slot - 1][lane] += x[lane];
          second[step.slot - 1][lane] += y[lane];
        }
        break;
      case FormulaStep::kSubtract:
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
          first[step.slot - 1][lane] -= x[lane];
          second[step.slot - 1][lane] -= y[lane];
        }
        break;
      case FormulaStep::kDivide:
        for (std::size_t lane = 0; lane < count; ++lane)
          if (x[lane] == 0.0 || y[lane] == 0.0) return false;
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
          first[step.slot - 1][lane] /= x[lane];
          second[step.slot - 1][lane] /= y[lane];
        }
        break;
    }
  }
  for (std::size_t lane = 0; lane < count; ++lane)
    if (!(std::fabs(first[1][lane]) < kConvertibleLimit) || !(std::fabs(second[1][lane]) < kConvertibleLimit))
      return false;
  for (std::size_t lane = 0; lane < count; ++lane) scores[lane] = ScorePair{toScore(first[1][lane]), toScore(second[1][lane])};
  return true;
}

double scoreFormulaValue(const CompiledFormula& formula, const EntryRecord& entry, int32_t credits) {
  const FormulaValues values = runFormulaTwice(formula, entry, credits, credits);
  return values.first;
}

}  // namespace piyomaru
