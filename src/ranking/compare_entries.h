#pragma once

#include <string_view>

#include "core/entry_record.h"

namespace piyomaru {

/// One sort key: a key character and whether a "-" right after it reverses it.
struct SortKey {
  char letter;
  bool reversed;
};

/// Three-way comparison of two entries under one key: negative when `first`
/// comes before `second`, positive when after, 0 when equal. A character that
/// names no key makes every pair equal.
int compareEntries(const EntryRecord& first, const EntryRecord& second, SortKey key);

/// The key at `position` of a sort-key string.
SortKey sortKeyAt(std::string_view sortKeys, std::size_t position);

}  // namespace piyomaru
