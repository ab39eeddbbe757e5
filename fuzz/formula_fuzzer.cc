// A score formula on two entries: compiled once, evaluated through
// fillDerivedFigures (score with the entry's credits, base score with the base
// credits), and compared with an interpreter that reads the formula text
// byte by byte on one value stack kept for the whole run, as the formula
// language describes it. A division by zero and a result too large end the
// run: the evaluation throws FormulaFailure, which must reach this target and
// nothing else; every other result is the interpreter's score, saturated at
// the ends of the 16-bit range. A formula that formulaNeverFails calls safe
// fails for no entry, not even at the ends of the figures' ranges. Entries
// scored side by side are scored as they are one by one.
//
// Input: two entries of 12 bytes (bouts, wins, grade, recordExtra as 16 bits,
// credits as 32 bits, all little-endian), the base credits (32 bits), then the
// formula text. Missing bytes read as zero.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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

// The operands of one or more entries, one lane each: what each operand
// letter pushes.
struct Operands {
  std::vector<double> bouts, wins, losses, grade, credits, fewWins, fewLosses, extra;

  void resize(std::size_t lanes) {
    for (std::vector<double>* v : {&bouts, &wins, &losses, &grade, &credits, &fewWins, &fewLosses, &extra})
      v->resize(lanes);
  }

  void set(std::size_t lane, const EntryRecord& entry, int32_t g) {
    const auto lost = static_cast<int16_t>(entry.bouts - entry.wins);
    auto compressed = [](int16_t n) { return n <= 10 ? n : static_cast<int16_t>(n / 10 + 10); };
    bouts[lane] = entry.bouts;
    wins[lane] = entry.wins;
    losses[lane] = lost;
    grade[lane] = entry.grade;
    credits[lane] = g;
    fewWins[lane] = compressed(entry.wins);
    fewLosses[lane] = compressed(lost);
    extra[lane] = entry.recordExtra == -1 ? int16_t{0} : entry.recordExtra;
  }
};

// The formula language interpreted straight from its text, on several
// entries side by side (one lane each): the depth of the stack follows from
// the text alone, so every lane takes the same steps and the text is read
// once for all of them. The stack's 32 slots and its depth live as long as
// the run (one input here): each evaluation resets slot 0 and the depth
// only. A 32nd push and an operator on an empty stack are ignored, as this
// program chooses to do. A lane that divides by zero is finished: its run
// ends there.
struct ReferenceEvaluator {
  // The score, or the exit status that ends the run.
  struct Outcome {
    int16_t score = 0;
    int abortStatus = 0;
  };

  std::size_t lanes = 0;
  std::vector<double> slot;  // slot s of lane j at s * lanes + j
  int depth = 0;
  std::vector<Outcome> outcome;

  explicit ReferenceEvaluator(std::size_t laneCount) { reset(laneCount); }

  // Every slot back to 0.0: a new run.
  void reset(std::size_t laneCount) {
    lanes = laneCount;
    slot.assign(32 * lanes, 0.0);
    depth = 0;
    outcome.resize(lanes);
  }

  double* row(int s) { return slot.data() + static_cast<std::size_t>(s) * lanes; }

  // Every lane's outcome in `outcome`.
  void evaluate(const std::string& text, const Operands& operands) {
    std::fill(outcome.begin(), outcome.end(), Outcome{});
    std::fill_n(row(0), lanes, 0.0);
    depth = 0;
    std::size_t i = 0;
    while (i < text.size() && text[i] != '\0') {
      const char c = text[i];
      if (c >= '0' && c <= '9') {
        const bool room = depth < 31;
        double value = 0.0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10.0 + (text[i] - '0');
        if (room) std::fill_n(row(++depth), lanes, value);
        continue;
      }
      ++i;
      const std::vector<double>* pushed = nullptr;
      switch (c) {
        case 'F': pushed = &operands.bouts; break;
        case 'W': pushed = &operands.wins; break;
        case 'L': pushed = &operands.losses; break;
        case 'D': pushed = &operands.grade; break;
        case 'G': pushed = &operands.credits; break;
        case 'a': pushed = &operands.fewWins; break;
        case 'd': pushed = &operands.fewLosses; break;
        case 'e': pushed = &operands.extra; break;
        case '@': {
          double* top = row(depth);
          for (std::size_t j = 0; j < lanes; ++j)
            if (top[j] < 0.0) top[j] = 0.0;
          break;
        }
        case '*': case '+': case '-': case '/': case '\\': {
          if (depth == 0) break;
          double* left = row(depth - 1);
          const double* right = row(depth);
          if (c == '*') for (std::size_t j = 0; j < lanes; ++j) left[j] *= right[j];
          if (c == '+') for (std::size_t j = 0; j < lanes; ++j) left[j] += right[j];
          if (c == '-') for (std::size_t j = 0; j < lanes; ++j) left[j] -= right[j];
          if (c == '/' || c == '\\') {
            for (std::size_t j = 0; j < lanes; ++j) {
              if (outcome[j].abortStatus) continue;
              if (right[j] == 0.0) {
                outcome[j].abortStatus = kExitDivisionByZero;
                left[j] = 0.0;
              } else {
                left[j] /= right[j];
              }
            }
          }
          --depth;
          break;
        }
        default:
          break;  // blanks and every other byte
      }
      if (pushed && depth < 31) std::copy_n(pushed->data(), lanes, row(++depth));
    }
    const double* result = row(1);
    for (std::size_t j = 0; j < lanes; ++j) {
      if (outcome[j].abortStatus) continue;
      if (!(std::fabs(result[j]) < 4294967296.0)) {
        outcome[j].abortStatus = kExitFormulaOverflow;
        continue;
      }
      const auto whole = static_cast<int64_t>(result[j]);
      outcome[j].score = whole > 32767 ? int16_t{32767} : whole < -32768 ? int16_t{-32768} : static_cast<int16_t>(whole);
    }
  }

