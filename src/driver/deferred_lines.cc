/*
 * Carries out the merges by key that the header's inline fast path passes on, and keeps four
 * per-slot arrays (keys, marks, line bytes, owner heads) in step with the table's slots. Slot i of
 * the table is index i of each array, so an append, a removal or a compaction has to reach both
 * sides. A nonzero mark means that the slot's value still lies in its kept bytes and not in its
 * entry.
 */
#include "driver/deferred_lines.h"

#include <algorithm>

namespace piyomaru {

void holdKeys(DeferredLines& deferred, const EntryTable& table) {
  deferred.keys.resize(table.slots.size());
  for (std::size_t i = 0; i < table.slots.size(); ++i) deferred.keys[i] = nameKeyOf(table.slots[i].owner);
  // With every mark 0, whatever the next two arrays hold is never read.
  deferred.toRead.assign(table.slots.size(), 0);
  deferred.slotLines.resize(table.slots.size());
  deferred.ownerHeads.resize(table.slots.size());
  deferred.keysHeld = true;
}

KeyMerge mergeByKey(DeferredLines& deferred, EntryTable& table, const NameKey& probe,
                    std::string_view owner, std::string_view pilot, uint32_t hash, bool passes, bool byPilot) {
  // A key marked as long cannot settle equality by itself, so the full name in the slot is
  // compared instead.
  const bool longOwner = probe.bytes[15] == kLongName;
  const int32_t slot = findName(table.index, hash, [&](int32_t candidate) {
    const NameKey& held = deferred.keys[static_cast<std::size_t>(candidate)];
    const bool sameOwner = longOwner || held.bytes[15] == kLongName
                               ? sameName(table.slots[static_cast<std::size_t>(candidate)].owner, owner)
                               : sameNameKey(held, probe);
    return sameOwner && (!byPilot || sameName(table.slots[static_cast<std::size_t>(candidate)].pilot, pilot));
  });
  // Most lines replace the entry of their key in its place.
  if (slot >= 0 && passes) return KeyMerge{slot, true};
  // What is left is a removal, a new key, or a failing line without an entry. At most one slot is
  // appended, so one push per array below suffices.
  const KeyMerge merged = placeKey(table, slot, owner, pilot, hash, passes, byPilot);
  // An appended slot: its key goes at the end too.
  if (deferred.keys.size() < table.slots.size()) {
    deferred.keys.push_back(probe);
    deferred.toRead.push_back(0);
    deferred.slotLines.emplace_back();
    deferred.ownerHeads.push_back(0);
  }
  return merged;
}

void mergeLineSlowly(DeferredLines& deferred, EntryTable& table, bool byPilot) {
  const DeferredLines::Line& line = deferred.lines(deferred.merged++);
  // Every owner of a table line has a key of its bytes.
  const std::string_view owner(reinterpret_cast<const char*>(line.owner.bytes), line.owner.bytes[15]);
  const KeyMerge merged = mergeByKey(deferred, table, line.owner, owner, std::string_view(line.pilot, line.pilotLength),
                                     line.hash, line.passes, byPilot);
  // The line failed the filters and no entry had its key.
  if (merged.slot < 0) return;
  const auto slot = static_cast<std::size_t>(merged.slot);
  if (!merged.kept) {
    // Otherwise the removed entry's old line would later be read into the emptied slot.
    deferred.toRead[slot] = 0;
    // A gap that the removal leaves is closed once they are many.
    if (isSparse(table)) compactSparseTable(deferred, table, byPilot);
    return;
  }
  takeAsValue(deferred, slot, line);
}

void mergeKeptLines(DeferredLines& deferred, EntryTable& table, bool byPilot) {
  while (deferred.merged < deferred.count) mergeLine(deferred, table, byPilot);
  deferred.count = 0;
  deferred.merged = 0;
}

// With removed marks 0, 1, 0, 0, slots 2 and 3 move to 1 and 2, and `kept` ends at 3.
void compactSparseTable(DeferredLines& deferred, EntryTable& table, bool byPilot) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < deferred.keys.size(); ++i) {
    if (table.removed[i]) continue;
    deferred.keys[kept] = deferred.keys[i];
    deferred.toRead[kept] = deferred.toRead[i];
    deferred.slotLines[kept] = deferred.slotLines[i];
    deferred.ownerHeads[kept] = deferred.ownerHeads[i];
    ++kept;
  }
  deferred.keys.resize(kept);
  deferred.toRead.resize(kept);
  deferred.slotLines.resize(kept);
  deferred.ownerHeads.resize(kept);
  // Comes last, because it resets the removed marks that the loop above goes by.
  compactAndReindex(table, byPilot);
}

}  // namespace piyomaru
