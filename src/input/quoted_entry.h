#pragma once

#include <optional>
#include <string_view>

#include "core/entry_record.h"
#include "input/parse_result_line.h"
#include "text/text_stream.h"

namespace piyomaru {

/// The quoted half of the entry parser, for a line that is no table line (as
/// it stands in the file: its line end an LF or a CR LF).
/// Follows one entry of the host game's record format through `state`: a
/// credits line starts it, an owner line names its owner, and a record line
/// ends it, after which the entry's remaining fields are read from
/// `currentStream` right where the record line ended (a null stream reads as
/// a file that has ended). Gives the finished entry on the record line, and
/// nothing for every other line.
std::optional<EntryRecord> parseQuotedLine(std::string_view line, EntryParserState& state,
                                           TextStream* currentStream);

}  // namespace piyomaru
