#include "driver/read_ahead.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>

#include "driver/deferred_lines.h"
#include "driver/entry_table.h"
#include "driver/input_files.h"
#include "input/quoted_entry.h"
#include "scoring/derived_figures.h"
#include "text/characters.h"
#include "text/text_stream.h"

namespace piyomaru {
namespace {

// The opening entries kept one by one while the readings from the other
// states have not met the file's own; past it they are given up, and a file
// entered with a quoted entry under way is read again in its turn.
constexpr std::size_t kOpeningLimit = 4096;
// How many lines go by between looks at the stop flag.
constexpr unsigned kStopCheckLines = 1024;

// The reading of a file from a state with a quoted entry under way, as far as
// it takes to meet the reading from no entry under way. Only its path
// matters: the entry under way is a stand-in, and its entries are dropped.
struct QuotedShadow {
  InputFile file;
  std::unique_ptr<TextStream> stream;
  EntryParserState state;
  EntryRecord scratch;
  int32_t entries = 0;
  bool over = false;  // met the file's own reading, or gave up
};

void openShadow(const ReadAheadSetup& setup, const ReadAheadTask& task, bool utf8, QuotedState from,
                QuotedShadow* shadow) {
  std::string error;
  const InputEncoding encoding = utf8 ? InputEncoding::kUtf8 : InputEncoding::kShiftJis;
  if (!openInputFile(setup.fileSystem, task.path, true, encoding, &shadow->file, &error)) {
    shadow->over = true;
    return;
  }
  shadow->stream = std::make_unique<TextStream>(shadow->file.readThrough(shadow->file.raw()));
  shadow->state.quotedState = from;
}

// Moves the shadow on to the line start `at` of the file's own reading, and
// tells whether they meet there.
bool shadowMeets(const ReadAheadSetup& setup, QuotedShadow& shadow, uint64_t at, QuotedState own) {
  std::string_view piece;
  std::size_t textLength;
  while (shadow.stream->position() < at) {
    if (!shadow.stream->readPiece(&piece, &textLength)) {
      shadow.over = true;
      return false;
    }
    if (parseResultLine(piece.substr(0, textLength), setup.context, shadow.state, shadow.stream.get(),
                        &shadow.scratch))
      ++shadow.entries;
  }
  return shadow.stream->position() == at && shadow.state.quotedState == QuotedState::kNoEntry &&
         own == QuotedState::kNoEntry;
}

void clearReading(FileReading* reading) {
  reading->outcome = FileReading::Outcome::kRead;
  reading->error.clear();
  reading->readFailed = false;
  reading->formulaFailure.reset();
  reading->hint = EncodingHint::kNone;
  reading->utf8 = false;
  reading->replaced = 0;
  reading->numbered = false;
  reading->opening.clear();
  reading->openingStarts.clear();
  reading->folded.records.clear();
  clearNames(reading->folded.index);
  reading->folded.appending = 0;
  reading->fromQuoted[0] = QuotedAgreement();
  reading->fromQuoted[1] = QuotedAgreement();
  abandonQuotedEntry(reading->finalState);
}

// Entries on their way into the fold, a few lines behind the parse, so that
// folding, which looks up every line's key, rarely waits for memory.
// Folded by name, the index cell of each entry is fetched into the cache as
// it arrives, and the record that cell points at a few entries before its
// turn. Numbered (with a dictionary, `numbering`), each entry's key is
// numbered some entries before it is kept, its cell in the dictionary and
// the key that cell names fetched before that; the entry is then kept as a
// record of its own.
class FoldQueue {
 public:
  FoldQueue(FoldedEntries& folded, bool byPilot, KeyDictionary* numbering, KeyClaims& claims)
      : folded_(folded), byPilot_(byPilot), numbering_(numbering), claims_(claims) {}

  /// Where the next entry is to be made (the oldest folded first when the
  /// queue is full), and its merge key (read only when numbering).
  CompactEntry& next() {
    if (size_ == kDepth) foldOldest();
    return entries_[(first_ + size_) % kDepth];
  }
  MergeKey& nextKey() { return keys_[(first_ + size_) % kDepth]; }

  /// Queues the entry made in `next()`; false when a key gets no number.
  bool push() {
    const CompactEntry& entry = entries_[(first_ + size_) % kDepth];
    ++size_;
    if (!numbering_) {
      prefetchName(folded_.index, entry.hash);
      if (size_ > kRecordLead) {
        // The entry kRecordLead places from the front: its cell has arrived.
        const int32_t held = peekName(folded_.index, back(kRecordLead).hash);
        if (held >= 0 && static_cast<std::size_t>(held) < folded_.records.size())
          __builtin_prefetch(&folded_.records[static_cast<std::size_t>(held)], 1);
      }
      return true;
    }
    prefetchKeyCell(*numbering_, entry.hash);
    if (size_ > kKeyLead) {
      const int32_t number = peekKeyNumber(*numbering_, back(kKeyLead).hash);
      if (number >= 0) __builtin_prefetch(&numbering_->owners[static_cast<std::size_t>(number)]);
    }
    if (size_ > kNumberLead && !number(kNumberLead)) return false;
    return true;
  }

