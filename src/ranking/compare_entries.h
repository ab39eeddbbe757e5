#pragma once

#include <cstddef>
#include <string_view>

#include "core/entry_record.h"

namespace piyomaru {

/// One sort key: a key character and whether a "-" right after it reverses it.
struct SortKey {
  char letter;
  bool reversed;
};

/// What a key letter sorts by: the field's three-way comparison in
/// ascending order, and whether the key puts larger values first.
struct SortField {
  char letter;  ///< upper case; the lower-case letter names the same key
  int (*ascending)(const EntryRecord& x, const EntryRecord& y);
  bool largerFirst;
};

/// Every field a key letter names, one row each.
extern const SortField kSortFields[11];
inline constexpr std::size_t kSortFieldCount = sizeof kSortFields / sizeof kSortFields[0];

/// The field that `letter` names (in either case), or null when it names none.
const SortField* sortFieldOf(char letter);

/// Three-way comparison of two entries under `field`: negative when `first`
/// comes before `second`, positive when after, 0 when equal. `reversed`
/// compares the two the other way round.
inline int compareByField(const EntryRecord& first, const EntryRecord& second, const SortField& field,
                          bool reversed) {
  const int order = reversed ? field.ascending(second, first) : field.ascending(first, second);
  return field.largerFirst ? -order : order;
}

/// The same under one key; a character that names no key makes every pair equal.
int compareEntries(const EntryRecord& first, const EntryRecord& second, SortKey key);

/// The key at `position` of a sort-key string.
SortKey sortKeyAt(std::string_view sortKeys, std::size_t position);

}  // namespace piyomaru
