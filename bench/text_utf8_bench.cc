#include <benchmark/benchmark.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "text/utf8_to_cp932.h"

namespace piyomaru {
namespace {

// About 16 MiB of UTF-8 ranking-table lines as an editor saves them: ASCII
// columns and figures, names of kana, kanji, full-width letters or ASCII
// chosen at random, each column padded to its width on screen (a full-width
// character takes two columns).
std::string makeUtf8TableLines() {
  const std::string pieces[] = {"ガ", "ヨ", "ケ", "ミ", "カ", "ヅ", "キ", "改", "ぜ", "だ", "ぎ", "ば", "め", "ー",
                                "右", "夏", "秋", "衛", "水", "花", "龍", "鉄", "人", "Ｍ", "ｋ", "２", "・", "ン"};
  const std::string ascii[] = {"Chiho", "Nra", "Ken", "Zed", "Hotose_", "LANCELOT", "II", "Wamua"};
  uint32_t seed = 20;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8; };
  auto name = [&](int width) {
    std::string text;
    int used = 0;
    const bool wide = next() % 3 != 0;
    for (;;) {
      const std::string& piece = wide ? pieces[next() % std::size(pieces)] : ascii[next() % std::size(ascii)];
      const int columns = wide ? 2 : static_cast<int>(piece.size());
      if (used + columns > width || next() % 8 == 0) break;
      text += piece;
      used += columns;
    }
    return text + std::string(static_cast<std::size_t>(width - used), ' ');
  };
  std::string bytes;
  while (bytes.size() < (16u << 20)) {
    bytes += "| " + std::to_string(next() % 90 + 10) + "|" + name(14) + "|" + name(16) + "|" + name(16) + "|" +
             std::to_string(1000000000 + next() % 1000000000) + "|" + std::to_string(10000 + next() % 90000) + "|" +
             std::to_string(1000 + next() % 9000) + "|\r\n";
  }
  return bytes;
}

// The whole text converted at each level the processor runs (0 the portable
// one, then SSE2, AVX2 and AVX-512 as far as it goes).
void BM_Utf8ToCp932(benchmark::State& state) {
  const std::vector<RunLevel> levels = supportedRunLevels();
  if (static_cast<std::size_t>(state.range(0)) >= levels.size()) {
    state.SkipWithError("level not run by this processor");
    return;
  }
  const RunLevel level = levels[static_cast<std::size_t>(state.range(0))];
  const std::string text = makeUtf8TableLines();
  // Straight into room that the converted text never outgrows, as a read of
  // a file converts into the reader's block.
  const std::size_t room = text.size() + Utf8ToCp932::kRoomAhead;
  const auto out = std::make_unique_for_overwrite<char[]>(room);
  for (auto _ : state) {
    Utf8ToCp932 converter(level);
    std::string rest;
    const Utf8ToCp932::Converted done = converter.convertSome(text, out.get(), room);
    converter.finish(rest);
    benchmark::DoNotOptimize(done);
    benchmark::DoNotOptimize(out.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Utf8ToCp932)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace piyomaru
