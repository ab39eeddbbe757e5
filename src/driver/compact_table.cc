#include "driver/compact_table.h"

#include <algorithm>

#include "core/exit_status.h"
#include "driver/messages.h"

namespace piyomaru {
namespace {

bool sameKey(const CompactValue& a, const CompactEntry& b, bool byPilot) {
  return a.ownerName() == b.ownerName() && (!byPilot || a.pilotName() == b.pilotName());
}

// Closes the gaps that removals left, keeping the order, and indexes the
// slots again.
void compactSlots(CompactTable& table) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < table.slots.size(); ++i) {
    if (table.removed[i]) continue;
    if (kept != i) {
      table.slots[kept] = table.slots[i];
      table.hashes[kept] = table.hashes[i];
    }
    ++kept;
  }
  table.slots.resize(kept);
  table.hashes.resize(kept);
  table.removed.assign(kept, 0);
  table.removedCount = 0;
  clearNames(table.index);
  for (std::size_t i = 0; i < kept; ++i) insertName(table.index, table.hashes[i], static_cast<int32_t>(i));
}

void clearTable(CompactTable& table) {
  table.slots.clear();
  table.hashes.clear();
  table.removed.clear();
  clearNames(table.index);
  table.liveCount = 0;
  table.removedCount = 0;
}

}  // namespace

void mergeCompact(CompactTable& table, const CompactEntry& entry, bool passes, bool byPilot) {
  const int32_t slot = findName(table.index, entry.hash,
                                [&](int32_t candidate) { return sameKey(table.slots[candidate].value, entry, byPilot); });
  if (slot >= 0) {
    if (passes) {
      table.slots[slot].value = entry.value;
      return;
    }
    table.removed[slot] = 1;
    eraseName(table.index, entry.hash, slot);
    --table.liveCount;
    ++table.removedCount;
    // Keep the gaps from outgrowing the entries themselves.
    if (table.removedCount > 4096 && table.removedCount > table.liveCount) compactSlots(table);
    return;
  }
  if (!passes) return;
  if (table.liveCount >= kMaxEntries) throw RunAbort{kExitFailure, kMsgTooManyEntries};
  table.slots.push_back(CompactTable::Slot{entry.value});
  table.hashes.push_back(entry.hash);
  table.removed.push_back(0);
  insertName(table.index, entry.hash, static_cast<int32_t>(table.slots.size() - 1));
  ++table.liveCount;
}

void mergeFoldedCompact(const FoldedEntries& folded, CompactTable& table, bool byPilot) {
  const std::vector<CompactEntry>& records = folded.records;
  const std::size_t n = records.size();
  // The index cell of a record some records ahead is fetched into the
  // cache, then the slot it points at, so that the merge itself rarely waits
  // for memory.
  constexpr std::size_t kCellLead = 16, kSlotLead = 8;
  for (std::size_t i = 0; i < std::min(n, kCellLead); ++i) prefetchName(table.index, records[i].hash);
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kCellLead < n) prefetchName(table.index, records[i + kCellLead].hash);
    if (i + kSlotLead < n) {
      const int32_t slot = peekName(table.index, records[i + kSlotLead].hash);
      if (slot >= 0 && static_cast<std::size_t>(slot) < table.slots.size()) {
        __builtin_prefetch(&table.slots[slot], 1);
      }
    }
    const CompactEntry& record = records[i];
    if (record.dead) continue;
    if (record.removesFirst) mergeCompact(table, record, false, byPilot);
    if (record.hasValue) mergeCompact(table, record, true, byPilot);
  }
}

bool packTable(EntryTable& from, CompactTable* to, bool byPilot) {
  clearTable(*to);
  to->slots.reserve(static_cast<std::size_t>(from.liveCount));
  for (std::size_t i = 0; i < from.slots.size(); ++i) {
    if (from.removed[i]) continue;
    CompactEntry packed;
    if (!packEntry(from.slots[i], mergeKeyHash(from.slots[i], byPilot), true, &packed)) {
      clearTable(*to);
      return false;
    }
    to->slots.push_back(CompactTable::Slot{packed.value});
    to->hashes.push_back(packed.hash);
    insertName(to->index, packed.hash, static_cast<int32_t>(to->slots.size() - 1));
  }
  to->removed.assign(to->slots.size(), 0);
  to->liveCount = static_cast<int32_t>(to->slots.size());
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
  clearTable(from);
}

}  // namespace piyomaru
