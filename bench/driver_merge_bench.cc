// Merging entries into the table: 24 000 keys (12 000 owners, each padded and
// unpadded), every entry replacing an earlier one, merged at once or through
// the merge queue that fetches the index cell and slot ahead of time.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "driver/entry_table.h"

namespace piyomaru {
namespace {

std::vector<EntryRecord> makeEntries() {
  std::mt19937 random(2024);
  std::vector<EntryRecord> entries(1 << 16);
  for (EntryRecord& e : entries) {
    const unsigned owner = random() % 24000;
    e.owner = "owner" + std::to_string(owner / 2);
    if (owner % 2) e.owner.resize(14, ' ');  // the padded form of the same owner
    e.pilot = "PILOT-" + std::to_string(random() % 1000) + "         ";
    e.knight = "KNIGHT-" + std::to_string(random() % 1000) + "        ";
    e.bouts = static_cast<int16_t>(random() % 1000);
  }
  return entries;
}

// Merges `e` at once: through a queue that is flushed right after it.
void mergeEntry(EntryTable& table, const EntryRecord& e, const Settings& settings) {
  MergeQueue queue;
  nextQueuedEntry(queue) = e;
  queueMerge(queue, table, settings);
  flushMerges(queue, table, settings);
}

void BM_MergeEntry(benchmark::State& state) {
  const std::vector<EntryRecord> entries = makeEntries();
  const Settings settings;
  EntryTable table;
  for (const EntryRecord& e : entries) mergeEntry(table, e, settings);  // every key in the table
  for (auto _ : state) {
    for (const EntryRecord& e : entries) mergeEntry(table, e, settings);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(entries.size()));
}
BENCHMARK(BM_MergeEntry);

void BM_MergeQueue(benchmark::State& state) {
  const std::vector<EntryRecord> entries = makeEntries();
  const Settings settings;
  EntryTable table;
  MergeQueue queue;
  for (const EntryRecord& e : entries) mergeEntry(table, e, settings);
  for (auto _ : state) {
    for (const EntryRecord& e : entries) {
      nextQueuedEntry(queue) = e;
      queueMerge(queue, table, settings);
    }
    flushMerges(queue, table, settings);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(entries.size()));
}
BENCHMARK(BM_MergeQueue);

}  // namespace
}  // namespace piyomaru
