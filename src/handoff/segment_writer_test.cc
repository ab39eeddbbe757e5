#include "handoff/segment_writer.h"

#include <gtest/gtest.h>

#include "core/sjis_literal.h"
#include "handoff/segment_layout.h"

namespace piyomaru {
namespace {

EntryRecord entry(std::string owner, std::string knight, std::string pilot) {
  EntryRecord e;
  e.owner = std::move(owner);
  e.knight = std::move(knight);
  e.pilot = std::move(pilot);
  return e;
}

// Two entries, every field with a value whose bytes show its width, sign and order.
struct TwoEntries {
  EntryRecord a = entry("AB", "K", "");
  EntryRecord b = entry(sjis<"ガ">, "K", "P");
  TwoEntries() {
    a.winRate = 0.5;        // 3F E0 00 .. 00
    a.fuguchiri = -2.0;     // C0 00 00 .. 00
    a.credits = 0x01020304;
    a.bouts = 300;          // 0x012C
    a.wins = -2;
    a.grade = 35;
    a.score = -1;
    a.recordExtra = -1;
    a.baseScore = 1000;     // 0x03E8
    a.rank = 0;
    b.winRate = 1.0;        // 3F F0 00 .. 00
    b.fuguchiri = 0.0;
    b.credits = -1;
    b.bouts = 1;
    b.wins = 1;
    b.grade = 0;
    b.score = 0x7FFF;
    b.recordExtra = 7;
    b.baseScore = -32768;
    b.rank = 1;
  }
};

TEST(SegmentImage, BytesOfTwoEntries) {
  TwoEntries t;
  std::optional<std::string> image = buildSegmentImage({&t.a, &t.b}, true);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->size(), 65536u);

  const std::string head(
      "\x00\x00"                  // offset 0 stays null
      "\x06\x00\x2E\x00"          // entries array: records at 6 and 46
      // record of a at 6
      "\x56\x00\x59\x00\x5B\x00"  // owner 86, knight 89, pilot 91
      "\x00\x00\x00\x00\x00\x00\xE0\x3F"
      "\x00\x00\x00\x00\x00\x00\x00\xC0"
      "\x04\x03\x02\x01"
      "\x2C\x01\xFE\xFF\x23\x00\xFF\xFF\xFF\xFF\xE8\x03\x00\x00"
      // record of b at 46
      "\x5C\x00\x5F\x00\x61\x00"  // owner 92, knight 95 (its own copy), pilot 97
      "\x00\x00\x00\x00\x00\x00\xF0\x3F"
      "\x00\x00\x00\x00\x00\x00\x00\x00"
      "\xFF\xFF\xFF\xFF"
      "\x01\x00\x01\x00\x00\x00\xFF\x7F\x07\x00\x00\x80\x01\x00"
      // names from 86
      "AB\0K\0\0"
      "\x83\x4B\0K\0P\0",
      99);
  EXPECT_EQ(image->substr(0, head.size()), head);
  EXPECT_EQ(image->find_first_not_of('\0', head.size()), std::string::npos) << "the rest of the segment is zero";
}

TEST(SegmentImage, UnsortedTableHasNoRanks) {
  TwoEntries t;
  std::optional<std::string> image = buildSegmentImage({&t.b, &t.a}, false);
  ASSERT_TRUE(image);
  // b now comes first: its record at 6, a's at 46; both ranks are -1.
  EXPECT_EQ(image->substr(2, 4), std::string("\x06\x00\x2E\x00", 4));
  EXPECT_EQ(image->substr(6 + kRecordRank, 2), "\xFF\xFF");
  EXPECT_EQ(image->substr(46 + kRecordRank, 2), "\xFF\xFF");
  EXPECT_EQ(image->substr(6 + kRecordExtra, 2), std::string("\x07\x00", 2));
  EXPECT_EQ(image->substr(86, 6), std::string("\x83\x4B\0K\0P", 6));
}

TEST(SegmentImage, FitsExactlyUpToTheLastByte) {
  // One entry: 2 + 2 + 40 bytes, then three names and their three zero bytes.
  const std::size_t room = 65536 - 2 - 42 - 3;
  EntryRecord full = entry(std::string(room - 2, 'o'), "k", "p");
  std::optional<std::string> image = buildSegmentImage({&full}, false);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), 65536u);
  EXPECT_EQ(image->substr(65536 - 4), std::string("k\0p\0", 4));

  EntryRecord over = entry(std::string(room - 1, 'o'), "k", "p");
  EXPECT_FALSE(buildSegmentImage({&over}, false));
}

TEST(SegmentImage, AboutSevenHundredFullLengthEntriesFit) {
  // Full-length names: 14 + 16 + 16 bytes, 91 bytes an entry in all.
  std::vector<EntryRecord> table(721, entry(std::string(14, 'o'), std::string(16, 'k'), std::string(16, 'p')));
  std::vector<EntryRecord*> entries;
  for (EntryRecord& e : table) entries.push_back(&e);
  EXPECT_FALSE(buildSegmentImage(entries, true)) << "721 entries need 65613 bytes";
  entries.pop_back();
  EXPECT_TRUE(buildSegmentImage(entries, true)) << "720 entries need 65522 bytes";
}

}  // namespace
}  // namespace piyomaru
