#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "driver/entry_table.h"
#include "driver/settings.h"
#include "input/correction_index.h"
#include "input/parse_result_line.h"
#include "text/fit_name.h"

namespace piyomaru {

/// Table lines on their way into the table, merged by their key alone: each
/// line is kept as it stands, with its key, in the order of the file. Its
/// merge by key comes a few lines after it was read (meanwhile the index cell
/// and the table slot that the merge needs are fetched into the cache), one
/// by one in the order of the lines, exactly as if each were merged at once.
/// The rest of a line is read into its slot when the lines are settled (at
/// the end of the file, or when `kMostLines` are kept): a line whose key a
/// later line took over before then is never read further. The memory is
/// that of `kMostLines` lines at most, whatever the input; a file of a few
/// table lines takes room for a few.
struct DeferredLines {
  static constexpr std::size_t kLineBytes = 80;  ///< every column that a layout reads lies within them
  static constexpr std::size_t kNameBytes = 16;  ///< no key name of a table line is longer
  static constexpr std::size_t kMostLines = 16384;
  static constexpr std::size_t kFirstRoom = 64;  ///< lines of room at the first line; the room doubles as it fills
  static constexpr std::size_t kCellLead = 2;  ///< lines from fetching the index cell to fetching the slot
  static constexpr std::size_t kMergeLead = 4;  ///< lines from reading a line to its merge
  /// An owner as 16 bytes: its length, then its bytes, the rest zeros (an
  /// owner of more than 15 bytes, which no layout gives, has the length
  /// 0xFF and no bytes).
  struct SlotKey {
    unsigned char bytes[16];
  };
  struct Line {
    char bytes[kLineBytes];
    SlotKey owner;  ///< every owner of a table line has at most 14 bytes
    char pilot[kNameBytes];
    uint32_t hash;   ///< of the merge key
    int32_t slot;    ///< once merged: the slot whose value it is, or -1
    uint8_t length;  ///< of `bytes` in use
    uint8_t pilotLength;
    TableLayout layout;
    bool passes;     ///< the filters take it
  };
  std::unique_ptr<Line[]> lines;  ///< room for `room` lines, made on first use
  std::size_t room = 0;
  std::size_t count = 0;          ///< lines kept
  std::size_t merged = 0;         ///< of them, merged by key
  std::vector<int32_t> lineOf;    ///< per table slot: the line kept as its value, or -1
  FitCache fits;                  ///< over-long names fitted before
  /// Per table slot: the owner it holds, so that the merge compares keys
  /// in one dense array instead of in the slots. Held from one file to the
  /// next while only this merge changes the table (`keysHeld`).
  std::vector<SlotKey> keys;
  bool keysHeld = false;
};

/// Takes the owners of the table's slots as the keys (the table changed
/// beside the merge).
void holdKeys(DeferredLines& deferred, const EntryTable& table);

/// The key of `owner`.
DeferredLines::SlotKey slotKeyOf(std::string_view owner);

/// The merge of `mergeKey` for `owner` of key `probe`, the slots' owners
/// compared in `deferred.keys` (which it keeps with the table).
KeyMerge mergeByKey(DeferredLines& deferred, EntryTable& table, const DeferredLines::SlotKey& probe,
                    std::string_view owner, std::string_view pilot, uint32_t hash, bool passes, bool byPilot);

/// The next line to keep: `line`, a table line of `layout`, copied in; the
/// caller sets its key and then calls `keepLine`.
DeferredLines::Line& nextLine(DeferredLines& deferred, std::string_view line, TableLayout layout);

/// Keeps the line that `nextLine` gave, with its key (names of at most
/// `kNameBytes` bytes) and the filters' word; merges the line whose turn
/// has come. True when the lines kept have reached their most and must be
/// settled. Throws RunAbort when the table would pass its size limit.
bool keepLine(DeferredLines& deferred, EntryTable& table, std::string_view owner, std::string_view pilot,
              uint32_t hash, bool passes, bool byPilot);

/// Merges every kept line that waits for its merge. Throws as `keepLine`.
void mergeKeptLines(DeferredLines& deferred, EntryTable& table, bool byPilot);

/// Forgets the line kept for `slot`, if any: the slot has been given another
/// value, or removed.
inline void forgetLine(DeferredLines& deferred, int32_t slot) {
  if (static_cast<std::size_t>(slot) < deferred.lineOf.size()) deferred.lineOf[static_cast<std::size_t>(slot)] = -1;
}

/// Reads every merged line that is still its slot's value into that slot,
/// each through `finish(entry)` after, and closes the gaps of a sparse table;
/// no line is kept after it. Every kept line must have been merged.
template <typename Finish>
void settleLines(DeferredLines& deferred, EntryTable& table, const CorrectionIndex& corrections, bool byPilot,
                 Finish finish) {
  for (std::size_t i = 0; i < deferred.count; ++i) {
    // The slot of a later line is fetched while this one is read, and the
    // names it holds once the slot has come.
    if (i + 8 < deferred.count) {
      __builtin_prefetch(deferred.lines[i + 8].bytes + 32);
      if (deferred.lines[i + 8].slot >= 0)
        __builtin_prefetch(&table.slots[static_cast<std::size_t>(deferred.lines[i + 8].slot)], 1);
    }
    if (i + 4 < deferred.count && deferred.lines[i + 4].slot >= 0) {
      const EntryRecord& later = table.slots[static_cast<std::size_t>(deferred.lines[i + 4].slot)];
      __builtin_prefetch(later.pilot.data(), 1);
      __builtin_prefetch(later.knight.data(), 1);
    }
    const DeferredLines::Line& line = deferred.lines[i];
    if (line.slot < 0) continue;
    int32_t& lineOf = deferred.lineOf[static_cast<std::size_t>(line.slot)];
    if (lineOf != static_cast<int32_t>(i)) continue;
    lineOf = -1;
    EntryRecord& entry = table.slots[static_cast<std::size_t>(line.slot)];
    // The merge gave the slot its owner (the same bytes for every line of its key).
    readTableLineBesidesOwner(std::string_view(line.bytes, line.length), line.layout, corrections, &entry,
                              deferred.fits);
    finish(entry);
  }
  deferred.count = 0;
  deferred.merged = 0;
  if (!isSparse(table)) return;
  compactAndReindex(table, byPilot);
  holdKeys(deferred, table);
}

}  // namespace piyomaru
