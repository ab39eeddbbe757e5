#include "driver/compact_table.h"

#include <algorithm>
#include <cstring>

#include "core/exit_status.h"
#include "driver/messages.h"

namespace piyomaru {
namespace {

// The slot of key number `key`, or -1.
int32_t slotOfKey(const CompactTable& table, int32_t key) {
  const std::size_t k = static_cast<std::size_t>(key);
  return k < table.slotOf.size() ? table.slotOf[k] : -1;
}

// Gives `*entry` the names of the key numbered `number`: its owner, and
// its pilot where the key holds one.
void takeKeyNames(const KeyDictionary& dictionary, int32_t number, EntryRecord* entry) {
  const auto key = static_cast<std::size_t>(number);
  entry->owner.assign(ownerOfKey(dictionary, key));
  const std::string_view pilot = pilotOfKey(dictionary, key);
  if (!pilot.empty()) entry->pilot.assign(pilot);
}

void setSlotOfKey(CompactTable& table, int32_t key, int32_t slot) {
  const std::size_t k = static_cast<std::size_t>(key);
  if (k >= table.slotOf.size()) table.slotOf.resize(std::max(k + 1, table.slotOf.size() * 2), -1);
  table.slotOf[k] = slot;
}

// Closes the gaps that removals left, keeping the order, and indexes the
// slots again.
void compactSlots(CompactTable& table) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < table.slots.size(); ++i) {
    if (table.removed[i]) continue;
    if (kept != i) {
      table.slots[kept] = table.slots[i];
      table.toRead[kept] = table.toRead[i];
      table.ownerHeads[kept] = table.ownerHeads[i];
      table.keys[kept] = table.keys[i];
      table.hashes[kept] = table.hashes[i];
    }
    table.slotOf[static_cast<std::size_t>(table.keys[kept])] = static_cast<int32_t>(kept);
    ++kept;
  }
  table.slots.resize(kept);
  table.toRead.resize(kept);
  table.ownerHeads.resize(kept);
  table.keys.resize(kept);
  table.hashes.resize(kept);
  table.removed.assign(kept, 0);
  table.removedCount = 0;
}

void clearTable(CompactTable& table) {
  table.slots.clear();
  table.toRead.clear();
  table.ownerHeads.clear();
  table.keys.clear();
  table.hashes.clear();
  table.removed.clear();
  table.slotOf.clear();
  table.liveCount = 0;
  table.removedCount = 0;
}

// Gives slot `slot` the value (or the line) of `entry`. (A line read ahead
// whose owner may have corrections is read whole: only the run's table
// gives lines that need their owner's first bytes, see `packTable`.)
inline void setSlot(CompactTable& table, std::size_t slot, const CompactEntry& entry) {
  table.slots[slot].value = entry.value;
  table.toRead[slot] = static_cast<uint8_t>(entry.toRead);
}

void appendSlot(CompactTable& table, const CompactEntry& entry, int32_t key, uint32_t hash,
                uint32_t ownerHead = 0) {
  table.slots.push_back(CompactTable::Slot{entry.value});
  table.toRead.push_back(static_cast<uint8_t>(entry.toRead));
  table.ownerHeads.push_back(ownerHead);
  table.keys.push_back(key);
  table.hashes.push_back(hash);
  table.removed.push_back(0);
  setSlotOfKey(table, key, static_cast<int32_t>(table.slots.size() - 1));
  ++table.liveCount;
}

}  // namespace

void mergeCompact(CompactTable& table, const CompactEntry& entry, bool passes) {
  const int32_t slot = slotOfKey(table, entry.key);
  if (slot >= 0) {
    if (passes) {
      setSlot(table, static_cast<std::size_t>(slot), entry);
      return;
    }
    table.removed[static_cast<std::size_t>(slot)] = 1;
    table.slotOf[static_cast<std::size_t>(entry.key)] = -1;
    --table.liveCount;
    ++table.removedCount;
    // Keep the gaps from outgrowing the entries themselves.
    if (table.removedCount > 4096 && table.removedCount > table.liveCount) compactSlots(table);
    return;
  }
  if (!passes) return;
  if (table.liveCount >= kMaxEntries) throw RunAbort{kExitFailure, kMsgTooManyEntries};
  appendSlot(table, entry, entry.key, entry.hash);
}

