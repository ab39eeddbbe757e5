// A score formula on two entries: compiled once, evaluated through
// fillDerivedFigures (score with the entry's credits, base score with the base
// credits), and compared with an interpreter that reads the formula text
// byte by byte on one value stack kept for the whole run, as the formula
// language describes it. A division by zero and a result too large end the
// run: the evaluation throws FormulaFailure, which must reach this target and
// nothing else; every other result is the interpreter's score, saturated at
// the ends of the 16-bit range. A formula that formulaNeverFails calls safe
// fails for no entry, not even at the ends of the figures' ranges.
//
// Input: two entries of 12 bytes (bouts, wins, grade, recordExtra as 16 bits,
// credits as 32 bits, all little-endian), the base credits (32 bits), then the
// formula text. Missing bytes read as zero.

#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "core/exit_status.h"
#include "entry_checks.h"
#include "fuzz_check.h"
#include "scoring/derived_figures.h"
#include "scoring/formula_bounds.h"
#include "scoring/score_formula.h"

namespace piyomaru::fuzz {
namespace {

constexpr std::size_t kMaxInput = 4096;
constexpr std::size_t kHeaderBytes = 28;

// The formula language interpreted straight from its text. The stack's 32
// slots and its depth live as long as the run (one input here): each
// evaluation resets slot 0 and the depth only. A 32nd push and an operator
// on an empty stack are ignored, as this program chooses to do.
struct ReferenceEvaluator {
  std::array<double, 32> slot{};
  int depth = 0;

  // The score, or the exit status that ends the run.
  struct Outcome {
    int16_t score = 0;
    int abortStatus = 0;
  };

  Outcome evaluate(const std::string& text, const EntryRecord& entry, int32_t credits) {
    const auto losses = static_cast<int16_t>(entry.bouts - entry.wins);
    auto compressed = [](int16_t n) { return n <= 10 ? n : static_cast<int16_t>(n / 10 + 10); };
    const int16_t extra = entry.recordExtra == -1 ? int16_t{0} : entry.recordExtra;
    slot[0] = 0.0;
    depth = 0;
    std::size_t i = 0;
    while (i < text.size() && text[i] != '\0') {
      const char c = text[i];
      if (c >= '0' && c <= '9') {
        const bool room = depth < 31;
        if (room) slot[++depth] = 0.0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
          if (room) slot[depth] = slot[depth] * 10.0 + (text[i] - '0');
        continue;
      }
      ++i;
      std::optional<double> pushed;
      switch (c) {
        case 'F': pushed = entry.bouts; break;
        case 'W': pushed = entry.wins; break;
        case 'L': pushed = losses; break;
        case 'D': pushed = entry.grade; break;
        case 'G': pushed = credits; break;
        case 'a': pushed = compressed(entry.wins); break;
        case 'd': pushed = compressed(losses); break;
        case 'e': pushed = extra; break;
        case '@':
          if (slot[depth] < 0.0) slot[depth] = 0.0;
          break;
        case '*': case '+': case '-': case '/': case '\\':
          if (depth == 0) break;
          if (c == '*') slot[depth - 1] *= slot[depth];
          if (c == '+') slot[depth - 1] += slot[depth];
          if (c == '-') slot[depth - 1] -= slot[depth];
          if (c == '/' || c == '\\') {
            if (slot[depth] == 0.0) return {0, kExitDivisionByZero};
            slot[depth - 1] /= slot[depth];
          }
          --depth;
          break;
        default:
          break;  // blanks and every other byte
      }
      if (pushed && depth < 31) slot[++depth] = *pushed;
    }
    const double result = slot[1];
    if (!(std::fabs(result) < 4294967296.0)) return {0, kExitFormulaOverflow};
    const auto whole = static_cast<int64_t>(result);
    if (whole > 32767) return {32767, 0};
    if (whole < -32768) return {-32768, 0};
    return {static_cast<int16_t>(whole), 0};
  }
};

int16_t read16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))); }

int32_t read32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

