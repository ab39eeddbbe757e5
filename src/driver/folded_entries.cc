#include "driver/folded_entries.h"

#include <algorithm>
#include <cstring>

#include "scoring/derived_figures.h"

namespace piyomaru {
namespace {

bool packName(std::string_view name, std::size_t capacity, char* buffer) {
  if (name.size() > capacity) return false;
  if (!name.empty()) std::memcpy(buffer, name.data(), name.size());
  return true;
}

void appendRecord(std::vector<CompactEntry>& records, const CompactEntry& entry) {
  if (records.size() == records.capacity()) growRecords(records);
  records.push_back(entry);
}

bool sameKey(const CompactEntry& a, const CompactEntry& b, bool byPilot) {
  return a.ownerName() == b.ownerName() && (!byPilot || a.pilotName() == b.pilotName());
}

}  // namespace

void growRecords(std::vector<CompactEntry>& records) {
  constexpr std::size_t kFirstRecords = 16384;
  records.reserve(records.capacity() == 0 ? kFirstRecords : records.capacity() + records.capacity() / 4);
}

bool packEntry(const EntryRecord& entry, uint32_t hash, bool passes, CompactEntry* packed) {
  CompactValue& value = packed->value;
  if (!packName(entry.owner, CompactValue::kOwnerCapacity, value.owner) ||
      !packName(entry.pilot, CompactValue::kNameCapacity, value.pilot) ||
      !packName(entry.knight, CompactValue::kNameCapacity, value.knight))
    return false;
  value.lengths = static_cast<uint16_t>(entry.owner.size() | entry.pilot.size() << 4 | entry.knight.size() << 9);
  value.bouts = entry.bouts;
  value.wins = entry.wins;
  value.grade = entry.grade;
  value.recordExtra = entry.recordExtra;
  value.score = entry.score;
  value.baseScore = entry.baseScore;
  value.credits = entry.credits;
  packed->hash = hash;
  packed->passes = passes;
  packed->removesFirst = false;
  packed->hasValue = true;
  packed->dead = false;
  packed->toRead = 0;
  return true;
}

void unpackValue(const CompactValue& value, EntryRecord* entry) {
  entry->owner.assign(value.ownerName());
  entry->pilot.assign(value.pilotName());
  entry->knight.assign(value.knightName());
  entry->bouts = value.bouts;
  entry->wins = value.wins;
  entry->grade = value.grade;
  entry->recordExtra = value.recordExtra;
  entry->score = value.score;
  entry->baseScore = value.baseScore;
  entry->credits = value.credits;
  entry->rank = -1;
  fillRateFigures(*entry);
}

void unpackEntry(const CompactEntry& packed, EntryRecord* entry) { unpackValue(packed.value, entry); }

namespace {

// The fold of one entry, its key's live record found and placed through
// `index`: `find()` gives it (-1 for none), `place(at, earlier)` makes
// record `at` the key's live one instead of `earlier` (-1 for none).
template <typename Index>
void foldEntryBy(FoldedEntries& folded, const CompactEntry& entry, Index index) {
  std::vector<CompactEntry>& records = folded.records;
  const int32_t found = index.find();
  if (found < 0) {
    if (entry.passes) ++folded.appending;
    appendRecord(records, entry);
    CompactEntry& added = records.back();
    added.hasValue = entry.passes;
    added.removesFirst = !entry.passes;
    index.place(static_cast<int32_t>(records.size() - 1), -1);
    return;
  }
  CompactEntry& earlier = records[found];
  if (!entry.passes) {
    // Whatever came before, the key's entry is gone once this one merges.
    earlier.hasValue = false;
    earlier.removesFirst = true;
    return;
  }
  if (earlier.hasValue) {
    // A replacement in place: the value changes, the place stays.
    const bool removesFirst = earlier.removesFirst;
    earlier = entry;
    earlier.removesFirst = removesFirst;
    return;
  }
  // After a removal the key's entry is appended anew, at this place.
  ++folded.appending;
  earlier.dead = true;
  appendRecord(records, entry);
  records.back().removesFirst = true;
  index.place(static_cast<int32_t>(records.size() - 1), found);
}

}  // namespace

void foldEntry(FoldedEntries& folded, const CompactEntry& entry, bool byPilot) {
  struct ByName {
    FoldedEntries& folded;
    const CompactEntry& entry;
    bool byPilot;
    int32_t find() const {
      return findName(folded.index, entry.hash,
                      [&](int32_t at) { return sameKey(folded.records[at], entry, byPilot); });
    }
    void place(int32_t at, int32_t earlier) const {
      if (earlier >= 0) eraseName(folded.index, entry.hash, earlier);
      insertName(folded.index, entry.hash, at);
    }
  };
  foldEntryBy(folded, entry, ByName{folded, entry, byPilot});
}

void mergeFolded(const FoldedEntries& folded, EntryTable& table, bool byPilot, EntryRecord& scratch) {
  const std::vector<CompactEntry>& records = folded.records;
  const std::size_t n = records.size();
  // The index cell of a record some records ahead is fetched into the
  // cache, then the slot it points at, then the names that slot holds
  // outside itself, so that the merge itself rarely waits for memory.
  constexpr std::size_t kCellLead = 24, kSlotLead = 12, kNameLead = 4;
  for (std::size_t i = 0; i < std::min(n, kCellLead); ++i) prefetchName(table.index, records[i].hash);
  int32_t ahead[kSlotLead] = {};  // the slots peeked at, by record number modulo kSlotLead
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kCellLead < n) prefetchName(table.index, records[i + kCellLead].hash);
    if (i + kSlotLead < n) {
      const int32_t slot = peekName(table.index, records[i + kSlotLead].hash);
      ahead[(i + kSlotLead) % kSlotLead] = slot;
      if (slot >= 0 && static_cast<std::size_t>(slot) < table.slots.size()) {
        const char* at = reinterpret_cast<const char*>(&table.slots[slot]);
        __builtin_prefetch(at);
        __builtin_prefetch(at + sizeof(EntryRecord) - 1);
      }
    }
    if (i + kNameLead < n) {
      const int32_t slot = ahead[(i + kNameLead) % kSlotLead];
      if (slot >= 0 && static_cast<std::size_t>(slot) < table.slots.size()) {
        __builtin_prefetch(table.slots[slot].pilot.data(), 1);
        __builtin_prefetch(table.slots[slot].knight.data(), 1);
      }
    }
    const CompactEntry& record = records[i];
    if (record.dead) continue;
    if (!record.removesFirst) {
      // Most records replace the entry of their key in its place: written
      // straight into its slot, names into the storage they have.
      const int32_t slot = findName(table.index, record.hash, [&](int32_t candidate) {
        const EntryRecord& held = table.slots[candidate];
        return held.owner == record.ownerName() && (!byPilot || held.pilot == record.pilotName());
      });
      if (slot >= 0) {
        unpackEntry(record, &table.slots[slot]);
        continue;
      }
    }
    unpackEntry(record, &scratch);
    if (record.removesFirst) mergeEntry(table, scratch, record.hash, false, byPilot);
    if (record.hasValue) mergeEntry(table, scratch, record.hash, true, byPilot);
  }
}

}  // namespace piyomaru
