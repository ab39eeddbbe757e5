#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/thread_crew.h"
#include "core/wait_place.h"
#include "driver/folded_entries.h"
#include "driver/key_dictionary.h"
#include "driver/settings.h"
#include "input/parse_result_line.h"
#include "platform/file_system.h"
#include "scoring/score_formula.h"
#include "text/text_stream.h"
#include "text/watched_file.h"

namespace piyomaru {

/// The names without their trailing blanks, whatever the layout padded them
/// to (--trim-names).
void trimNames(EntryRecord& entry);

/// What every reader of a file ahead of its turn shares, read only.
struct ReadAheadSetup {
  FileSystem& fileSystem;
  const Settings& settings;
  const ParseContext& context;
  const CompiledFormula& formula;
  bool scoresAtEnd;
  KeyDictionary& keys;  ///< the run's merge keys, numbered
};

/// One result file to be read in its turn: a regular file that a worker may
/// read ahead, or (`inTurn`) one that can be read only once (a FIFO, a
/// device), which the merging thread reads itself when its turn comes.
struct ReadAheadTask {
  std::string path;
  bool foundBySearch = false;
  bool inTurn = false;
};

/// Where the reading of a file from the start as if no quoted entry were
/// under way and a reading of it with one under way meet: the first line
/// start at which both have none under way. From there on both read alike.
struct QuotedAgreement {
  bool found = false;
  uint64_t position = 0;       ///< of the line start in the file's text
  int32_t entriesBefore = 0;   ///< the entries the reading with one under way gives before it
};

/// What a worker made of one result file, read from its start with no quoted
/// entry under way. The entries before the readings from the other states
/// meet it (`opening`) are kept one by one, with their lines' starts; the
/// rest are kept one by one as well where their keys are numbered as they
/// are read, and are folded by key otherwise.
struct FileReading {
  enum class Outcome {
    kRead,
    kUnopened,     ///< `error` says why
    kInTurn,       ///< the merging thread must read the file itself
    kOutOfMemory,  ///< an allocation failed
  };
  Outcome outcome = Outcome::kRead;
  std::string error;        ///< why it did not open, or why the reading broke off
  bool readFailed = false;  ///< the reading broke off at `error`
  std::optional<FormulaFailure> formulaFailure;  ///< the formula failed on the entry after the last one kept
  EncodingHint hint = EncodingHint::kNone;
  bool utf8 = false;
  std::size_t replaced = 0;
  bool numbered = false;    ///< every entry's key has its number (the dictionary had room)
  std::vector<CompactEntry> opening;
  std::vector<uint64_t> openingStarts;  ///< per opening entry: where its line began
  FoldedEntries folded;
  QuotedAgreement fromQuoted[2];  ///< from a credits line read, and from an owner line read
  EntryParserState finalState;    ///< the parser's state after the last line
};

/// What a reader of files ahead keeps from one file to the next: the index
/// that folds a file's entries by name (left empty, its storage kept), the
/// storage of the key names of the line being read, the numbers it has
/// claimed for new keys, and the block its files are read into (grown by
/// the first file, so that the later ones take no memory for it).
struct ReaderScratch {
  NameIndex foldingIndex;
  KeyNames names;
  KeyClaims claims;
  ReadBlock block;
};

/// Reads the file of `task` ahead of its turn into `*reading`, keeping or
/// folding its entries and numbering their keys; gives up early (leaving `*reading` of
/// no use) once `stop` is set.
void readFileAhead(const ReadAheadSetup& setup, const ReadAheadTask& task, const std::atomic<bool>& stop,
                   FileReading* reading, ReaderScratch& scratch);

/// Worker threads that read the files of `tasks` ahead, in order, at most
/// `window` files beyond the one being merged. The merging thread takes
/// each file's reading with `reading(i)` and hands it back with
/// `release(i)`, in order (tasks read in turn included). Destroying the pool
/// stops the workers and waits for them.
///
/// A thread that has to wait (a worker for a slot, the merging thread for a
/// reading) sleeps after a few looks, and the thread that ends its wait
/// wakes it only when it sleeps: the merge of a file, which every file
/// passes through, costs no system call while the workers keep up.
class ReadAheadPool {
 public:
  /// Has up to `workers` threads of `crew` read; fewer when the system
  /// gives fewer.
  ReadAheadPool(const ReadAheadSetup& setup, const std::vector<ReadAheadTask>& tasks, ThreadCrew& crew, int workers,
                std::size_t window);
  ~ReadAheadPool();
  ReadAheadPool(const ReadAheadPool&) = delete;
  ReadAheadPool& operator=(const ReadAheadPool&) = delete;

  /// How many workers read; with none, nothing is read ahead.
  std::size_t workers() const { return workers_; }
  /// The reading of task `i`, once it is ready (a task read in turn has the
  /// outcome kInTurn at once).
  FileReading& reading(std::size_t i);
  /// Task `i` is merged: its slot may take a later file.
  void release(std::size_t i);

 private:
  void work();
  /// Reads task `task` into its slot and tells that it is ready.
  void readInto(std::size_t task, ReaderScratch& scratch);
  /// The next task a worker may take, or none (the window is full, or every
  /// task is taken); takes it.
  std::optional<std::size_t> takeTask();

  const ReadAheadSetup& setup_;
  const std::vector<ReadAheadTask>& tasks_;
  std::size_t window_;
  std::vector<FileReading> slots_;
  /// Per slot: the task whose reading it holds, once ready.
  std::unique_ptr<std::atomic<std::size_t>[]> slotTask_;
  std::atomic<std::size_t> next_{0};    ///< the next task to be taken by a worker
  std::atomic<std::size_t> merged_{0};  ///< tasks released by the merging thread
  std::atomic<bool> stop_{false};
  WaitPlace slotFree_;     ///< where workers wait for a slot
  WaitPlace readingDone_;  ///< where the merging thread waits for a reading
  ThreadCrew& crew_;
  struct {
    ReadAheadPool* pool;
    void operator()(std::size_t) const { pool->work(); }
  } work_{this};
  std::size_t workers_ = 0;
};

}  // namespace piyomaru