  /// Folds every entry still waiting, in order; false as `push`.
  bool flush() {
    if (numbering_)
      for (std::size_t behind = std::min(size_, kNumberLead); behind-- > 0;)
        if (!number(behind)) return false;
    while (size_ > 0) foldOldest();
    return true;
  }

 private:
  static constexpr std::size_t kDepth = 16;
  static constexpr std::size_t kRecordLead = 8;
  // Entries from the fetch of a key's cell to the fetch of its key, and to
  // its numbering, before it is kept at kDepth.
  static constexpr std::size_t kKeyLead = 4;
  static constexpr std::size_t kNumberLead = 8;

  /// The entry `behind` places before the newest.
  CompactEntry& back(std::size_t behind) { return entries_[(first_ + size_ - 1 - behind) % kDepth]; }

  /// Numbers the key of the entry `behind` places before the newest; false
  /// when the key gets no number.
  bool number(std::size_t behind) {
    const std::size_t at = (first_ + size_ - 1 - behind) % kDepth;
    CompactEntry& entry = entries_[at];
    entry.key = keyNumberOf(*numbering_, &claims_, keys_[at], entry.hash);
    return entry.key >= 0;
  }

  void foldOldest() {
    CompactEntry& entry = entries_[first_];
    first_ = (first_ + 1) % kDepth;
    --size_;
    if (!numbering_)
      foldEntry(folded_, entry, byPilot_);
    else
      keepEntry(folded_, entry);
  }

  FoldedEntries& folded_;
  bool byPilot_;
  KeyDictionary* numbering_;
  KeyClaims& claims_;
  CompactEntry entries_[kDepth];
  MergeKey keys_[kDepth];
  std::size_t first_ = 0;
  std::size_t size_ = 0;
};

// Numbers the merge keys of `records` in the run's dictionary: the cell of
// a record some records ahead is fetched into the cache, then the key that
// cell names, so that the lookups rarely wait for memory. False when a key
// gets no number (a name too long for a key, or the dictionary full): the
// file is then merged by its keys' names.
bool numberKeys(const ReadAheadSetup& setup, std::vector<CompactEntry>& records, KeyClaims& claims) {
  KeyDictionary& keys = setup.keys;
  const bool byPilot = setup.settings.mergeByPilot;
  constexpr std::size_t kCellLead = 16, kKeyLead = 8;
  const std::size_t n = records.size();
  for (std::size_t i = 0; i < std::min(n, kCellLead); ++i) prefetchKeyCell(keys, records[i].hash);
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kCellLead < n) prefetchKeyCell(keys, records[i + kCellLead].hash);
    if (i + kKeyLead < n) {
      const int32_t number = peekKeyNumber(keys, records[i + kKeyLead].hash);
      if (number >= 0) __builtin_prefetch(&keys.owners[static_cast<std::size_t>(number)]);
    }
    CompactEntry& record = records[i];
    if (record.dead) continue;
    MergeKey key;
    if (!makeMergeKey(record.value.ownerName(), byPilot ? record.value.pilotName() : std::string_view(), &key))
      return false;
    record.key = keyNumberOf(keys, &claims, key, record.hash);
    if (record.key < 0) return false;
  }
  return true;
}