void mergeFoldedCompact(const FoldedEntries& folded, CompactTable& table, std::size_t keyCount) {
  const std::vector<CompactEntry>& records = folded.records;
  const std::size_t n = records.size();
  // Every key of the file has its cell in `slotOf` (a small array, in the
  // cache after the first files): looked up without a bound.
  if (table.slotOf.size() < keyCount) table.slotOf.resize(keyCount, -1);
  // The records are fetched into the cache far ahead: another thread wrote
  // them, and the processor, which fetches what is read in order ahead by
  // itself, does not fetch them early enough from that thread's cache. The
  // slot of a record some records ahead is fetched too, so that the merge
  // itself rarely waits for memory.
  constexpr std::size_t kRecordLead = 32, kSlotLead = 8;
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kRecordLead < n) {
      const char* ahead = reinterpret_cast<const char*>(&records[i + kRecordLead]);
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + sizeof(CompactEntry) - 1);
    }
    if (i + kSlotLead < n) {
      const int32_t slot = table.slotOf[static_cast<std::size_t>(records[i + kSlotLead].key)];
      if (slot >= 0) __builtin_prefetch(&table.slots[static_cast<std::size_t>(slot)], 1);
    }
    const CompactEntry& record = records[i];
    if (record.dead) continue;
    if (!record.removesFirst && record.hasValue) {
      // Most records replace the entry of their key in its place.
      const int32_t slot = table.slotOf[static_cast<std::size_t>(record.key)];
      if (slot >= 0) {
        setSlot(table, static_cast<std::size_t>(slot), record);
        continue;
      }
    }
    if (record.removesFirst) mergeCompact(table, record, false);
    if (record.hasValue) mergeCompact(table, record, true);
  }
}

bool packTable(EntryTable& from, DeferredLines& deferred, CompactTable* to, bool byPilot,
               KeyDictionary& dictionary) {
  clearTable(*to);
  to->slots.reserve(static_cast<std::size_t>(from.liveCount));
  const bool withLines = deferred.keysHeld;
  for (std::size_t i = 0; i < from.slots.size(); ++i) {
    if (from.removed[i]) continue;
    const EntryRecord& entry = from.slots[i];
    CompactEntry packed;
    MergeKey key;
    const uint32_t hash = mergeKeyHash(entry, byPilot);
    const uint8_t toRead = withLines && i < deferred.toRead.size() ? deferred.toRead[i] : 0;
    uint32_t ownerHead = 0;
    if (toRead != 0) {
      // A line still to be read: the slot holds its key's names alone.
      std::memcpy(&packed.value, deferred.slotLines[i].bytes, sizeof packed.value);
      packed.toRead = toRead;
      ownerHead = deferred.ownerHeads[i];
      packed.hash = hash;
    } else if (!packEntry(entry, hash, true, &packed)) {
      clearTable(*to);
      return false;
    }
    if (!makeMergeKey(entry.owner, byPilot ? std::string_view(entry.pilot) : std::string_view(), &key) ||
        (packed.key = keyNumberOf(dictionary, key, hash)) < 0) {
      clearTable(*to);
      return false;
    }
    appendSlot(*to, packed, packed.key, hash, ownerHead);
  }
  from = EntryTable();
  // The lines went with their slots.
  deferred.keys.clear();
  deferred.toRead.clear();
  deferred.slotLines.clear();
  deferred.ownerHeads.clear();
  deferred.keysHeld = false;
  return true;
}

std::vector<uint32_t> slotsInUse(const CompactTable& table) {
  std::vector<uint32_t> used;
  used.reserve(static_cast<std::size_t>(table.liveCount));
  for (std::size_t i = 0; i < table.slots.size(); ++i)
    if (!table.removed[i]) used.push_back(static_cast<uint32_t>(i));
  return used;
}

bool unpackWholeEntry(const CompactTable& table, const KeyDictionary& dictionary, std::size_t slot,
                      const CorrectionIndex& corrections, EntryRecord* entry, FitCache& fits) {
  const uint8_t toRead = table.toRead[slot];
  if (toRead == 0) {
    unpackValue(table.slots[slot].value, entry);
    return false;
  }
  // The key's names are the entry's; the rest is read from its line.
  takeKeyNames(dictionary, table.keys[slot], entry);
  readKeptLine(reinterpret_cast<const char*>(&table.slots[slot].value), toRead, table.ownerHeads[slot], corrections,
               entry, fits);
  return true;
}

void unpackTable(CompactTable& from, const KeyDictionary& dictionary, EntryTable* to, DeferredLines* deferred) {
  const std::vector<uint32_t> used = slotsInUse(from);
  const std::size_t live = used.size();
  *to = EntryTable();
  to->slots.resize(live);
  deferred->keys.clear();
  deferred->keys.reserve(live);
  deferred->toRead.assign(live, 0);
  deferred->slotLines.assign(live, DeferredLines::SlotLine{});
  deferred->ownerHeads.assign(live, 0);
  for (std::size_t at = 0; at < live; ++at) {
    const std::size_t i = used[at];
    EntryRecord& entry = to->slots[at];
    const uint8_t toRead = from.toRead[i];
    if (toRead == 0) {
      unpackValue(from.slots[i].value, &entry);
    } else {
      // The key's names are the entry's; the rest is read from its line.
      takeKeyNames(dictionary, from.keys[i], &entry);
      std::memcpy(deferred->slotLines[at].bytes, &from.slots[i].value, sizeof(DeferredLines::SlotLine));
    }
    deferred->toRead[at] = toRead;
    deferred->ownerHeads[at] = from.ownerHeads[i];
    deferred->keys.push_back(nameKeyOf(entry.owner));
    insertName(to->index, from.hashes[i], static_cast<int32_t>(at));
  }
  to->removed.assign(live, 0);
  to->liveCount = static_cast<int32_t>(live);
  deferred->keysHeld = true;
  // Its memory too: the run's table now holds the entries.
  from = CompactTable();
}

}  // namespace piyomaru
