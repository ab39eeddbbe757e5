#include "ranking/sort_entry_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <deque>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ranking/compare_entries.h"

namespace piyomaru {
namespace {

using ScoreWins = std::pair<int, int>;

class SortEntryTableTest : public ::testing::Test {
 protected:
  // Appends an entry in merge order; its owner is its merge position, so the
  // order after sorting can be traced back.
  EntryRecord& add(int score, int wins = 0) {
    EntryRecord& entry = records_.emplace_back();
    entry.owner = "e" + std::to_string(records_.size() - 1);
    entry.score = static_cast<int16_t>(score);
    entry.wins = static_cast<int16_t>(wins);
    table_.push_back(&entry);
    return entry;
  }

  void addAll(const std::vector<ScoreWins>& figures) {
    for (const auto& [score, wins] : figures) add(score, wins);
  }

  void sort(std::string_view sortKeys) { sortEntryTable(table_, sortKeys); }

  std::vector<ScoreWins> figures() const {
    std::vector<ScoreWins> out;
    for (const EntryRecord* e : table_) out.emplace_back(e->score, e->wins);
    return out;
  }
  std::vector<std::string> owners() const {
    std::vector<std::string> out;
    for (const EntryRecord* e : table_) out.emplace_back(e->owner);
    return out;
  }
  std::vector<int> ranks() const {
    std::vector<int> out;
    for (const EntryRecord* e : table_) out.push_back(e->rank);
    return out;
  }

