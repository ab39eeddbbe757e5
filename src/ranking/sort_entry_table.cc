#include "ranking/sort_entry_table.h"

#include <algorithm>
#include <cstdint>

#include "ranking/compare_entries.h"

namespace piyomaru {

namespace {

// A key that can still separate entries: its field and direction.
struct EffectiveKey {
  const SortField* field;
  bool reversed;
};

// The keys of the string that can still separate entries, in string order.
// Each character is one tie-breaking level, but a level whose character names
// no field ("-", a blank, a digit...) ties every pair, and a level whose field
// was already used earlier (in either case, either direction) ties every pair
// that reached it. Leaving those out gives the same order and caps the list
// at one key per field, however long the string is.
std::vector<EffectiveKey> effectiveKeys(std::string_view sortKeys) {
  std::vector<EffectiveKey> keys;
  bool used[kSortFieldCount] = {};
  for (std::size_t i = 0; i < sortKeys.size() && keys.size() < kSortFieldCount; ++i) {
    const SortField* field = sortFieldOf(sortKeys[i]);
    if (!field || used[field - kSortFields]) continue;
    used[field - kSortFields] = true;
    keys.push_back(EffectiveKey{field, sortKeyAt(sortKeys, i).reversed});
  }
  return keys;
}

}  // namespace

std::vector<std::size_t> idleSortKeys(std::string_view sortKeys) {
  std::vector<std::size_t> idle;
  bool used[kSortFieldCount] = {};
  for (std::size_t i = 0; i < sortKeys.size(); ++i) {
    const SortField* field = sortFieldOf(sortKeys[i]);
    // A "-" right after another character is that character's direction.
    if (!field) {
      if (!(sortKeys[i] == '-' && i > 0)) idle.push_back(i);
      continue;
    }
    if (used[field - kSortFields]) idle.push_back(i);
    used[field - kSortFields] = true;
  }
  return idle;
}

void sortEntryTable(std::vector<EntryRecord*>& entries, std::string_view sortKeys) {
  if (entries.empty()) return;

  // One stable sort under the keys in order gives the order of sorting by the
  // first key and re-sorting every tied run by the next, and leaves entries
  // equal under every key in their merge order.
  const std::vector<EffectiveKey> keys = effectiveKeys(sortKeys);
  if (!keys.empty()) {
    std::stable_sort(entries.begin(), entries.end(),
                     [&keys](const EntryRecord* a, const EntryRecord* b) {
                       for (const EffectiveKey& key : keys) {
                         const int order = compareByField(*a, *b, *key.field, key.reversed);
                         if (order != 0) return order < 0;
                       }
                       return false;
                     });
  }

  // Ranks follow the first character of the string alone: entries tied under
  // it share the rank of the first of them, and the next entry's rank is its
  // own position (standard competition ranking).
  const SortKey first = sortKeyAt(sortKeys, 0);
  entries[0]->rank = 0;
  for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
    entries[i + 1]->rank = compareEntries(*entries[i], *entries[i + 1], first) == 0
                               ? entries[i]->rank
                               : static_cast<int16_t>(i + 1);
  }
}

}  // namespace piyomaru
