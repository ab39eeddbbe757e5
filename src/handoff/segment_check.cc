/*
 * Checks that a hand-off segment is packed just as piyomaru lays it out: the entry slots, then the
 * records, then the names, without gaps. checkSegmentLayout first compares the size, the start of
 * the array and the entry count, so that every slot and record it then reads lies inside the
 * segment. It walks the entries once, while checkName moves one shared name position forward. The
 * first difference ends the check with a text in *error.
 */
#include "handoff/segment_check.h"

#include <cstring>

#include "handoff/segment_layout.h"

namespace piyomaru {
namespace {

std::string entryText(std::size_t index) { return "entry " + std::to_string(index) + ": "; }

// The name at `offset` must begin at `*next` and end inside the segment; on
// success `*next` is the byte after its zero byte.
bool checkName(std::string_view segment, std::size_t index, const char* what, uint16_t offset, std::size_t* next,
               std::string* error) {
  // The stored offset is only compared; the search below starts from *next, so a wrong offset is
  // never followed.
  if (offset != *next) {
    *error = entryText(index) + what + " name at offset " + std::to_string(offset) + ", not " +
             std::to_string(*next) + " where piyomaru puts it";
    return false;
  }
  // After a name that ends on the segment's last byte, *next equals the size and no byte is left
  // to search.
  const void* end = *next < segment.size() ? std::memchr(segment.data() + *next, '\0', segment.size() - *next) : nullptr;
  if (!end) {
    *error = entryText(index) + what + " name at offset " + std::to_string(offset) +
             " has no terminating NUL inside the segment";
    return false;
  }
  *next = static_cast<std::size_t>(static_cast<const char*>(end) - segment.data()) + 1;
  return true;
}

}  // namespace

bool checkSegmentLayout(std::string_view segment, const HandOffArguments& where, std::string* error) {
  if (segment.size() != kSegmentSize) {
    *error = "the segment is " + std::to_string(segment.size()) + " bytes long, not " + std::to_string(kSegmentSize);
    return false;
  }
  if (where.entriesOffset != kEntriesOffset) {
    *error = "the entries array is at offset " + std::to_string(where.entriesOffset) + ", not " +
             std::to_string(kEntriesOffset) + " where piyomaru puts it";
    return false;
  }
  // Has to come before the conversion to size_t, which would turn -2 into a huge count. An index
  // of 0 means one entry.
  if (where.lastIndex < 0) {
    *error = "the table has no entries";
    return false;
  }
  const std::size_t count = static_cast<std::size_t>(where.lastIndex) + 1;
  const std::size_t records = kEntriesOffset + kEntrySlotSize * count;
  // Runs on through the names of all records, so a gap, an overlap or a name shared by two records
  // shows as a wrong offset.
  std::size_t names = records + kSegmentRecordSize * count;
  // Every record has three names of a zero byte at least.
  if (names + 3 * count > kSegmentSize) {
    *error = std::to_string(count) + " entries with their records and names do not fit in the segment";
    return false;
  }
  const auto* base = reinterpret_cast<const unsigned char*>(segment.data());
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t expected = records + kSegmentRecordSize * i;
    const uint16_t at = getU16(base + kEntriesOffset + kEntrySlotSize * i);
    if (at != expected) {
      *error = entryText(i) + "record at offset " + std::to_string(at) + ", not " + std::to_string(expected) +
               " where piyomaru puts it";
      return false;
    }
    const SegmentRecord record = decodeSegmentRecord(base + at);
    // The calls follow the order of the names in the segment, and || stops at the first failure,
    // so its error text is kept.
    if (!checkName(segment, i, "owner", record.owner, &names, error) ||
        !checkName(segment, i, "knight", record.knight, &names, error) ||
        !checkName(segment, i, "pilot", record.pilot, &names, error))
      return false;
  }
  return true;
}

}  // namespace piyomaru
