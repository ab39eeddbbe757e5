#include "input/parse_result_line.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "input/quoted_entry.h"
#include "input/table_layouts.h"
#include "text/characters.h"
#include "text/decimal.h"
#include "text/fit_name.h"
#include "text/line_bytes.h"

namespace piyomaru {
namespace {

// The tests of one layout for the bytes of a group, one mask per byte kind.
struct GroupKinds {
  std::array<unsigned char, 16> bar{}, digit{}, space{}, hyphen{}, untested{};
};

template <const auto& tests, std::size_t window>
constexpr GroupKinds groupKinds() {
  GroupKinds kinds;
  kinds.untested.fill(0xFF);
  for (const ColumnTest& test : tests) {
    if (test.column < window || test.column >= window + 16) continue;
    const std::size_t i = test.column - window;
    kinds.untested[i] = 0;
    if (static_cast<unsigned>(test.what) & kBarByte) kinds.bar[i] = 0xFF;
    if (static_cast<unsigned>(test.what) & kDigitByte) kinds.digit[i] = 0xFF;
    if (static_cast<unsigned>(test.what) & kSpaceByte) kinds.space[i] = 0xFF;
    if (static_cast<unsigned>(test.what) & kHyphenByte) kinds.hyphen[i] = 0xFF;
  }
  return kinds;
}

template <const auto& tests, std::size_t window>
constexpr GroupKinds kGroupKinds = groupKinds<tests, window>();

// The tests of a layout after its first three that lie outside its group.
constexpr bool inGroup(const ColumnTest& test, std::size_t window) {
  return test.column >= window && test.column < window + 16;
}

template <const auto& tests, std::size_t window>
constexpr std::size_t restCount() {
  std::size_t n = 0;
  for (std::size_t i = 3; i < std::size(tests); ++i) n += inGroup(tests[i], window) ? 0 : 1;
  return n;
}

template <const auto& tests, std::size_t window>
constexpr std::array<ColumnTest, restCount<tests, window>()> restTests() {
  std::array<ColumnTest, restCount<tests, window>()> rest{};
  std::size_t n = 0;
  for (std::size_t i = 3; i < std::size(tests); ++i)
    if (!inGroup(tests[i], window)) rest[n++] = tests[i];
  return rest;
}

template <const auto& tests, std::size_t window>
constexpr auto kRestTests = restTests<tests, window>();

// True when each of the 16 bytes at `p` is of a kind that its column accepts.
inline bool passesGroup(const char* p, const GroupKinds& kinds) {
  using Bytes = unsigned char __attribute__((vector_size(16)));
  auto load = [](const void* from) {
    Bytes v;
    std::memcpy(&v, from, 16);
    return v;
  };
  // A comparison gives each byte all ones where it holds.
  auto is = [](auto holds) { return reinterpret_cast<Bytes>(holds); };
  auto all = [](char c) { return Bytes{} + static_cast<unsigned char>(c); };
  const Bytes v = load(p);
  const Bytes ok = (is(v == all('|')) & load(kinds.bar.data())) |
                   (is(static_cast<Bytes>(v - all('0')) <= all(9)) & load(kinds.digit.data())) |
                   (is(v == all(' ')) & load(kinds.space.data())) | (is(v == all('-')) & load(kinds.hyphen.data())) |
                   load(kinds.untested.data());
  uint64_t low, high;
  std::memcpy(&low, &ok, 8);
  std::memcpy(&high, reinterpret_cast<const char*>(&ok) + 8, 8);
  return (low & high) == ~uint64_t{0};
}

// The tests of a layout, bars first: a line of another kind (a title, a rule,
// a line of another layout) mostly fails on one of the first three of them,
// which turn it away at once. The rest are met mostly by lines that pass
// them all, so they are gathered without a branch each. The tests are a
// template argument, so that each layout's tests are laid out with their
// columns as constants.
// A line comes as it stands in the file: where its line end is a CR LF, the
// CR stands where text mode reads the LF. Neither byte is of a kind that
// any test accepts, so a line judges the same either way.
//
// The figure columns of a layout lie close together: the tests of the 16
// columns from `window` on are made on all 16 bytes at once, each byte's
// kinds found by comparisons of the whole group and matched against the
// kinds that each column accepts (every kind for a column without a test).
template <const auto& tests, std::size_t window>
bool passesAll(std::string_view line) {
  constexpr std::size_t kLastColumn = lastColumn(tests);
  constexpr std::size_t kQuickTests = 3;
  static_assert(std::size(tests) > kQuickTests);
  static_assert(window + 16 <= kLastColumn + 1, "the group lies within the line");
  if (line.size() <= kLastColumn) return false;
  auto passes = [&line](const ColumnTest& test) {
    return (kByteKinds[static_cast<unsigned char>(line[test.column])] & test.what) != 0;
  };
  for (std::size_t i = 0; i < kQuickTests; ++i)
    if (!passes(tests[i])) return false;
  // The rest are ANDed bitwise, so they cost no branch each.
  constexpr auto& rest = kRestTests<tests, window>;
  const bool all = [&]<std::size_t... i>(std::index_sequence<i...>) {
    return (1u & ... & static_cast<unsigned>(passes(rest[i]))) != 0;
  }(std::make_index_sequence<rest.size()>());
  return all && passesGroup(line.data() + window, kGroupKinds<tests, window>);
}

// Fields are cut by 1-based byte column and count, as the layouts list them.
// A line that passed a layout's tests reaches past every field of that
// layout (each layout tests a bar after its last field), so the cut needs
// none of the clipping that cutColumn does for any column and count.
std::string_view field(std::string_view line, int startColumn, int count) {
  return std::string_view(line.data() + (startColumn - 1), static_cast<std::size_t>(count));
}

int16_t decimal16(std::string_view line, int startColumn, int count) {
  return low16(parseDecimal(field(line, startColumn, count)));
}

// A figure column that the layout's tests have found to hold digits and
// spaces only, a digit last.
template <int startColumn, int count>
int32_t figure(std::string_view line) {
  return parseDigitsAndSpaces<count>(line.data() + (startColumn - 1));
}

template <int startColumn, int count>
int16_t figure16(std::string_view line) {
  return low16(figure<startColumn, count>(line));
}

std::string_view trimmedColumn(std::string_view line, int startColumn, int count) {
  return trimTrailingBlanks(field(line, startColumn, count));
}

int16_t add16(int16_t a, int32_t b) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)));
}

