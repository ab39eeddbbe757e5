// Printing a full table of 32 768 rows in each layout, into a stream that
// drops the bytes and into one that keeps them.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/sjis_literal.h"
#include "report/ranking_row.h"
#include "report/table_header.h"

namespace piyomaru {
namespace {

// Row indexes end at 32767, the largest int16_t, so the rank and baseScore casts in makeTable()
// lose nothing.
constexpr int kRows = 32768;

// Adds up sizes instead of storing text, so the time is mostly formatting, and the total gives
// DoNotOptimize a result that depends on every write.
class NullOutputStream : public OutputStream {
 public:
  void write(std::string_view bytes) override { bytes_ += bytes.size(); }
  bool flush() override { return true; }
  std::size_t bytes() const { return bytes_; }

 private:
  std::size_t bytes_ = 0;
};

std::vector<EntryRecord> makeTable() {
  std::vector<EntryRecord> table(kRows);
  for (int i = 0; i < kRows; ++i) {
    EntryRecord& e = table[i];
    e.owner = sjis<"おーなー"> + std::to_string(i);
    e.pilot = "PILOT" + std::to_string(i * 7);
    e.knight = sjis<"ナイト"> + std::to_string(i % 1000);
    e.bouts = static_cast<int16_t>(i % 2000);
    e.wins = static_cast<int16_t>(i % 1000);
    e.grade = static_cast<int16_t>(i % 36);
    e.recordExtra = static_cast<int16_t>(i % 3 == 0 ? -1 : i % 100);
    // Runs from -50000 to 1162379; the sign changes between row 1351 (-13) and row 1352 (24).
    e.credits = i * 37 - 50000;
    // Leaves the int16_t range at row 10923, where 32769 wraps to -32767, so negative scores are
    // printed too.
    e.score = static_cast<int16_t>(i * 3);
    e.baseScore = static_cast<int16_t>(i);
    // Row 1500 has 1500 bouts and 500 wins, a rate of 0.333. Rows at multiples of 2000 have no
    // bouts, and the test keeps them from dividing zero by zero.
    e.winRate = e.bouts ? static_cast<double>(e.wins) / e.bouts : 0.0;
    e.fuguchiri = i * 0.0137;
    e.rank = static_cast<int16_t>(i);
  }
  return table;
}

// Prints one whole table in the layout of the benchmark's argument. The header and the three rules
// are part of the time, but the callers count only the rows as items.
template <typename Stream>
void printTable(benchmark::State& state, Stream& out, const std::vector<EntryRecord>& table) {
  const Layout mode = layoutOf(static_cast<char>(state.range(0)));
  printTableRule(out, mode);
  printTableHeader(out, mode, true);
  printTableRule(out, mode);
  for (const EntryRecord& e : table) printRankingRow(out, mode, RankColumn::kPlaces, e);
  printTableRule(out, mode);
}

void BM_RowsToNullStream(benchmark::State& state) {
  const std::vector<EntryRecord> table = makeTable();
  for (auto _ : state) {
    NullOutputStream out;
    printTable(state, out, table);
    benchmark::DoNotOptimize(out.bytes());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_RowsToStringStream(benchmark::State& state) {
  const std::vector<EntryRecord> table = makeTable();
  for (auto _ : state) {
    // A new stream for each pass keeps one table's text from piling onto the last.
    StringOutputStream out;
    printTable(state, out, table);
    benchmark::DoNotOptimize(out.text().data());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The argument is the display-mode byte: 0 the default layout, 65 A, 66 B,
// 70 F, 78 N, 79 O, 87 W.
void layouts(benchmark::internal::Benchmark* b) {
  for (char mode : {'\0', 'A', 'B', 'F', 'N', 'O', 'W'}) b->Arg(mode);
}

BENCHMARK(BM_RowsToNullStream)->Apply(layouts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowsToStringStream)->Apply(layouts)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace piyomaru
