#include <cstring>

#include "driver/diagnostics.h"
#include "driver/messages.h"
#include "driver/run_state.h"
#include "platform/encoding.h"
#include "platform/path.h"
#include "text/text_stream.h"

namespace piyomaru {
namespace {

void reportUnreadable(RunState& run, const std::string& path, const std::string& reason) {
  printMessage(run.io.err, true, formatMessage(kMsgCannotOpen, {shownText(run, path), reason}));
  run.status = kExitFailure;
}

void readResultFile(RunState& run, const std::string& path) {
  std::string error;
  std::unique_ptr<ByteSource> source = run.io.fileSystem.open(path, &error);
  if (!source) {
    reportUnreadable(run, path, error);
    return;
  }
  printMessage(run.io.err, true, formatMessage(kMsgReadingResults, {shownText(run, path)}));
  TextStream stream(*source);
  ParseContext context{run.settings, run.formula};
  std::string_view piece;
  while (stream.readLine(&piece)) {
    // A line is a C string to the parser: a NUL ends its text.
    if (const void* nul = std::memchr(piece.data(), '\0', piece.size()))
      piece = piece.substr(0, static_cast<const char*>(nul) - piece.data());
    std::optional<EntryRecord> entry = parseResultLine(piece, context, run.parser, &stream);
    if (entry) mergeEntry(run.table, std::move(*entry), run.settings);
  }
  if (stream.failed()) reportUnreadable(run, path, stream.errorText());
}

}  // namespace

std::string shownText(const RunState& run, std::string_view bytes) { return localeTextToCp932(bytes, run.io.localeUtf8); }

void readResultFiles(RunState& run, const std::vector<std::string>& fileArgs) {
  for (const std::string& arg : fileArgs)
    for (const std::string& path : findMatchingFiles(run.io.fileSystem, arg)) readResultFile(run, path);
  // A quoted entry still unfinished after the last file is discarded.
  run.parser.quotedState = 0;
  run.parser.pendingEntry = EntryRecord();
}

}  // namespace piyomaru