// Adds back the hundreds and hundred-thousands that the wide line's columns
// could not hold, for every correction of the entry's owner and pilot, in
// the order of the environment file.
void applyCorrections(EntryRecord& entry, std::string_view ownerColumn, std::string_view pilotColumn,
                      const CorrectionIndex& corrections) {
  forEachCorrection(corrections, ownerColumn, pilotColumn, [&entry](const BonusRecord& bonus) {
    entry.bouts = add16(entry.bouts, static_cast<int16_t>(static_cast<uint16_t>(100u * static_cast<uint16_t>(bonus.boutsWraps))));
    entry.wins = add16(entry.wins, static_cast<int16_t>(static_cast<uint16_t>(100u * static_cast<uint16_t>(bonus.winsWraps))));
    entry.credits = static_cast<int32_t>(static_cast<uint32_t>(entry.credits) +
                                         100000u * static_cast<uint32_t>(static_cast<int32_t>(bonus.creditsWraps)));
  });
}

// The readers fill every field that a line gives into an entry whose names
// may hold earlier texts: assigning keeps their storage.
// A trimmed name column fitted to `width`, through `cache` where there is one.
template <int width, typename Text>
void fitTrimmed(std::string_view column, Text* out, FitCache* cache) {
  if (cache) {
    fitColumn<width>(column.data(), column.size(), out, *cache);
  } else {
    fitColumn<width>(column.data(), column.size(), out);
  }
}

