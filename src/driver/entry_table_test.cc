/*
 * Tests how entries merge into an `EntryTable`: by key, through the bout and pilot filters, and up
 * to the size limit. The helpers build a record, push it through a queue that is flushed at once,
 * and read the table back as short texts, so a test can state the expected order in one line. The
 * knight's name takes no part in the key and serves as a marker of which entry of a key survived.
 * The last test runs a long random sequence through one lasting queue and compares the result with
 * the table that immediate merges give.
 */
#include "driver/entry_table.h"

#include <gtest/gtest.h>

#include <random>

#include "core/exit_status.h"
#include "core/sjis_literal.h"

namespace piyomaru {
namespace {

// The defaults give a pilot that is not blank, so an entry fails the pilot filter only where a
// test passes an empty or blank one.
EntryRecord entry(std::string owner, int16_t bouts, std::string pilot = "P", std::string knight = "K") {
  EntryRecord e;
  e.owner = std::move(owner);
  e.pilot = std::move(pilot);
  e.knight = std::move(knight);
  e.bouts = bouts;
  return e;
}

// Merges `e` at once: through a queue that is flushed right after it.
void mergeEntry(EntryTable& table, const EntryRecord& e, const Settings& settings) {
  MergeQueue queue;
  // The record has to be filled in before `queueMerge`, which is given only the queue and not the
  // entry.
  nextQueuedEntry(queue) = e;
  queueMerge(queue, table, settings);
  flushMerges(queue, table, settings);
}

// The table as "owner/knight" texts in table order, after closing the gaps.
std::vector<std::string> contents(EntryTable& table) {
  // Removed entries leave gaps in `slots`, so these are closed before the walk; this changes the
  // table, which is why it is not taken as const.
  compactEntryTable(table);
  std::vector<std::string> texts;
  for (const EntryRecord& e : table.slots) texts.push_back(e.owner + "/" + e.knight);
  return texts;
}

TEST(MergeEntry, LaterEntryReplacesInPlace) {
  Settings settings;
  EntryTable table;
  mergeEntry(table, entry("A", 1, "P", "a1"), settings);
  mergeEntry(table, entry("B", 1, "P", "b1"), settings);
  mergeEntry(table, entry("A", 1, "P", "a2"), settings);
  EXPECT_EQ(table.lastIndex(), 1);
  EXPECT_EQ(contents(table), (std::vector<std::string>{"A/a2", "B/b1"}));
}

TEST(MergeEntry, FailingLaterEntryRemovesItsKeyAndKeepsOrder) {
  Settings settings;
  settings.minBouts = 5;
  EntryTable table;
  for (std::string owner : {"A", "B", "C", "D"}) mergeEntry(table, entry(owner, 10), settings);
  mergeEntry(table, entry("B", 3), settings);  // below the bound: B leaves the ranking
  // Checked before `contents` closes the gaps: four entries less B leave three, so the last index
  // is 2 even while B's slot may still be there.
  EXPECT_EQ(table.lastIndex(), 2);
  mergeEntry(table, entry("B", 7, "P", "again"), settings);  // B comes back, at the end
  mergeEntry(table, entry("E", 4), settings);                // never enters
  EXPECT_EQ(contents(table), (std::vector<std::string>{"A/K", "C/K", "D/K", "B/again"}));
}

TEST(MergeEntry, Filters) {
  // Both bounds are inclusive: 12 bouts pass a lower bound of 12 and an upper bound of 12, and
  // fail at 13 and 11.
  struct Case {
    const char* what;
    int16_t minBouts, maxBouts;
    bool pilotRequired;
    int16_t bouts;
    const char* pilot;
    bool kept;
  } cases[] = {
      {"inside the bounds", 0, 32767, false, 12, "P", true},
      {"at the lower bound", 12, 32767, false, 12, "P", true},
      {"below the lower bound", 13, 32767, false, 12, "P", false},
      {"at the upper bound", 0, 12, false, 12, "P", true},
      {"above the upper bound", 0, 11, false, 12, "P", false},
      {"G with no value keeps only no bouts", 0, 0, false, 0, "P", true},
      {"negative bouts against the default bound", 0, 32767, false, -1, "P", false},
      {"empty pilot under K", 0, 32767, true, 12, "", false},
      {"blank pilot under K", 0, 32767, true, 12, "                ", false},
      {"full-width blank pilot under K", 0, 32767, true, 12, "\x81\x40\x81\x40 ", false},
      {"pilot with trailing blanks under K", 0, 32767, true, 12, "P  ", true},
      {"empty pilot without K", 0, 32767, false, 12, "", true},
  };
  for (const Case& c : cases) {
    Settings settings;
    settings.minBouts = c.minBouts;
    settings.maxBouts = c.maxBouts;
    settings.pilotRequired = c.pilotRequired;
    // A new table for each case, so a last index of 0 means that this one entry was kept.
    EntryTable table;
    mergeEntry(table, entry("A", c.bouts, c.pilot), settings);
    EXPECT_EQ(table.lastIndex() == 0, c.kept) << c.what;
  }
}

TEST(MergeEntry, FilterFailureTellsWhichFilter) {
  Settings settings;
  settings.minBouts = 5;
  settings.maxBouts = 50;
  settings.pilotRequired = true;
  // Each entry breaks one filter only (4 is just under 5, 51 just over 50, 10 lies between), so
  // the order in which the filters are tried does not matter here.
  EXPECT_EQ(filterFailure(entry("A", 4), settings), FilterFailure::kTooFewBouts);
  EXPECT_EQ(filterFailure(entry("A", 51), settings), FilterFailure::kTooManyBouts);
  EXPECT_EQ(filterFailure(entry("A", 10, ""), settings), FilterFailure::kNoPilot);
  EXPECT_EQ(filterFailure(entry("A", 10), settings), FilterFailure::kNone);
}

TEST(MergeEntry, ByPilotKeepsOneEntryPerOwnerAndPilot) {
  Settings settings;
  settings.mergeByPilot = true;
  EntryTable table;
  mergeEntry(table, entry("A", 1, "P1", "x"), settings);
  mergeEntry(table, entry("A", 1, "P2", "y"), settings);
  mergeEntry(table, entry("A", 1, "P1", "z"), settings);
  // The third entry has the key of the first and takes over its place, so "z" stands before "y".
  EXPECT_EQ(contents(table), (std::vector<std::string>{"A/z", "A/y"}));
}

TEST(MergeEntry, PaddedAndUnpaddedOwnersAreTwoKeys) {
  Settings settings;
  EntryTable table;
  // Trailing blanks count as part of the owner in the key, so the second entry is added instead of
  // replacing this one.
  mergeEntry(table, entry(sjis<"やまだ        ">, 1), settings);
  mergeEntry(table, entry(sjis<"やまだ">, 1), settings);
  EXPECT_EQ(table.lastIndex(), 1);
}

TEST(MergeEntry, ManyRemovalsAndReturnsKeepTheMeaning) {
  Settings settings;
  settings.minBouts = 1;
  EntryTable table;
  // 10 000 owners, every other one removed and brought back: far more gaps
  // than the table compacts at, so the index is rebuilt along the way.
  for (int i = 0; i < 10000; ++i) mergeEntry(table, entry("o" + std::to_string(i), 1), settings);
  // No bouts is below the bound of 1, so these 5000 entries only remove their keys.
  for (int i = 0; i < 10000; i += 2) mergeEntry(table, entry("o" + std::to_string(i), 0), settings);
  EXPECT_EQ(table.lastIndex(), 4999);
  for (int i = 0; i < 10000; i += 2) mergeEntry(table, entry("o" + std::to_string(i), 1, "P", "back"), settings);
  // o1 was never removed, so it is replaced at the front, while the owners brought back stand
  // behind all the odd ones.
  mergeEntry(table, entry("o1", 1, "P", "again"), settings);
  std::vector<std::string> texts = contents(table);
  ASSERT_EQ(texts.size(), 10000u);
  EXPECT_EQ(texts[0], "o1/again");
  // Odd owner i stands at (i - 1) / 2, so o9999 is at 4999; even owner i returns at 5000 + i / 2,
  // so o9998 is at 9999.
  EXPECT_EQ(texts[4999], "o9999/K");
  EXPECT_EQ(texts[5000], "o0/back");
  EXPECT_EQ(texts[9999], "o9998/back");
}

TEST(MergeEntry, TheTableHoldsAtMost32768Entries) {
  Settings settings;
  EntryTable table;
  for (int i = 0; i < kMaxEntries; ++i) mergeEntry(table, entry(std::to_string(i), 1), settings);
  EXPECT_EQ(table.lastIndex(), 32767);
  mergeEntry(table, entry("0", 1, "P", "replaced"), settings);  // a replacement still fits
  try {
    mergeEntry(table, entry("one too many", 1), settings);
    // Reached only when the merge throws nothing; without it the test would pass in that case.
    FAIL() << "no abort";
  } catch (const RunAbort& abort) {
    EXPECT_EQ(abort.status, kExitFailure);
    EXPECT_EQ(abort.message, sjis<"えんとりーが多すぎるよ(T_T) - 最大 32768 件">);
  }
}

// Merging through the queue gives the table that merging each entry at once
// gives, whatever the mix of replacements, removals (bouts below the bound),
// returns and flushes, by owner and by owner and pilot.
TEST(MergeQueue, GivesTheTableOfMergingEachEntryAtOnce) {
  for (bool byPilot : {false, true}) {
    Settings settings;
    // Bouts are drawn from 0 to 3, so about one entry in four fails this bound and removes its
    // key.
    settings.minBouts = 1;
    settings.mergeByPilot = byPilot;
    EntryTable direct, queued;
    MergeQueue queue;
    std::mt19937 random(byPilot ? 7 : 11);
    for (int i = 0; i < 30000; ++i) {
      // With 3000 owners in 30000 rounds a key comes up about ten times, or five with the pilot in
      // it, enough for replacements, removals and returns. The entry is built once and given to
      // both tables, and its knight holds the round number, so a wrong survivor shows in the
      // texts.
      EntryRecord e = entry("o" + std::to_string(random() % 3000), static_cast<int16_t>(random() % 4),
                            "p" + std::to_string(random() % 2), "k" + std::to_string(i));
      mergeEntry(direct, e, settings);
      nextQueuedEntry(queue) = e;
      queueMerge(queue, queued, settings);
      if (random() % 1000 == 0) flushMerges(queue, queued, settings);  // as at the end of a file
    }
    // What is still queued must reach the table before the two are compared.
    flushMerges(queue, queued, settings);
    EXPECT_EQ(queued.lastIndex(), direct.lastIndex());
    EXPECT_EQ(contents(queued), contents(direct)) << (byPilot ? "by owner and pilot" : "by owner");
  }
}

}  // namespace
}  // namespace piyomaru
