#include "driver/compact_table.h"

#include <algorithm>

#include "core/exit_status.h"
#include "driver/messages.h"

namespace piyomaru {
namespace {

// The slot of key number `key`, or -1.
int32_t slotOfKey(const CompactTable& table, int32_t key) {
  const std::size_t k = static_cast<std::size_t>(key);
  return k < table.slotOf.size() ? table.slotOf[k] : -1;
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
      table.keys[kept] = table.keys[i];
      table.hashes[kept] = table.hashes[i];
    }
    table.slotOf[static_cast<std::size_t>(table.keys[kept])] = static_cast<int32_t>(kept);
    ++kept;
  }
  table.slots.resize(kept);
  table.keys.resize(kept);
  table.hashes.resize(kept);
  table.removed.assign(kept, 0);
  table.removedCount = 0;
}

void clearTable(CompactTable& table) {
  table.slots.clear();
  table.keys.clear();
  table.hashes.clear();
  table.removed.clear();
  table.slotOf.clear();
  table.liveCount = 0;
  table.removedCount = 0;
}

void appendSlot(CompactTable& table, const CompactValue& value, int32_t key, uint32_t hash) {
  table.slots.push_back(CompactTable::Slot{value});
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
      table.slots[static_cast<std::size_t>(slot)].value = entry.value;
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
  appendSlot(table, entry.value, entry.key, entry.hash);
}

void mergeFoldedCompact(const FoldedEntries& folded, CompactTable& table) {
  const std::vector<CompactEntry>& records = folded.records;
  const std::size_t n = records.size();
  // The records are read far ahead (another thread wrote them, so they
  // come from its cache), the index cell of a record some records ahead is
  // fetched into the cache, then the slot it points at, so that the merge
  // itself rarely waits for memory.
  constexpr std::size_t kRecordLead = 32, kCellLead = 16, kSlotLead = 8;
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kRecordLead < n) {
      const char* ahead = reinterpret_cast<const char*>(&records[i + kRecordLead]);
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + sizeof(CompactEntry) - 1);
    }
    if (i + kCellLead < n) {
      const std::size_t k = static_cast<std::size_t>(records[i + kCellLead].key);
      if (k < table.slotOf.size()) __builtin_prefetch(table.slotOf.data() + k);
    }
    if (i + kSlotLead < n) {
      const int32_t slot = slotOfKey(table, records[i + kSlotLead].key);
      if (slot >= 0) __builtin_prefetch(&table.slots[static_cast<std::size_t>(slot)], 1);
    }
    const CompactEntry& record = records[i];
    if (record.dead) continue;
    if (!record.removesFirst && record.hasValue) {
      // Most records replace the entry of their key in its place.
      const int32_t slot = slotOfKey(table, record.key);
      if (slot >= 0) {
        table.slots[static_cast<std::size_t>(slot)].value = record.value;
        continue;
      }
    }
    if (record.removesFirst) mergeCompact(table, record, false);
    if (record.hasValue) mergeCompact(table, record, true);
  }
}

bool packTable(EntryTable& from, CompactTable* to, bool byPilot, KeyDictionary& dictionary) {
  clearTable(*to);
  to->slots.reserve(static_cast<std::size_t>(from.liveCount));
  for (std::size_t i = 0; i < from.slots.size(); ++i) {
    if (from.removed[i]) continue;
    const EntryRecord& entry = from.slots[i];
    CompactEntry packed;
    MergeKey key;
    const uint32_t hash = mergeKeyHash(entry, byPilot);
    if (!packEntry(entry, hash, true, &packed) ||
        !makeMergeKey(entry.owner, byPilot ? std::string_view(entry.pilot) : std::string_view(), &key) ||
        (packed.key = keyNumberOf(dictionary, key, hash)) < 0) {
      clearTable(*to);
      return false;
    }
    appendSlot(*to, packed.value, packed.key, hash);
  }
  from = EntryTable();
  return true;
}

void unpackTable(CompactTable& from, EntryTable* to) {
  *to = EntryTable();
  to->slots.reserve(static_cast<std::size_t>(from.liveCount));
  for (std::size_t i = 0; i < from.slots.size(); ++i) {
    if (from.removed[i]) continue;
    to->slots.emplace_back();
    unpackValue(from.slots[i].value, &to->slots.back());
    insertName(to->index, from.hashes[i], static_cast<int32_t>(to->slots.size() - 1));
  }
  to->removed.assign(to->slots.size(), 0);
  to->liveCount = static_cast<int32_t>(to->slots.size());
  // Its memory too: the run's table now holds the entries.
  from = CompactTable();
}

}  // namespace piyomaru
