#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "driver/settings.h"
#include "input/correction_index.h"
#include "input/entry_record.h"
#include "scoring/score_formula.h"
#include "text/text_stream.h"

namespace piyomaru {

/// The entry parser's memory across lines: how far a quoted entry has come
/// (0 none, 1 credits line read, 2 owner line read) and the entry under
/// construction. It lives for the whole run, across result files.
struct EntryParserState {
  int16_t quotedState = 0;
  EntryRecord pendingEntry;
};

/// What the parser reads besides the line. The settings' correction table
/// is indexed when the context is made, and must not change after that.
struct ParseContext {
  ParseContext(const Settings& settings, const CompiledFormula& formula)
      : settings(settings), formula(formula), corrections(settings.bonusTable) {}

  const Settings& settings;
  const CompiledFormula& formula;
  CorrectionIndex corrections;
};

/// Builds an entry from one line of a result file (its text up to any NUL,
/// line end included when it has one): a wide, standard or unranked table
/// line, or the last line of a quoted entry, whose remaining fields are read
/// from `currentStream`. Gives nothing for every other line.
std::optional<EntryRecord> parseResultLine(std::string_view line, const ParseContext& context,
                                           EntryParserState& state, TextStream* currentStream);

/// The same, building the entry in `*entry` and reusing the storage of the
/// names it holds; false, with `*entry` left as it was, when the line gives
/// nothing.
bool parseResultLine(std::string_view line, const ParseContext& context, EntryParserState& state,
                     TextStream* currentStream, EntryRecord* entry);

/// The table-line layouts alone; gives nothing when the line is none of them.
std::optional<EntryRecord> parseTableLine(std::string_view line, const CorrectionIndex& corrections);

}  // namespace piyomaru
