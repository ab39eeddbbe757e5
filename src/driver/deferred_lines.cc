#include "driver/deferred_lines.h"

#include <algorithm>

namespace piyomaru {
namespace {

void mergeLine(DeferredLines& deferred, EntryTable& table, bool byPilot) {
  const DeferredLines::Line& line = deferred.lines(deferred.merged++);
  // Every owner of a table line has a key of its bytes.
  const std::string_view owner(reinterpret_cast<const char*>(line.owner.bytes), line.owner.bytes[15]);
  const KeyMerge merged = mergeByKey(deferred, table, line.owner, owner, std::string_view(line.pilot, line.pilotLength),
                                     line.hash, line.passes, byPilot);
  if (merged.slot < 0) return;
  const auto slot = static_cast<std::size_t>(merged.slot);
  if (!merged.kept) {
    deferred.toRead[slot] = TableLayout::kNone;
    // A gap that the removal leaves is closed once they are many.
    if (isSparse(table)) compactSparseTable(deferred, table, byPilot);
    return;
  }
  // The line becomes the slot's value, to be read when the entries are needed.
  DeferredLines::SlotLine& kept = deferred.slotLines[slot];
  std::memcpy(kept.bytes, line.bytes, DeferredLines::kSlotLineBytes);
  kept.length = static_cast<uint8_t>(std::min<std::size_t>(line.length, DeferredLines::kSlotLineBytes));
  deferred.toRead[slot] = line.layout;
}

// A name of at most 16 bytes copied in two overlapping moves of a fixed size.
void copyShortName(std::string_view name, char* to) {
  const std::size_t n = name.size();
  const char* from = name.data();
  if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

void keepName(std::string_view name, char (&to)[DeferredLines::kNameBytes], uint8_t* length) {
  *length = static_cast<uint8_t>(name.size());
  copyShortName(name, to);
}

}  // namespace

void holdKeys(DeferredLines& deferred, const EntryTable& table) {
  deferred.keys.resize(table.slots.size());
  for (std::size_t i = 0; i < table.slots.size(); ++i) deferred.keys[i] = nameKeyOf(table.slots[i].owner);
  deferred.toRead.assign(table.slots.size(), TableLayout::kNone);
  deferred.slotLines.resize(table.slots.size());
  deferred.keysHeld = true;
}

KeyMerge mergeByKey(DeferredLines& deferred, EntryTable& table, const NameKey& probe,
                    std::string_view owner, std::string_view pilot, uint32_t hash, bool passes, bool byPilot) {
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
  const KeyMerge merged = placeKey(table, slot, owner, pilot, hash, passes, byPilot);
  // An appended slot: its key goes at the end too.
  if (deferred.keys.size() < table.slots.size()) {
    deferred.keys.push_back(probe);
    deferred.toRead.push_back(TableLayout::kNone);
    deferred.slotLines.emplace_back();
  }
  return merged;
}

DeferredLines::Line& nextLine(DeferredLines& deferred, std::string_view line, TableLayout layout) {
  DeferredLines::Line& kept = deferred.lines(deferred.count);
  // A table line has more than 70 bytes: its first 64 and the 16 that end
  // what is kept of it cover it all, in two copies of a fixed size.
  const std::size_t length = std::min(line.size(), DeferredLines::kLineBytes);
  std::memcpy(kept.bytes, line.data(), 64);
  std::memcpy(kept.bytes + length - 16, line.data() + length - 16, 16);
  kept.length = static_cast<uint8_t>(length);
  kept.layout = layout;
  return kept;
}

void keepLine(DeferredLines& deferred, EntryTable& table, const NameKey& owner, std::string_view pilot,
              uint32_t hash, bool passes, bool byPilot) {
  DeferredLines::Line& kept = deferred.lines(deferred.count);
  kept.owner = owner;
  keepName(pilot, kept.pilot, &kept.pilotLength);
  kept.hash = hash;
  kept.passes = passes;
  prefetchName(table.index, hash);
  ++deferred.count;
  if (deferred.count - deferred.merged > DeferredLines::kCellLead) {
    // A line kept earlier: its index cell has arrived by now; fetch the
    // slot line that its hash points at, which its merge reads and writes.
    const int32_t slot = peekName(table.index, deferred.lines(deferred.count - 1 - DeferredLines::kCellLead).hash);
    if (slot >= 0 && static_cast<std::size_t>(slot) < deferred.keys.size()) {
      __builtin_prefetch(&deferred.keys[static_cast<std::size_t>(slot)]);
      const char* line = reinterpret_cast<const char*>(&deferred.slotLines[static_cast<std::size_t>(slot)]);
      __builtin_prefetch(line, 1);
      __builtin_prefetch(line + sizeof(DeferredLines::SlotLine) - 1, 1);
    }
  }
  if (deferred.count - deferred.merged > DeferredLines::kMergeLead) mergeLine(deferred, table, byPilot);
}

void mergeKeptLines(DeferredLines& deferred, EntryTable& table, bool byPilot) {
  while (deferred.merged < deferred.count) mergeLine(deferred, table, byPilot);
  deferred.count = 0;
  deferred.merged = 0;
}

void compactSparseTable(DeferredLines& deferred, EntryTable& table, bool byPilot) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < deferred.keys.size(); ++i) {
    if (table.removed[i]) continue;
    deferred.keys[kept] = deferred.keys[i];
    deferred.toRead[kept] = deferred.toRead[i];
    deferred.slotLines[kept] = deferred.slotLines[i];
    ++kept;
  }
  deferred.keys.resize(kept);
  deferred.toRead.resize(kept);
  deferred.slotLines.resize(kept);
  compactAndReindex(table, byPilot);
}

}  // namespace piyomaru