// With `withOwner` false, the owner is left as the entry holds it.
template <bool withOwner>
void readWideLine(std::string_view line, const CorrectionIndex& corrections, EntryRecord& entry,
                  FitCache* cache = nullptr) {
  const std::string_view ownerColumn = trimmedColumn(line, 6, 16);
  const std::string_view pilotColumn = trimmedColumn(line, 23, 18);
  // Every name column of a wide line has 16 bytes of the line from its start.
  if constexpr (withOwner) fitTrimmed<14>(ownerColumn, &entry.owner, cache);
  fitTrimmed<16>(pilotColumn, &entry.pilot, cache);
  fitTrimmed<16>(trimmedColumn(line, 42, 18), &entry.knight, cache);
  entry.bouts = figure16<61, 2>(line);
  entry.wins = figure16<64, 2>(line);
  // The grade character: "0" to "9" are 0 to 9, "A" to "Z" are 10 to 35.
  signed char c = static_cast<signed char>(line[66]);
  entry.grade = static_cast<int16_t>(c <= '9' ? c - 48 : c - 55);
  entry.credits = figure<69, 5>(line);
  entry.recordExtra = -1;
  applyCorrections(entry, ownerColumn, pilotColumn, corrections);
}

template <bool withOwner>
void readStandardLine(std::string_view line, EntryRecord& entry) {
  if constexpr (withOwner) copyName(trimmedColumn(line, 6, 14), &entry.owner);
  // "死" in the rank column marks a knight whose pilot has died.
  bool pilotDead = line[1] == '\x8E' && line[2] == '\x80';
  if (pilotDead) {
    entry.pilot.clear();
  } else {
    copyName(trimmedColumn(line, 21, 16), &entry.pilot);
  }
  copyName(trimmedColumn(line, 38, 16), &entry.knight);
  entry.bouts = figure16<55, 3>(line);
  entry.wins = figure16<58, 3>(line);
  entry.grade = figure16<61, 2>(line);
  entry.recordExtra = line[62] == '-' ? int16_t{-1} : decimal16(line, 63, 2);
  entry.credits = figure<66, 5>(line);
}

template <bool withOwner>
void readUnrankedLine(std::string_view line, EntryRecord& entry, FitCache* cache = nullptr) {
  if constexpr (withOwner) fitTrimmed<14>(trimmedColumn(line, 1, 16), &entry.owner, cache);
  copyName(trimmedColumn(line, 18, 16), &entry.pilot);
  copyName(trimmedColumn(line, 35, 16), &entry.knight);
  entry.bouts = figure16<52, 3>(line);
  entry.wins = figure16<56, 3>(line);
  entry.grade = figure16<60, 3>(line);
  entry.credits = figure<64, 7>(line);
  entry.recordExtra = -1;
}

// The bouts of a wide line with the hundreds that its corrections add back
// (`ownerHash` the hash of its owner column).
int16_t correctedWideBouts(std::string_view line, std::string_view ownerColumn, uint32_t ownerHash,
                           const CorrectionIndex& corrections) {
  int16_t bouts = figure16<61, 2>(line);
  // The pilot column is trimmed only for an owner that may have corrections.
  if (!mayHaveCorrections(corrections, ownerHash)) return bouts;
  forEachCorrection(corrections, ownerColumn, ownerHash, trimmedColumn(line, 23, 18), [&bouts](const BonusRecord& bonus) {
    bouts = add16(bouts, static_cast<int16_t>(static_cast<uint16_t>(100u * static_cast<uint16_t>(bonus.boutsWraps))));
  });
  return bouts;
}

using Bytes16 = unsigned char __attribute__((vector_size(16)));

// The key of the name that keeps the first `n` (at most 14) bytes of the 16
// at `column`, padded with spaces to `padTo` bytes (0: not padded).
template <std::size_t padTo>
NameKey columnKey(const char* column, std::size_t n) {
  static_assert(padTo <= 14);
  constexpr Bytes16 kIndex = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  auto all = [](std::size_t c) { return Bytes16{} + static_cast<unsigned char>(c); };
  auto is = [](auto holds) { return reinterpret_cast<Bytes16>(holds); };
  Bytes16 v;
  std::memcpy(&v, column, 16);
  const Bytes16 kept = is(kIndex < all(n));
  const Bytes16 padding = is(kIndex < all(padTo)) & ~kept;
  const std::size_t length = padTo > n ? padTo : n;
  const Bytes16 key = (v & kept) | (all(' ') & padding) | (is(kIndex == all(15)) & all(length));
  // Taken out of the vector as its two words: a key stored whole and read
  // back as two words would wait for the store.
  using Words = uint64_t __attribute__((vector_size(16)));
  const Words words = reinterpret_cast<Words>(key);
  const uint64_t low = words[0], high = words[1];
  NameKey out;
  std::memcpy(out.bytes, &low, 8);
  std::memcpy(out.bytes + 8, &high, 8);
  return out;
}

