/*
 * Turns the hand-off arguments and the raw segment bytes into entry records, going by the offsets
 * found in the segment rather than by a fixed placement. The arguments are parsed first and yield
 * the array offset and last index that both decoders take. The table decoder bounds the entries
 * array as a whole, then goes entry by entry, from slot to record and from record to its three
 * names. The first failure ends the work and leaves its reason in the error string.
 */
#include "handoff/segment_reader.h"

#include <charconv>
#include <cstring>

#include "handoff/segment_layout.h"

namespace piyomaru {
namespace {

// A whole argument as a decimal number, or false.
template <typename Int>
bool parseWhole(std::string_view text, Int* value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, *value);
  // from_chars stops at the first character it cannot use, so "2 " and "1e3" convert a prefix and
  // only the comparison with the end refuses them. A number too large for Int is reported through
  // ec.
  return !text.empty() && ec == std::errc() && ptr == end;
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The zero-ended name at `offset`, or false when it has no place in the segment.
bool readName(std::string_view segment, uint16_t offset, const char* what, int32_t index, EntryName* name,
              std::string* error) {
  const std::string where = "entry " + std::to_string(index) + ": " + what + " name";
  if (offset == 0) {
    *error = where + " offset is 0";
    return false;
  }
  if (offset >= segment.size()) {
    *error = where + " offset " + std::to_string(offset) + " lies outside the segment";
    return false;
  }
  // A zero byte right at the offset makes end equal to offset, which gives a valid empty name.
  const std::size_t end = segment.find('\0', offset);
  if (end == std::string_view::npos) {
    *error = where + " at offset " + std::to_string(offset) + " has no terminating NUL";
    return false;
  }
  name->assign(segment.substr(offset, end - offset));
  return true;
}

}  // namespace

bool parseHandOffArguments(const std::vector<std::string_view>& argv, HandOffArguments* where, std::string* error) {
  // The count is settled first because the fixed indexes up to argv[3] below rely on it.
  if (argv.size() != 4) {
    *error = "expected 3 arguments (table location, last index, marker), got " +
             std::to_string(argv.empty() ? 0 : argv.size() - 1);
    return false;
  }
  if (argv[3] != kHandOffMarker) {
    *error = "marker " + quoted(argv[3]) + " is not " + kHandOffMarker + ": not started by piyomaru";
    return false;
  }
  // The location is a 32-bit number whose low 16 bits are the offset.
  int32_t location = 0;
  if (!parseWhole(argv[1], &location)) {
    *error = "table location " + quoted(argv[1]) + " is not a 32-bit number";
    return false;
  }
  int32_t lastIndex = 0;
  if (!parseWhole(argv[2], &lastIndex) || lastIndex < 0 || lastIndex > 32767) {
    *error = "last index " + quoted(argv[2]) + " is not a number from 0 to 32767";
    return false;
  }
  where->entriesOffset = static_cast<uint16_t>(static_cast<uint32_t>(location) & 0xFFFF);
  where->lastIndex = lastIndex;
  return true;
}

bool decodeSegmentEntry(std::string_view segment, const HandOffArguments& where, std::size_t index, EntryRecord* entry,
                        std::string* error) {
  const auto* base = reinterpret_cast<const unsigned char*>(segment.data());
  const std::size_t slot = where.entriesOffset + kEntrySlotSize * index;
  const int32_t shownIndex = static_cast<int32_t>(index);
  if (slot + kEntrySlotSize > segment.size()) {
    *error = "entry " + std::to_string(shownIndex) + ": its slot lies outside the segment";
    return false;
  }
  const uint16_t at = getU16(base + slot);
  if (at == 0) {
    *error = "entry " + std::to_string(shownIndex) + ": record offset is 0";
    return false;
  }
  // The sum is taken in size_t, so a 16-bit offset near the top cannot wrap: 65500 gives 65540,
  // past 65536.
  if (at + kSegmentRecordSize > segment.size()) {
    *error = "entry " + std::to_string(shownIndex) + ": record at offset " + std::to_string(at) +
             " runs past the end of the segment";
    return false;
  }
  const SegmentRecord record = decodeSegmentRecord(base + at);
  // The names are read in order up to the first bad one, so a failure can leave new names in the
  // entry beside its old figures.
  if (!readName(segment, record.owner, "owner", shownIndex, &entry->owner, error) ||
      !readName(segment, record.knight, "knight", shownIndex, &entry->knight, error) ||
      !readName(segment, record.pilot, "pilot", shownIndex, &entry->pilot, error))
    return false;
  copyFigures(record, *entry);
  return true;
}

bool decodeSegmentTable(std::string_view segment, const HandOffArguments& where, std::vector<EntryRecord>* entries,
                        std::string* error) {
  const std::size_t count = static_cast<std::size_t>(where.lastIndex) + 1;
  if (where.entriesOffset == 0) {
    *error = "the entries array offset is 0";
    return false;
  }
  // A last index of -1 makes count 0, which could pass the size comparison, so the sign is tested
  // separately.
  if (where.lastIndex < 0 || where.entriesOffset + kEntrySlotSize * count > segment.size()) {
    *error = "the entries array at offset " + std::to_string(where.entriesOffset) + " with " + std::to_string(count) +
             " entries runs past the end of the segment";
    return false;
  }
  // Earlier contents are dropped only once the array is known to fit, which also bounds the
  // reservation. A bad entry later on leaves those decoded before it in the vector.
  entries->clear();
  entries->reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    EntryRecord entry;
    if (!decodeSegmentEntry(segment, where, i, &entry, error)) return false;
    entries->push_back(std::move(entry));
  }
  return true;
}

}  // namespace piyomaru
