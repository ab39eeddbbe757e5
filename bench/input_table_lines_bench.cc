// The entry parser on the lines of a ranking table, one layout at a time, and
// on lines of other kinds that it rejects: the per-line cost behind the
// end-to-end benchmark (bench/run).
#include <benchmark/benchmark.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/sjis_literal.h"
#include "input/parse_result_line.h"

namespace piyomaru {
namespace {

// Cells padded to their column widths; a width of 0 takes the text as it is.
std::string row(std::initializer_list<std::pair<std::string_view, std::size_t>> cells) {
  std::string line;
  for (const auto& [text, width] : cells) {
    line += text;
    if (text.size() < width) line.append(width - text.size(), ' ');
  }
  line += '\n';
  return line;
}

// 4096 lines of one kind, with names of every script, some needing fitting.
std::vector<std::string> makeLines(int kind) {
  // Owners of up to 16 bytes for the wide and unranked lines (the last three
  // are fitted into 14), of up to 14 for the standard lines.
  const char* owners[] = {sjis<"やまだ">, "Tanaka", sjis<"すずき　はなこ">, sjis<"ヤマダ・タロウ様">, sjis<"長谷川太郎左衛門">, sjis<"ＴＡＲＯ＝ＹＡＭ">};
  const char* shortOwners[] = {sjis<"やまだ">, "Tanaka", sjis<"すずき　はなこ">, sjis<"ﾔﾏﾀﾞ･ﾀﾛｳ様">, sjis<"長谷川太郎左衛">, "TARO=YAM"};
  const char* pilots[] = {"KEN", sjis<"シンジ">, "", sjis<"パイロット">, "ALEXANDER THE", sjis<"ハナコ">};
  std::vector<std::string> lines;
  for (int i = 0; i < 4096; ++i) {
    const char* owner = owners[i % 6];
    const char* pilot = pilots[(i / 6) % 6];
    switch (kind) {
      case 0:
        lines.push_back(row({{"| 12|", 0}, {owner, 16}, {"|", 0}, {pilot, 18}, {"|", 0}, {"GALAHAD", 18},
                             {"|25-15-C|34500|4250|", 0}}));
        break;
      case 1:
        lines.push_back(row({{"| 12|", 0}, {shortOwners[i % 6], 14}, {"|", 0}, {pilot, 16}, {"|", 0},
                             {sjis<"ランスロット">, 16}, {"| 25 1512--|34500|4250|", 0}}));
        break;
      case 2:
        lines.push_back(row({{owner, 16}, {"|", 0}, {pilot, 16}, {"|", 0}, {sjis<"ミカヅキ">, 16}, {"| 26- 16- 12|  35600|", 0}}));
        break;
      default:
        lines.push_back(i % 2 ? "+---+----------------+------------------+------------------+-------+-----+----+\n"
                              : sjis<"ＱＺ７１　公式ランキング　第"> + std::to_string(i) + sjis<"回\n">);
        break;
    }
  }
  return lines;
}

void parseLines(benchmark::State& state) {
  const std::vector<std::string> lines = makeLines(static_cast<int>(state.range(0)));
  BonusTable bonusTable;
  // A few hundred corrections, as an environment file holds them.
  for (int i = 0; i < 300; ++i) bonusTable.push_back(BonusRecord{"owner" + std::to_string(i), "KEN", 1, 1, 1});
  const ParseContext context{ParseOptions{true, bonusTable}};
  EntryParserState parser;
  EntryRecord entry;
  const bool entries = state.range(0) < 3;
  for (const std::string& line : lines) {
    if (parseResultLine(line, context, parser, nullptr, &entry) != entries) {
      state.SkipWithError("a line is not of its kind");
      return;
    }
  }
  for (auto _ : state) {
    for (const std::string& line : lines) benchmark::DoNotOptimize(parseResultLine(line, context, parser, nullptr, &entry));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}

// The argument is the kind of line: 0 wide, 1 standard, 2 unranked, 3 titles and rules.
BENCHMARK(parseLines)->Name("BM_ParseTableLines")->Arg(0)->Arg(1)->Arg(2)->Arg(3);

}  // namespace
}  // namespace piyomaru
