#pragma once

// The --check mode: one notice on the error stream for each thing the
// reading passed over without a word, in the order met. Each function does
// its work only when the run is checking; without --check nothing here runs.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "driver/entry_table.h"
#include "driver/run_state.h"
#include "platform/path.h"
#include "text/text_stream.h"
#include "text/watched_file.h"

namespace piyomaru {

/// After all switches: L and G values outside the 16-bit range, sort-key
/// characters that sort nothing.
void checkSwitches(RunState& run, const std::vector<std::string>& args, std::size_t firstFile);

/// After the configuration: the bytes the formula passes over.
void checkFormula(RunState& run);

/// A pattern that matched nothing, or whose directory does not exist.
void checkMatches(RunState& run, const ResultFileMatches& matches);

/// Starts a file: the index by which its notices name it.
std::size_t checkFileStarted(RunState& run, const std::string& path);

/// A piece of a file as read (NUL bytes included): a NUL that cut it short.
void checkPiece(RunState& run, std::size_t file, std::size_t line, std::string_view piece);

/// The lines of a result file as the reading takes them (a watch for
/// `readEntries`): a NUL that cut a piece short, and a piece that no layout
/// or quoted record took but that looks like a table line all the same. It
/// counts the lines, and keeps the piece just read when it is a wide line.
struct CheckedLines {
  CheckedLines(RunState& run, std::size_t file, TextStream& stream) : run(run), file(file), stream(stream) {
    stream.countLines();
  }
  void read(std::string_view piece);
  void untaken(std::string_view text);

  RunState& run;
  std::size_t file;
  TextStream& stream;
  std::size_t line = 0;       ///< of the piece just read
  std::string_view wideLine;  ///< the piece just read when it is a wide line, else empty
};

/// An entry just built and scored from the piece just read: a saturated
/// score, and the corrections that its line used when it was a wide line.
void checkEntry(RunState& run, const ParseContext& context, const CheckedLines& lines, const EntryRecord& entry);

/// An entry about to be merged: a filter that drops it, and the earlier
/// entry of its key that it then removes.
void checkMerge(RunState& run, const CheckedLines& lines, const EntryRecord& entry);

/// A file read to its end: a Ctrl-Z that ended it before its last byte.
void checkFileEnd(RunState& run, std::size_t file, WatchedByteSource& source);

/// Gives the notices held back while the environment file was read.
void releaseHeldNotices(RunState& run);

/// Before the sorting message: corrections that applied to no wide line,
/// figures too wide for their columns, and owners that differ only in
/// trailing blanks.
void checkFinalTable(RunState& run, const std::vector<EntryRecord*>& entries);

}  // namespace piyomaru
