#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "driver/entry_table.h"
#include "driver/settings.h"
#include "input/correction_index.h"
#include "input/parse_result_line.h"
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
  static constexpr std::size_t kCellLead = 3;    ///< lines from fetching the index cell to fetching the slot line
  static constexpr std::size_t kMergeLead = 6;   ///< lines from reading a line to its merge
  static constexpr std::size_t kRing = 8;        ///< lines on their way to their merge: more than kMergeLead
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
    char padding[8];  ///< to 128 bytes, so that a line's place in the ring is a shift
  };
  static_assert(sizeof(Line) == 128);
  /// The bytes of the table line that is a slot's value and is still to be
  /// read into it. The readers of the layouts take nothing past
  /// `kSlotLineBytes` of a line.
  static constexpr std::size_t kSlotLineBytes = 79;
  struct alignas(16) SlotLine {
    char bytes[kSlotLineBytes];
    uint8_t length;
  };
  static_assert(sizeof(SlotLine) == 80);
  Line ring[kRing];
  Line& lines(std::size_t i) { return ring[i % kRing]; }
  std::size_t count = 0;   ///< lines read, of this file
  std::size_t merged = 0;  ///< of them, merged by key
  /// Per table slot, held from one file to the next while only this merge
  /// changes the table (`keysHeld`): the owner it holds, compared by the
  /// merge in one dense array instead of in the slots; the layout of its
  /// line still to be read (kNone when its entry holds its value); and the
  /// bytes of that line. The merge only writes the last two.
  std::vector<NameKey> keys;
  std::vector<TableLayout> toRead;
  std::vector<SlotLine> slotLines;
  bool keysHeld = false;
  FitCache fits;  ///< over-long names fitted before
};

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
  DeferredLines::SlotLine& kept = deferred.slotLines[slot];
  std::memcpy(kept.bytes, line.bytes, DeferredLines::kSlotLineBytes);
  kept.length = line.length < DeferredLines::kSlotLineBytes ? line.length : DeferredLines::kSlotLineBytes;
  deferred.toRead[slot] = line.layout;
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
/// `byPilot` a pilot of at most `kNameBytes` bytes) and the filters' word;
/// merges the line whose turn has come. Throws RunAbort when the table
/// would pass its size limit.
inline void keepLine(DeferredLines& deferred, EntryTable& table, const NameKey& owner, std::string_view pilot,
                     uint32_t hash, bool passes, bool byPilot) {
  DeferredLines::Line& kept = deferred.lines(deferred.count);
  kept.owner = owner;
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
      const char* line = reinterpret_cast<const char*>(&deferred.slotLines[static_cast<std::size_t>(slot)]);
      __builtin_prefetch(line, 1);
      __builtin_prefetch(line + sizeof(DeferredLines::SlotLine) - 1, 1);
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
    deferred.toRead[static_cast<std::size_t>(slot)] = TableLayout::kNone;
}

/// Closes the gaps of a sparse table, the slot lines moving with their
/// slots. Every kept line must have been merged.
void compactSparseTable(DeferredLines& deferred, EntryTable& table, bool byPilot);

/// Reads every line that is still to be read into its slot, each through
/// `finish(entry)` after. The rest of a line's reading depends on its bytes
/// and the run's settings alone, so it gives the same entry whenever it is
/// done. Every kept line must have been merged.
template <typename Finish>
void readSlotLines(DeferredLines& deferred, EntryTable& table, const CorrectionIndex& corrections, Finish finish) {
  for (std::size_t slot = 0; slot < deferred.toRead.size(); ++slot) {
    const TableLayout layout = deferred.toRead[slot];
    if (layout == TableLayout::kNone) continue;
    const DeferredLines::SlotLine& line = deferred.slotLines[slot];
    EntryRecord& entry = table.slots[slot];
    // The merge gave the slot its owner (the same bytes for every line of its key).
    readTableLineBesidesOwner(std::string_view(line.bytes, line.length), layout, corrections, &entry, deferred.fits);
    deferred.toRead[slot] = TableLayout::kNone;
    finish(entry);
  }
}

}  // namespace piyomaru
