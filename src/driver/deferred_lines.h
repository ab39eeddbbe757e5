#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "driver/entry_table.h"
#include "text/characters.h"
#include "driver/settings.h"
#include "input/correction_index.h"
#include "input/parse_result_line.h"
#include "platform/large_pages.h"
#include "text/fit_name.h"
#include "text/name_index.h"

namespace piyomaru {

/// Table lines on their way into the table, merged by their key alone. Each
/// line's merge by key comes a few lines after it was read (meanwhile the
/// index cell and the slot line that the merge needs are fetched into the
/// cache), one by one in the order of the lines, exactly as if each were
/// merged at once. The merge keeps the line's bytes as its slot's line; the
/// rest of a line is read into its entry only when the entries are needed
/// (`readSlotLines`), so a line that a later line of its key replaces before
/// then, in this file or a later one, is never read further. The memory is
/// that of the table's slots, whatever the input.
struct DeferredLines {
  static constexpr std::size_t kLineBytes = 80;  ///< every column that a layout reads lies within them
  static constexpr std::size_t kNameBytes = 16;  ///< no key name of a table line is longer
  static constexpr std::size_t kCellLead = 4;    ///< lines from fetching the index cell to fetching the slot line
  static constexpr std::size_t kMergeLead = 9;   ///< lines from reading a line to its merge
  static constexpr std::size_t kRing = 16;       ///< lines on their way to their merge: more than kMergeLead
  /// A line read and not yet merged.
  struct Line {
    char bytes[kLineBytes];
    NameKey owner;  ///< every owner of a table line has at most 14 bytes
    char pilot[kNameBytes];
    uint32_t hash;   ///< of the merge key
    uint8_t length;  ///< of `bytes` in use
    uint8_t pilotLength;
    TableLayout layout;
    bool passes;     ///< the filters take it
    bool corrected;  ///< a wide line whose owner may have corrections
    char padding[7];  ///< to 128 bytes, so that a line's place in the ring is a shift
  };
  static_assert(sizeof(Line) == 128);
  /// Of the table line that is a slot's value and is still to be read into
  /// it: columns 9 to 72, every column that the reading of its rest takes
  /// but for columns 1 and 2 of a standard line (kept as a mark: whether
  /// they read "死") and the first four bytes of a wide line's owner column
  /// (kept beside it, in `ownerHeads`, for the lines whose corrections are
  /// looked up by that column). One cache line a slot.
  static constexpr std::size_t kFirstSlotColumn = 9;
  struct alignas(64) SlotLine {
    char bytes[64];
  };
  /// What is to be read into a slot: the layout of its line (kNone: nothing)
  /// and marks of what its slot line does not hold.
  enum ToRead : uint8_t { kLayoutBits = 3, kPilotDead = 4, kCorrected = 8 };
  Line ring[kRing];
  Line& lines(std::size_t i) { return ring[i % kRing]; }
  std::size_t count = 0;   ///< lines read, of this file
  std::size_t merged = 0;  ///< of them, merged by key
  /// Per table slot, held from one file to the next while only this merge
  /// changes the table (`keysHeld`): the owner it holds, compared by the
  /// merge in one dense array instead of in the slots; what is to be read
  /// into it (0 when its entry holds its value); and the bytes of its line.
  /// The merge only writes the last three. The keys and the slot lines,
  /// read and written at random places line after line, lie in large pages.
  LargePageVector<NameKey> keys;
  std::vector<uint8_t> toRead;
  LargePageVector<SlotLine> slotLines;
  std::vector<uint32_t> ownerHeads;
  bool keysHeld = false;
  FitCache fits;  ///< over-long names fitted before
};

/// What the reading of a line's key depends on, fixed for a run: taken
/// once, before the lines.
struct LineKeyOptions {
  explicit LineKeyOptions(const Settings& s)
      : byPilot(s.mergeByPilot), withPilot(s.mergeByPilot || s.pilotRequired), trimNames(s.trimNames) {}
  bool byPilot;    ///< the pilot is part of the merge key
  bool withPilot;  ///< the merge or the filters read the pilot
  bool trimNames;
};

/// Reads what the merge of a table line of `layout` needs before the rest of
/// it is read, and hands it to `keep(owner, pilot, hash, passes, corrected)`:
/// the owner's key as the entry holds it (trimmed with --trim-names), the
/// pilot where the merge or the filters read it (a view of the line or of
/// `names`), the merge key's hash, the word of the filters of `s`, and
/// whether its owner may have corrections (a wide line's). (Inline, with the
/// values handed on as they are: every table line of every file goes
/// through it.)
template <typename Keep>
inline void readLineKey(std::string_view line, TableLayout layout, LineKeyOptions options, const Settings& s,
                        const CorrectionIndex& corrections, KeyNames* names, Keep keep) {
  NameKey owner;
  int16_t bouts;
  bool corrected;
  std::string_view pilot;
  if (!options.trimNames) {
    const TableLineOwner key = readTableLineOwner(line, layout, corrections, names);
    owner = key.owner;
    bouts = key.bouts;
    corrected = key.corrected;
    if (options.withPilot) pilot = readTableLinePilot(line, layout, names);
  } else {
    const TableLineKey key = readTableLineKey(line, layout, corrections, options.withPilot, names);
    owner = nameKeyOf(trimTrailingBlanks(key.owner));
    pilot = trimTrailingBlanks(key.pilot);
    bouts = key.bouts;
    // Any wide line may have corrections, as far as this reading knows.
    corrected = layout == TableLayout::kWide;
  }
  const bool passes = filterFailure(bouts, pilot, s) == FilterFailure::kNone;
  const uint32_t ownerHash = hashNameKey(owner);
  const uint32_t hash = options.byPilot ? hashName(pilot, ownerHash) : ownerHash;
  keep(owner, pilot, hash, passes, corrected);
}

/// Packs `line`, a table line of `layout`, as its slot will keep it until
/// it is read: its slot line into the 64 bytes at `slotLine`; gives what is
/// to be read of it (never 0), but for the mark of an owner that may have
/// corrections, whose first bytes the caller keeps beside it.
inline uint8_t packLine(std::string_view line, TableLayout layout, char* slotLine) {
  constexpr std::size_t kFirst = DeferredLines::kFirstSlotColumn;
  // Columns a short line lacks are never read: blank, so that every line
  // packs the same whatever the bytes after it.
  if (line.size() >= kFirst + 64) {
    std::memcpy(slotLine, line.data() + kFirst, 64);
  } else {
    std::memset(slotLine, ' ', 64);
    std::memcpy(slotLine, line.data() + kFirst, line.size() - kFirst);
  }
  uint8_t toRead = static_cast<uint8_t>(layout);
  if (layout == TableLayout::kStandard && line[1] == '\x8E' && line[2] == '\x80') toRead |= DeferredLines::kPilotDead;
  return toRead;
}

/// Takes the owners of the table's slots as the keys, none with a line to
/// read (the table changed beside the merge; any line still to be read has
/// been read).
void holdKeys(DeferredLines& deferred, const EntryTable& table);

/// The merge of `mergeKey` for `owner` of key `probe`, the slots' owners
/// compared in `deferred.keys` (which it keeps with the table).
KeyMerge mergeByKey(DeferredLines& deferred, EntryTable& table, const NameKey& probe,
                    std::string_view owner, std::string_view pilot, uint32_t hash, bool passes, bool byPilot);

/// Makes `line` the value of `slot`, to be read when the entries are needed.
inline void takeAsValue(DeferredLines& deferred, std::size_t slot, const DeferredLines::Line& line) {
  uint8_t toRead = packLine(std::string_view(line.bytes, DeferredLines::kLineBytes), line.layout,
                            deferred.slotLines[slot].bytes);
  if (line.corrected) {
    toRead |= DeferredLines::kCorrected;
    std::memcpy(&deferred.ownerHeads[slot], line.bytes + 5, 4);
  }
  deferred.toRead[slot] = toRead;
}

/// The merge of the oldest kept line that waits for it, where it is not
/// the replacement in place of an entry of its owner: the rest of
/// `mergeLine`.
void mergeLineSlowly(DeferredLines& deferred, EntryTable& table, bool byPilot);

/// Merges the oldest kept line that waits for its merge. Throws RunAbort
/// when the table would pass its size limit. (Inline, as `keepLine`: every
/// table line of every file goes through them.)
inline void mergeLine(DeferredLines& deferred, EntryTable& table, bool byPilot) {
  DeferredLines::Line& line = deferred.lines(deferred.merged);
  if (line.passes && !byPilot) {
    // Most lines replace the entry of their owner in its place. A table
    // line's owner has a key of its bytes, which only a slot of the same
    // owner holds.
    const int32_t found = findName(table.index, line.hash, [&](int32_t candidate) {
      return sameNameKey(deferred.keys[static_cast<std::size_t>(candidate)], line.owner);
    });
    if (found >= 0) {
      ++deferred.merged;
      takeAsValue(deferred, static_cast<std::size_t>(found), line);
      return;
    }
  }
  mergeLineSlowly(deferred, table, byPilot);
}

/// The next line to keep: `line`, a table line of `layout`, copied in; the
/// caller sets its key and then calls `keepLine`.
inline DeferredLines::Line& nextLine(DeferredLines& deferred, std::string_view line, TableLayout layout) {
  DeferredLines::Line& kept = deferred.lines(deferred.count);
  // A table line has more than 70 bytes: its first 64 and the 16 that end
  // what is kept of it cover it all, in two copies of a fixed size.
  const std::size_t length = line.size() < DeferredLines::kLineBytes ? line.size() : DeferredLines::kLineBytes;
  std::memcpy(kept.bytes, line.data(), 64);
  std::memcpy(kept.bytes + length - 16, line.data() + length - 16, 16);
  kept.length = static_cast<uint8_t>(length);
  kept.layout = layout;
  return kept;
}

/// Keeps the line that `nextLine` gave, with its key (the owner's, and with
/// `byPilot` a pilot of at most `kNameBytes` bytes), the filters' word and
/// whether its owner may have corrections (a wide line's); merges the line
/// whose turn has come. Throws RunAbort when the table would pass its size
/// limit.
inline void keepLine(DeferredLines& deferred, EntryTable& table, const NameKey& owner, std::string_view pilot,
                     uint32_t hash, bool passes, bool corrected, bool byPilot) {
  DeferredLines::Line& kept = deferred.lines(deferred.count);
  kept.owner = owner;
  kept.corrected = corrected;
  kept.pilotLength = 0;
  if (byPilot) {
    kept.pilotLength = static_cast<uint8_t>(pilot.size());
    if (!pilot.empty()) std::memcpy(kept.pilot, pilot.data(), pilot.size());
  }
  kept.hash = hash;
  kept.passes = passes;
  prefetchName(table.index, hash);
  ++deferred.count;
  if (deferred.count - deferred.merged > DeferredLines::kCellLead) {
    // A line kept earlier: its index cell has arrived by now; fetch the key
    // of the slot that its hash points at, and the slot line that its merge
    // writes.
    const int32_t slot = peekName(table.index, deferred.lines(deferred.count - 1 - DeferredLines::kCellLead).hash);
    if (slot >= 0 && static_cast<std::size_t>(slot) < deferred.keys.size()) {
      __builtin_prefetch(&deferred.keys[static_cast<std::size_t>(slot)]);
      __builtin_prefetch(&deferred.slotLines[static_cast<std::size_t>(slot)], 1);
    }
  }
  if (deferred.count - deferred.merged > DeferredLines::kMergeLead) mergeLine(deferred, table, byPilot);
}

/// Merges every kept line that waits for its merge. Throws as `keepLine`.
void mergeKeptLines(DeferredLines& deferred, EntryTable& table, bool byPilot);

/// Forgets the line still to be read into `slot`, if any: the slot has been
/// given another value.
inline void forgetLine(DeferredLines& deferred, int32_t slot) {
  if (static_cast<std::size_t>(slot) < deferred.toRead.size())
    deferred.toRead[static_cast<std::size_t>(slot)] = 0;
}

/// Closes the gaps of a sparse table, the slot lines moving with their
/// slots. Every kept line must have been merged.
void compactSparseTable(DeferredLines& deferred, EntryTable& table, bool byPilot);

/// Reads the rest of a kept table line into `*entry`, whose owner (and
/// pilot, where the merge key holds one) its merge gave it: the line's slot
/// line `slotLine` (64 bytes), what is to be read of it (`toRead`, not 0)
/// and, for a line whose owner may have corrections, the first bytes of its
/// owner column. Over-long names are fitted through `fits`. The reading
/// depends on these bytes and the run's settings alone, so it gives the same
/// entry whenever and wherever it is done.
inline void readKeptLine(const char* slotLine, uint8_t toRead, uint32_t ownerHead, const CorrectionIndex& corrections,
                         EntryRecord* entry, FitCache& fits) {
  // The line as far as its rest is read: what the slot line holds, and the
  // columns before it as they matter (the others blank).
  char line[DeferredLines::kLineBytes];
  std::memset(line, ' ', sizeof line);
  std::memcpy(line + DeferredLines::kFirstSlotColumn, slotLine, 64);
  if (toRead & DeferredLines::kPilotDead) {
    line[1] = '\x8E';
    line[2] = '\x80';
  }
  // Only a line whose owner may have corrections looks them up by its owner column.
  const bool corrected = (toRead & DeferredLines::kCorrected) != 0;
  if (corrected) std::memcpy(line + 5, &ownerHead, 4);
  static const CorrectionIndex none;
  readTableLineBesidesOwner(std::string_view(line, sizeof line),
                            static_cast<TableLayout>(toRead & DeferredLines::kLayoutBits),
                            corrected ? corrections : none, entry, fits);
}

/// Reads every line that is still to be read into its slot of the slots
/// from `begin` to `end`, each through `finish(entry)` after, fitting
/// over-long names through `fits`. The slots of one range are read beside
/// those of another when each range has a cache of fitted names of its own.
/// Every kept line must have been merged.
template <typename Finish>
void readSlotLines(DeferredLines& deferred, EntryTable& table, const CorrectionIndex& corrections, std::size_t begin,
                   std::size_t end, FitCache& fits, Finish finish) {
  end = end < deferred.toRead.size() ? end : deferred.toRead.size();
  for (std::size_t slot = begin; slot < end; ++slot) {
    const uint8_t toRead = deferred.toRead[slot];
    if (toRead == 0) continue;
    EntryRecord& entry = table.slots[slot];
    readKeptLine(deferred.slotLines[slot].bytes, toRead, deferred.ownerHeads[slot], corrections, &entry, fits);
    deferred.toRead[slot] = 0;
    finish(entry);
  }
}

/// The same for every slot.
template <typename Finish>
void readSlotLines(DeferredLines& deferred, EntryTable& table, const CorrectionIndex& corrections, Finish finish) {
  readSlotLines(deferred, table, corrections, 0, deferred.toRead.size(), deferred.fits, finish);
}

}  // namespace piyomaru
