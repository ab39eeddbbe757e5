#pragma once

#include <string_view>
#include <vector>

#include "core/entry_record.h"

namespace piyomaru {

/// Sorts `entries` by the sort-key string, ties broken key by key, entries
/// equal under every key keeping their order, and sets every entry's rank
/// (standard competition ranking under the first key).
void sortEntryTable(std::vector<EntryRecord*>& entries, std::string_view sortKeys);

/// The positions of the characters of a sort-key string that sort nothing:
/// those that name no field (but a "-" that reverses the character before
/// it), and those whose field an earlier character already sorts by.
std::vector<std::size_t> idleSortKeys(std::string_view sortKeys);

}  // namespace piyomaru
