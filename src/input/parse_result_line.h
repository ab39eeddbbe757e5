#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/bonus_record.h"
#include "core/entry_record.h"
#include "input/correction_index.h"
#include "input/table_layouts.h"
#include "text/fit_name.h"
#include "text/name_index.h"
#include "text/text_stream.h"

namespace piyomaru {

/// How far a quoted entry has come: none under way, its credits line read
/// (the owner line is awaited), its owner line read (the record line is awaited).
enum class QuotedState : int16_t { kNoEntry = 0, kAwaitingOwner = 1, kAwaitingRecord = 2 };

/// The entry parser's memory across lines: how far a quoted entry has come
/// and the entry under construction. It lives for the whole run, across
/// result files.
struct EntryParserState {
  QuotedState quotedState = QuotedState::kNoEntry;
  EntryRecord pendingEntry;
};

/// Gives up the quoted entry under way, if any: it is lost.
inline void abandonQuotedEntry(EntryParserState& state) {
  state.quotedState = QuotedState::kNoEntry;
  state.pendingEntry = EntryRecord();
}

/// The run's options that the parser reads besides the line.
struct ParseOptions {
  bool readQuotedEntries = true;
  const BonusTable& bonusTable;  ///< the overflow corrections of wide lines
};

/// What the parser reads besides the line. The correction table is indexed
/// when the context is made, and must not change after that.
struct ParseContext {
  explicit ParseContext(const ParseOptions& options)
      : readQuotedEntries(options.readQuotedEntries), corrections(options.bonusTable) {}

  bool readQuotedEntries;
  CorrectionIndex corrections;
};

/// Builds an entry from one line of a result file (its text up to any NUL,
/// line end included when it has one, as it stands in the file: an LF or a
/// CR LF, which reads as one LF): a wide, standard or unranked table
/// line, or the last line of a quoted entry, whose remaining fields are read
/// from `currentStream`. The entry is built in `*entry`, reusing the storage
/// of the names it holds; it holds what the line gives, its derived figures
/// are left to the scoring. False, with `*entry` left as it was, for every
/// other line.
bool parseResultLine(std::string_view line, const ParseContext& context, EntryParserState& state,
                     TextStream* currentStream, EntryRecord* entry);

/// The table-line layout that a line (as `parseResultLine` takes it) passes.
TableLayout tableLayoutOf(std::string_view line);

/// The fields of a table line of `layout` into `*entry`, as `parseResultLine`
/// reads them (corrections applied), reusing the storage of its names.
void readTableLine(std::string_view line, TableLayout layout, const CorrectionIndex& corrections,
                   EntryRecord* entry);

/// The same, but for the owner, which `*entry` holds already (the owner that
/// `readTableLineKey` gave).
/// Over-long names are fitted through `cache`.
void readTableLineBesidesOwner(std::string_view line, TableLayout layout, const CorrectionIndex& corrections,
                               EntryRecord* entry, FitCache& cache);

/// Storage for the names of a `TableLineKey` that a layout fits: kept from
/// line to line.
struct KeyNames {
  std::string owner;
  std::string pilot;
  FitCache fits;  ///< over-long names fitted before
  /// Over-long owner columns (trimmed to more than 14 bytes) and the keys of
  /// their fitted names: most of them recur from line to line. Two-way:
  /// each column has two cells it may stand in, the newer one first.
  struct OwnerCell {
    uint64_t column[2];  ///< its bytes, zeros after them
    char fitted[14];     ///< the name fitted to 14 bytes
    uint8_t length;      ///< 0 in an empty cell
  };
  static constexpr std::size_t kOwnerCells = 4096;
  std::unique_ptr<OwnerCell[]> owners;  ///< made on first use
};

/// What the merge of a table line needs before the rest of it is read: the
/// owner and (`withPilot`) the pilot as the entry holds them (views into the
/// line or into `KeyNames`; the pilot is empty when not asked for), and the
/// bouts with the corrections applied.
struct TableLineKey {
  std::string_view owner;
  std::string_view pilot;
  int16_t bouts = 0;
};
TableLineKey readTableLineKey(std::string_view line, TableLayout layout, const CorrectionIndex& corrections,
                              bool withPilot, KeyNames* names);

/// The owner of a table line as the key of the name that the entry holds
/// (fitted or trimmed, as its layout gives it; over-long names fitted
/// through `names`), and the bouts with the corrections applied: what the
/// merge by owner needs before the rest of the line is read. The same as
/// the key of `readTableLineKey`'s owner, and its bouts.
struct TableLineOwner {
  NameKey owner;
  int16_t bouts = 0;
  bool corrected = false;  ///< a wide line whose owner may have corrections (most have none)
};
TableLineOwner readWideLineOwner(std::string_view line, const CorrectionIndex& corrections, KeyNames* names);
TableLineOwner readStandardLineOwner(std::string_view line);
TableLineOwner readUnrankedLineOwner(std::string_view line, KeyNames* names);
/// (Inline, so that each layout's reading is called straight: every table
/// line of every file goes through it.)
inline TableLineOwner readTableLineOwner(std::string_view line, TableLayout layout, const CorrectionIndex& corrections,
                                         KeyNames* names) {
  switch (layout) {
    case TableLayout::kWide: return readWideLineOwner(line, corrections, names);
    case TableLayout::kStandard: return readStandardLineOwner(line);
    case TableLayout::kUnranked: return readUnrankedLineOwner(line, names);
    case TableLayout::kNone: break;
  }
  return {};
}

/// The pilot of a table line as the entry holds it, as `readTableLineKey`
/// gives it with `withPilot`.
std::string_view readTableLinePilot(std::string_view line, TableLayout layout, KeyNames* names);

/// True when `line` is a wide line.
bool isWideLine(std::string_view line);

/// The owner and pilot columns of a wide line without their trailing
/// blanks: what its overflow corrections are looked up by.
struct WideLineKey {
  std::string_view owner;
  std::string_view pilot;
};
WideLineKey wideLineCorrectionKey(std::string_view line);

}  // namespace piyomaru
