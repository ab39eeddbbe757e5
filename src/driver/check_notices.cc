#include "driver/check_notices.h"

#include <cstdio>
#include <unordered_map>

#include "core/sjis_literal.h"
#include "driver/diagnostics.h"
#include "input/layout_diagnosis.h"
#include "input/parse_result_line.h"
#include "platform/control_bytes.h"
#include "platform/output_stream.h"
#include "ranking/sort_entry_table.h"
#include "report/cut_figures.h"
#include "report/table_header.h"
#include "text/decimal.h"
#include "text/line_bytes.h"
#include "text/characters.h"

namespace piyomaru {
namespace {

// Every notice is one line with the program prefix; the style of the other
// messages, with (・_・) for "you may want to look at this".
// What a notice quotes (a file name, an owner, an argument) shows its control
// bytes as '?', so that a notice is always one line.
void notice(RunState& run, const std::string& text) {
  ++run.check.notices;
  std::string shown = showControlBytes(text);
  if (run.check.holding) {
    run.check.held.push_back(std::move(shown));
    return;
  }
  printMessage(run.io.err, true, shown);
}

std::string number(long long value) { return std::to_string(value); }

// A file and a line, as the notices name them: "FILE" 12 行目.
std::string where(const RunState& run, std::size_t file, std::size_t line) {
  return "\"" + run.check.files[file] + "\" " + number(static_cast<long long>(line)) + sjis<" 行目">;
}

std::string where(const RunState& run, const EntrySource& source) { return where(run, source.file, source.line); }

// A name from a file, without the blanks its column padded it with.
std::string quotedName(std::string_view name) { return "'" + std::string(trimTrailingBlanks(name)) + "'"; }

std::string entryName(const RunState& run, const EntryRecord& entry) {
  if (!run.settings.mergeByPilot) return quotedName(entry.owner);
  return quotedName(entry.owner) + " / " + quotedName(entry.pilot);
}

// A byte as a notice shows it: itself when it is printable ASCII, else in hex.
std::string shownByte(int byte) {
  if (byte >= 0x20 && byte < 0x7F) return "'" + std::string(1, static_cast<char>(byte)) + "'";
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(byte));
  return hex;
}

std::string mergeKey(const RunState& run, const EntryRecord& entry) {
  if (!run.settings.mergeByPilot) return entry.owner;
  return entry.owner + '\n' + entry.pilot;
}

const char* layoutName(TableLayout layout) {
  switch (layout) {
    case TableLayout::kWide: return sjis<"広い表の行">;
    case TableLayout::kStandard: return sjis<"標準の行">;
    default: return sjis<"順位なしの行">;
  }
}

const char* expectation(ColumnClass what) {
  switch (what) {
    case kBar: return "'|'";
    case kDigit: return sjis<"数字">;
    case kDigitOrSpace: return sjis<"数字か空白">;
    case kHyphen: return "'-'";
    case kDigitSpaceOrHyphen: return sjis<"数字か空白か'-'">;
    default: return sjis<"数字か'-'">;
  }
}

// The label lines that this program prints, in every layout, sorted and
// unsorted: a ranking it printed reads in again without a notice.
bool isOwnLabelLine(std::string_view text) {
  static constexpr Layout kLayouts[] = {Layout::kDefault, Layout::kA, Layout::kB, Layout::kF,
                                        Layout::kN,       Layout::kO, Layout::kW};
  const std::string_view trimmed = trimTrailingBlanks(text);
  for (Layout layout : kLayouts) {
    for (bool sorted : {false, true}) {
      StringOutputStream label;
      printTableHeader(label, layout, sorted);
      std::string_view line = label.text();
      if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
      if (trimTrailingBlanks(line) == trimmed) return true;
    }
  }
  return false;
}

void checkSaturation(RunState& run, const std::string& place, const EntryRecord& entry, const char* what,
                     int16_t score, int32_t credits) {
  if (score != INT16_MAX && score != INT16_MIN) return;
  const auto value = static_cast<long long>(scoreFormulaValue(run.formula, entry, credits));
  if (value >= INT16_MIN && value <= INT16_MAX) return;
  notice(run, std::string(what) + sjis<"が振り切れたよ(・_・) - "> + place + ": " + entryName(run, entry) + sjis<" の式の値 "> +
                  number(value) + sjis<" は "> + number(score) + sjis<" になります">);
}

}  // namespace

