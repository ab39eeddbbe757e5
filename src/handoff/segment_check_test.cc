// The reader's check of the hand-off segment: it takes exactly the images
// that the run builds, and refuses every other layout before anything of it
// is read.
#include "handoff/segment_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "handoff/segment_writer.h"
#include "handoff/segment_layout.h"

namespace piyomaru {
namespace {

std::vector<EntryRecord> table(std::size_t count, std::size_t nameBytes) {
  std::vector<EntryRecord> entries(count);
  for (std::size_t i = 0; i < count; ++i) {
    entries[i].owner = std::string(nameBytes, 'o');
    entries[i].knight = std::string(nameBytes, 'k');
    entries[i].pilot = std::string(nameBytes / 2, 'p');
  }
  return entries;
}

std::string imageOf(std::vector<EntryRecord>& entries) {
  std::vector<EntryRecord*> pointers;
  for (EntryRecord& e : entries) pointers.push_back(&e);
  std::optional<std::string> image = buildSegmentImage(pointers, true);
  return image ? *image : std::string();
}

HandOffArguments where(uint16_t offset, int32_t lastIndex) { return {offset, lastIndex}; }

TEST(SegmentCheck, EveryImageTheRunBuildsIsTaken) {
  struct Case {
    std::size_t count, nameBytes;
  } cases[] = {{1, 0}, {1, 16}, {3, 5}, {720, 16}, {1456, 0}, {1, 21000}};
  for (const Case& c : cases) {
    std::vector<EntryRecord> entries = table(c.count, c.nameBytes);
    const std::string image = imageOf(entries);
    ASSERT_EQ(image.size(), kSegmentSize) << c.count;
    std::string error;
    EXPECT_TRUE(checkSegmentLayout(image, where(2, static_cast<int32_t>(c.count) - 1), &error))
        << c.count << " " << c.nameBytes << ": " << error;
  }
}

// A segment whose 32767 slots all point at one record inside the slots, its
// three names running on to the last byte: 6 GB of names for a reader that
// trusts the offsets.
std::string hostileSegment() {
  std::string segment(kSegmentSize, '\x01');
  segment[0] = segment[1] = '\0';
  segment[kSegmentSize - 1] = '\0';
  return segment;
}

TEST(SegmentCheck, EveryOtherLayoutIsRefused) {
  std::vector<EntryRecord> two = table(2, 3);  // records at 6 and 46, names from 86
  const std::string good = imageOf(two);
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    HandOffArguments where;
    std::string error;
  } cases[] = {
      {"the hostile segment", [](std::string& s) { s = hostileSegment(); }, where(2, 32766),
       "32767 entries with their records and names do not fit in the segment"},
      {"short segment", [](std::string& s) { s.resize(1000); }, where(2, 1),
       "the segment is 1000 bytes long, not 65536"},
      {"entries array elsewhere", [](std::string&) {}, where(4, 1),
       "the entries array is at offset 4, not 2 where piyomaru puts it"},
      {"fewer entries than written", [](std::string&) {}, where(2, 0),
       "entry 0: record at offset 6, not 4 where piyomaru puts it"},
      {"two slots, one record", [](std::string& s) { putU16(reinterpret_cast<unsigned char*>(&s[4]), 6); }, where(2, 1),
       "entry 1: record at offset 6, not 46 where piyomaru puts it"},
      {"records swapped",
       [](std::string& s) {
         putU16(reinterpret_cast<unsigned char*>(&s[2]), 46);
         putU16(reinterpret_cast<unsigned char*>(&s[4]), 6);
       },
       where(2, 1), "entry 0: record at offset 46, not 6 where piyomaru puts it"},
      {"a name shared",
       [](std::string& s) {
         unsigned char* second = reinterpret_cast<unsigned char*>(&s[46]);
         putU16(second + kRecordOwner, getU16(reinterpret_cast<unsigned char*>(&s[6]) + kRecordOwner));
       },
       where(2, 1), "entry 1: owner name at offset 86, not 96 where piyomaru puts it"},
      {"names overlapping",
       [](std::string& s) { putU16(reinterpret_cast<unsigned char*>(&s[6]) + kRecordKnight, 87); }, where(2, 1),
       "entry 0: knight name at offset 87, not 90 where piyomaru puts it"},
      {"a name past the end",
       [](std::string& s) {
         // The last name runs on to the end of the segment without its zero byte.
         std::memset(&s[105], 'x', s.size() - 105);
       },
       where(2, 1), "entry 1: pilot name at offset 104 has no terminating NUL inside the segment"},
  };
  for (const Case& c : cases) {
    std::string segment = good;
    c.damage(segment);
    std::string error;
    EXPECT_FALSE(checkSegmentLayout(segment, c.where, &error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
}

}  // namespace
}  // namespace piyomaru