  // One entry, on a one-lane evaluator.
  Outcome evaluate(const std::string& text, const EntryRecord& entry, int32_t credits) {
    single.resize(1);
    single.set(0, entry, credits);
    evaluate(text, single);
    return outcome[0];
  }

  Operands single;
};

// Every entry whose figures are each at an end of their range, at 0, at -1
// (no fourth figure) or at 11 (the first count that is compressed), with
// the credits at either end or 0. A figure the formula never reads keeps one
// value: the others give that formula nothing new.
void setCorners(const std::string& text, Operands& corners) {
  const std::string_view read(text.c_str());  // the formula ends at its first NUL
  auto reads = [&](std::string_view letters) { return read.find_first_of(letters) != std::string_view::npos; };
  static constexpr int16_t kFigures[] = {INT16_MIN, -1, 0, 11, INT16_MAX};
  static constexpr int32_t kCredits[] = {INT32_MIN, 0, INT32_MAX};
  const std::size_t boutsCount = reads("FLd") ? 5 : 1;
  const std::size_t winsCount = reads("WLad") ? 5 : 1;
  const std::size_t gradeCount = reads("D") ? 5 : 1;
  const std::size_t extraCount = reads("e") ? 5 : 1;
  const std::size_t creditsCount = reads("G") ? 3 : 1;
  corners.resize(boutsCount * winsCount * gradeCount * extraCount * creditsCount);
  std::size_t lane = 0;
  EntryRecord corner;
  for (std::size_t b = 0; b < boutsCount; ++b)
    for (std::size_t w = 0; w < winsCount; ++w)
      for (std::size_t d = 0; d < gradeCount; ++d)
        for (std::size_t e = 0; e < extraCount; ++e)
          for (std::size_t g = 0; g < creditsCount; ++g) {
            corner.bouts = kFigures[b];
            corner.wins = kFigures[w];
            corner.grade = kFigures[d];
            corner.recordExtra = kFigures[e];
            corners.set(lane++, corner, kCredits[g]);
          }
}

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

// Entries scored side by side get what each gets alone, and the same
// failure where one fails: the two entries in turn over more than the lanes.
void checkSideBySide(const CompiledFormula& formula, const EntryRecord& a, const EntryRecord& b, int32_t baseCredits) {
  std::vector<EntryRecord> alone;
  for (std::size_t i = 0; i <= kFormulaLanes; ++i) alone.push_back(i % 2 == 0 ? a : b);
  std::vector<EntryRecord> sideBySide = alone;
  int aloneFailure = -1, sideBySideFailure = -1;
  try {
    for (EntryRecord& entry : alone) fillDerivedFigures(entry, formula, baseCredits);
  } catch (const FormulaFailure& failure) {
    aloneFailure = static_cast<int>(failure.error);
  }
  std::vector<EntryRecord*> pointers;
  for (EntryRecord& entry : sideBySide) pointers.push_back(&entry);
  try {
    fillDerivedFigures(pointers.data(), pointers.size(), formula, baseCredits);
  } catch (const FormulaFailure& failure) {
    sideBySideFailure = static_cast<int>(failure.error);
  }
  FUZZ_CHECK(sideBySideFailure == aloneFailure);
  for (std::size_t i = 0; i < alone.size(); ++i) {
    FUZZ_CHECK(sideBySide[i].score == alone[i].score && sideBySide[i].baseScore == alone[i].baseScore);
    FUZZ_CHECK(sameDouble(sideBySide[i].winRate, alone[i].winRate) &&
               sameDouble(sideBySide[i].fuguchiri, alone[i].fuguchiri));
  }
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
    // Safe means safe at the ends of every figure's range too. The buffers
    // are kept from input to input.
    static Operands corners;
    static ReferenceEvaluator cornerRun(0);
    setCorners(text, corners);
    cornerRun.reset(corners.bouts.size());
    cornerRun.evaluate(text, corners);
    for (const ReferenceEvaluator::Outcome& outcome : cornerRun.outcome) FUZZ_CHECK(outcome.abortStatus == 0);
  }
  ReferenceEvaluator reference(1);
  const int32_t baseCredits = read32(header + 24);
  checkSideBySide(formula, readEntry(header), readEntry(header + 12), baseCredits);
  if (!checkEntry(formula, text, reference, readEntry(header), baseCredits)) return 0;
  checkEntry(formula, text, reference, readEntry(header + 12), baseCredits);
  return 0;
}
