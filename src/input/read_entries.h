#pragma once

#include <string_view>

#include "core/entry_record.h"
#include "input/parse_result_line.h"
#include "input/quoted_entry.h"
#include "text/line_bytes.h"
#include "text/text_stream.h"

namespace piyomaru {

/// What a reader of the lines is told besides the entries: nothing. A
/// watch that listens (the --check mode) is told of each piece as it is
/// read, before the parser sees it, and of each piece that neither a layout
/// nor a quoted record took (both as they stand in the file).
struct NoLineWatch {
  void read(std::string_view /*piece*/) {}
  void untaken(std::string_view /*text*/) {}
};

/// Reads a result file line by line through the parser: each line's text (up
/// to any NUL: a line is a C string to the parser), as it stands in the file
/// (its line end an LF or a CR LF), is parsed into the record
/// that `next()` gives, and `built(record)` is called for each line that
/// gives an entry. A quoted entry reads its remaining fields on from
/// `stream`, right where its record line ended.
template <typename Next, typename Built, typename Watch = NoLineWatch>
void readEntries(TextStream& stream, const ParseContext& context, EntryParserState& state, Next next, Built built,
                 Watch&& watch = {}) {
  std::string_view piece;
  std::size_t textLength;
  while (stream.readPiece(&piece, &textLength)) {
    watch.read(piece);
    const std::string_view text = piece.substr(0, textLength);
    EntryRecord& entry = next();
    const QuotedState before = state.quotedState;
    if (parseResultLine(text, context, state, &stream, &entry)) {
      built(entry);
    } else if (state.quotedState == before) {
      watch.untaken(text);
    }
  }
}

/// Reads a result file as `readEntries` does, but hands each table line to
/// `tableLine(text, layout)` unread, for the caller to read what it needs of
/// it, and each quoted entry, finished, to `built(entry)`; `ownerRead(entry)`
/// is told of a quoted entry whose owner line has been read, long before
/// its many fields are (the entry holds its owner and credits then).
template <typename TableLine, typename Built, typename OwnerRead>
void readEntriesByLayout(TextStream& stream, const ParseContext& context, EntryParserState& state,
                         TableLine tableLine, Built built, OwnerRead ownerRead) {
  std::string_view piece;
  std::size_t textLength;
  while (stream.readPiece(&piece, &textLength)) {
    const std::string_view text = piece.substr(0, textLength);
    const TableLayout layout = tableLayoutOf(text);
    if (layout != TableLayout::kNone) {
      // A table line ends any quoted entry under way; that entry is lost.
      if (state.quotedState != QuotedState::kNoEntry) abandonQuotedEntry(state);
      tableLine(text, layout);
    } else if (context.readQuotedEntries) {
      const QuotedState before = state.quotedState;
      if (std::optional<EntryRecord> quoted = parseQuotedLine(text, state, &stream)) {
        built(*quoted);
      } else if (state.quotedState == QuotedState::kAwaitingRecord && before != QuotedState::kAwaitingRecord) {
        ownerRead(state.pendingEntry);
      }
    }
  }
}

}  // namespace piyomaru
