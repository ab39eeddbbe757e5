#include "driver/check_notices.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "driver/diagnostics.h"
#include "driver/messages.h"
#include "input/layout_diagnosis.h"
#include "input/parse_result_line.h"
#include "platform/control_bytes.h"
#include "platform/output_stream.h"
#include "ranking/sort_entry_table.h"
#include "report/cut_figures.h"
#include "report/table_header.h"
#include "report/table_texts.h"
#include "text/decimal.h"
#include "text/line_bytes.h"
#include "text/characters.h"

namespace piyomaru {
namespace {

// Every notice is one line with the program prefix; the style of the other
// messages, with (・_・) for "you may want to look at this".
// What a notice quotes (a file name, an owner, an argument) shows its control
// bytes as '?', so that a notice is always one line.
void notice(RunState& run, std::string text) {
  ++run.check.notices;
  showControlBytesInPlace(text);
  if (run.check.holding) {
    run.check.held.push_back(std::move(text));
    return;
  }
  printMessage(run.io.err, true, text);
}

std::string number(long long value) { return std::to_string(value); }

// A file and a line, as the notices name them (kNoticePlace).
std::string where(const RunState& run, std::size_t file, std::size_t line) {
  return formatMessage(kNoticePlace, {run.check.files[file], number(static_cast<long long>(line))});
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
  if (!run.settings.mergeByPilot) return std::string(entry.owner);
  return entry.owner + '\n' + entry.pilot;
}

const char* layoutName(TableLayout layout) {
  switch (layout) {
    case TableLayout::kWide: return kNoticeWideLine;
    case TableLayout::kStandard: return kNoticeStandardLine;
    default: return kNoticeUnrankedLine;
  }
}

const char* expectation(ColumnClass what) {
  switch (what) {
    case kBar: return "'|'";
    case kDigit: return kNoticeDigit;
    case kDigitOrSpace: return kNoticeDigitOrSpace;
    case kHyphen: return "'-'";
    case kDigitSpaceOrHyphen: return kNoticeDigitSpaceOrHyphen;
    default: return kNoticeDigitOrHyphen;
  }
}

// The label lines that this program prints, in every layout, sorted and
// unsorted, without their line end and trailing blanks.
std::vector<std::string> ownLabelLines() {
  static constexpr Layout kLayouts[] = {Layout::kDefault, Layout::kA, Layout::kB, Layout::kF,
                                        Layout::kN,       Layout::kO, Layout::kW};
  std::vector<std::string> lines;
  for (Layout layout : kLayouts) {
    for (bool sorted : {false, true}) {
      StringOutputStream label;
      printTableHeader(label, layout, sorted);
      std::string_view line = label.text();
      if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
      lines.emplace_back(trimTrailingBlanks(line));
    }
  }
  return lines;
}

// A label line this program prints: a ranking it printed reads in again
// without a notice. The lines are printed once, at the first line that needs
// them; a file may hold thousands of lines to judge.
bool isOwnLabelLine(std::string_view text) {
  static const std::vector<std::string> kLabelLines = ownLabelLines();
  const std::string_view trimmed = trimTrailingBlanks(text);
  return std::find(kLabelLines.begin(), kLabelLines.end(), trimmed) != kLabelLines.end();
}

void checkSaturation(RunState& run, const std::string& place, const EntryRecord& entry, const char* what,
                     int16_t score, int32_t credits) {
  if (score != INT16_MAX && score != INT16_MIN) return;
  const auto value = static_cast<long long>(scoreFormulaValue(run.formula, entry, credits));
  if (value >= INT16_MIN && value <= INT16_MAX) return;
  notice(run, formatMessage(kNoticeSaturated, {what, place, entryName(run, entry), number(value), number(score)}));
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
    notice(run, formatMessage(kNoticeSwitchValue, {shownText(run, arg), number(value), number(low16(value))}));
  }
  if (run.settings.sortKeys) {
    const std::string& keys = *run.settings.sortKeys;
    // Each notice quotes the whole string: it is converted once for all of them.
    const std::vector<std::size_t> idle = idleSortKeys(keys);
    const std::string shownKeys = idle.empty() ? std::string() : shownText(run, keys);
    for (std::size_t position : idle)
      notice(run, formatMessage(kNoticeIdleSortKey, {shownKeys, number(static_cast<long long>(position + 1)),
                                                     shownByte(static_cast<unsigned char>(keys[position]))}));
  }
}

void checkFormula(RunState& run) {
  const Settings& s = run.settings;
  if (!s.check || !s.formula) return;
  std::string origin;
  switch (s.formulaOrigin) {
    case FormulaOrigin::kCommandLine: origin = kNoticeFormulaOfSwitch; break;
    case FormulaOrigin::kEnvironmentFile:
      origin = formatMessage(kNoticeFormulaOfEnvironment, {shownText(run, s.formulaFileName)});
      break;
    case FormulaOrigin::kHostSettings: origin = formatMessage(kNoticeFormulaOfHost, {shownText(run, s.formulaFileName)}); break;
    case FormulaOrigin::kBuiltIn: origin = kNoticeFormulaBuiltIn; break;
  }
  std::string_view text = *s.formula;
  text = text.substr(0, text.find('\0'));  // the formula ends at a NUL
  // The formula line's own line end is part of it, and expected there.
  if (s.formulaOrigin == FormulaOrigin::kEnvironmentFile && !text.empty() && text.back() == '\n') text.remove_suffix(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte >= '0' && byte <= '9') || byte == ' ' || isFormulaSymbol(byte)) continue;
    notice(run, formatMessage(kNoticeFormulaByte, {origin, number(static_cast<long long>(i + 1)), shownByte(byte)}));
  }
}

