#include "driver/run.h"

#include <algorithm>
#include <new>
#include <optional>

#include "core/parallel_parts.h"
#include "driver/check_notices.h"
#include "driver/compact_table.h"
#include "driver/deferred_lines.h"
#include "driver/diagnostics.h"
#include "driver/handoff.h"
#include "driver/input_files.h"
#include "driver/messages.h"
#include "driver/read_ahead.h"
#include "driver/run_state.h"
#include "driver/switches.h"
#include "driver/usage.h"
#include "input/read_entries.h"
#include "platform/heap.h"
#include "platform/path.h"
#include "platform/transcode.h"
#include "ranking/sort_entry_table.h"
#include "report/export_writer.h"
#include "report/ranking_row.h"
#include "report/table_header.h"
#include "scoring/derived_figures.h"
#include "scoring/formula_bounds.h"
#include "text/characters.h"
#include "text/name_index.h"
#include "text/text_stream.h"
#include "text/watched_file.h"

namespace piyomaru {
namespace {

// An entry the parser built, on its way into the table (without --check):
// scored as it is read when the formula can fail, queued for its merge.
void mergeBuilt(RunState& run, MergeQueue& queue, EntryRecord& entry) {
  if (!run.scoresAtEnd) fillDerivedFigures(entry, run.formula, run.settings.baseCredits);
  if (run.settings.trimNames) trimNames(entry);
  queueMerge(queue, run.table, run.settings);
}

// The lines of a result file merged by key as they are read: a table line's
// owner (and pilot, where the merge or the filters need it) and bouts are
// read at once, the rest of it only once the entries are needed, and only
// for the lines that no later line has replaced by then. Quoted entries,
// read whole, merge at once, after the table lines before them. The table
// changes line by line as the merge of whole entries changes it (its limit
// is reached at the same line); only when the formula cannot fail and
// nothing is told line by line may the rest of the reading wait.
void readEntriesByKey(RunState& run, TextStream& stream, const ParseContext& context) {
  const Settings& s = run.settings;
  EntryTable& table = run.table;
  DeferredLines& deferred = run.deferred;
  const bool byPilot = s.mergeByPilot;
  // Between the files of a run read in turn, only this merge changes the
  // table: the keys it keeps hold. The merge of files read ahead, where it
  // changes the table beside it, lets go of them.
  if (!deferred.keysHeld) holdKeys(deferred, table);
  KeyNames& names = run.keyNames;
  const LineKeyOptions options(s);
  auto tableLine = [&, options](std::string_view line, TableLayout layout) {
    nextLine(deferred, line, layout);
    readLineKey(line, layout, options, s, context.corrections, &names,
                [&](const NameKey& owner, std::string_view pilot, uint32_t hash, bool passes, bool corrected) {
                  keepLine(deferred, table, owner, pilot, hash, passes, corrected, byPilot);
                });
  };
  auto built = [&](EntryRecord& entry) {
    mergeKeptLines(deferred, table, byPilot);
    if (s.trimNames) trimNames(entry);
    const bool passes = filterFailure(entry, s) == FilterFailure::kNone;
    const KeyMerge merged =
        mergeByKey(deferred, table, nameKeyOf(entry.owner), entry.owner, entry.pilot, mergeKeyHash(entry, byPilot),
                   passes, byPilot);
    if (merged.slot < 0) return;
    forgetLine(deferred, merged.slot);
    if (merged.kept) table.slots[static_cast<std::size_t>(merged.slot)] = std::move(entry);
  };
  // The slot that a quoted entry will most likely replace is fetched while
  // its fields are read.
  auto ownerRead = [&](const EntryRecord& pending) {
    if (byPilot || s.trimNames) return;
    const int32_t slot = peekName(table.index, hashName(pending.owner));
    if (slot < 0 || static_cast<std::size_t>(slot) >= table.slots.size()) return;
    const char* record = reinterpret_cast<const char*>(&table.slots[static_cast<std::size_t>(slot)]);
    for (std::size_t offset = 0; offset < sizeof(EntryRecord); offset += 64) __builtin_prefetch(record + offset, 1);
    __builtin_prefetch(record + sizeof(EntryRecord) - 1, 1);
  };
  try {
    readEntriesByLayout(stream, context, run.parser, tableLine, built, ownerRead);
  } catch (...) {
    // The lines read before the failure merge first (a table that
    // overflows ends the run first).
    mergeKeptLines(deferred, table, byPilot);
    throw;
  }
  mergeKeptLines(deferred, table, byPilot);
  if (isSparse(table)) compactSparseTable(deferred, table, byPilot);
}

// One result file through the pipeline, line by line: parse the line into an
// entry, score the entry, merge it into the table. Every entry is built in a
// record of the merge queue and moved into the table; the queue's records
// keep storage for their names from line to line. The queue merges an entry
// a few entries later; the entries that wait in it are merged at the end of
// the file, and before an exception that reading or scoring throws goes on,
// so that the run ends as it would have, had every entry been merged at once
// (a table that overflows ends it first).
void readResultFile(RunState& run, const std::string& path, bool foundBySearch, const ParseContext& context,
                    MergeQueue& queue) {
  std::string error;
  // A file the directory search found may have become a FIFO since: it is
  // read only while it is still a regular file, never waited on. A name
  // given as it stands opens whatever it names (/dev/stdin, a FIFO).
  InputFile file;
  if (!openInputFile(run.io.fileSystem, path, foundBySearch, run.settings.inputEncoding, &file, &error)) {
    reportUnreadableFile(run, path, error);
    return;
  }
  printMessage(run.io.err, true, formatMessage(kMsgReadingResults, {shownText(run, path)}));
  const bool checking = run.settings.check;
  WatchedByteSource watched(file.raw(), checking, !file.utf8);
  TextStream stream(file.readThrough(watched), run.readBlock);
  std::optional<CheckedLines> lines;
  if (checking) lines.emplace(run, checkFileStarted(run, path), stream);
  auto next = [&]() -> EntryRecord& { return nextQueuedEntry(queue); };
  auto built = [&](EntryRecord& entry) {
    if (!checking) {
      mergeBuilt(run, queue, entry);
      return;
    }
    if (!run.scoresAtEnd) fillDerivedFigures(entry, run.formula, run.settings.baseCredits);
    if (run.settings.trimNames) trimNames(entry);
    // Merged at once, so that the notices come in line order.
    checkEntry(run, context, *lines, entry);
    checkMerge(run, *lines, entry);
    queueMerge(queue, run.table, run.settings);
    flushMerges(queue, run.table, run.settings);
  };
  if (!checking && run.scoresAtEnd) {
    readEntriesByKey(run, stream, context);
  } else {
    try {
      if (checking) {
        readEntries(stream, context, run.parser, next, built, *lines);
      } else {
        readEntries(stream, context, run.parser, next, built);
      }
    } catch (...) {
      flushMerges(queue, run.table, run.settings);
      throw;
    }
    flushMerges(queue, run.table, run.settings);
  }
  if (stream.failed()) {
    reportUnreadableFile(run, path, stream.errorText());
    return;
  }
  if (checking) checkFileEnd(run, lines->file, watched);
  reportEncodingNotices(run, shownText(run, path), watched.hint(), file);
}

// The start of a file read ahead, read again in its turn because a quoted
// entry was under way when it began: up to `end`, where the reading ahead
// (from no entry under way) and this one meet. False, the failure reported,
// when the file no longer reads.
bool readFileStart(RunState& run, const std::string& path, bool utf8, uint64_t end, const ParseContext& context,
                   MergeQueue& queue) {
  std::string error;
  InputFile file;
  if (!openInputFile(run.io.fileSystem, path, true, utf8 ? InputEncoding::kUtf8 : InputEncoding::kShiftJis, &file,
                     &error)) {
    reportUnreadableFile(run, path, error);
    return false;
  }
  TextStream stream(file.readThrough(file.raw()), run.readBlock);
  std::string_view piece;
  std::size_t textLength;
  try {
    while (stream.position() < end && stream.readPiece(&piece, &textLength)) {
      EntryRecord& entry = nextQueuedEntry(queue);
      if (parseResultLine(piece.substr(0, textLength), context, run.parser, &stream, &entry))
        mergeBuilt(run, queue, entry);
    }
  } catch (...) {
    flushMerges(queue, run.table, run.settings);
    throw;
  }
  flushMerges(queue, run.table, run.settings);
  if (!stream.failed()) return true;
  reportUnreadableFile(run, path, stream.errorText());
  return false;
}

// The table while files read ahead are merged: compact while the merges are
// of records read ahead, the run's own table for a file read in turn.
struct ReadAheadTable {
  CompactTable compact;
  bool isCompact = false;
  KeyDictionary keys;  ///< the merge keys of the files read ahead and of the compact table
};

// The run's table, for a file read in turn.
EntryTable& entryTableOf(RunState& run, ReadAheadTable& table) {
  if (table.isCompact) unpackTable(table.compact, table.keys, &run.table, &run.deferred);
  table.isCompact = false;
  return run.table;
}

// The compact table, where every name fits one (nothing otherwise).
CompactTable* compactTableOf(RunState& run, ReadAheadTable& table) {
  if (!table.isCompact)
    table.isCompact = packTable(run.table, run.deferred, &table.compact, run.settings.mergeByPilot, table.keys);
  return table.isCompact ? &table.compact : nullptr;
}

int32_t liveCountOf(const RunState& run, const ReadAheadTable& table) {
  return table.isCompact ? table.compact.liveCount : run.table.liveCount;
}

// A file that a worker read ahead, merged in its turn with the outcome the
// reading in turn gives: the same messages, the same entries in the same
// places, the same end. Where the reading ahead cannot stand for it (a
// quoted entry under way whose reading never met it, a table that may reach
// its limit in the file, a file that must be read in turn), the file is read
// in turn after all.
void mergeReadAhead(RunState& run, ReadAheadTable& table, const ReadAheadTask& task, FileReading& reading,
                    const ParseContext& context, MergeQueue& queue) {
  using Outcome = FileReading::Outcome;
  if (reading.outcome == Outcome::kOutOfMemory) throw std::bad_alloc();
  if (reading.outcome == Outcome::kUnopened) {
    reportUnreadableFile(run, task.path, reading.error);
    return;
  }
  const QuotedState under = run.parser.quotedState;
  uint64_t from = 0;
  int64_t mostAppended = reading.folded.appending;
  if (under != QuotedState::kNoEntry && reading.outcome == Outcome::kRead) {
    const QuotedAgreement& agreement = reading.fromQuoted[under == QuotedState::kAwaitingOwner ? 0 : 1];
    if (!agreement.found) reading.outcome = Outcome::kInTurn;
    from = agreement.position;
    mostAppended += agreement.entriesBefore;
  }
  std::size_t first = 0;  // the first opening entry past `from`
  while (first < reading.opening.size() && reading.openingStarts[first] < from) ++first;
  for (std::size_t i = first; i < reading.opening.size(); ++i) mostAppended += reading.opening[i].passes;
  // The table cannot pass its limit in this file when every entry that may
  // append does, or when the compact table and the file hold only numbered
  // keys and no more keys have been numbered than the table holds entries:
  // otherwise the lines must go one by one, for the limit to be reached at
  // the same line.
  bool withinLimit = liveCountOf(run, table) + mostAppended <= kMaxEntries;
  const bool byNumber = reading.numbered && from == 0;
  auto fewKeys = [&table] { return table.keys.distinct.load() <= static_cast<uint32_t>(kMaxEntries); };
  // (Packing the table numbers its keys: there may be more of them after.)
  if (!withinLimit && reading.outcome != Outcome::kInTurn && byNumber && fewKeys() && compactTableOf(run, table))
    withinLimit = fewKeys();
  bool inTurn = reading.outcome == Outcome::kInTurn || !withinLimit;
  // Table lines still to be read are merged only into the compact table,
  // by their keys' numbers.
  const bool holdsLines = run.scoresAtEnd;
  if (!inTurn && holdsLines && !(byNumber && compactTableOf(run, table))) inTurn = true;
  if (inTurn) {
    entryTableOf(run, table);
    readResultFile(run, task.path, task.foundBySearch, context, queue);
    return;
  }
  printMessage(run.io.err, true, formatMessage(kMsgReadingResults, {shownText(run, task.path)}));
  const bool byPilot = run.settings.mergeByPilot;
  if (from > 0) {
    entryTableOf(run, table);
    // The table changes beside the merge of lines by key.
    run.deferred.keysHeld = false;
    if (!readFileStart(run, task.path, reading.utf8, from, context, queue)) return;
  }
  if (CompactTable* compact = byNumber ? compactTableOf(run, table) : nullptr) {
    for (std::size_t i = first; i < reading.opening.size(); ++i)
      mergeCompact(*compact, reading.opening[i], reading.opening[i].passes);
    mergeFoldedCompact(reading.folded, *compact, table.keys.claimed.load(std::memory_order_acquire));
  } else {
    entryTableOf(run, table);
    run.deferred.keysHeld = false;
    EntryRecord& scratch = nextQueuedEntry(queue);
    for (std::size_t i = first; i < reading.opening.size(); ++i) {
      const CompactEntry& entry = reading.opening[i];
      unpackEntry(entry, &scratch);
      mergeEntry(run.table, scratch, entry.hash, entry.passes, byPilot);
    }
    mergeFolded(reading.folded, run.table, byPilot, scratch);
  }
  if (reading.formulaFailure) throw *reading.formulaFailure;
  run.parser = std::move(reading.finalState);
  if (reading.readFailed) {
    reportUnreadableFile(run, task.path, reading.error);
    return;
  }
  reportEncodingNotices(run, shownText(run, task.path), reading.hint, reading.utf8, reading.replaced);
}

// The most workers: each, with the file it reads ahead and the records of
// one file waiting for their merge, holds about a megabyte.
constexpr std::size_t kMaxWorkers = 14;
// The most files read ahead at once: one for each of the most workers, so
// that none of them waits for a slot while the merge, which every file
// passes through, keeps up (past ten workers it nearly does not, and more
// files read ahead would only wait for it, holding their records).
constexpr std::size_t kMaxWindow = 14;

// True when an argument names its files by a pattern, found by a directory search.
bool isSearch(const std::string& arg) {
  const PathParts parts = splitPath(arg);
  return hasWildcards(parts.name + parts.extension);
}

// The result files read by workers ahead of their turn and merged in turn,
// into `table`, which may be left compact once every file is merged. The
// names are looked up first, all of them; what the lookups found to report
// is reported in the turn of its argument.
void readResultFilesAhead(RunState& run, const std::vector<std::string>& fileArgs, const ParseContext& context,
                          MergeQueue& queue, ReadAheadTable& table) {
  std::vector<ResultFileMatches> named;
  std::vector<ReadAheadTask> tasks;
  named.reserve(fileArgs.size());
  for (const std::string& arg : fileArgs) {
    named.push_back(findMatchingFiles(run.io.fileSystem, arg));
    const bool search = isSearch(arg);
    for (const std::string& path : named.back().paths)
      tasks.push_back(ReadAheadTask{path, search, !search && run.io.fileSystem.kindOf(path) != FileKind::kRegular});
  }
  const ReadAheadSetup setup{run.io.fileSystem, run.settings, context, run.formula, run.scoresAtEnd, table.keys};
  // The merge takes a file's records in much less time than a worker takes
  // to read the file: a few files ahead keep it busy, and hold the memory of
  // a few files' records, whatever the number of threads. Two files more
  // than the workers let a worker go on to its next file while the merge is
  // busy with earlier ones.
  const std::size_t workers = std::min(static_cast<std::size_t>(run.jobs), kMaxWorkers);
  const std::size_t window = std::min(workers + 2, kMaxWindow);
  // Past eight workers the heaps that the allocator gives each thread would
  // hold more memory than the files in flight; up to eight, a heap of their
  // own spares them the waits for a shared one.
  if (workers > 8) shareHeapAmongThreads();
  {
    ReadAheadPool pool(setup, tasks, run.crew, static_cast<int>(workers), window);
    std::size_t t = 0;
    for (const ResultFileMatches& matches : named) {
      if (matches.problem == ResultFileMatches::Problem::kUnreadable)
        reportUnreadableFile(run, matches.name, matches.reason);
      for (std::size_t i = 0; i < matches.paths.size(); ++i, ++t) {
        if (pool.workers() == 0) {
          readResultFile(run, tasks[t].path, tasks[t].foundBySearch, context, queue);
          continue;
        }
        mergeReadAhead(run, table, tasks[t], pool.reading(t), context, queue);
        pool.release(t);
      }
    }
  }
  // The readings' memory is given back before the run's table is built
  // (see finishEntries).
}

// The slots of a part of the entries' finishing: parts of fewer would cost
// more to hand over than to finish.
constexpr std::size_t kSlotsPerPart = 1024;
// The slots finished at a time, from reading their lines to their scores,
// while they are in the cache.
constexpr std::size_t kSlotsPerStretch = 256;

// The entries made whole after the last file: the lines still to be read
// read into them, their names trimmed, and, where the formula cannot fail,
// their scores worked out. A table left compact by the files read ahead
// gives its entries whole, each made from its slot in one go, into the
// run's parts of entries instead of its table. Each entry's finishing
// depends on the entry alone, so with more than one thread the slots are
// finished in parts, side by side, each part with a cache of fitted names
// of its own; a part of a compact table's entries is made by the thread
// that finishes it, in memory of that thread's own. The names lie in the
// entries themselves, so the threads take no allocation per name from the
// heap they may share.
void finishEntries(RunState& run, const ParseContext& context, ReadAheadTable* ahead) {
  const Settings& s = run.settings;
  EntryTable& table = run.table;
  CompactTable* packed = ahead && ahead->isCompact ? &ahead->compact : nullptr;
  const std::vector<uint32_t> used = packed ? slotsInUse(*packed) : std::vector<uint32_t>();
  const std::size_t n = packed ? used.size() : table.slots.size();
  auto trim = [&s](EntryRecord& entry) {
    if (s.trimNames) trimNames(entry);
  };
  const std::size_t threads = static_cast<std::size_t>(run.jobs);
  const std::size_t parts = threads > 1 ? std::max<std::size_t>(n / kSlotsPerPart, 1) : 1;
  if (packed) run.entryParts.resize(parts);
  runInParts(&run.crew, threads, parts, [&](std::size_t part) {
    FitCache own;
    FitCache& fits = part == 0 ? run.deferred.fits : own;
    const std::size_t first = part * n / parts, end = (part + 1) * n / parts;
    LargePageVector<EntryRecord>& made = packed ? run.entryParts[part] : table.slots;
    const std::size_t offset = packed ? first : 0;  // of the part's first slot in `made`
    if (packed) made.resize(end - first);
    for (std::size_t begin = first; begin < end; begin += kSlotsPerStretch) {
      const std::size_t stretchEnd = std::min(end, begin + kSlotsPerStretch);
      if (packed) {
        for (std::size_t slot = begin; slot < stretchEnd; ++slot) {
          EntryRecord& entry = made[slot - offset];
          if (unpackWholeEntry(*packed, ahead->keys, used[slot], context.corrections, &entry, fits)) trim(entry);
        }
      } else {
        readSlotLines(run.deferred, table, context.corrections, begin, stretchEnd, fits, trim);
      }
      if (!run.scoresAtEnd) continue;
      EntryRecord* live[kSlotsPerStretch];
      std::size_t count = 0;
      for (std::size_t slot = begin; slot < stretchEnd; ++slot)
        if (packed || table.isLive(slot)) live[count++] = &made[slot - offset];
      fillDerivedFigures(live, count, run.formula, s.baseCredits);
    }
  });
  if (packed) {
    // Its memory too: the parts now hold the entries.
    *packed = CompactTable();
    ahead->isCompact = false;
  }
}

// Every result file that the arguments name, in order, into the table.
void readResultFiles(RunState& run, const std::vector<std::string>& fileArgs) {
  const ParseContext context{ParseOptions{run.settings.readQuotedEntries, run.settings.bonusTable}};
  MergeQueue queue;
  std::optional<ReadAheadTable> ahead;
  // --check tells of every line as it merges: it reads in turn.
  if (run.jobs > 1 && !run.settings.check) {
    readResultFilesAhead(run, fileArgs, context, queue, ahead.emplace());
  } else {
    for (const std::string& arg : fileArgs) {
      const ResultFileMatches matches = findMatchingFiles(run.io.fileSystem, arg);
      // A name that names no file is as lost as a file that does not open; a
      // pattern that matches nothing is normal, and only --check tells.
      if (matches.problem == ResultFileMatches::Problem::kUnreadable)
        reportUnreadableFile(run, matches.name, matches.reason);
      checkMatches(run, matches);
      const bool search = isSearch(arg);
      for (const std::string& path : matches.paths) readResultFile(run, path, search, context, queue);
    }
  }
  // A quoted entry still unfinished after the last file is discarded.
  abandonQuotedEntry(run.parser);
  finishEntries(run, context, ahead ? &*ahead : nullptr);
}

// A failed write to standard output loses the ranking: say so.
void checkStandardOutput(RunState& run, OutputStream& out) {
  if (!out.flush()) {
    printMessage(run.io.err, true, formatMessage(kMsgStdoutFailed, {out.errorText()}));
    run.status = kExitFailure;
  }
}

// The export format of a --format choice.
ExportFormat exportFormatOf(TableFormat format) {
  switch (format) {
    case TableFormat::kJson: return ExportFormat::kJson;
    case TableFormat::kMarkdown: return ExportFormat::kMarkdown;
    case TableFormat::kHtml: return ExportFormat::kHtml;
    case TableFormat::kCsv:
    case TableFormat::kTable: break;
  }
  return ExportFormat::kCsv;
}

// The ranking as UTF-8 CSV, JSON, Markdown or HTML instead of the table. Its
// rows take memory to build, so the whole text is built before any of it is
// written: running out of memory half-way leaves standard output empty,
// never a shortened ranking.
void printExport(RunState& run, const std::vector<EntryRecord*>& entries) {
  OutputStream& out = run.io.rawOut ? *run.io.rawOut : run.io.out;
  std::vector<const EntryRecord*> rows(entries.begin(), entries.end());
  StringOutputStream text;
  writeExport(text, exportFormatOf(run.settings.tableFormat), rows, run.settings.sortKeys.has_value(),
              run.settings.title ? std::string_view(*run.settings.title) : std::string_view());
  out.write(text.text());
  checkStandardOutput(run, out);
}

// The table on standard output.
void printTable(RunState& run, const std::vector<EntryRecord*>& entries) {
  const Settings& s = run.settings;
  OutputStream& out = run.io.out;
  bool hasSortKeys = s.sortKeys.has_value();
  if (s.printFrame) {
    printTableRule(out, s.layout);
    printTableHeader(out, s.layout, hasSortKeys);
    printTableRule(out, s.layout);
  }
  printRankingRows(out, s.layout, s.rankColumn, entries, run.jobs, &run.crew);
  if (s.printFrame) printTableRule(out, s.layout);
  checkStandardOutput(run, out);
}

// --help and --version, as the first argument, answer on standard output
// alone, in UTF-8 when the locale is UTF-8.
int printInformation(RunState& run, std::string_view text) {
  if (run.io.informationEncoding == StreamEncoding::kUtf8 && !run.io.rawOut)
    run.io.out.write(cp932ToUtf8(text));
  else
    run.io.out.write(text);
  if (run.io.out.flush()) return kExitCompleted;
  printMessage(run.io.err, true, formatMessage(kMsgStdoutFailed, {run.io.out.errorText()}));
  return kExitFailure;
}

int runPhases(RunState& run, const std::vector<std::string>& args) {
  if (!args.empty() && args[0] == "--help") return printInformation(run, usageText());
  if (!args.empty() && args[0] == "--version") return printInformation(run, kVersionText);
  printMessage(run.io.err, false, kBanner);
  if (run.io.unknownEncoding)
    printMessage(run.io.err, true, formatMessage(kMsgUnknownEncoding, {shownText(run, *run.io.unknownEncoding)}));
  if (run.io.inputEncodingVariable) {
    if (std::optional<InputEncoding> encoding = inputEncodingNamed(*run.io.inputEncodingVariable))
      run.settings.inputEncoding = *encoding;
    else
      printMessage(run.io.err, true,
                   formatMessage(kMsgUnknownInputEncoding, {shownText(run, *run.io.inputEncodingVariable)}));
  }
  int unrecognised = 0;
  std::size_t firstFile = readSwitches(args, run.settings, run.io.err, run.io.localeUtf8, &unrecognised);
  // The run goes on past a switch it does not know, but does not end as a success.
  if (unrecognised > 0) run.status = kExitFailure;
  run.jobs = run.settings.jobs.value_or(defaultJobs(run.io.processors));
  checkSwitches(run, args, firstFile);
  loadConfiguration(run);
  checkFormula(run);
  run.formula = compileScoreFormula(run.settings.formula);
  // A formula that can fail is worked out for every line as it is read, so
  // that the run ends at the line that makes it fail, after the messages of
  // the files before it. One that cannot fail gives the same figures when
  // only the entries that the table keeps are scored, once, at the end.
  // --check tells of saturated scores line by line, so it scores every line.
  run.scoresAtEnd = !run.settings.check && formulaNeverFails(run.formula);
  readResultFiles(run, std::vector<std::string>(args.begin() + static_cast<std::ptrdiff_t>(firstFile), args.end()));

  std::size_t entryCount = static_cast<std::size_t>(run.table.liveCount);
  for (const auto& part : run.entryParts) entryCount += part.size();
  if (entryCount == 0) {
    printMessage(run.io.err, true, kMsgNoEntry);
    return kExitNoEntry;
  }
  // The entries in merge order, the slots of removed ones passed over
  // rather than closed up: nothing merges any more.
  std::vector<EntryRecord*> entries;
  entries.reserve(entryCount);
  for (std::size_t slot = 0; slot < run.table.slots.size(); ++slot)
    if (run.table.isLive(slot)) entries.push_back(&run.table.slots[slot]);
  for (auto& part : run.entryParts)
    for (EntryRecord& entry : part) entries.push_back(&entry);
  checkFinalTable(run, entries);
  if (run.settings.sortKeys) {
    printMessage(run.io.err, true, kMsgSorting);
    sortEntryTable(entries, *run.settings.sortKeys);
  }
  if (run.settings.outputProgram)
    handOffTable(run, entries);
  else if (run.settings.tableFormat != TableFormat::kTable)
    printExport(run, entries);
  else
    printTable(run, entries);
  printMessage(run.io.err, true, kMsgFinished);
  // What --check found is a reason to look, as a reported failure is.
  if (run.check.notices > 0) run.status = kExitFailure;
  return run.status;
}

// The memory of the run's entries given back.
void releaseEntries(RunState& run) {
  run.table = EntryTable();
  run.entryParts = {};
  run.deferred = DeferredLines();
}

// The out-of-memory report: strerror(ENOMEM) in the C locale, written out so
// that the report needs no allocation.
int reportOutOfMemory(OutputStream& err) {
  err.write(kMsgOutOfMemory);
  err.write(": Cannot allocate memory\n");
  err.flush();
  return kExitFailure;
}

// The end of a run that something below it cut short.
int endAbortedRun(RunIo& io, const RunAbort& abort) {
  // Printing the message builds a line, which may itself fail.
  try {
    if (!abort.message.empty()) printMessage(io.err, true, abort.message);
  } catch (const std::bad_alloc&) {
    return reportOutOfMemory(io.err);
  }
  io.out.flush();
  return abort.status;
}

// A formula that gives no score ends the run with a status of its own.
RunAbort abortOfFormula(const FormulaFailure& failure) {
  if (failure.error == FormulaError::kDivisionByZero) return RunAbort{kExitDivisionByZero, kMsgDivisionByZero};
  return RunAbort{kExitFormulaOverflow, kMsgFormulaOverflow};
}

}  // namespace

int runPiyomaru(const std::vector<std::string>& args, RunIo& io) {
  try {
    RunState run{io, Settings(), CompiledFormula(), EntryTable(), EntryParserState()};
    const int status = runPhases(run, args);
    // The crew's threads end while the entries are released, rather than
    // after: each thread's end is the system's work as much as the
    // thread's, and the calling thread's release is work of its own.
    run.crew.dismiss();
    releaseEntries(run);
    return status;
  } catch (const RunAbort& abort) {
    return endAbortedRun(io, abort);
  } catch (const FormulaFailure& failure) {
    try {
      return endAbortedRun(io, abortOfFormula(failure));
    } catch (const std::bad_alloc&) {
      return reportOutOfMemory(io.err);
    }
  } catch (const std::bad_alloc&) {
    return reportOutOfMemory(io.err);
  }
}

}  // namespace piyomaru
