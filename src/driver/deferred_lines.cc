#include "driver/deferred_lines.h"

#include <algorithm>

namespace piyomaru {
namespace {

constexpr unsigned char kLongOwner = 0xFF;

bool sameSlotKey(const DeferredLines::SlotKey& a, const DeferredLines::SlotKey& b) {
  uint64_t a1, a2, b1, b2;
  std::memcpy(&a1, a.bytes, 8);
  std::memcpy(&a2, a.bytes + 8, 8);
  std::memcpy(&b1, b.bytes, 8);
  std::memcpy(&b2, b.bytes + 8, 8);
  return ((a1 ^ b1) | (a2 ^ b2)) == 0;
}

void mergeLine(DeferredLines& deferred, EntryTable& table, bool byPilot) {
  const std::size_t at = deferred.merged++;
  DeferredLines::Line& line = deferred.lines[at];
  const std::string_view owner(reinterpret_cast<const char*>(line.owner.bytes + 1), line.owner.bytes[0]);
  const KeyMerge merged = mergeByKey(deferred, table, line.owner, owner, std::string_view(line.pilot, line.pilotLength),
                                     line.hash, line.passes, byPilot);
  line.slot = merged.kept ? merged.slot : -1;
  if (merged.slot < 0) return;
  // A gap that the removal leaves is closed when the lines are settled.
  if (deferred.lineOf.size() < table.slots.size())
    deferred.lineOf.resize(std::max(table.slots.size(), deferred.lineOf.size() * 2), -1);
  deferred.lineOf[static_cast<std::size_t>(merged.slot)] = merged.kept ? static_cast<int32_t>(at) : -1;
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

DeferredLines::SlotKey slotKeyOf(std::string_view owner) {
  DeferredLines::SlotKey key{};
  if (owner.size() < sizeof key.bytes) {
    key.bytes[0] = static_cast<unsigned char>(owner.size());
    copyShortName(owner, reinterpret_cast<char*>(key.bytes + 1));
  } else {
    key.bytes[0] = kLongOwner;
  }
  return key;
}

void holdKeys(DeferredLines& deferred, const EntryTable& table) {
  deferred.keys.resize(table.slots.size());
  for (std::size_t i = 0; i < table.slots.size(); ++i) deferred.keys[i] = slotKeyOf(table.slots[i].owner);
  deferred.keysHeld = true;
}

KeyMerge mergeByKey(DeferredLines& deferred, EntryTable& table, const DeferredLines::SlotKey& probe,
                    std::string_view owner, std::string_view pilot, uint32_t hash, bool passes, bool byPilot) {
  const bool longOwner = probe.bytes[0] == kLongOwner;
  const int32_t slot = findName(table.index, hash, [&](int32_t candidate) {
    const DeferredLines::SlotKey& held = deferred.keys[static_cast<std::size_t>(candidate)];
    const bool sameOwner = longOwner || held.bytes[0] == kLongOwner
                               ? sameName(table.slots[static_cast<std::size_t>(candidate)].owner, owner)
                               : sameSlotKey(held, probe);
    return sameOwner && (!byPilot || sameName(table.slots[static_cast<std::size_t>(candidate)].pilot, pilot));
  });
  // Most lines replace the entry of their key in its place.
  if (slot >= 0 && passes) return KeyMerge{slot, true};
  const KeyMerge merged = placeKey(table, slot, owner, pilot, hash, passes, byPilot);
  // An appended slot: its key goes at the end too.
  if (deferred.keys.size() < table.slots.size()) deferred.keys.push_back(probe);
  return merged;
}

DeferredLines::Line& nextLine(DeferredLines& deferred, std::string_view line, TableLayout layout) {
  if (deferred.count == deferred.room) {
    // Left uninitialised: each line is written before it is read.
    const std::size_t room =
        deferred.room == 0 ? DeferredLines::kFirstRoom : std::min(deferred.room * 2, DeferredLines::kMostLines);
    std::unique_ptr<DeferredLines::Line[]> lines(new DeferredLines::Line[room]);
    std::copy_n(deferred.lines.get(), deferred.count, lines.get());
    deferred.lines = std::move(lines);
    deferred.room = room;
  }
  DeferredLines::Line& kept = deferred.lines[deferred.count];
  // A table line has more than 70 bytes: its first 64 and the 16 that end
  // what is kept of it cover it all, in two copies of a fixed size.
  const std::size_t length = std::min(line.size(), DeferredLines::kLineBytes);
  std::memcpy(kept.bytes, line.data(), 64);
  std::memcpy(kept.bytes + length - 16, line.data() + length - 16, 16);
  kept.length = static_cast<uint8_t>(length);
  kept.layout = layout;
  return kept;
}

bool keepLine(DeferredLines& deferred, EntryTable& table, std::string_view owner, std::string_view pilot,
              uint32_t hash, bool passes, bool byPilot) {
  DeferredLines::Line& kept = deferred.lines[deferred.count];
  kept.owner = slotKeyOf(owner);
  keepName(pilot, kept.pilot, &kept.pilotLength);
  kept.hash = hash;
  kept.passes = passes;
  kept.slot = -1;
  prefetchName(table.index, hash);
  ++deferred.count;
  if (deferred.count - deferred.merged > DeferredLines::kCellLead) {
    // A line kept earlier: its index cell has arrived by now; fetch the
    // key of the slot that its hash points at.
    const int32_t slot = peekName(table.index, deferred.lines[deferred.count - 1 - DeferredLines::kCellLead].hash);
    if (slot >= 0 && static_cast<std::size_t>(slot) < deferred.keys.size())
      __builtin_prefetch(&deferred.keys[static_cast<std::size_t>(slot)]);
  }
  if (deferred.count - deferred.merged > DeferredLines::kMergeLead) mergeLine(deferred, table, byPilot);
  return deferred.count == DeferredLines::kMostLines;
}

void mergeKeptLines(DeferredLines& deferred, EntryTable& table, bool byPilot) {
  while (deferred.merged < deferred.count) mergeLine(deferred, table, byPilot);
}

}  // namespace piyomaru
