#pragma once

#include <cstdint>
#include <vector>

#include "core/thread_crew.h"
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
/// leaving `from` empty. Each table line still to be read goes into
/// `*deferred` for its slot (whose entry holds the key's names, from
/// `dictionary`, and nothing else yet), and `*deferred` holds the slots'
/// keys. A table into which nothing more is to be merged (`mergedInto`
/// false) is left without its index and `*deferred` without the keys, and
/// its entries are made in parts on up to `threads` threads (the calling
/// one and threads of `crew`, when there is one).
void unpackTable(CompactTable& from, const KeyDictionary& dictionary, EntryTable* to, DeferredLines* deferred,
                 bool mergedInto = true, std::size_t threads = 1, ThreadCrew* crew = nullptr);

}  // namespace piyomaru