// The key of an over-long owner column (15 or 16 bytes once trimmed) fitted
// to 14, looked up by the column's two words. Out of line: most owners fit.
[[gnu::noinline]] NameKey overlongOwnerKey(const char* column, std::size_t n, KeyNames* names) {
  uint64_t words[2];
  std::memcpy(words, column, 16);
  // The bytes past the name in the second word made zeros.
  const unsigned past = 8 * static_cast<unsigned>(16 - n);
  words[1] &= std::endian::native == std::endian::little ? ~uint64_t{0} >> past : ~uint64_t{0} << past;
  if (!names->owners) names->owners = std::make_unique<KeyNames::OwnerCell[]>(KeyNames::kOwnerCells);
  const uint32_t hash = name_hash::hashWords(words[0], words[1], static_cast<uint32_t>(n));
  KeyNames::OwnerCell* pair = &names->owners[hash & (KeyNames::kOwnerCells - 2)];
  auto holds = [&](const KeyNames::OwnerCell& cell) {
    return cell.length == n && cell.column[0] == words[0] && cell.column[1] == words[1];
  };
  auto keyOf = [](const KeyNames::OwnerCell& cell) { return nameKeyOf(std::string_view(cell.fitted, 14)); };
  if (holds(pair[0])) return keyOf(pair[0]);
  if (holds(pair[1])) return keyOf(pair[1]);
  fitTrimmed<14>(std::string_view(column, n), &names->owner, &names->fits);
  pair[1] = pair[0];
  pair[0].column[0] = words[0];
  pair[0].column[1] = words[1];
  std::memcpy(pair[0].fitted, names->owner.data(), 14);
  pair[0].length = static_cast<uint8_t>(n);
  return keyOf(pair[0]);
}

// The key of an owner column of 16 bytes, `n` bytes long once trimmed, fitted to 14.
NameKey fittedOwnerKey(const char* column, std::size_t n, KeyNames* names) {
  return n <= 14 ? columnKey<14>(column, n) : overlongOwnerKey(column, n, names);
}

// The table-line layouts, tried in order; false when the line is none of them.
bool readTableLine(std::string_view line, const CorrectionIndex& corrections, EntryRecord& entry) {
  const TableLayout layout = tableLayoutOf(line);
  if (layout == TableLayout::kNone) return false;
  readTableLine(line, layout, corrections, &entry);
  return true;
}

}  // namespace

TableLayout tableLayoutOf(std::string_view line) {
  // The layouts exclude one another, so two bytes tell which one a line may
  // be: column 59 is a bar in a wide line alone, and column 0 is a bar in a
  // wide or standard line (an unranked line does not test it).
  if (line.size() <= 70) return TableLayout::kNone;
  if (line[0] == '|') {
    if (line[59] == '|') return passesAll<kWideTests, 59>(line) ? TableLayout::kWide : TableLayout::kNone;
    if (passesAll<kStandardTests, 55>(line)) return TableLayout::kStandard;
  }
  if (passesAll<kUnrankedTests, 55>(line)) return TableLayout::kUnranked;
  return TableLayout::kNone;
}

void readTableLine(std::string_view line, TableLayout layout, const CorrectionIndex& corrections,
                   EntryRecord* entry) {
  switch (layout) {
    case TableLayout::kWide: readWideLine<true>(line, corrections, *entry); break;
    case TableLayout::kStandard: readStandardLine<true>(line, *entry); break;
    case TableLayout::kUnranked: readUnrankedLine<true>(line, *entry); break;
    case TableLayout::kNone: break;
  }
}

void readTableLineBesidesOwner(std::string_view line, TableLayout layout, const CorrectionIndex& corrections,
                               EntryRecord* entry, FitCache& cache) {
  switch (layout) {
    case TableLayout::kWide: readWideLine<false>(line, corrections, *entry, &cache); break;
    case TableLayout::kStandard: readStandardLine<false>(line, *entry); break;
    case TableLayout::kUnranked: readUnrankedLine<false>(line, *entry); break;
    case TableLayout::kNone: break;
  }
}