void readAhead(const ReadAheadSetup& setup, const ReadAheadTask& task, const std::atomic<bool>& stop,
               FileReading* reading, KeyNames& names, KeyClaims& claims, ReadBlock& block) {
  InputFile file;
  std::string error;
  if (!openInputFile(setup.fileSystem, task.path, true, setup.settings.inputEncoding, &file, &error)) {
    // A name given as it stands that no longer names a regular file is
    // opened in its turn, as whatever it names now.
    reading->outcome = !task.foundBySearch && error == kNotRegularFile ? FileReading::Outcome::kInTurn
                                                                        : FileReading::Outcome::kUnopened;
    reading->error = std::move(error);
    return;
  }
  reading->utf8 = file.utf8;
  WatchedByteSource watched(file.raw(), false, !file.utf8);
  TextStream stream(file.readThrough(watched), block);

  QuotedShadow shadows[2];
  openShadow(setup, task, file.utf8, QuotedState::kAwaitingOwner, &shadows[0]);
  openShadow(setup, task, file.utf8, QuotedState::kAwaitingRecord, &shadows[1]);
  bool folding = false;
  const Settings& settings = setup.settings;
  const bool byPilot = settings.mergeByPilot;
  // When the formula cannot fail, a table line is read only as far as its
  // merge needs (its key and the filters' word) and kept as its slot keeps
  // it: the rest is read once the entries are needed, and only for the lines
  // still current then. Its key is numbered as it is read, since its names
  // are not kept.
  const bool linesAtEnd = setup.scoresAtEnd;
  const LineKeyOptions keyOptions(settings);
  FoldQueue foldQueue(reading->folded, byPilot, linesAtEnd ? &setup.keys : nullptr, claims);

  EntryParserState& state = reading->finalState;
  EntryRecord entry;
  // Where an opening entry is made; one to be folded is made in its place
  // in the fold's queue.
  CompactEntry opened;
  MergeKey openedKey;
  std::string_view piece;
  std::size_t textLength;
  unsigned lines = 0;
  // A key that gets no number, a name too long for a record: the file is
  // read in its turn.
  auto readInTurn = [&] { reading->outcome = FileReading::Outcome::kInTurn; };
  for (;;) {
    if (++lines == kStopCheckLines) {
      lines = 0;
      if (stop.load(std::memory_order_relaxed)) return;
    }
    const uint64_t at = stream.position();
    if (!folding) {
      bool allOver = true;
      for (int i = 0; i < 2; ++i) {
        QuotedShadow& shadow = shadows[i];
        if (shadow.over) continue;
        if (shadowMeets(setup, shadow, at, state.quotedState)) {
          reading->fromQuoted[i] = QuotedAgreement{true, at, shadow.entries};
          shadow.over = true;
        }
        allOver = allOver && shadow.over;
      }
      if (allOver || reading->opening.size() >= kOpeningLimit) {
        folding = true;
        shadows[0] = QuotedShadow();
        shadows[1] = QuotedShadow();
      }
    }
    if (!stream.readPiece(&piece, &textLength)) break;
    const std::string_view text = piece.substr(0, textLength);
    const TableLayout layout = linesAtEnd ? tableLayoutOf(text) : TableLayout::kNone;
    struct {
      NameKey owner;
      std::string_view pilot;
      uint32_t hash = 0;
      bool passes = false;
      bool corrected = false;
    } lineKey;
    if (layout != TableLayout::kNone) {
      // A table line ends any quoted entry under way; that entry is lost.
      if (state.quotedState != QuotedState::kNoEntry) abandonQuotedEntry(state);
      readLineKey(text, layout, keyOptions, settings, setup.context.corrections, &names,
                  [&](const NameKey& owner, std::string_view pilot, uint32_t hash, bool passes, bool corrected) {
                    lineKey = {owner, pilot, hash, passes, corrected};
                  });
    }
    // A line whose owner may have corrections (few have) is read whole: its
    // record has no room for the owner's first bytes that its reading needs.
    CompactEntry& packed = folding ? foldQueue.next() : opened;
    MergeKey& key = folding ? foldQueue.nextKey() : openedKey;
    // (The place held an earlier entry.)
    packed.key = -1;
    packed.removesFirst = false;
    packed.hasValue = true;
    packed.dead = false;
    if (layout != TableLayout::kNone && !lineKey.corrected) {
      packed.toRead = packLine(text, layout, reinterpret_cast<char*>(&packed.value));
      packed.hash = lineKey.hash;
      packed.passes = lineKey.passes;
      if (lineKey.owner.bytes[15] > MergeKey::kOwnerBytes || (byPilot && lineKey.pilot.size() > MergeKey::kPilotBytes))
        return readInTurn();
      makeMergeKey(lineKey.owner, byPilot ? lineKey.pilot : std::string_view(), &key);
    } else {
      if (layout != TableLayout::kNone) {
        readTableLine(text, layout, setup.context.corrections, &entry);
      } else if (linesAtEnd) {
        if (!setup.context.readQuotedEntries) continue;
        std::optional<EntryRecord> quoted = parseQuotedLine(text, state, &stream);
        if (!quoted) continue;
        entry = std::move(*quoted);
      } else {
        if (!parseResultLine(text, setup.context, state, &stream, &entry)) continue;
        try {
          fillDerivedFigures(entry, setup.formula, settings.baseCredits);
        } catch (const FormulaFailure& failure) {
          foldQueue.flush();
          reading->formulaFailure = failure;
          reading->numbered =
              numberKeys(setup, reading->opening, claims) && numberKeys(setup, reading->folded.records, claims);
          return;
        }
      }
      if (settings.trimNames) trimNames(entry);
      const bool passes = filterFailure(entry, settings) == FilterFailure::kNone;
      if (!packEntry(entry, mergeKeyHash(entry, byPilot), passes, &packed)) return readInTurn();
      if (linesAtEnd && !makeMergeKey(entry.owner, byPilot ? std::string_view(entry.pilot) : std::string_view(), &key))
        return readInTurn();
    }
    if (folding) {
      if (!foldQueue.push()) return readInTurn();
    } else {
      if (linesAtEnd && (packed.key = keyNumberOf(setup.keys, &claims, key, packed.hash)) < 0) return readInTurn();
      reading->opening.push_back(packed);
      reading->openingStarts.push_back(at);
    }
  }
  if (!foldQueue.flush()) return readInTurn();
  reading->numbered = linesAtEnd || (numberKeys(setup, reading->opening, claims) &&
                                      numberKeys(setup, reading->folded.records, claims));
  if (stream.failed()) {
    reading->readFailed = true;
    reading->error = stream.errorText();
    return;
  }
  reading->hint = watched.hint();
  reading->replaced = file.replaced();
}

}  // namespace