void checkSwitches(RunState& run, const std::vector<std::string>& args, std::size_t firstFile) {
  if (!run.settings.check) return;
  for (std::size_t i = 0; i < firstFile && i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.size() < 2) continue;
    const char letter = arg[1];
    if (letter != 'L' && letter != 'l' && letter != 'G' && letter != 'g') continue;
    const int32_t value = parseDecimal(std::string_view(arg).substr(2));
    if (value >= INT16_MIN && value <= INT16_MAX) continue;
    notice(run, sjis<"スイッチの値が範囲の外だよ(・_・) - '"> + shownText(run, arg) + "': " + number(value) +
                    sjis<" は 65536 で割った余りの "> + number(low16(value)) + sjis<" になります">);
  }
  if (run.settings.sortKeys) {
    const std::string& keys = *run.settings.sortKeys;
    for (std::size_t position : idleSortKeys(keys))
      notice(run, sjis<"並べかえのキーにならないよ(・_・) - '-S"> + shownText(run, keys) + sjis<"' の "> +
                      number(static_cast<long long>(position + 1)) + sjis<" 文字目 "> +
                      shownByte(static_cast<unsigned char>(keys[position])) + sjis<" では並びません">);
  }
}

void checkFormula(RunState& run) {
  const Settings& s = run.settings;
  if (!s.check || !s.formula) return;
  std::string origin;
  switch (s.formulaOrigin) {
    case FormulaOrigin::kCommandLine: origin = sjis<"-C の式">; break;
    case FormulaOrigin::kEnvironmentFile: origin = sjis<"環境ふぁいる\""> + shownText(run, s.formulaFileName) + sjis<"\"の式">; break;
    case FormulaOrigin::kHostSettings: origin = sjis<"設定ファイル\""> + shownText(run, s.formulaFileName) + sjis<"\"の式">; break;
    case FormulaOrigin::kBuiltIn: origin = sjis<"既定の式">; break;
  }
  std::string_view text = *s.formula;
  text = text.substr(0, text.find('\0'));  // the formula ends at a NUL
  // The formula line's own line end is part of it, and expected there.
  if (s.formulaOrigin == FormulaOrigin::kEnvironmentFile && !text.empty() && text.back() == '\n') text.remove_suffix(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte >= '0' && byte <= '9') || byte == ' ' || isFormulaSymbol(byte)) continue;
    notice(run, sjis<"式の文字を読み飛ばすよ(・_・) - "> + origin + " " + number(static_cast<long long>(i + 1)) +
                    sjis<" 文字目: "> + shownByte(byte));
  }
}

void checkMatches(RunState& run, const ResultFileMatches& matches) {
  if (!run.settings.check) return;
  using Problem = ResultFileMatches::Problem;
  if (matches.problem == Problem::kNoMatch)
    notice(run, sjis<"どのふぁいるにも当たらないよ(・_・) - \""> + shownText(run, matches.name) + "\"");
  else if (matches.problem == Problem::kNoDirectory)
    notice(run, sjis<"ディレクトリがないよ(・_・) - \""> + shownText(run, matches.name) + "\": " + matches.reason);
}

std::size_t checkFileStarted(RunState& run, const std::string& path) {
  run.check.files.push_back(shownText(run, path));
  return run.check.files.size() - 1;
}

void checkPiece(RunState& run, std::size_t file, std::size_t line, std::string_view piece) {
  const std::size_t nul = piece.find('\0');
  if (nul == std::string_view::npos) return;
  notice(run, sjis<"NUL で行が切れたよ(・_・) - "> + where(run, file, line) + ": " +
                  number(static_cast<long long>(nul + 1)) + sjis<" バイト目から後は読まれません">);
}

void CheckedLines::read(std::string_view piece) {
  // The line ends taken so far include this piece's own.
  line = stream.lineNumber() - (!piece.empty() && piece.back() == '\n' ? 1 : 0);
  checkPiece(run, file, line, piece);
  // Judged before the parser runs: a quoted record reads on from the
  // stream, and the piece's bytes are gone after it.
  const std::string_view text = textBeforeNul(piece);
  wideLine = isWideLine(text) ? text : std::string_view();
}

void CheckedLines::untaken(std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  if (!resemblesTableLine(text) || isRuleLine(text) || isOwnLabelLine(text)) return;
  const LayoutMiss miss = closestLayout(text);
  const std::string found = miss.found < 0 ? std::string(sjis<"行の終わり">) : shownByte(miss.found);
  notice(run, sjis<"表の行になれなかったよ(・_・) - "> + where(run, file, line) + ": " + layoutName(miss.layout) +
                  sjis<"にいちばん近いけど "> + number(static_cast<long long>(miss.column + 1)) + sjis<" 桁目は"> +
                  expectation(miss.expected) + sjis<"のはずが "> + found);
}

void checkEntry(RunState& run, const ParseContext& context, const CheckedLines& lines, const EntryRecord& entry) {
  const std::string place = where(run, lines.file, lines.line);
  checkSaturation(run, place, entry, sjis<"得点">, entry.score, entry.credits);
  checkSaturation(run, place, entry, sjis<"基本点">, entry.baseScore, run.settings.baseCredits);
  if (run.settings.bonusTable.empty() || lines.wideLine.empty()) return;
  const WideLineKey key = wideLineCorrectionKey(lines.wideLine);
  const BonusRecord* first = run.settings.bonusTable.data();
  forEachCorrection(context.corrections, key.owner, key.pilot, [&](const BonusRecord& record) {
    run.check.correctionUsed[static_cast<std::size_t>(&record - first)] = 1;
  });
}

