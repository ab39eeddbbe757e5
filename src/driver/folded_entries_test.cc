#include "driver/folded_entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/parallel_parts.h"
#include "driver/compact_table.h"
#include "driver/entry_table.h"
#include "driver/key_dictionary.h"

namespace piyomaru {
namespace {

// The table as "owner/pilot/knight/bouts" texts in table order, gaps closed.
std::vector<std::string> contents(EntryTable& table) {
  compactEntryTable(table);
  std::vector<std::string> texts;
  for (const EntryRecord& e : table.slots)
    texts.push_back(e.owner + "/" + e.pilot + "/" + e.knight + "/" + std::to_string(e.bouts));
  return texts;
}

// Numbers the keys of `records` in `keys`.
void numberKeys(std::vector<CompactEntry>& records, bool byPilot, KeyDictionary& keys) {
  for (CompactEntry& record : records) {
    MergeKey key;
    ASSERT_TRUE(makeMergeKey(record.value.ownerName(), byPilot ? record.value.pilotName() : std::string_view(), &key));
    record.key = keyNumberOf(keys, key, record.hash);
    ASSERT_GE(record.key, 0);
  }
}

EntryRecord randomEntry(std::mt19937& random, int keys) {
  EntryRecord e;
  e.owner = "OWNER" + std::to_string(random() % keys);
  e.pilot = "P" + std::to_string(random() % 2);
  e.knight = "K" + std::to_string(random() % 1000);
  e.bouts = static_cast<int16_t>(random() % 50);
  return e;
}

// One file's entries merged one by one, and folded by key and merged, leave
// the same table: the same entries, values and order, whatever passes, fails
// and passes again, replaces or appends, with or without the pilot in the
// key; and so does the compact table's merge of the same folded records,
// and of the same entries kept one by one.
TEST(FoldedEntries, MergeLikeTheirEntriesOneByOne) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    std::mt19937 random(seed);
    const bool byPilot = random() % 2 == 0;
    const int keyCount = 1 + static_cast<int>(random() % 12);
    EntryTable oneByOne;
    for (int i = 0, n = static_cast<int>(random() % 8); i < n; ++i) {
      EntryRecord e = randomEntry(random, keyCount);
      mergeEntry(oneByOne, e, mergeKeyHash(e, byPilot), true, byPilot);
    }
    EntryTable folded = oneByOne;
    CompactTable compact, compactKept;
    KeyDictionary keys;
    EntryTable start = oneByOne, startKept = oneByOne;
    DeferredLines noLines;
    ASSERT_TRUE(packTable(start, noLines, &compact, byPilot, keys));
    ASSERT_TRUE(packTable(startKept, noLines, &compactKept, byPilot, keys));
    const int32_t startCount = oneByOne.liveCount;
    int32_t peak = startCount;

    FoldedEntries file;
    // The same entries kept one by one with their keys' numbers, as a
    // reader of files ahead that numbers the keys as it reads keeps them.
    FoldedEntries kept;
    for (int i = 0, n = static_cast<int>(random() % 40); i < n; ++i) {
      EntryRecord e = randomEntry(random, keyCount);
      const bool passes = e.bouts >= 10;  // the bout bounds drop the rest
      const uint32_t hash = mergeKeyHash(e, byPilot);
      CompactEntry packed;
      ASSERT_TRUE(packEntry(e, hash, passes, &packed));
      foldEntry(file, packed, byPilot);
      std::vector<CompactEntry> numbered = {packed};
      numberKeys(numbered, byPilot, keys);
      keepEntry(kept, numbered[0]);
      mergeEntry(oneByOne, e, hash, passes, byPilot);
      peak = std::max(peak, oneByOne.liveCount);
    }
    EntryRecord scratch;
    mergeFolded(file, folded, byPilot, scratch);
    numberKeys(file.records, byPilot, keys);
    mergeFoldedCompact(file, compact, keys.claimed.load());
    mergeFoldedCompact(kept, compactKept, keys.claimed.load());
    EntryTable unpackedKept;
    unpackTable(compactKept, keys, &unpackedKept, &noLines);
    EntryTable unpacked;
    unpackTable(compact, keys, &unpacked, &noLines);

    const std::vector<std::string> expected = contents(oneByOne);
    EXPECT_EQ(contents(folded), expected) << "seed " << seed;
    EXPECT_EQ(contents(unpacked), expected) << "seed " << seed;
    EXPECT_EQ(contents(unpackedKept), expected) << "seed " << seed;
    EXPECT_EQ(folded.liveCount, oneByOne.liveCount) << "seed " << seed;
    EXPECT_EQ(unpacked.liveCount, oneByOne.liveCount) << "seed " << seed;
    EXPECT_EQ(unpackedKept.liveCount, oneByOne.liveCount) << "seed " << seed;
    // One by one, the table never held more entries than the fold says it
    // may append: what the size limit is judged by before a file is merged.
    EXPECT_LE(peak, startCount + file.appending) << "seed " << seed;
    EXPECT_LE(peak, startCount + kept.appending) << "seed " << seed;
  }
}