EntryRecord readEntry(const uint8_t* p) {
  EntryRecord entry;
  entry.owner = "OWNER";
  entry.bouts = read16(p);
  entry.wins = read16(p + 2);
  entry.grade = read16(p + 4);
  entry.recordExtra = read16(p + 6);
  entry.credits = read32(p + 8);
  return entry;
}

// One entry through fillDerivedFigures and through the reference; false when
// the run ended (as both agree it must).
bool checkEntry(const CompiledFormula& formula, const std::string& text, ReferenceEvaluator& reference,
                EntryRecord entry, int32_t baseCredits) {
  const ReferenceEvaluator::Outcome score = reference.evaluate(text, entry, entry.credits);
  const ReferenceEvaluator::Outcome base =
      score.abortStatus ? score : reference.evaluate(text, entry, baseCredits);
  const EntryRecord before = entry;
  try {
    fillDerivedFigures(entry, formula, baseCredits);
  } catch (const FormulaFailure& failure) {
    // A formula judged never to fail is scored only once reading is over.
    FUZZ_CHECK(!formulaNeverFails(formula));
    const int status = failure.error == FormulaError::kDivisionByZero ? kExitDivisionByZero : kExitFormulaOverflow;
    FUZZ_CHECK(status == (score.abortStatus ? score.abortStatus : base.abortStatus));
    return false;
  }
  FUZZ_CHECK(score.abortStatus == 0 && base.abortStatus == 0);
  FUZZ_CHECK(entry.score == score.score);
  FUZZ_CHECK(entry.baseScore == base.score);
  // The read fields stay as they were.
  FUZZ_CHECK(entry.owner == before.owner && entry.bouts == before.bouts && entry.wins == before.wins &&
             entry.grade == before.grade && entry.recordExtra == before.recordExtra &&
             entry.credits == before.credits);
  if (entry.bouts < 1 || entry.score < 1) {
    FUZZ_CHECK(sameDouble(entry.winRate, 0.0) && sameDouble(entry.fuguchiri, 0.0));
  } else {
    const double rate = static_cast<double>(static_cast<float>(entry.wins) / static_cast<float>(entry.bouts));
    FUZZ_CHECK(sameDouble(entry.winRate, rate));
    FUZZ_CHECK(sameDouble(entry.fuguchiri, rate / static_cast<double>(entry.score) * static_cast<double>(entry.credits)));
  }
  // The evaluation again gives the same: nothing carries over between entries.
  FUZZ_CHECK(evaluateScoreFormulaTwice(formula, entry, entry.credits, baseCredits).first == entry.score);
  return true;
}

}  // namespace
}  // namespace piyomaru::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace piyomaru;
  using namespace piyomaru::fuzz;
  if (size > kMaxInput) return 0;
  uint8_t header[kHeaderBytes] = {};
  const std::size_t headerSize = size < kHeaderBytes ? size : kHeaderBytes;
  if (headerSize > 0) std::memcpy(header, data, headerSize);
  const std::string text(reinterpret_cast<const char*>(data) + headerSize, size - headerSize);

  const CompiledFormula formula = compileScoreFormula(text);
  if (formulaNeverFails(formula)) {
    // Safe means safe at the ends of every figure's range too.
    const int16_t figures[] = {INT16_MIN, -1, 0, 11, INT16_MAX};
    const int32_t credits[] = {INT32_MIN, 0, INT32_MAX};
    EntryRecord corner;
    for (int16_t bouts : figures)
      for (int16_t wins : figures)
        for (int16_t grade : figures)
          for (int16_t extra : figures)
            for (int32_t g : credits) {
              corner.bouts = bouts;
              corner.wins = wins;
              corner.grade = grade;
              corner.recordExtra = extra;
              ReferenceEvaluator corners;
              FUZZ_CHECK(corners.evaluate(text, corner, g).abortStatus == 0);
            }
  }
  ReferenceEvaluator reference;
  const int32_t baseCredits = read32(header + 24);
  if (!checkEntry(formula, text, reference, readEntry(header), baseCredits)) return 0;
  checkEntry(formula, text, reference, readEntry(header + 12), baseCredits);
  return 0;
}
