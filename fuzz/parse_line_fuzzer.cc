// One line of a result file through parseResultLine, with a correction table
// and a quoted-entry state taken from the input.
//
// Input: a control byte, six bytes for each correction record, then the line.
//   control bits 0-1  number of correction records (0 to 3)
//   control bits 2-4  record i names the line's own owner and pilot columns
//                     when bit 2+i is set (so that it applies), else others
//   control bits 5-6  the quoted-entry state before the line (3 is no state
//                     the parser sets, and must be recovered from)
//   control bit 7     the A switch: quoted entries are not read
//   record bytes      boutsWraps, winsWraps, creditsWraps, 16 bits each, little-endian
// The line is cut at its first NUL, as the driver cuts every line it reads.
// There is no current stream: a record line's fields read as a file that has
// ended.

#include <string>
#include <string_view>

#include "entry_checks.h"
#include "fuzz_check.h"
#include "input/parse_result_line.h"
#include "input/test_lines.h"
#include "text/characters.h"
#include "text/fit_name.h"
#include "text/line_bytes.h"

namespace piyomaru::fuzz {
namespace {

constexpr std::size_t kMaxInput = 256;

int16_t read16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))); }

int16_t wrap16(int32_t value) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value))); }

// The line comes as it stands in a file: a CR before its (first) LF is part
// of its line end, which text mode reads as the LF alone.
std::string_view inTextMode(std::string_view line, std::string& buffer) {
  const std::size_t lf = line.find('\n');
  if (lf == std::string_view::npos || lf == 0 || line[lf - 1] != '\r') return line;
  buffer.assign(line);
  buffer.erase(lf - 1, 1);
  return buffer;
}

unsigned char lastCharOf(std::string_view line) {
  std::string buffer;
  return lastCharOfLine(inTextMode(line, buffer));
}

