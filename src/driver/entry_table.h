#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/entry_record.h"
#include "driver/settings.h"
#include "platform/large_pages.h"
#include "text/name_index.h"

namespace piyomaru {

/// The most entries a ranking holds: its last index is a 16-bit number.
inline constexpr int32_t kMaxEntries = 32768;

/// The entries of the ranking in merge order. A merge finds the slot of an
/// entry's key through an index instead of scanning the table, and a removal
/// only marks its slot; `compactEntryTable` closes the gaps, keeping the order.
struct EntryTable {
  /// In large pages: the merges of each file land anywhere in it.
  LargePageVector<EntryRecord> slots;
  std::vector<char> removed;  ///< per slot: 1 when its entry was removed
  NameIndex index;            ///< merge key (owner, or owner and pilot) -> slot
  int32_t liveCount = 0;
  int32_t removedCount = 0;

  /// The index of the last entry; -1 while the table is empty.
  int32_t lastIndex() const { return liveCount - 1; }
  /// True when `slot` holds an entry (its entry was not removed).
  bool isLive(std::size_t slot) const { return slot >= removed.size() || !removed[slot]; }
};

/// Why an entry fails the bout bounds (L, G) or the pilot filter (K).
enum class FilterFailure { kNone, kTooFewBouts, kTooManyBouts, kNoPilot };

/// The first filter that `entry` fails; a pilot of blanks alone counts as none.
FilterFailure filterFailure(const EntryRecord& entry, const Settings& settings);
/// True for an empty pilot and one of blanks alone.
bool isBlankPilot(std::string_view pilot);

/// The same for an entry of `bouts` and `pilot`. (Inline: every table line
/// is judged by it.)
inline FilterFailure filterFailure(int16_t bouts, std::string_view pilot, const Settings& settings) {
  if (bouts < settings.minBouts) return FilterFailure::kTooFewBouts;
  if (bouts > settings.maxBouts) return FilterFailure::kTooManyBouts;
  // A pilot of blanks alone is no pilot: wide lines and quoted records store
  // the pilot padded to its column.
  if (settings.pilotRequired && isBlankPilot(pilot)) return FilterFailure::kNoPilot;
  return FilterFailure::kNone;
}

/// The hash of an entry's merge key: the owner name, or the owner and pilot
/// names (`byPilot`). Entries of the same key are the same bytes.
uint32_t mergeKeyHash(const EntryRecord& entry, bool byPilot);

/// The merge of one entry whose key hash is known and whose filters said
/// `passes`: it replaces the entry of its key in its place, or is appended;
/// one that does not pass removes the entry of its key. The entry is taken
/// (its names may change hands). Throws RunAbort when the table would pass
/// its size limit.
void mergeEntry(EntryTable& table, EntryRecord& entry, uint32_t hash, bool passes, bool byPilot);

/// What the merge of a key did to the table: the slot that is to hold the
/// key's new value (`kept`), or the slot whose entry it removed (`slot` -1
/// when it touched none).
struct KeyMerge {
  int32_t slot = -1;
  bool kept = false;
};

/// The merge of `mergeEntry` on the key alone (the owner, and the pilot when
/// `byPilot`): an entry that passes keeps the slot of its key, or gets a
/// new slot at the end that holds only its key; the caller fills in the
/// rest. One that does not pass removes the entry of its key. It leaves a
/// sparse table as it is (see `isSparse`). Throws RunAbort when the table
/// would pass its size limit.
KeyMerge mergeKey(EntryTable& table, std::string_view owner, std::string_view pilot, uint32_t hash, bool passes,
                  bool byPilot);

/// The same, where the slot of the key (or -1 when the table has none) has
/// been found by the caller.
KeyMerge placeKey(EntryTable& table, int32_t slot, std::string_view owner, std::string_view pilot, uint32_t hash,
                  bool passes, bool byPilot);

/// True when the removed slots outnumber the entries (and are many): time
/// for `compactAndReindex`.
bool isSparse(const EntryTable& table);

/// Closes the gaps that removals left and indexes the entries again.
void compactAndReindex(EntryTable& table, bool byPilot);

/// Freshly read entries on their way into the table. A merge of an entry: it
/// replaces the entry of the same key in its place, or is
/// appended; one that fails the bout bounds or the pilot filter is dropped
/// and removes an earlier entry of its key. It throws RunAbort when the
/// table would pass its size limit. Each merge is carried
/// out a few entries after the entry is queued: meanwhile the index cell and
/// the table slot that it needs are fetched into the cache, while the next
/// lines are read, instead of stalling the merge. The merges happen one by
/// one in the order of the entries, exactly as if each were done at once.
struct MergeQueue {
  static constexpr int kCellLead = 2;  ///< entries from fetching the index cell to fetching the slot
  static constexpr int kSlotLead = 2;  ///< entries from fetching the slot to the merge
  static constexpr int kSize = kCellLead + kSlotLead + 1;  ///< the waiting entries and the one being read
  EntryRecord entries[kSize];          ///< reused: their names keep their storage
  uint32_t hashes[kSize] = {};         ///< of each waiting entry's merge key
  int oldest = 0;                      ///< position of the oldest waiting entry
  int waiting = 0;
};

/// Where the next entry is to be built.
inline EntryRecord& nextQueuedEntry(MergeQueue& queue) {
  return queue.entries[(queue.oldest + queue.waiting) % MergeQueue::kSize];
}

/// Queues the entry built in `nextQueuedEntry`, merging the oldest one when
/// the queue is full; the merge may throw.
void queueMerge(MergeQueue& queue, EntryTable& table, const Settings& settings);

/// Merges every waiting entry, oldest first.
void flushMerges(MergeQueue& queue, EntryTable& table, const Settings& settings);

/// Closes the gaps that removals left, keeping the merge order.
void compactEntryTable(EntryTable& table);

}  // namespace piyomaru
