/*
 * Exercises the argument parser and the table decoder on both accepted and refused input. A
 * hand-built segment with gaps between its parts serves as the sound case, which shows that
 * decoding follows offsets and does not depend on the writer's packing. The refusal tests damage a
 * fresh copy of it, or pass other arguments, and compare the exact error text, so rewording a
 * message in the reader breaks them.
 */
#include "handoff/segment_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "handoff/segment_layout.h"

namespace piyomaru {
namespace {

// A sound two-entry segment laid out by hand: entries array at 2, records at
// 100 and 140, names from 200.
struct TestSegment {
  std::string bytes = std::string(kSegmentSize, '\0');
  SegmentRecord first, second;

  // The address is taken anew on each call, since resizing the string may move its bytes.
  unsigned char* at(std::size_t offset) { return reinterpret_cast<unsigned char*>(bytes.data()) + offset; }
  void name(uint16_t offset, const char* text) { std::memcpy(at(offset), text, std::strlen(text) + 1); }
  // Changing first or second does not touch the segment until this runs, so a case that edits a
  // record must call it again.
  void encode() {
    encodeSegmentRecord(first, at(100));
    encodeSegmentRecord(second, at(140));
  }

  TestSegment() {
    putU16(at(2), 100);
    putU16(at(4), 140);
    // The figures mix signs and reach both 16-bit limits, so a lost sign or a swapped field shows
    // up in the decoded entry.
    first = {200, 204, 207, -0.25, 1e300, -123456789, -1, 2, 35, -32768, -1, 32767, 0};
    second = {208, 212, 215, 0.5, 0.0, 0, 3, 1, 0, 10, 4, 20, 0};
    // The names are packed with their zero bytes: "OWN" fills 200 to 203, so the next one starts
    // at 204.
    name(200, "OWN");
    name(204, "KN");
    name(207, "");
    // The literal is split because a hex escape takes every hex digit that follows, and the 2
    // would otherwise join \x4B.
    name(208, "\x83\x4B" "2");
    name(212, "K2");
    name(215, "P2");
    encode();
  }
};

HandOffArguments where(uint16_t offset, int32_t lastIndex) { return {offset, lastIndex}; }

TEST(SegmentReader, DecodesEveryField) {
  TestSegment s;
  std::vector<EntryRecord> entries;
  std::string error;
  ASSERT_TRUE(decodeSegmentTable(s.bytes, where(2, 1), &entries, &error)) << error;
  ASSERT_EQ(entries.size(), 2u);
  const EntryRecord& a = entries[0];
  EXPECT_EQ(a.owner, "OWN");
  EXPECT_EQ(a.knight, "KN");
  EXPECT_EQ(a.pilot, "");
  EXPECT_EQ(a.winRate, -0.25);
  EXPECT_EQ(a.fuguchiri, 1e300);
  EXPECT_EQ(a.credits, -123456789);
  EXPECT_EQ(a.bouts, -1);
  EXPECT_EQ(a.wins, 2);
  EXPECT_EQ(a.grade, 35);
  EXPECT_EQ(a.score, -32768);
  EXPECT_EQ(a.recordExtra, -1);
  EXPECT_EQ(a.baseScore, 32767);
  EXPECT_EQ(a.rank, 0);
  EXPECT_EQ(entries[1].owner, "\x83\x4B" "2");
  EXPECT_EQ(entries[1].knight, "K2");
  EXPECT_EQ(entries[1].pilot, "P2");
  EXPECT_EQ(entries[1].recordExtra, 4);
}

// The bounds are missed narrowly where possible. Two slots at 65534 would end at 65538, as would
// 32768 slots at 2. A segment of 139 bytes lacks the last byte of the record at 100, and one of
// 206 bytes lacks the zero byte after "KN". At 204 bytes that same name's offset equals the size,
// which already counts as outside.
TEST(SegmentReader, MalformedSegmentsAreRefused) {
  struct Case {
    const char* what;
    std::function<void(TestSegment&)> damage;
    HandOffArguments where;
    std::string error;
  } cases[] = {
      {"null entries array", [](TestSegment&) {}, where(0, 1), "the entries array offset is 0"},
      {"entries array past the end", [](TestSegment&) {}, where(65534, 1),
       "the entries array at offset 65534 with 2 entries runs past the end of the segment"},
      {"too many entries", [](TestSegment&) {}, where(2, 32767),
       "the entries array at offset 2 with 32768 entries runs past the end of the segment"},
      {"null record", [](TestSegment& s) { putU16(s.at(2), 0); }, where(2, 1), "entry 0: record offset is 0"},
      {"record past the end", [](TestSegment& s) { putU16(s.at(4), 65500); }, where(2, 1),
       "entry 1: record at offset 65500 runs past the end of the segment"},
      {"null owner", [](TestSegment& s) { s.first.owner = 0; s.encode(); }, where(2, 1),
       "entry 0: owner name offset is 0"},
      {"pilot without its zero byte",
       [](TestSegment& s) {
         // From 65530 the six x bytes reach exactly to the segment's end at 65536, so the search
         // finds no zero byte.
         s.second.pilot = 65530;
         s.encode();
         std::memset(s.at(65530), 'x', 6);
       },
       where(2, 1), "entry 1: pilot name at offset 65530 has no terminating NUL"},
      {"short segment cuts a record", [](TestSegment& s) { s.bytes.resize(139); }, where(2, 1),
       "entry 0: record at offset 100 runs past the end of the segment"},
      {"short segment cuts a name", [](TestSegment& s) { s.bytes.resize(206); }, where(2, 1),
       "entry 0: knight name at offset 204 has no terminating NUL"},
      {"name outside a short segment", [](TestSegment& s) { s.bytes.resize(204); }, where(2, 1),
       "entry 0: knight name offset 204 lies outside the segment"},
      {"empty segment", [](TestSegment& s) { s.bytes.clear(); }, where(2, 0),
       "the entries array at offset 2 with 1 entries runs past the end of the segment"},
  };
  for (const Case& c : cases) {
    TestSegment s;
    // Each case damages its own new segment, so no damage carries over to the next.
    c.damage(s);
    std::vector<EntryRecord> entries;
    std::string error;
    EXPECT_FALSE(decodeSegmentTable(s.bytes, c.where, &entries, &error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
}

// Location 65538 is 65536 + 2, so masking leaves offset 2. A last index of 32768 parses as a
// number and fails on the range, while 99999999999 already fails to fit 32 bits. The marker must
// match as a whole, so 19950 is refused although it begins with 1995.
TEST(SegmentReader, HandOffArguments) {
  struct Case {
    std::vector<std::string_view> argv;
    std::string error;  // empty: accepted
    uint16_t offset = 0;
    int32_t lastIndex = 0;
  } cases[] = {
      {{"p", "2", "0", "1995"}, "", 2, 0},
      {{"p", "2", "32767", "1995"}, "", 2, 32767},
      {{"p", "65538", "5", "1995"}, "", 2, 5},  // only the low 16 bits are the offset
      {{"p"}, "expected 3 arguments (table location, last index, marker), got 0"},
      {{}, "expected 3 arguments (table location, last index, marker), got 0"},
      {{"p", "2", "0", "1995", "x"}, "expected 3 arguments (table location, last index, marker), got 4"},
      {{"p", "2", "0", "1994"}, "marker '1994' is not 1995: not started by piyomaru"},
      {{"p", "2", "0", "19950"}, "marker '19950' is not 1995: not started by piyomaru"},
      {{"p", "x2", "0", "1995"}, "table location 'x2' is not a 32-bit number"},
      {{"p", "2 ", "0", "1995"}, "table location '2 ' is not a 32-bit number"},
      {{"p", "", "0", "1995"}, "table location '' is not a 32-bit number"},
      {{"p", "99999999999", "0", "1995"}, "table location '99999999999' is not a 32-bit number"},
      {{"p", "2", "-1", "1995"}, "last index '-1' is not a number from 0 to 32767"},
      {{"p", "2", "32768", "1995"}, "last index '32768' is not a number from 0 to 32767"},
      {{"p", "2", "1e3", "1995"}, "last index '1e3' is not a number from 0 to 32767"},
  };
  for (const Case& c : cases) {
    HandOffArguments parsed;
    std::string error;
    const bool ok = parseHandOffArguments(c.argv, &parsed, &error);
    EXPECT_EQ(ok, c.error.empty()) << testing::PrintToString(c.argv);
    // For an accepted case this also checks that the parser leaves the error string untouched.
    EXPECT_EQ(error, c.error);
    if (ok) {
      EXPECT_EQ(parsed.entriesOffset, c.offset);
      EXPECT_EQ(parsed.lastIndex, c.lastIndex);
    }
  }
}

}  // namespace
}  // namespace piyomaru
