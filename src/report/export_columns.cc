#include "report/export_columns.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/transcode.h"
#include "report/table_texts.h"
#include "text/characters.h"

namespace piyomaru {

// The table's own labels where it has one (順, the names, Ｃr, 賞金, 基, 勝率,
// ﾌｸﾞﾁﾘ); the record's four figures share one label there, 戦績, and take
// the names the notices give them.
const ExportColumn kExportColumns[kExportColumnCount] = {
    {"rank", kHeadingRank, true},
    {"owner", kHeadingOwner, false},
    {"pilot", kHeadingPilot, false},
    {"knight", kHeadingKnight, false},
    {"bouts", kFigureBouts, true},
    {"wins", kFigureWins, true},
    {"grade", kFigureGrade, true},
    {"extra", kFigureRecordExtra, true},
    {"credits", kFigureCredits, true},
    {"score", kHeadingScore, true},
    {"baseScore", kHeadingBaseScore, true},
    {"winRate", kFigureWinRate, true},
    {"fuguchiri", kFigureFuguchiri, true},
};

namespace {

ExportValue number(long long value) {
  std::string text = std::to_string(value);
  return {ExportValue::kNumber, text, text};
}

ExportValue none() { return {ExportValue::kNone, "", ""}; }

// The shortest text that reads back as the same double, and `shownScale`
// times the value with three decimals; a value that is not finite has
// neither.
ExportValue number(double value, double shownScale) {
  if (!std::isfinite(value)) return none();
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  char shown[400];
  std::snprintf(shown, sizeof shown, "%.3f", value * shownScale);
  return {ExportValue::kNumber, std::string(buffer, ec == std::errc() ? end : buffer), shown};
}

ExportValue name(const std::string& text, Cp932TextsToUtf8& utf8) {
  std::string converted = utf8.convert(trimTrailingBlanks(text));
  return {ExportValue::kText, converted, converted};
}

// The grade as layout O shows it: 0 to 9, then A to Z.
ExportValue grade(int16_t value) {
  ExportValue v = number(static_cast<long long>(value));
  if (value >= 0 && value <= 35) v.shown = std::string(1, static_cast<char>(value < 10 ? '0' + value : 'A' + value - 10));
  return v;
}

}  // namespace

void exportValuesOf(const EntryRecord& entry, bool ranked, Cp932TextsToUtf8& utf8,
                    ExportValue (&values)[kExportColumnCount]) {
  values[0] = ranked ? number(static_cast<long long>(entry.rank) + 1) : none();
  values[1] = name(entry.owner, utf8);
  values[2] = name(entry.pilot, utf8);
  values[3] = name(entry.knight, utf8);
  values[4] = number(static_cast<long long>(entry.bouts));
  values[5] = number(static_cast<long long>(entry.wins));
  values[6] = grade(entry.grade);
  values[7] = entry.recordExtra == -1 ? none() : number(static_cast<long long>(entry.recordExtra));
  values[8] = number(static_cast<long long>(entry.credits));
  values[9] = number(static_cast<long long>(entry.score));
  values[10] = number(static_cast<long long>(entry.baseScore));
  values[11] = number(entry.winRate, 100.0);
  values[12] = number(entry.fuguchiri, 1.0);
}

}  // namespace piyomaru