  std::deque<EntryRecord> records_;  // stable addresses, as the table's records have
  std::vector<EntryRecord*> table_;
};

// Standard competition ranks under the first key; later keys break ties
// without splitting a rank; "-" reverses the key before it and forms no
// level; a tied run at the end is broken like one in the middle.
TEST_F(SortEntryTableTest, OrderAndRanksUnderTheKeys) {
  const struct {
    const char* keys;
    std::vector<ScoreWins> merged;
    std::vector<ScoreWins> sorted;
    std::vector<int> ranks;
  } cases[] = {
      {"K", {{800, 0}, {700, 0}, {900, 0}, {800, 0}, {800, 0}},
       {{900, 0}, {800, 0}, {800, 0}, {800, 0}, {700, 0}}, {0, 1, 1, 1, 4}},
      {"KW", {{500, 8}, {400, 12}, {500, 10}}, {{500, 10}, {500, 8}, {400, 12}}, {0, 0, 2}},
      {"K-W", {{500, 8}, {400, 3}, {500, 10}, {400, 12}, {600, 1}},
       {{400, 12}, {400, 3}, {500, 10}, {500, 8}, {600, 1}}, {0, 0, 2, 2, 4}},
      {"KW", {{500, 1}, {900, 1}, {500, 3}, {700, 2}, {500, 9}},
       {{900, 1}, {700, 2}, {500, 9}, {500, 3}, {500, 1}}, {0, 1, 2, 2, 2}},
  };
  for (const auto& c : cases) {
    records_.clear();
    table_.clear();
    addAll(c.merged);
    sort(c.keys);
    EXPECT_EQ(figures(), c.sorted) << c.keys;
    EXPECT_EQ(ranks(), c.ranks) << c.keys;
  }
}

TEST_F(SortEntryTableTest, TiesUnderEveryKeyKeepTheirMergeOrder) {
  addAll({{800, 0}, {700, 0}, {900, 0}, {800, 0}, {800, 0}});
  sort("K");
  EXPECT_EQ(owners(), (std::vector<std::string>{"e2", "e0", "e3", "e4", "e1"}));
}

// Large enough that an unstable sort would reorder the ties: entries equal
// under every key of the string must stay in merge order.
TEST_F(SortEntryTableTest, EntriesEqualUnderEveryKeyKeepMergeOrder) {
  for (int i = 0; i < 300; ++i) add((i * 7) % 5, (i * 3) % 2);
  sort("kW");
  for (std::size_t i = 1; i < table_.size(); ++i) {
    const EntryRecord& a = *table_[i - 1];
    const EntryRecord& b = *table_[i];
    SCOPED_TRACE(i);
    ASSERT_GE(a.score, b.score);
    if (a.score != b.score) continue;
    ASSERT_GE(a.wins, b.wins);
    if (a.wins != b.wins) continue;
    EXPECT_LT(std::stoi(std::string(a.owner).substr(1)), std::stoi(std::string(b.owner).substr(1)));
  }
}

// A first character that names no key ("-", a blank, a digit, a letter
// without a field) ties everything: one shared rank, later keys still order.
TEST_F(SortEntryTableTest, FirstCharacterNamingNoKeyGivesOneRank) {
  for (const std::string_view keys : {"-W", " W", "1W", "xW", "X-W", "--W"}) {
    SCOPED_TRACE(keys);
    records_.clear();
    table_.clear();
    addAll({{100, 2}, {900, 7}, {500, 5}});
    sort(keys);
    EXPECT_EQ(figures(), (std::vector<ScoreWins>{{900, 7}, {500, 5}, {100, 2}}));
    EXPECT_EQ(ranks(), (std::vector<int>{0, 0, 0}));
  }
}

// A key letter already used, in either case or direction, separates nothing
// further; the keys after it still apply.
TEST_F(SortEntryTableTest, RepeatedKeyLetterDoesNotOverrideEarlierDirection) {
  addAll({{500, 1}, {900, 5}, {500, 4}});
  sort("Kk-K-W");
  EXPECT_EQ(figures(), (std::vector<ScoreWins>{{900, 5}, {500, 4}, {500, 1}}));
  EXPECT_EQ(ranks(), (std::vector<int>{0, 1, 1}));
}

TEST_F(SortEntryTableTest, VeryLongKeyStringStillReachesItsLastKey) {
  addAll({{500, 1}, {900, 5}, {500, 4}, {500, 9}});
  add(500, 4).credits = 2;
  std::string keys = "K";
  while (keys.size() < 200000) keys += " x1-k-K";
  keys += "W-M";
  sort(keys);
  EXPECT_EQ(figures(),
            (std::vector<ScoreWins>{{900, 5}, {500, 1}, {500, 4}, {500, 4}, {500, 9}}));
  // The two (500, 4) entries are told apart by the credits key at the very end.
  EXPECT_EQ(owners(), (std::vector<std::string>{"e1", "e0", "e4", "e2", "e3"}));
  EXPECT_EQ(ranks(), (std::vector<int>{0, 1, 1, 1, 1}));
}

TEST_F(SortEntryTableTest, SingleEntryGetsRankZero) {
  for (const std::string_view keys : {"K", "X", "-", "K-W"}) {
    SCOPED_TRACE(keys);
    records_.clear();
    table_.clear();
    add(-123, 4);
    sort(keys);
    ASSERT_EQ(table_.size(), 1u);
    EXPECT_EQ(table_[0]->rank, 0);
    EXPECT_EQ(table_[0]->score, -123);
  }
}

// Every key string orders as the keys compared one by one do, ranks
// included: small value ranges for many ties, the extremes of every integer
// field, names, and rates with a NaN among them.
TEST(SortEntryTableOrder, SameAsComparingKeyByKey) {
  std::mt19937 random(2024);
  auto pick = [&](std::initializer_list<int> values) { return values.begin()[random() % values.size()]; };
  const char* keyStrings[] = {"K", "KW", "K-W-", "WK-M", "MDEC", "M-M-KB", "BCDEKW", "DK-WM-", "EN",  "KAW",
                              "F-K", "NP",  "P-K",  "CWEB", "xK",   "-WK",    "MKWDCB", "EEKk",   "AK", "K-Mw"};
  for (int round = 0; round < 40; ++round) {
    std::deque<EntryRecord> records;
    const int count = 1 + static_cast<int>(random() % 300);
    for (int i = 0; i < count; ++i) {
      EntryRecord& e = records.emplace_back();
      e.owner = "o" + std::to_string(random() % 7);
      e.pilot = std::string(random() % 3, '\x83');
      e.score = static_cast<int16_t>(pick({-32768, -1, 0, 1, 5, 32767}));
      e.wins = static_cast<int16_t>(random() % 4);
      e.bouts = static_cast<int16_t>(pick({-32768, 0, 3, 32767}));
      e.grade = static_cast<int16_t>(random() % 3);
      e.recordExtra = static_cast<int16_t>(pick({-1, 0, 9}));
      e.baseScore = static_cast<int16_t>(pick({-5, 0, 5}));
      e.credits = pick({std::numeric_limits<int32_t>::min(), -1, 0, 7, std::numeric_limits<int32_t>::max()});
      e.winRate = random() % 10 == 0 ? std::nan("") : (random() % 4) / 4.0;
      e.fuguchiri = (random() % 3) * 0.5;
    }
    for (const std::string_view keys : keyStrings) {
      SCOPED_TRACE(std::string(keys) + " round " + std::to_string(round));
      std::vector<EntryRecord*> sorted, expected;
      for (EntryRecord& e : records) sorted.push_back(&e);
      expected = sorted;
      sortEntryTable(sorted, keys);
      std::vector<int> ranks;
      for (const EntryRecord* e : sorted) ranks.push_back(e->rank);

      std::vector<SortKey> levels;
      for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i] != '-') levels.push_back(sortKeyAt(keys, i));
      std::stable_sort(expected.begin(), expected.end(), [&](const EntryRecord* a, const EntryRecord* b) {
        bool seen[128] = {};
        for (const SortKey key : levels) {
          const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(key.letter)));
          if (seen[static_cast<unsigned char>(upper)]) continue;
          seen[static_cast<unsigned char>(upper)] = true;
          if (const int order = compareEntries(*a, *b, key); order != 0) return order < 0;
        }
        return false;
      });
      std::vector<int> expectedRanks(expected.size(), 0);
      for (std::size_t i = 1; i < expected.size(); ++i)
        expectedRanks[i] = compareEntries(*expected[i - 1], *expected[i], sortKeyAt(keys, 0)) == 0
                               ? expectedRanks[i - 1]
                               : static_cast<int>(i);
      ASSERT_EQ(sorted, expected);
      EXPECT_EQ(ranks, expectedRanks);
    }
  }
}

TEST(IdleSortKeys, CharactersThatSortNothing) {
  const struct {
    const char* keys;
    std::vector<std::size_t> idle;
  } cases[] = {
      {"KW", {}},        {"K-W-", {}},     {"KZW", {1}},     {"KWk", {2}},  {"-K", {0}},
      {"K--", {}},       {"K W", {1}},     {"k1", {1}},      {"nN", {1}},   {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(idleSortKeys(c.keys), c.idle) << c.keys;
}

}  // namespace
}  // namespace piyomaru
