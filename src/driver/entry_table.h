#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "driver/settings.h"
#include "input/entry_record.h"

namespace piyomaru {

/// The most entries a ranking holds: its last index is a 16-bit number.
inline constexpr int32_t kMaxEntries = 32768;

/// The entries of the ranking in merge order. A merge finds the slot of an
/// entry's key through an index instead of scanning the table, and a removal
/// only marks its slot; `compactEntryTable` closes the gaps, keeping the order.
struct EntryTable {
  std::vector<EntryRecord> slots;
  std::vector<char> removed;                       ///< per slot: 1 when its entry was removed
  std::unordered_map<std::string, int32_t> index;  ///< merge key -> slot
  int32_t liveCount = 0;
  int32_t removedCount = 0;

  /// The index of the last entry; -1 while the table is empty.
  int32_t lastIndex() const { return liveCount - 1; }
};

/// Merges a freshly read entry: it replaces the entry of the same key in its
/// place, or is appended; one that fails the bout bounds or the pilot filter
/// is dropped and removes an earlier entry of its key. Throws RunAbort when
/// the table would pass its size limit.
void mergeEntry(EntryTable& table, EntryRecord&& entry, const Settings& settings);

/// Closes the gaps that removals left, keeping the merge order.
void compactEntryTable(EntryTable& table);

}  // namespace piyomaru