bool isQuotedLine(std::string_view line) {
  return !line.empty() && line[0] == '"' && lastCharOf(line) == '"';
}

}  // namespace
}  // namespace piyomaru::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace piyomaru;
  using namespace piyomaru::fuzz;
  if (size == 0 || size > kMaxInput) return 0;
  const uint8_t control = data[0];
  std::size_t pos = 1;

  const bool readQuotedEntries = (control & 0x80) == 0;
  BonusTable bonusTable;
  const int records = control & 3;
  std::size_t recordBytes = static_cast<std::size_t>(records) * 6;
  if (size < pos + recordBytes) return 0;
  const uint8_t* recordData = data + pos;
  pos += recordBytes;
  const std::string_view lineBytes(reinterpret_cast<const char*>(data + pos), size - pos);
  std::string_view line = lineBytes.substr(0, lineBytes.find('\0'));

  // The columns a correction is matched against: the wide line's owner and
  // pilot with their trailing blanks removed, before fitting.
  const std::string_view ownerColumn = trimTrailingBlanks(cutColumn(line, 6, 16));
  const std::string_view pilotColumn = trimTrailingBlanks(cutColumn(line, 23, 18));
  for (int i = 0; i < records; ++i) {
    BonusRecord record;
    const bool matches = (control >> (2 + i)) & 1;
    record.owner = matches ? std::string(ownerColumn) : std::string(ownerColumn) + "x";
    record.pilot = matches ? std::string(pilotColumn) : std::string(pilotColumn.substr(0, pilotColumn.size() / 2));
    record.boutsWraps = read16(recordData + 6 * i);
    record.winsWraps = read16(recordData + 6 * i + 2);
    record.creditsWraps = read16(recordData + 6 * i + 4);
    bonusTable.push_back(record);
  }

  const ParseContext context{ParseOptions{readQuotedEntries, bonusTable}};
  EntryParserState state;
  state.quotedState = static_cast<QuotedState>((control >> 5) & 3);
  if (stage(state) == 1 || stage(state) == 2) {
    state.pendingEntry.credits = 1500;
    if (stage(state) == 2) state.pendingEntry.owner = fitName(14, "PENDING");
  }
  const int16_t stateBefore = stage(state);
  const EntryRecord pendingBefore = state.pendingEntry;

  // The same line through the form that builds into an entry of the caller's,
  // here one left over from an earlier line: the same entry, or the old one untouched.
  EntryParserState reusedState = state;
  EntryRecord reused;
  reused.owner = "an owner of an earlier line";
  reused.knight = "K";
  reused.bouts = 99;
  reused.recordExtra = 7;
  const EntryRecord reusedBefore = reused;
  const bool built = parseResultLine(line, context, reusedState, nullptr, &reused);

  const std::optional<EntryRecord> entry = piyomaru::test_lines::parseFresh(line, context, state, nullptr);
  FUZZ_CHECK(built == entry.has_value());
  FUZZ_CHECK(sameEntry(reused, built ? *entry : reusedBefore));
  FUZZ_CHECK(stage(reusedState) == stage(state));
  FUZZ_CHECK(sameEntry(reusedState.pendingEntry, state.pendingEntry));
  // Only a line that is read as a quoted line may leave a state of its own.
  if (readQuotedEntries || stateBefore <= 2) FUZZ_CHECK(stage(state) >= 0 && stage(state) <= 2);

  // The line as a table line alone: no corrections, no quoted entries.
  const BonusTable noCorrections;
  const ParseContext plainContext{ParseOptions{false, noCorrections}};
  EntryParserState plainState;
  const std::optional<EntryRecord> plain = piyomaru::test_lines::parseFresh(line, plainContext, plainState, nullptr);
  if (plain) {
    // A table line: it ends any quoted entry under way.
    FUZZ_CHECK(entry.has_value());
    FUZZ_CHECK(line.size() >= 71);
    FUZZ_CHECK(stage(state) == 0);
    checkParsedEntry(*entry);
    const bool wide = entry->recordExtra == -1 && line.size() >= 79 && line[78] == '|' && line[59] == '|';
    if (wide) {
      FUZZ_CHECK(entry->owner.size() == 14);
      FUZZ_CHECK(entry->pilot.size() == 16);
      FUZZ_CHECK(entry->knight.size() == 16);
    }
    // The corrections change bouts, wins and credits alone, by the sums of
    // the records that apply; only a wide line takes them.
    EntryRecord expected = *plain;
    if (wide) {
      for (const BonusRecord& bonus : bonusTable) {
        if (bonus.owner != ownerColumn || bonus.pilot != pilotColumn) continue;
        expected.bouts = wrap16(expected.bouts + 100 * bonus.boutsWraps);
        expected.wins = wrap16(expected.wins + 100 * bonus.winsWraps);
        expected.credits = static_cast<int32_t>(static_cast<uint32_t>(expected.credits) +
                                                static_cast<uint32_t>(100000 * static_cast<int64_t>(bonus.creditsWraps)));
      }
    }
    EntryRecord actual = *entry;
    FUZZ_CHECK(actual.owner == expected.owner && actual.pilot == expected.pilot && actual.knight == expected.knight);
    FUZZ_CHECK(actual.bouts == expected.bouts && actual.wins == expected.wins && actual.credits == expected.credits);
    FUZZ_CHECK(actual.grade == expected.grade && actual.recordExtra == expected.recordExtra);
    return 0;
  }

  if (!readQuotedEntries) {
    FUZZ_CHECK(!entry);
    FUZZ_CHECK(stage(state) == stateBefore);
    return 0;
  }
  switch (stateBefore) {
    case 0:
      FUZZ_CHECK(!entry);
      if (stage(state) == 1) {
        // A credits line: it starts with a digit or "-" and holds one comma.
        std::string buffer;
        FUZZ_CHECK(inTextMode(line, buffer).size() >= 3);
        FUZZ_CHECK((line[0] >= '0' && line[0] <= '9') || line[0] == '-');
        FUZZ_CHECK(countChar(',', line) == 1);
        FUZZ_CHECK(lastCharOf(line) >= '0' && lastCharOf(line) <= '9');
        FUZZ_CHECK(state.pendingEntry.owner.empty());
      } else {
        FUZZ_CHECK(stage(state) == 0);
      }
      break;
    case 1:
      FUZZ_CHECK(!entry);
      FUZZ_CHECK(stage(state) == (isQuotedLine(line) ? 2 : 1));
      FUZZ_CHECK(state.pendingEntry.credits == pendingBefore.credits);
      if (stage(state) == 2) FUZZ_CHECK(state.pendingEntry.owner.size() == 14);
      break;
    case 2:
      if (!isQuotedLine(line)) {
        FUZZ_CHECK(!entry);
        FUZZ_CHECK(stage(state) == 2);
        break;
      }
      // The record line: with the file ended, every field reads as empty.
      FUZZ_CHECK(entry.has_value());
      FUZZ_CHECK(stage(state) == 0);
      checkParsedEntry(*entry);
      FUZZ_CHECK(entry->owner == pendingBefore.owner);
      FUZZ_CHECK(entry->credits == pendingBefore.credits);
      FUZZ_CHECK(entry->pilot == std::string(16, ' '));
      FUZZ_CHECK(entry->knight == std::string(16, ' '));
      FUZZ_CHECK(entry->bouts == 0 && entry->wins == 0 && entry->grade == 0 && entry->recordExtra == 0);
      break;
    default:
      // No state the parser sets: it starts over without an entry.
      FUZZ_CHECK(!entry);
      FUZZ_CHECK(stage(state) == 0);
      break;
  }
  return 0;
}
