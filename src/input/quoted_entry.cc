#include "input/quoted_entry.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/memory_byte_source.h"
#include "text/characters.h"
#include "text/decimal.h"
#include "text/field_reader.h"
#include "text/fit_name.h"
#include "text/line_bytes.h"
#include "text/sjis.h"

namespace piyomaru {
namespace {

// The fields of an entry after its record line: one skipped, the pilot, four
// skipped, then the fourth record figure, wins, bouts and grade; 325 more;
// the knight; and the last 21.
constexpr char kPilotAndRecordFormat[] = "*s****dddd";
constexpr int kFieldsBeforeKnight = 325;
constexpr char kKnightFormat[] = "s";
constexpr int kFieldsAfterKnight = 21;

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The last character of a line: the byte before its line end (its last byte
// when it has none), 0 when the line is empty or begins with its line end.
unsigned char lastChar(const LineText& split) {
  return split.text.empty() ? 0 : static_cast<unsigned char>(split.text.back());
}

// The first comma of `line`, found walking by characters so that the second
// byte of a double-byte character is never taken for one; the line's length
// when it has none.
std::size_t findComma(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] != ',') i += isLeadByte(line[i]) ? 2 : 1;
  return std::min(i, line.size());
}

// The credits of a credits line, such as "1200,300": the sum of the numbers
// before and after its one comma, wrapping in 32 bits. Nothing when the line
// is no credits line: shorter than 3 bytes with its line end, not starting
// with a digit or "-", not ending in a digit, with more or fewer than one
// comma, or negative before the comma.
std::optional<int32_t> creditsOfLine(std::string_view line) {
  if (line.empty() || (!isDigit(static_cast<unsigned char>(line[0])) && line[0] != '-')) return std::nullopt;
  const LineText split = splitLineEnd(line);
  if (split.length < 3) return std::nullopt;
  if (!isDigit(lastChar(split))) return std::nullopt;
  if (countChar(',', line) != 1) return std::nullopt;
  const std::size_t comma = findComma(line);
  const int32_t before = parseDecimal(line.substr(0, comma));
  if (before < 0) return std::nullopt;
  // The line end stops the conversion like any other byte that is no digit.
  const int32_t after = parseDecimal(line.substr(comma + 1));
  return static_cast<int32_t>(static_cast<uint32_t>(before) + static_cast<uint32_t>(after));
}

// An owner line or a record line: a text between double quotes.
bool isQuotedLine(std::string_view line) { return !line.empty() && line[0] == '"' && lastChar(splitLineEnd(line)) == '"'; }

// The text of a quoted line without its opening quote, its closing quote and
// its line end. A line of one quote (and its line end) has the empty text:
// there the opening quote is also the last character.
std::string_view textOfQuotedLine(std::string_view line) {
  const LineText split = splitLineEnd(line);
  return split.text.size() >= 2 ? split.text.substr(1, split.text.size() - 2) : std::string_view();
}

std::string fittedText(const std::optional<std::string>& text) {
  // A field without a quoted text counts as the empty text.
  return fitName(16, text ? std::string_view(*text) : std::string_view());
}

// Reads the fields after the record line into the entry under way and hands
// the entry over. The fields are read whatever they hold: past the end of the
// file each one reads as empty.
EntryRecord finishEntry(EntryParserState& state, TextStream& stream) {
  EntryRecord entry = std::move(state.pendingEntry);
  abandonQuotedEntry(state);

  std::optional<std::string> pilot;
  readFields(stream, kPilotAndRecordFormat, {&pilot, &entry.recordExtra, &entry.wins, &entry.bouts, &entry.grade});
  entry.pilot = fittedText(pilot);
  skipFields(kFieldsBeforeKnight, stream);
  std::optional<std::string> knight;
  readFields(stream, kKnightFormat, {&knight});
  entry.knight = fittedText(knight);
  skipFields(kFieldsAfterKnight, stream);
  // Quoted entries hold their figures whole: no overflow correction applies.
  return entry;
}

}  // namespace

std::optional<EntryRecord> parseQuotedLine(std::string_view line, EntryParserState& state,
                                           TextStream* currentStream) {
  switch (state.quotedState) {
    case QuotedState::kNoEntry:
      if (std::optional<int32_t> credits = creditsOfLine(line)) {
        state.pendingEntry = EntryRecord();
        state.pendingEntry.credits = *credits;
        state.quotedState = QuotedState::kAwaitingOwner;
      }
      return std::nullopt;

    case QuotedState::kAwaitingOwner:
      if (isQuotedLine(line)) {
        state.pendingEntry.owner = fitName(14, textOfQuotedLine(line));
        state.quotedState = QuotedState::kAwaitingRecord;
      }
      return std::nullopt;

    case QuotedState::kAwaitingRecord:
      // The record line's own text is not kept: it marks where the fields begin.
      if (!isQuotedLine(line)) return std::nullopt;
      if (currentStream) return finishEntry(state, *currentStream);
      {
        // Without a stream the fields read as those of a file that has ended.
        MemoryByteSource ended{std::string()};
        TextStream none(ended);
        return finishEntry(state, none);
      }

    default:
      // No other state is ever set; start over as with no entry under way.
      abandonQuotedEntry(state);
      return std::nullopt;
  }
}

}  // namespace piyomaru