TableLineKey readTableLineKey(std::string_view line, TableLayout layout, const CorrectionIndex& corrections,
                              bool withPilot, KeyNames* names) {
  TableLineKey key;
  switch (layout) {
    case TableLayout::kWide: {
      const std::string_view ownerColumn = trimmedColumn(line, 6, 16);
      fitTrimmed<14>(ownerColumn, &names->owner, &names->fits);
      key.owner = names->owner;
      if (withPilot) {
        fitTrimmed<16>(trimmedColumn(line, 23, 18), &names->pilot, &names->fits);
        key.pilot = names->pilot;
      }
      key.bouts = correctedWideBouts(line, ownerColumn, hashName(ownerColumn), corrections);
      break;
    }
    case TableLayout::kStandard:
      key.owner = trimmedColumn(line, 6, 14);
      if (withPilot && !(line[1] == '\x8E' && line[2] == '\x80')) key.pilot = trimmedColumn(line, 21, 16);
      key.bouts = figure16<55, 3>(line);
      break;
    case TableLayout::kUnranked: {
      fitTrimmed<14>(trimmedColumn(line, 1, 16), &names->owner, &names->fits);
      key.owner = names->owner;
      if (withPilot) key.pilot = trimmedColumn(line, 18, 16);
      key.bouts = figure16<52, 3>(line);
      break;
    }
    case TableLayout::kNone: break;
  }
  return key;
}

TableLineOwner readWideLineOwner(std::string_view line, const CorrectionIndex& corrections, KeyNames* names) {
  TableLineOwner key;
  const char* column = line.data() + 5;
  const std::size_t n = trimmedColumnLength<16>(column);
  key.owner = fittedOwnerKey(column, n, names);
  // The corrections are looked up by the owner column as it stands, trimmed.
  const std::string_view ownerColumn(column, n);
  const uint32_t columnHash = n <= 14 ? hashNameKey(columnKey<0>(column, n)) : hashName(ownerColumn);
  key.corrected = mayHaveCorrections(corrections, columnHash);
  key.bouts = key.corrected ? correctedWideBouts(line, ownerColumn, columnHash, corrections) : figure16<61, 2>(line);
  return key;
}

TableLineOwner readStandardLineOwner(std::string_view line) {
  TableLineOwner key;
  const char* column = line.data() + 5;
  key.owner = columnKey<0>(column, trimmedColumnLength<14>(column));
  key.bouts = figure16<55, 3>(line);
  return key;
}

TableLineOwner readUnrankedLineOwner(std::string_view line, KeyNames* names) {
  TableLineOwner key;
  key.owner = fittedOwnerKey(line.data(), trimmedColumnLength<16>(line.data()), names);
  key.bouts = figure16<52, 3>(line);
  return key;
}

std::string_view readTableLinePilot(std::string_view line, TableLayout layout, KeyNames* names) {
  switch (layout) {
    case TableLayout::kWide:
      fitTrimmed<16>(trimmedColumn(line, 23, 18), &names->pilot, &names->fits);
      return names->pilot;
    case TableLayout::kStandard:
      if (line[1] == '\x8E' && line[2] == '\x80') return {};
      return trimmedColumn(line, 21, 16);
    case TableLayout::kUnranked: return trimmedColumn(line, 18, 16);
    case TableLayout::kNone: break;
  }
  return {};
}

bool isWideLine(std::string_view line) { return passesAll<kWideTests, 59>(line); }

WideLineKey wideLineCorrectionKey(std::string_view line) {
  return WideLineKey{trimTrailingBlanks(cutColumn(line, 6, 16)), trimTrailingBlanks(cutColumn(line, 23, 18))};
}

bool parseResultLine(std::string_view line, const ParseContext& context, EntryParserState& state,
                     TextStream* currentStream, EntryRecord* entry) {
  if (readTableLine(line, context.corrections, *entry)) {
    // A table line ends any quoted entry under way; that entry is lost.
    if (state.quotedState != QuotedState::kNoEntry) abandonQuotedEntry(state);
    return true;
  }
  // The quoted record format is read only while it is switched on.
  if (!context.readQuotedEntries) return false;
  std::optional<EntryRecord> quoted = parseQuotedLine(line, state, currentStream);
  if (!quoted) return false;
  *entry = std::move(*quoted);
  return true;
}

}  // namespace piyomaru
