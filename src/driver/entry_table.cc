#include "driver/entry_table.h"

#include "driver/exit_status.h"
#include "driver/messages.h"
#include "text/trim.h"

namespace piyomaru {
namespace {

std::string mergeKey(const EntryRecord& entry, bool byPilot) {
  // Names never hold a NUL byte, so it cannot make two keys alike.
  if (!byPilot) return entry.owner;
  std::string key;
  key.reserve(entry.owner.size() + 1 + entry.pilot.size());
  key += entry.owner;
  key += '\0';
  key += entry.pilot;
  return key;
}

bool passesFilters(const EntryRecord& entry, const Settings& settings) {
  if (entry.bouts < settings.minBouts || entry.bouts > settings.maxBouts) return false;
  if (settings.pilotRequired && mbLength(entry.pilot) == 0) return false;
  return true;
}

void rebuildIndex(EntryTable& table, bool byPilot) {
  table.index.clear();
  for (std::size_t i = 0; i < table.slots.size(); ++i)
    table.index.emplace(mergeKey(table.slots[i], byPilot), static_cast<int32_t>(i));
}

}  // namespace

void mergeEntry(EntryTable& table, EntryRecord&& entry, const Settings& settings) {
  std::string key = mergeKey(entry, settings.mergeByPilot);
  bool passes = passesFilters(entry, settings);
  auto found = table.index.find(key);
  if (found != table.index.end()) {
    int32_t slot = found->second;
    if (passes) {
      table.slots[slot] = std::move(entry);
      return;
    }
    table.slots[slot] = EntryRecord();  // releases the names at once
    table.removed[slot] = 1;
    table.index.erase(found);
    --table.liveCount;
    ++table.removedCount;
    // Keep the gaps from outgrowing the entries themselves.
    if (table.removedCount > 4096 && table.removedCount > table.liveCount) {
      compactEntryTable(table);
      rebuildIndex(table, settings.mergeByPilot);
    }
    return;
  }
  if (!passes) return;
  if (table.liveCount >= kMaxEntries) throw RunAbort{kExitFailure, kMsgTooManyEntries};
  table.index.emplace(std::move(key), static_cast<int32_t>(table.slots.size()));
  table.slots.push_back(std::move(entry));
  table.removed.push_back(0);
  ++table.liveCount;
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
  table.index.clear();  // slot numbers have moved; the caller rebuilds the index if it merges on
}

}  // namespace piyomaru
