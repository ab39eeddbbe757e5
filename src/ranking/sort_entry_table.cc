#include "ranking/sort_entry_table.h"

#include <algorithm>
#include <cstdint>

#include "ranking/compare_entries.h"

namespace piyomaru {

namespace {

// The key letters that name a field, in upper case; lower case is the same key.
constexpr std::string_view kKeyLetters = "ABCDEFKMNPW";

// Index of the field a key character names, or npos when it names none.
std::size_t fieldIndex(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return kKeyLetters.find(c);
}

// The keys of the string that can still separate entries, in string order.
// Each character is one tie-breaking level, but a level whose character names
// no field ("-", a blank, a digit...) ties every pair, and a level whose field
// was already used earlier (in either case, either direction) ties every pair
// that reached it. Leaving those out gives the same order and caps the list
// at one key per field, however long the string is.
std::vector<SortKey> effectiveKeys(std::string_view sortKeys) {
  std::vector<SortKey> keys;
  bool used[kKeyLetters.size()] = {};
  for (std::size_t i = 0; i < sortKeys.size() && keys.size() < kKeyLetters.size(); ++i) {
    const std::size_t field = fieldIndex(sortKeys[i]);
    if (field == std::string_view::npos || used[field]) continue;
    used[field] = true;
    keys.push_back(sortKeyAt(sortKeys, i));
  }
  return keys;
}

}  // namespace

void sortEntryTable(std::vector<EntryRecord*>& entries, std::string_view sortKeys) {
  if (entries.empty()) return;

  // One stable sort under the keys in order gives the order of sorting by the
  // first key and re-sorting every tied run by the next, and leaves entries
  // equal under every key in their merge order.
  const std::vector<SortKey> keys = effectiveKeys(sortKeys);
  if (!keys.empty()) {
    std::stable_sort(entries.begin(), entries.end(),
                     [&keys](const EntryRecord* a, const EntryRecord* b) {
                       for (const SortKey key : keys) {
                         const int order = compareEntries(*a, *b, key);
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
