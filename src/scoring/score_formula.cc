#include "scoring/score_formula.h"

#include <array>
#include <cmath>

#include "driver/exit_status.h"

namespace piyomaru {

namespace {

// Slot 0 is the floor under the stack; pushed values occupy slots 1 to 31.
constexpr int kStackSlots = 32;
constexpr int kMaxDepth = kStackSlots - 1;

// 2^32: the first magnitude that no longer converts to a score.
constexpr double kConvertibleLimit = 4294967296.0;

bool isDigit(unsigned char byte) { return byte >= '0' && byte <= '9'; }

// The bytes that leave a token; every other byte (blanks, lower-case "f",
// the point, a lead byte of a double-byte character...) is skipped.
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

// Up to ten wins (or losses) count one each, beyond that one per further ten.
int16_t compressedCount(int16_t n) {
  return n <= 10 ? n : static_cast<int16_t>(n / 10 + 10);
}

// Truncates toward zero and keeps the low 16 bits in two's complement.
// The magnitude is below 2^32 here, so the 64-bit conversion is exact.
int16_t toScore(double value) {
  const auto whole = static_cast<int64_t>(value);
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(whole) & 0xFFFFu));
}

}  // namespace

CompiledFormula compileScoreFormula(const std::optional<std::string>& formula) {
  CompiledFormula compiled;
  if (!formula) return compiled;
  const std::string& text = *formula;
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
      compiled.tokens.push_back(FormulaToken{'#', number});
      continue;
    }
    if (isFormulaSymbol(byte)) compiled.tokens.push_back(FormulaToken{static_cast<char>(byte)});
    ++pos;
  }
  return compiled;
}

int16_t evaluateScoreFormula(const CompiledFormula& formula, const EntryRecord& entry, int32_t credits) {
  const auto losses = static_cast<int16_t>(entry.bouts - entry.wins);
  const int16_t compressedWins = compressedCount(entry.wins);
  const int16_t compressedLosses = compressedCount(losses);
  const int16_t extra = entry.recordExtra == -1 ? int16_t{0} : entry.recordExtra;

  // The formula is fixed for the run, so every evaluation writes the same
  // slots; a stack cleared here gives what a run-long one would.
  std::array<double, kStackSlots> slot{};
  int depth = 0;

  for (const FormulaToken& token : formula.tokens) {
    double pushed;
    switch (token.symbol) {
      case '#': pushed = token.number; break;
      case 'F': pushed = entry.bouts; break;
      case 'W': pushed = entry.wins; break;
      case 'L': pushed = losses; break;
      case 'D': pushed = entry.grade; break;
      case 'G': pushed = credits; break;
      case 'a': pushed = compressedWins; break;
      case 'd': pushed = compressedLosses; break;
      case 'e': pushed = extra; break;
      case '@':
        // On an empty stack this clamps slot 0, which is harmless.
        if (slot[depth] < 0.0) slot[depth] = 0.0;
        continue;
      default: {
        // A binary operator; with one value it folds slot 1 into slot 0,
        // with none it would reach below the stack and does nothing.
        if (depth == 0) continue;
        const double right = slot[depth];
        double& left = slot[depth - 1];
        switch (token.symbol) {
          case '*': left *= right; break;
          case '+': left += right; break;
          case '-': left -= right; break;
          default:  // '/' and backslash: both real division
            if (right == 0.0) {
              throw RunAbort{kExitDivisionByZero, "浮動小数点エラー: ゼロで割りました(T_T)"};
            }
            left /= right;
            break;
        }
        --depth;
        continue;
      }
    }
    // A 32nd value has no slot; the push is dropped.
    if (depth < kMaxDepth) slot[++depth] = pushed;
  }

  const double result = slot[1];
  if (!(std::fabs(result) < kConvertibleLimit)) {  // also catches infinities and NaN
    throw RunAbort{kExitFormulaOverflow, "浮動小数点エラー: 値が大きすぎて変換できません(T_T)"};
  }
  return toScore(result);
}

}  // namespace piyomaru
