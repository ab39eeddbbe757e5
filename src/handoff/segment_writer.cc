#include "handoff/segment_writer.h"

#include <cstring>
#include <string_view>

#include "handoff/segment_layout.h"

namespace piyomaru {
namespace {

// A name is a zero-ended text in the segment, so it ends at its first zero byte.
std::string_view segmentName(const EntryName& name) { return std::string_view(name.c_str()); }

}  // namespace

std::optional<std::string> buildSegmentImage(const std::vector<EntryRecord*>& entries, bool ranked) {
  std::size_t nameBytes = 0;
  for (const EntryRecord* entry : entries)
    nameBytes += segmentName(entry->owner).size() + segmentName(entry->knight).size() +
                 segmentName(entry->pilot).size();
  if (segmentBytesNeeded(entries.size(), nameBytes) > kSegmentSize) return std::nullopt;

  std::string image(kSegmentSize, '\0');
  unsigned char* base = reinterpret_cast<unsigned char*>(image.data());
  std::size_t record = kEntriesOffset + kEntrySlotSize * entries.size();
  std::size_t names = record + kSegmentRecordSize * entries.size();

  // Every name gets its own copy, even when two entries hold equal texts.
  auto placeName = [&](const EntryName& name) {
    std::string_view text = segmentName(name);
    std::size_t at = names;
    std::memcpy(base + at, text.data(), text.size());
    names += text.size() + 1;  // the zero byte is already there
    return static_cast<uint16_t>(at);
  };

  for (std::size_t i = 0; i < entries.size(); ++i, record += kSegmentRecordSize) {
    const EntryRecord& entry = *entries[i];
    putU16(base + kEntriesOffset + kEntrySlotSize * i, static_cast<uint16_t>(record));
    SegmentRecord fields;
    fields.owner = placeName(entry.owner);
    fields.knight = placeName(entry.knight);
    fields.pilot = placeName(entry.pilot);
    copyFigures(entry, fields);
    if (!ranked) fields.rank = -1;
    encodeSegmentRecord(fields, base + record);
  }
  return image;
}

}  // namespace piyomaru