// An unpacked table finds every entry by its key again: merging it once
// more replaces it in its place.
TEST(CompactTable, UnpackedEntriesAreFoundByTheirKeys) {
  for (const bool byPilot : {false, true}) {
    SCOPED_TRACE(byPilot);
    std::mt19937 random(byPilot ? 5 : 6);
    EntryTable table;
    for (int i = 0; i < 3000; ++i) {
      EntryRecord e = randomEntry(random, 4000);
      mergeEntry(table, e, mergeKeyHash(e, byPilot), e.bouts >= 5, byPilot);
    }
    EntryTable from = table;
    const std::vector<std::string> expected = contents(table);
    CompactTable compact;
    KeyDictionary keys;
    DeferredLines noLines;
    ASSERT_TRUE(packTable(from, noLines, &compact, byPilot, keys));
    EntryTable unpacked;
    unpackTable(compact, keys, &unpacked, &noLines);
    for (std::size_t i = 0; i < unpacked.slots.size(); ++i) {
      EntryRecord again = unpacked.slots[i];
      again.bouts = static_cast<int16_t>(again.bouts + 1);
      mergeEntry(unpacked, again, mergeKeyHash(again, byPilot), true, byPilot);
    }
    ASSERT_EQ(unpacked.liveCount, table.liveCount);
    const std::vector<std::string> bumped = contents(unpacked);
    ASSERT_EQ(bumped.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const std::size_t cut = expected[i].rfind('/');
      EXPECT_EQ(bumped[i], expected[i].substr(0, cut + 1) + std::to_string(std::stoi(expected[i].substr(cut + 1)) + 1));
    }
  }
}

// Made whole slot by slot once nothing more is merged into it, a table of
// many entries holds the same entries in the same order as one unpacked to
// be merged into, also when its slots are made in parts on several threads,
// each part with a cache of fitted names of its own.
TEST(CompactTable, MadeWholeInPartsLikeUnpacked) {
  std::mt19937 random(7);
  EntryTable table;
  for (int i = 0; i < 12000; ++i) {
    EntryRecord e = randomEntry(random, 20000);
    mergeEntry(table, e, mergeKeyHash(e, false), e.bouts >= 5, false);
  }
  auto packed = [&table](CompactTable* compact, KeyDictionary* keys) {
    EntryTable from = table;
    DeferredLines noLines;
    return packTable(from, noLines, compact, false, *keys);
  };
  CompactTable compact;
  KeyDictionary keys;
  ASSERT_TRUE(packed(&compact, &keys));
  EntryTable unpacked;
  DeferredLines noLines;
  unpackTable(compact, keys, &unpacked, &noLines);
  for (const std::size_t threads : {1, 4}) {
    SCOPED_TRACE(threads);
    CompactTable whole;
    KeyDictionary wholeKeys;
    ASSERT_TRUE(packed(&whole, &wholeKeys));
    const std::vector<uint32_t> used = slotsInUse(whole);
    EntryTable made;
    made.slots.resize(used.size());
    made.liveCount = static_cast<int32_t>(used.size());
    const CorrectionIndex corrections;
    const std::size_t parts = 7;
    std::vector<bool> readLines(parts);
    runInParts(threads, parts, [&](std::size_t part) {
      FitCache fits;
      for (std::size_t at = part * used.size() / parts; at < (part + 1) * used.size() / parts; ++at)
        if (unpackWholeEntry(whole, wholeKeys, used[at], corrections, &made.slots[at], fits)) readLines[part] = true;
    });
    EXPECT_EQ(std::count(readLines.begin(), readLines.end(), true), 0);  // values alone: nothing was kept as a line
    EXPECT_EQ(contents(made), contents(unpacked));
  }
  EXPECT_GT(unpacked.liveCount, 8000);
  EXPECT_EQ(contents(unpacked), contents(table));
}

// The most entries a file may append counts a key's first entry that passes
// and each that passes after one that failed.
TEST(FoldedEntries, CountTheEntriesThatMayAppend) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, bool>> entries;  // owner, passes
    int32_t appending;
    std::size_t liveRecords;
  } cases[] = {
      {"one key three times", {{"A", true}, {"A", true}, {"A", true}}, 1, 1},
      {"two keys", {{"A", true}, {"B", true}, {"A", true}}, 2, 2},
      {"dropped, then back", {{"A", true}, {"A", false}, {"A", true}}, 2, 1},
      {"dropped alone", {{"A", false}, {"A", false}}, 0, 1},
      {"dropped, back, dropped, back", {{"A", false}, {"A", true}, {"A", false}, {"A", true}}, 2, 1},
  };
  for (const Case& c : cases) {
    FoldedEntries file;
    for (const auto& [owner, passes] : c.entries) {
      EntryRecord e;
      e.owner = owner;
      CompactEntry packed;
      ASSERT_TRUE(packEntry(e, mergeKeyHash(e, false), passes, &packed));
      foldEntry(file, packed, false);
    }
    EXPECT_EQ(file.appending, c.appending) << c.what;
    std::size_t live = 0;
    for (const CompactEntry& record : file.records) live += !record.dead;
    EXPECT_EQ(live, c.liveRecords) << c.what;
  }
}

TEST(FoldedEntries, NamesLongerThanARecordHoldsAreNotPacked) {
  EntryRecord e;
  e.owner = "OWNER";
  e.knight = std::string(17, 'K');
  CompactEntry packed;
  EXPECT_FALSE(packEntry(e, 0, true, &packed));
  e.knight.resize(16);
  EXPECT_TRUE(packEntry(e, 0, true, &packed));
  EntryRecord back;
  unpackEntry(packed, &back);
  EXPECT_EQ(back.knight, e.knight);
  EXPECT_EQ(back.owner, "OWNER");
}

}  // namespace
}  // namespace piyomaru
