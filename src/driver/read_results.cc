#include "driver/diagnostics.h"
#include "driver/messages.h"
#include "driver/run_state.h"
#include "platform/encoding.h"
#include "platform/path.h"
#include "text/cut_column.h"
#include "text/text_stream.h"

namespace piyomaru {
namespace {

// Every entry is built in a record of the merge queue, whose names keep
// their storage from line to line, and merged into the table as a copy.
// The queue merges an entry a few entries later; the entries that wait in
// it are merged at the end of the file, and before an exception that
// reading throws goes on, so that the run ends as it would have, had every
// entry been merged at once (a table that overflows ends it first).
void readResultFile(RunState& run, const std::string& path, const ParseContext& context, MergeQueue& queue) {
  std::string error;
  std::unique_ptr<ByteSource> source = run.io.fileSystem.open(path, &error);
  if (!source) {
    reportUnreadableFile(run, path, error);
    return;
  }
  printMessage(run.io.err, true, formatMessage(kMsgReadingResults, {shownText(run, path)}));
  TextStream stream(*source);
  std::string_view piece;
  for (;;) {
    bool entryBuilt = false;
    try {
      if (!stream.readLine(&piece)) break;
      // A line is a C string to the parser: a NUL ends its text.
      piece = textBeforeNul(piece);
      entryBuilt = parseResultLine(piece, context, run.parser, &stream, &nextQueuedEntry(queue));
    } catch (...) {
      flushMerges(queue, run.table, run.settings);
      throw;
    }
    if (entryBuilt) queueMerge(queue, run.table, run.settings);
  }
  flushMerges(queue, run.table, run.settings);
  if (stream.failed()) reportUnreadableFile(run, path, stream.errorText());
}

}  // namespace

std::string shownText(const RunState& run, std::string_view bytes) { return localeTextToCp932(bytes, run.io.localeUtf8); }

void reportUnreadableFile(RunState& run, const std::string& path, const std::string& reason) {
  printMessage(run.io.err, true, formatMessage(kMsgCannotOpen, {shownText(run, path), reason}));
  run.status = kExitFailure;
}

void readResultFiles(RunState& run, const std::vector<std::string>& fileArgs) {
  const ParseContext context{run.settings, run.formula};
  MergeQueue queue;
  for (const std::string& arg : fileArgs)
    for (const std::string& path : findMatchingFiles(run.io.fileSystem, arg)) readResultFile(run, path, context, queue);
  // A quoted entry still unfinished after the last file is discarded.
  run.parser.quotedState = 0;
  run.parser.pendingEntry = EntryRecord();
}

}  // namespace piyomaru
