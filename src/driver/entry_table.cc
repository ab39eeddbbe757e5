#include "driver/entry_table.h"

#include <utility>

#include "core/exit_status.h"
#include "driver/messages.h"
#include "text/characters.h"

namespace piyomaru {
namespace {

bool sameKey(const EntryRecord& a, const EntryRecord& b, bool byPilot) {
  return a.owner == b.owner && (!byPilot || a.pilot == b.pilot);
}

void rebuildIndex(EntryTable& table, bool byPilot) {
  clearNames(table.index);
  for (std::size_t i = 0; i < table.slots.size(); ++i)
    insertName(table.index, mergeKeyHash(table.slots[i], byPilot), static_cast<int32_t>(i));
}

// Marks the entry at `slot`, kept under `hash`, removed; its names are released at once.
void removeSlot(EntryTable& table, int32_t slot, uint32_t hash) {
  table.slots[slot] = EntryRecord();
  table.removed[slot] = 1;
  eraseName(table.index, hash, slot);
  --table.liveCount;
  ++table.removedCount;
}

void mergeHashed(EntryTable& table, EntryRecord& entry, uint32_t hash, const Settings& settings) {
  mergeEntry(table, entry, hash, filterFailure(entry, settings) == FilterFailure::kNone, settings.mergeByPilot);
}

}  // namespace

// True for an empty name and one of blanks alone. Most pilots begin with a
// byte that starts no blank (neither a space nor the lead byte of a
// full-width one), and are told at once.
bool isBlankPilot(std::string_view name) {
  if (name.empty()) return true;
  const unsigned char first = static_cast<unsigned char>(name[0]);
  if (first != ' ' && first != 0x81) return false;
  return trimTrailingBlanks(name).empty();
}

FilterFailure filterFailure(const EntryRecord& entry, const Settings& settings) {
  return filterFailure(entry.bouts, entry.pilot, settings);
}

uint32_t mergeKeyHash(const EntryRecord& entry, bool byPilot) {
  const uint32_t owner = hashName(entry.owner);
  return byPilot ? hashName(entry.pilot, owner) : owner;
}

KeyMerge mergeKey(EntryTable& table, std::string_view owner, std::string_view pilot, uint32_t hash, bool passes,
                  bool byPilot) {
  const int32_t slot = findName(table.index, hash, [&](int32_t candidate) {
    const EntryRecord& held = table.slots[candidate];
    return sameName(held.owner, owner) && (!byPilot || sameName(held.pilot, pilot));
  });
  return placeKey(table, slot, owner, pilot, hash, passes, byPilot);
}

KeyMerge placeKey(EntryTable& table, int32_t slot, std::string_view owner, std::string_view pilot, uint32_t hash,
                  bool passes, bool byPilot) {
  if (slot >= 0) {
    if (passes) return KeyMerge{slot, true};
    removeSlot(table, slot, hash);
    return KeyMerge{slot, false};
  }
  if (!passes) return KeyMerge{-1, false};
  if (table.liveCount >= kMaxEntries) throw RunAbort{kExitFailure, kMsgTooManyEntries};
  EntryRecord& added = table.slots.emplace_back();
  added.owner = owner;
  if (byPilot) added.pilot = pilot;
  table.removed.push_back(0);
  const auto addedSlot = static_cast<int32_t>(table.slots.size() - 1);
  insertName(table.index, hash, addedSlot);
  ++table.liveCount;
  return KeyMerge{addedSlot, true};
}

bool isSparse(const EntryTable& table) {
  // Keep the gaps from outgrowing the entries themselves.
  return table.removedCount > 4096 && table.removedCount > table.liveCount;
}

void compactAndReindex(EntryTable& table, bool byPilot) {
  compactEntryTable(table);
  rebuildIndex(table, byPilot);
}

void mergeEntry(EntryTable& table, EntryRecord& entry, uint32_t hash, bool passes, bool byPilot) {
  const int32_t slot =
      findName(table.index, hash, [&](int32_t candidate) { return sameKey(table.slots[candidate], entry, byPilot); });
  if (slot >= 0) {
    if (passes) {
      // The names lie in the record: the whole record is copied.
      table.slots[slot] = std::move(entry);
      return;
    }
    removeSlot(table, slot, hash);
    if (isSparse(table)) compactAndReindex(table, byPilot);
    return;
  }
  if (!passes) return;
  if (table.liveCount >= kMaxEntries) throw RunAbort{kExitFailure, kMsgTooManyEntries};
  table.slots.push_back(std::move(entry));
  table.removed.push_back(0);
  insertName(table.index, hash, static_cast<int32_t>(table.slots.size() - 1));
  ++table.liveCount;
}

void queueMerge(MergeQueue& queue, EntryTable& table, const Settings& settings) {
  const bool byPilot = settings.mergeByPilot;
  const int newest = (queue.oldest + queue.waiting) % MergeQueue::kSize;
  queue.hashes[newest] = mergeKeyHash(queue.entries[newest], byPilot);
  prefetchName(table.index, queue.hashes[newest]);
  ++queue.waiting;
  if (queue.waiting > MergeQueue::kCellLead) {
    // An entry queued earlier: its index cell has arrived by now; fetch the
    // slot that its hash points at.
    const int earlier = (newest + MergeQueue::kSize - MergeQueue::kCellLead) % MergeQueue::kSize;
    const int32_t slot = peekName(table.index, queue.hashes[earlier]);
    if (slot >= 0 && static_cast<std::size_t>(slot) < table.slots.size()) {
      const char* record = reinterpret_cast<const char*>(&table.slots[slot]);
      for (std::size_t offset = 0; offset < sizeof(EntryRecord); offset += 64) __builtin_prefetch(record + offset);
      __builtin_prefetch(record + sizeof(EntryRecord) - 1);
    }
  }
  if (queue.waiting == MergeQueue::kSize) {
    // Leave room for the next entry. Should the merge throw, the run ends.
    mergeHashed(table, queue.entries[queue.oldest], queue.hashes[queue.oldest], settings);
    queue.oldest = (queue.oldest + 1) % MergeQueue::kSize;
    --queue.waiting;
  }
}

void flushMerges(MergeQueue& queue, EntryTable& table, const Settings& settings) {
  while (queue.waiting > 0) {
    mergeHashed(table, queue.entries[queue.oldest], queue.hashes[queue.oldest], settings);
    queue.oldest = (queue.oldest + 1) % MergeQueue::kSize;
    --queue.waiting;
  }
}

void compactEntryTable(EntryTable& table) {
  if (table.removedCount == 0) return;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < table.slots.size(); ++i) {
    if (table.removed[i]) continue;
    if (kept != i) table.slots[kept] = std::move(table.slots[i]);
    ++kept;
  }
  table.slots.resize(kept);
  table.removed.assign(kept, 0);
  table.removedCount = 0;
  clearNames(table.index);  // slot numbers have moved; the caller rebuilds the index if it merges on
}

}  // namespace piyomaru
