// A phase in parts on many threads, the threads started for it and ended
// after it, or taken from a crew kept from phase to phase; each part touches
// a page of its own. The processor time that a phase costs beyond its parts
// is the threads' starts and ends, and their wake-ups.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <vector>

#include "core/parallel_parts.h"
#include "core/thread_crew.h"

namespace piyomaru {
namespace {

constexpr std::size_t kParts = 64;

void touchParts(std::vector<char>& pages, std::atomic<std::size_t>& sum, std::size_t part) {
  char* page = pages.data() + part * 4096;
  for (std::size_t i = 0; i < 4096; i += 64) page[i] = static_cast<char>(page[i] + 1);
  sum += static_cast<unsigned char>(page[0]);
}

void BM_PhaseOnFreshThreads(benchmark::State& state) {
  const auto threads = static_cast<std::size_t>(state.range(0));
  std::vector<char> pages(kParts * 4096);
  std::atomic<std::size_t> sum{0};
  for (auto _ : state) runInParts(threads, kParts, [&](std::size_t part) { touchParts(pages, sum, part); });
  benchmark::DoNotOptimize(sum.load());
}

void BM_PhaseOnCrew(benchmark::State& state) {
  const auto threads = static_cast<std::size_t>(state.range(0));
  std::vector<char> pages(kParts * 4096);
  std::atomic<std::size_t> sum{0};
  ThreadCrew crew;
  for (auto _ : state) runInParts(&crew, threads, kParts, [&](std::size_t part) { touchParts(pages, sum, part); });
  benchmark::DoNotOptimize(sum.load());
}

BENCHMARK(BM_PhaseOnFreshThreads)->Arg(2)->Arg(4)->Arg(8)->Arg(15)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_PhaseOnCrew)->Arg(2)->Arg(4)->Arg(8)->Arg(15)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
}  // namespace piyomaru
