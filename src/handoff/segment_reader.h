#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/entry_record.h"

namespace piyomaru {

/// What the external output program's arguments say about the table.
struct HandOffArguments {
  uint16_t entriesOffset = 0;  ///< where the entries array lies in the segment
  int32_t lastIndex = -1;
};

/// Checks the arguments an external output program was started with (the
/// program name first, then table location, last index and marker). False
/// with the reason in `error` when they are not those of a hand-off.
bool parseHandOffArguments(const std::vector<std::string_view>& argv, HandOffArguments* where, std::string* error);

/// Decodes entry `index` of the table into `entry` (its names reuse their
/// storage). Every offset is checked, as below.
bool decodeSegmentEntry(std::string_view segment, const HandOffArguments& where, std::size_t index, EntryRecord* entry,
                        std::string* error);

/// Decodes the table of a hand-off segment into `entries`, in table order.
/// Every offset is checked against the segment's size, so a malformed segment
/// gives false with the reason in `error`, never a read outside it.
bool decodeSegmentTable(std::string_view segment, const HandOffArguments& where, std::vector<EntryRecord>* entries,
                        std::string* error);

}  // namespace piyomaru
