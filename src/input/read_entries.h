#pragma once

#include <string_view>

#include "core/entry_record.h"
#include "input/parse_result_line.h"
#include "text/line_bytes.h"
#include "text/text_stream.h"

namespace piyomaru {

/// Reads a result file line by line through the parser: each line's text (up
/// to any NUL: a line is a C string to the parser) is parsed into the record
/// that `next()` gives, and `built(record)` is called for each line that
/// gives an entry. A quoted entry reads its remaining fields on from
/// `stream`, right where its record line ended.
template <typename Next, typename Built>
void readEntries(TextStream& stream, const ParseContext& context, EntryParserState& state, Next next, Built built) {
  std::string_view piece;
  while (stream.readLine(&piece)) {
    EntryRecord& entry = next();
    if (parseResultLine(textBeforeNul(piece), context, state, &stream, &entry)) built(entry);
  }
}

}  // namespace piyomaru
