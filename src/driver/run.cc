#include "driver/run.h"

#include <new>

#include "driver/diagnostics.h"
#include "driver/messages.h"
#include "driver/run_state.h"
#include "driver/switches.h"
#include "ranking/sort_entry_table.h"
#include "report/ranking_row.h"
#include "report/table_header.h"

namespace piyomaru {
namespace {

// The table, or nothing, on standard output.
void printTable(RunState& run, const std::vector<EntryRecord*>& entries) {
  const Settings& s = run.settings;
  OutputStream& out = run.io.out;
  bool hasSortKeys = s.sortKeys.has_value();
  if (s.printFrame) {
    printTableRule(out, s.displayMode);
    printTableHeader(out, s.displayMode, hasSortKeys);
    printTableRule(out, s.displayMode);
  }
  for (const EntryRecord* entry : entries) {
    printRankingRow(out, s.displayMode, s.rankColumn, *entry);
    if (out.failed()) break;  // nothing more can arrive; don't format rows for nobody
  }
  if (s.printFrame) printTableRule(out, s.displayMode);
  if (!out.flush()) {
    printMessage(run.io.err, true, formatMessage(kMsgStdoutFailed, {out.errorText()}));
    run.status = kExitFailure;
  }
}

int runPhases(RunState& run, const std::vector<std::string>& args) {
  printMessage(run.io.err, false, kBanner);
  std::size_t firstFile = readSwitches(args, run.settings, run.io.err);
  run.formula = compileScoreFormula(run.settings.formula);
  readResultFiles(run, std::vector<std::string>(args.begin() + static_cast<std::ptrdiff_t>(firstFile), args.end()));

  if (run.table.lastIndex() < 0) {
    printMessage(run.io.err, true, kMsgNoEntry);
    return kExitNoEntry;
  }
  compactEntryTable(run.table);
  std::vector<EntryRecord*> entries;
  entries.reserve(run.table.slots.size());
  for (EntryRecord& entry : run.table.slots) entries.push_back(&entry);
  if (run.settings.sortKeys) {
    printMessage(run.io.err, true, kMsgSorting);
    sortEntryTable(entries, *run.settings.sortKeys);
  }
  printTable(run, entries);
  printMessage(run.io.err, true, kMsgFinished);
  return run.status;
}

}  // namespace

int runPiyomaru(const std::vector<std::string>& args, RunIo& io) {
  try {
    RunState run{io, Settings(), CompiledFormula(), EntryTable(), EntryParserState()};
    return runPhases(run, args);
  } catch (const RunAbort& abort) {
    if (!abort.message.empty()) printMessage(io.err, true, abort.message);
    io.out.flush();
    return abort.status;
  } catch (const std::bad_alloc&) {
    // strerror(ENOMEM) in the C locale, written out so that the report needs no allocation.
    io.err.write(kMsgOutOfMemory);
    io.err.write(": Cannot allocate memory\n");
    io.err.flush();
    return kExitFailure;
  }
}

}  // namespace piyomaru
