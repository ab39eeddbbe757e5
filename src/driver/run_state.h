#pragma once

#include "core/exit_status.h"
#include "core/thread_crew.h"
#include "driver/check_state.h"
#include "driver/deferred_lines.h"
#include "driver/entry_table.h"
#include "driver/run.h"
#include "driver/settings.h"
#include "input/parse_result_line.h"
#include "platform/encoding.h"
#include "scoring/score_formula.h"
#include "text/text_stream.h"
#include "text/watched_file.h"

namespace piyomaru {

/// Everything one run holds, passed to each phase.
struct RunState {
  RunIo& io;
  Settings settings;
  CompiledFormula formula;
  EntryTable table;
  EntryParserState parser;
  ExitStatus status = kExitCompleted;  ///< becomes kExitFailure once a failure has been reported
  CheckState check = {};               ///< with --check
  LocaleTextConverter ownNames{io.localeUtf8};  ///< the run's own, unless the caller keeps one
  /// File names and arguments as messages quote them.
  const LocaleTextConverter& names = io.names ? *io.names : ownNames;
  bool scoresAtEnd = false;            ///< the formula cannot fail: entries are scored once, after reading
  int jobs = 1;                        ///< threads that read result files ahead of their turn; 1 reads in turn
  DeferredLines deferred = {};         ///< table lines merged by key, read on later
  /// The entries of a table that the files read ahead left compact, made
  /// whole in parts, in merge order, once every file is merged; `table`
  /// then holds none.
  std::vector<LargePageVector<EntryRecord>> entryParts = {};
  KeyNames keyNames = {};              ///< storage for the key names of the line being read
  ReadBlock readBlock = {};            ///< the block that the result files read in turn are read into
  /// The threads of the run's phases that work on several. Last, so that
  /// its threads end before anything they may have worked on goes.
  ThreadCrew crew = {};
};

/// A file name or argument as a message quotes it: in code page 932.
std::string shownText(const RunState& run, std::string_view bytes);

/// Reports a file that exists but cannot be opened or read, and makes the
/// run's exit status 1.
void reportUnreadableFile(RunState& run, const std::string& path, const std::string& reason);

/// Tells, after a file has been read, that its bytes look like UTF-8 or
/// UTF-16 (it was read as Shift-JIS all the same).
void reportEncodingHint(RunState& run, const std::string& shownPath, EncodingHint hint);

/// Reads the environment file, or else the host game's settings file, into
/// the settings.
void loadConfiguration(RunState& run);

}  // namespace piyomaru
