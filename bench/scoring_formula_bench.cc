#include <benchmark/benchmark.h>

#include <string>

#include "scoring/derived_figures.h"
#include "scoring/score_formula.h"

namespace piyomaru {
namespace {

constexpr char kDefault[] = "G2000-@10\\F10*W10*D50*+++";

EntryRecord sampleEntry() {
  EntryRecord entry;
  entry.bouts = 30;
  entry.wins = 20;
  entry.grade = 5;
  entry.credits = 12345;
  return entry;
}

// Both evaluations of the default formula, side by side: the per-entry cost.
void BM_EvaluateDefaultFormula(benchmark::State& state) {
  const CompiledFormula formula = compileScoreFormula(std::string(kDefault));
  EntryRecord entry = sampleEntry();
  int32_t credits = entry.credits;
  for (auto _ : state) {
    benchmark::DoNotOptimize(entry);
    benchmark::DoNotOptimize(credits);
    benchmark::DoNotOptimize(evaluateScoreFormulaTwice(formula, entry, credits, 2000));
  }
}
BENCHMARK(BM_EvaluateDefaultFormula);

// Both evaluations and the rate figures of one entry.
void BM_FillDerivedFigures(benchmark::State& state) {
  const CompiledFormula formula = compileScoreFormula(std::string(kDefault));
  EntryRecord entry = sampleEntry();
  for (auto _ : state) {
    fillDerivedFigures(entry, formula, 2000);
    benchmark::DoNotOptimize(entry);
  }
}
BENCHMARK(BM_FillDerivedFigures);

// Translating the formula happens once per run; shown for scale.
void BM_CompileDefaultFormula(benchmark::State& state) {
  const std::optional<std::string> text = std::string(kDefault);
  for (auto _ : state) benchmark::DoNotOptimize(compileScoreFormula(text));
}
BENCHMARK(BM_CompileDefaultFormula);

}  // namespace
}  // namespace piyomaru