void checkMatches(RunState& run, const ResultFileMatches& matches) {
  if (!run.settings.check) return;
  using Problem = ResultFileMatches::Problem;
  if (matches.problem == Problem::kNoMatch)
    notice(run, formatMessage(kNoticeNoMatch, {shownText(run, matches.name)}));
  else if (matches.problem == Problem::kNoDirectory)
    notice(run, formatMessage(kNoticeNoDirectory, {shownText(run, matches.name), matches.reason}));
}

std::size_t checkFileStarted(RunState& run, const std::string& path) {
  run.check.files.push_back(shownText(run, path));
  return run.check.files.size() - 1;
}

void checkPiece(RunState& run, std::size_t file, std::size_t line, std::string_view piece) {
  const std::size_t nul = piece.find('\0');
  if (nul == std::string_view::npos) return;
  notice(run, formatMessage(kNoticeNul, {where(run, file, line), number(static_cast<long long>(nul + 1))}));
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
  text = splitLineEnd(text).text;
  if (!resemblesTableLine(text) || isRuleLine(text) || isOwnLabelLine(text)) return;
  const LayoutMiss miss = closestLayout(text);
  const std::string found = miss.found < 0 ? std::string(kNoticeLineEnd) : shownByte(miss.found);
  notice(run, formatMessage(kNoticeNotATableLine, {where(run, file, line), layoutName(miss.layout),
                                                   number(static_cast<long long>(miss.column + 1)),
                                                   expectation(miss.expected), found}));
}

void checkEntry(RunState& run, const ParseContext& context, const CheckedLines& lines, const EntryRecord& entry) {
  const std::string place = where(run, lines.file, lines.line);
  checkSaturation(run, place, entry, kFigureScore, entry.score, entry.credits);
  checkSaturation(run, place, entry, kFigureBaseScore, entry.baseScore, run.settings.baseCredits);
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
      reason = formatMessage(kNoticeTooFewBouts, {number(entry.bouts), number(s.minBouts)});
      break;
    case FilterFailure::kTooManyBouts:
      reason = formatMessage(kNoticeTooManyBouts, {number(entry.bouts), number(s.maxBouts)});
      break;
    default: reason = kNoticeNoPilot; break;
  }
  notice(run, formatMessage(kNoticeDropped, {where(run, file, line), entryName(run, entry), reason}));
  auto earlier = run.check.keySources.find(key);
  if (earlier == run.check.keySources.end()) return;
  notice(run, formatMessage(kNoticeEarlierGone, {where(run, earlier->second), entryName(run, entry), where(run, file, line)}));
  run.check.keySources.erase(earlier);
}

void checkFileEnd(RunState& run, std::size_t file, WatchedByteSource& source) {
  if (!source.endedByCtrlZ()) return;
  const uint64_t unread = source.bytesAfterCtrlZ();
  if (unread == 0) return;  // a Ctrl-Z as the last byte is the old end-of-file mark
  notice(run, formatMessage(kNoticeCtrlZ, {where(run, file, source.ctrlZLine()), number(static_cast<long long>(unread))}));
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
    notice(run, formatMessage(kNoticeUnusedCorrection,
                              {shownText(run, s.environmentFileName), number(static_cast<long long>(run.check.correctionLines[i])),
                               quotedName(record.owner), quotedName(record.pilot)}));
  }
  // Only the printed table cuts figures; CSV, JSON and the hand-off carry them whole.
  if (!s.outputProgram && s.tableFormat == TableFormat::kTable) {
    for (const EntryRecord* entry : entries)
      for (const CutFigure& figure : cutFigures(s.layout, *entry))
        notice(run, formatMessage(kNoticeCutFigure, {entryName(run, *entry), figure.label, figure.full, figure.shown}));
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
    notice(run, formatMessage(kNoticeSameName, {entryName(run, *entry), where(run, first), where(run, second)}));
  }
}

}  // namespace piyomaru
