// Sorting a full table (32 768 entries, the most a 16-bit last index allows)
// by a three-key string, and by a very long key string whose later
// characters can no longer separate anything.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "ranking/sort_entry_table.h"

namespace {

using piyomaru::EntryRecord;

constexpr int kEntries = 32768;

// Figures spread so that the first key leaves many ties for the later ones.
std::vector<EntryRecord> makeRecords() {
  std::mt19937 random(12345);
  std::vector<EntryRecord> records(kEntries);
  for (int i = 0; i < kEntries; ++i) {
    EntryRecord& e = records[i];
    e.owner = "owner" + std::to_string(i);
    e.score = static_cast<int16_t>(random() % 2000);
    e.wins = static_cast<int16_t>(random() % 100);
    e.credits = static_cast<int32_t>(random() % 1000000);
  }
  return records;
}

void sortTable(benchmark::State& state, const std::string& sortKeys) {
  std::vector<EntryRecord> records = makeRecords();
  std::vector<EntryRecord*> merged;
  for (EntryRecord& e : records) merged.push_back(&e);
  for (auto _ : state) {
    // Each run starts from the merge order; copying 32 768 references is
    // negligible against the sort.
    std::vector<EntryRecord*> table = merged;
    piyomaru::sortEntryTable(table, sortKeys);
    benchmark::DoNotOptimize(table.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_SortThreeKeys(benchmark::State& state) { sortTable(state, "K-WM"); }
BENCHMARK(BM_SortThreeKeys)->Unit(benchmark::kMillisecond);

void BM_SortLongKeyString(benchmark::State& state) {
  std::string keys = "KW";
  while (keys.size() < 100000) keys += " x1-";
  keys += "M";
  sortTable(state, keys);
}
BENCHMARK(BM_SortLongKeyString)->Unit(benchmark::kMillisecond);

}  // namespace
