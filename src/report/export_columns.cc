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

// Each value is set in place; its `shown` text only for the formats that
// people read.
void setNumber(ExportValue& v, long long value, bool forPeople) {
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  v.kind = ExportValue::kNumber;
  v.data.assign(digits, static_cast<std::size_t>(end - digits));
  if (forPeople) v.shown = v.data;
}

void setNone(ExportValue& v) {
  v.kind = ExportValue::kNone;
  v.data.clear();
  v.shown.clear();
}

// The shortest text that reads back as the same double, and `shownScale`
// times the value with three decimals; a value that is not finite has
// neither.
void setNumber(ExportValue& v, double value, double shownScale, bool forPeople) {
  if (!std::isfinite(value)) return setNone(v);
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  v.kind = ExportValue::kNumber;
  v.data.assign(buffer, static_cast<std::size_t>((ec == std::errc() ? end : buffer) - buffer));
  if (!forPeople) return;
  char shown[400];
  std::snprintf(shown, sizeof shown, "%.3f", value * shownScale);
  v.shown = shown;
}

void setName(ExportValue& v, std::string_view text, ConvertedNames& names, bool forPeople) {
  v.kind = ExportValue::kText;
  v.data = names.convert(trimTrailingBlanks(text));
  if (forPeople) v.shown = v.data;
}

// The grade as layout O shows it: 0 to 9, then A to Z.
void setGrade(ExportValue& v, int16_t value, bool forPeople) {
  setNumber(v, static_cast<long long>(value), forPeople);
  if (forPeople && value >= 0 && value <= 35)
    v.shown = std::string(1, static_cast<char>(value < 10 ? '0' + value : 'A' + value - 10));
}

}  // namespace

void exportValuesOf(const EntryRecord& entry, bool ranked, bool forPeople, ConvertedNames& names,
                    ExportValue (&values)[kExportColumnCount]) {
  if (ranked)
    setNumber(values[0], static_cast<long long>(entry.rank) + 1, forPeople);
  else
    setNone(values[0]);
  setName(values[1], entry.owner, names, forPeople);
  setName(values[2], entry.pilot, names, forPeople);
  setName(values[3], entry.knight, names, forPeople);
  setNumber(values[4], static_cast<long long>(entry.bouts), forPeople);
  setNumber(values[5], static_cast<long long>(entry.wins), forPeople);
  setGrade(values[6], entry.grade, forPeople);
  if (entry.recordExtra == -1)
    setNone(values[7]);
  else
    setNumber(values[7], static_cast<long long>(entry.recordExtra), forPeople);
  setNumber(values[8], static_cast<long long>(entry.credits), forPeople);
  setNumber(values[9], static_cast<long long>(entry.score), forPeople);
  setNumber(values[10], static_cast<long long>(entry.baseScore), forPeople);
  setNumber(values[11], entry.winRate, 100.0, forPeople);
  setNumber(values[12], entry.fuguchiri, 1.0, forPeople);
}

}  // namespace piyomaru