void checkMerge(RunState& run, const CheckedLines& lines, const EntryRecord& entry) {
  const std::size_t file = lines.file, line = lines.line;
  // The keys of `keySources` are those of the table's entries: every merge
  // of a checking run comes through here.
  const std::string key = mergeKey(run, entry);
  const Settings& s = run.settings;
  const FilterFailure failure = filterFailure(entry, s);
  if (failure == FilterFailure::kNone) {
    run.check.keySources[key] = EntrySource{file, line};
    return;
  }
  std::string reason;
  switch (failure) {
    case FilterFailure::kTooFewBouts:
      reason = sjis<"戦数 "> + number(entry.bouts) + sjis<" は -L"> + number(s.minBouts) + sjis<" より少ない">;
      break;
    case FilterFailure::kTooManyBouts:
      reason = sjis<"戦数 "> + number(entry.bouts) + sjis<" は -G"> + number(s.maxBouts) + sjis<" より多い">;
      break;
    default: reason = sjis<"パイロットがいない (-K)">; break;
  }
  notice(run, sjis<"えんとりーを外したよ(・_・) - "> + where(run, file, line) + ": " + entryName(run, entry) + " " + reason);
  auto earlier = run.check.keySources.find(key);
  if (earlier == run.check.keySources.end()) return;
  notice(run, sjis<"前のえんとりーも消えたよ(・_・) - "> + where(run, earlier->second) + ": " + entryName(run, entry) + sjis<" は "> +
                  where(run, file, line) + sjis<" で外れました">);
  run.check.keySources.erase(earlier);
}

void checkFileEnd(RunState& run, std::size_t file, WatchedByteSource& source) {
  if (!source.endedByCtrlZ()) return;
  const uint64_t unread = source.bytesAfterCtrlZ();
  if (unread == 0) return;  // a Ctrl-Z as the last byte is the old end-of-file mark
  notice(run, sjis<"Ctrl-Z でふぁいるが終わったよ(・_・) - "> + where(run, file, source.ctrlZLine()) + sjis<": 後の "> +
                  number(static_cast<long long>(unread)) + sjis<" バイトは読まれません">);
}

void releaseHeldNotices(RunState& run) {
  run.check.holding = false;
  for (const std::string& text : run.check.held) printMessage(run.io.err, true, text);
  run.check.held.clear();
}

void checkFinalTable(RunState& run, const std::vector<EntryRecord*>& entries) {
  const Settings& s = run.settings;
  if (!s.check) return;
  for (std::size_t i = 0; i < s.bonusTable.size(); ++i) {
    if (run.check.correctionUsed[i]) continue;
    const BonusRecord& record = s.bonusTable[i];
    notice(run, sjis<"補正がどの広い行にも当たらなかったよ(・_・) - \""> + shownText(run, s.environmentFileName) + "\" " +
                    number(static_cast<long long>(run.check.correctionLines[i])) + sjis<" 行目: "> +
                    quotedName(record.owner) + " / " + quotedName(record.pilot));
  }
  // Only the printed table cuts figures; CSV, JSON and the hand-off carry them whole.
  if (!s.outputProgram && s.tableFormat == TableFormat::kTable) {
    for (const EntryRecord* entry : entries)
      for (const CutFigure& figure : cutFigures(s.layout, *entry))
        notice(run, sjis<"表の欄に入りきらないよ(・_・) - "> + entryName(run, *entry) + sjis<" の"> + figure.label + " " +
                        figure.full + sjis<" は表では "> + figure.shown + sjis<" と出ます">);
  }
  // Keys that differ only in trailing blanks: the same owner read from a
  // wide or unranked line (padded) and from a standard line (as written).
  std::unordered_map<std::string, const EntryRecord*> byTrimmedKey;
  for (const EntryRecord* entry : entries) {
    std::string trimmed(trimTrailingBlanks(entry->owner));
    if (s.mergeByPilot) trimmed += '\n' + std::string(trimTrailingBlanks(entry->pilot));
    auto [it, inserted] = byTrimmedKey.emplace(trimmed, entry);
    if (inserted) continue;
    const EntrySource first = run.check.keySources[mergeKey(run, *it->second)];
    const EntrySource second = run.check.keySources[mergeKey(run, *entry)];
    notice(run, sjis<"同じ名前が二人いるよ(・_・) - "> + entryName(run, *entry) + ": " + where(run, first) + sjis<" と "> +
                    where(run, second) + sjis<" (後ろの空白だけがちがう。--trim-names でまとまります)">);
  }
}

}  // namespace piyomaru
