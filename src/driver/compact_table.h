#pragma once

#include <cstdint>
#include <vector>

#include "driver/deferred_lines.h"
#include "driver/entry_table.h"
#include "driver/folded_entries.h"
#include "driver/key_dictionary.h"

namespace piyomaru {

/// The table of entries while the files read ahead are merged: the same
/// merge as `EntryTable`'s (a replacement in place, a removal that leaves a
/// gap, an append, the size limit), on compact records whose names lie in
/// the record, found by their merge key's number: a merge indexes two arrays
/// and touches one cache line of the table, instead of hashing a key and
/// comparing names.
struct CompactTable {
  /// An entry of the table, on a cache line of its own.
  struct alignas(64) Slot {
    CompactValue value;
  };
  std::vector<Slot> slots;       ///< a value, or the slot line of a table line still to be read
  std::vector<uint8_t> toRead;   ///< per slot: what is to be read of its line (0: the slot holds a value)
  std::vector<uint32_t> ownerHeads;  ///< per slot with a line: the first bytes of a wide owner's column
  std::vector<int32_t> keys;     ///< per slot: its merge key's number
  std::vector<uint32_t> hashes;  ///< per slot: the hash of its merge key
  std::vector<char> removed;     ///< per slot: 1 when its entry was removed
  std::vector<int32_t> slotOf;   ///< per merge key number: its slot, or -1
  int32_t liveCount = 0;
  int32_t removedCount = 0;
};

/// Merges one entry (a value, its key number set) as `mergeEntry` does.
/// Throws RunAbort when the table would pass its size limit.
void mergeCompact(CompactTable& table, const CompactEntry& entry, bool passes);

/// Merges a file's folded records (values) in their order, as `mergeFolded`
/// does; every record's key number is below `keyCount`.
void mergeFoldedCompact(const FoldedEntries& folded, CompactTable& table, std::size_t keyCount);

/// Moves the entries of `from` into `*to` (emptied first), in their order,
/// numbering their keys in `dictionary`, and leaves `from` empty; the
/// table lines that `deferred` holds for its slots, still to be read, go
/// with them, and `deferred` holds no key after. False, with `from` and
/// `deferred` as they were, when a name does not fit a compact record or a
/// key gets no number.
bool packTable(EntryTable& from, DeferredLines& deferred, CompactTable* to, bool byPilot,
               KeyDictionary& dictionary);

/// Moves the entries of `from` into `*to` (emptied first), in their order,
/// leaving `from` empty, for more merges into `*to`. Each table line still
/// to be read goes into `*deferred` for its slot (whose entry holds the
/// key's names, from `dictionary`, and nothing else yet), and `*deferred`
/// holds the slots' keys.
void unpackTable(CompactTable& from, const KeyDictionary& dictionary, EntryTable* to, DeferredLines* deferred);

/// The slots of `table` that hold an entry, in order.
std::vector<uint32_t> slotsInUse(const CompactTable& table);

/// Makes `*entry` (a fresh one) the whole entry of slot `slot` of `table`,
/// into which nothing more is merged: its value, or the table line it keeps
/// read in full, its names those of its key in `dictionary`, over-long ones
/// fitted through `fits` and a wide line's owner's corrections looked up in
/// `corrections`. True when it read a line. Each entry is made from its slot
/// alone: the slots of one range are made beside those of another when each
/// range has a cache of fitted names of its own.
bool unpackWholeEntry(const CompactTable& table, const KeyDictionary& dictionary, std::size_t slot,
                      const CorrectionIndex& corrections, EntryRecord* entry, FitCache& fits);

}  // namespace piyomaru
