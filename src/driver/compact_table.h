#pragma once

#include <cstdint>
#include <vector>

#include "driver/entry_table.h"
#include "driver/folded_entries.h"
#include "text/name_index.h"

namespace piyomaru {

/// The table of entries while the files read ahead are merged: the same
/// merge as `EntryTable`'s (a replacement in place, a removal that leaves a
/// gap, an append, the size limit), on compact records whose names lie in
/// the record, so that a merge touches one cache line of the table instead
/// of a record and the names it points at.
struct CompactTable {
  /// An entry of the table, on a cache line of its own.
  struct alignas(64) Slot {
    CompactValue value;
  };
  std::vector<Slot> slots;
  std::vector<uint32_t> hashes;  ///< per slot: the hash of its merge key
  std::vector<char> removed;     ///< per slot: 1 when its entry was removed
  NameIndex index;               ///< merge key -> slot
  int32_t liveCount = 0;
  int32_t removedCount = 0;
};

/// Merges one entry as `mergeEntry` does. Throws RunAbort when the table
/// would pass its size limit.
void mergeCompact(CompactTable& table, const CompactEntry& entry, bool passes, bool byPilot);

/// Merges a file's folded records in their order, as `mergeFolded` does.
void mergeFoldedCompact(const FoldedEntries& folded, CompactTable& table, bool byPilot);

/// Moves the entries of `from` into `*to` (emptied first), in their order,
/// leaving `from` empty. False, with `from` as it was, when a name does not
/// fit a compact record.
bool packTable(EntryTable& from, CompactTable* to, bool byPilot);

/// Moves the entries of `from` into `*to` (emptied first), in their order,
/// leaving `from` empty.
void unpackTable(CompactTable& from, EntryTable* to);

}  // namespace piyomaru