void trimNames(EntryRecord& entry) {
  entry.owner.resize(trimTrailingBlanks(entry.owner).size());
  entry.pilot.resize(trimTrailingBlanks(entry.pilot).size());
  entry.knight.resize(trimTrailingBlanks(entry.knight).size());
}

void readFileAhead(const ReadAheadSetup& setup, const ReadAheadTask& task, const std::atomic<bool>& stop,
                   FileReading* reading, ReaderScratch& scratch) {
  NameIndex& foldingIndex = scratch.foldingIndex;
  clearReading(reading);
  // The index that folds the entries is the worker's own, kept from file to
  // file: a reading waiting for its merge holds its records alone.
  std::swap(reading->folded.index, foldingIndex);
  clearNames(reading->folded.index);
  struct SwapBack {
    FileReading* reading;
    ReaderScratch& scratch;
    ~SwapBack() { std::swap(reading->folded.index, scratch.foldingIndex); }
  } swapBack{reading, scratch};
  if (task.inTurn) {
    reading->outcome = FileReading::Outcome::kInTurn;
    return;
  }
  try {
    readAhead(setup, task, stop, reading, scratch.names, scratch.claims, scratch.block);
  } catch (const std::bad_alloc&) {
    reading->outcome = FileReading::Outcome::kOutOfMemory;
  } catch (...) {
    // Whatever else went wrong goes wrong again, where it can end the run:
    // in the merging thread, reading the file in its turn.
    reading->outcome = FileReading::Outcome::kInTurn;
  }
  // Counted before the reading is handed over: the merge of this file may
  // ask how many keys there are.
  countNumberedKeys(setup.keys, scratch.claims);
}

ReadAheadPool::ReadAheadPool(const ReadAheadSetup& setup, const std::vector<ReadAheadTask>& tasks, ThreadCrew& crew,
                             int workers, std::size_t window)
    : setup_(setup),
      tasks_(tasks),
      window_(window),
      slots_(window),
      slotTask_(std::make_unique<std::atomic<std::size_t>[]>(window)),
      crew_(crew) {
  for (std::size_t i = 0; i < window; ++i) slotTask_[i].store(std::numeric_limits<std::size_t>::max());
  workers_ = crew_.start(static_cast<std::size_t>(workers), work_);
}

ReadAheadPool::~ReadAheadPool() {
  stop_.store(true);
  wakeAll(slotFree_);
  crew_.finish();
}

std::optional<std::size_t> ReadAheadPool::takeTask() {
  std::size_t task = next_.load();
  while (task < tasks_.size() && task < merged_.load() + window_) {
    if (next_.compare_exchange_weak(task, task + 1)) return task;
  }
  return std::nullopt;
}

void ReadAheadPool::work() {
  ReaderScratch scratch;
  for (;;) {
    std::optional<std::size_t> task;
    // A worker waits while the window is full, until the merge of a file
    // frees a slot.
    waitUntil(slotFree_, [&] {
      if (stop_.load() || next_.load() >= tasks_.size()) return true;
      task = takeTask();
      return task.has_value();
    });
    if (!task) return;  // stopped, or every task is taken
    readInto(*task, scratch);
  }
}

void ReadAheadPool::readInto(std::size_t task, ReaderScratch& scratch) {
  const std::size_t slot = task % window_;
  readFileAhead(setup_, tasks_[task], stop_, &slots_[slot], scratch);
  slotTask_[slot].store(task);
  wakeOne(readingDone_);  // the merging thread alone waits for readings
}

FileReading& ReadAheadPool::reading(std::size_t i) {
  const std::size_t slot = i % window_;
  waitUntil(readingDone_, [&] { return slotTask_[slot].load() == i; });
  return slots_[slot];
}

void ReadAheadPool::release(std::size_t i) {
  // One more task may be taken.
  merged_.store(i + 1);
  wakeOne(slotFree_);
}

}  // namespace piyomaru
