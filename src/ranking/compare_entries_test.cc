/*
 * Checks the comparison of two entries under one sort key and the reading of a key out of a
 * sort-key string. A table of cases changes a field or two in otherwise identical entries and runs
 * each pair through both letter cases, both directions and both argument orders. A second test
 * takes entries that differ in every field and expects characters that name no key to see no
 * difference. The last test walks a key string position by position, past its end as well.
 */
#include "ranking/compare_entries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

namespace piyomaru {
namespace {

// The comparison promises only negative, zero or positive, so results are reduced to -1, 0 or 1
// before they are matched with a case.
int sign(int v) { return (v > 0) - (v < 0); }

char lowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The win rate as the derived figures store it: a single-precision quotient
// widened to double.
double storedWinRate(int wins, int bouts) {
  // The division has to happen in float: 1/3 and 2/6 then round to the same value, as the tie case
  // needs. Zero bouts would give a NaN or an infinity, and no case passes it.
  return static_cast<double>(static_cast<float>(wins) / static_cast<float>(bouts));
}

using Setter = std::function<void(EntryRecord&)>;

// The setters run on fresh copies of one base entry, so a case states only the fields that matter
// to it.
struct CompareCase {
  const char* what;
  char letter;
  Setter first;
  Setter second;
  int expected;  // sign of compareEntries(first, second) without "-"
};

// Apart from what a case sets, both entries are identical, so a key that
// looked at the wrong field would see them equal.
TEST(CompareEntriesTest, EveryKeyBothCasesBothDirectionsBothOrders) {
  // Several values are picked to expose a narrowed or wrapped comparison. 30000 minus -30000 is
  // 60000, which turns negative in 16 bits, and 70000 cut to 16 bits is 4464, which would sort
  // after 65535. Byte 0xFC read as a signed char is -4, below 0x7F, so the unsigned case would
  // flip. In the pilot case the owners are ordered the opposite way, so comparing owners would
  // give -1 instead of 1.
  const CompareCase cases[] = {
      {"A higher rate first", 'A', [](EntryRecord& e) { e.winRate = 0.75; },
       [](EntryRecord& e) { e.winRate = 0.5; }, -1},
      {"A 1/3 equals 2/6", 'A', [](EntryRecord& e) { e.winRate = storedWinRate(1, 3); },
       [](EntryRecord& e) { e.winRate = storedWinRate(2, 6); }, 0},
      {"A differs in the last bit", 'A', [](EntryRecord& e) { e.winRate = 0.5; },
       [](EntryRecord& e) { e.winRate = std::nextafter(0.5, 1.0); }, 1},
      {"B higher base score first", 'B', [](EntryRecord& e) { e.baseScore = 1000; },
       [](EntryRecord& e) { e.baseScore = 999; }, -1},
      {"C more bouts first", 'C', [](EntryRecord& e) { e.bouts = 10; },
       [](EntryRecord& e) { e.bouts = 20; }, 1},
      {"D higher grade first", 'D', [](EntryRecord& e) { e.grade = 35; },
       [](EntryRecord& e) { e.grade = 0; }, -1},
      {"E absent figure after 0", 'E', [](EntryRecord& e) { e.recordExtra = -1; },
       [](EntryRecord& e) { e.recordExtra = 0; }, 1},
      {"F smaller first", 'F', [](EntryRecord& e) { e.fuguchiri = 1.5; },
       [](EntryRecord& e) { e.fuguchiri = 2.5; }, -1},
      {"F negative before zero", 'F', [](EntryRecord& e) { e.fuguchiri = 0.0; },
       [](EntryRecord& e) { e.fuguchiri = -0.25; }, 1},
      {"K higher score first", 'K', [](EntryRecord& e) { e.score = 1784; },
       [](EntryRecord& e) { e.score = 1785; }, 1},
      {"K 30000 before -30000", 'K', [](EntryRecord& e) { e.score = 30000; },
       [](EntryRecord& e) { e.score = -30000; }, -1},
      {"K whole 16-bit range", 'K', [](EntryRecord& e) { e.score = INT16_MIN; },
       [](EntryRecord& e) { e.score = INT16_MAX; }, 1},
      {"K equal", 'K', [](EntryRecord& e) { e.score = -7; },
       [](EntryRecord& e) { e.score = -7; }, 0},
      {"M 70000 before 65535", 'M', [](EntryRecord& e) { e.credits = 70000; },
       [](EntryRecord& e) { e.credits = 65535; }, -1},
      {"M whole 32-bit range", 'M', [](EntryRecord& e) { e.credits = INT32_MAX; },
       [](EntryRecord& e) { e.credits = INT32_MIN; }, -1},
      {"N ASCII before double-byte", 'N', [](EntryRecord& e) { e.owner = "ZZZ"; },
       [](EntryRecord& e) { e.owner = "\x82\xA0"; }, -1},
      {"N bytes unsigned", 'N', [](EntryRecord& e) { e.owner = "A\xFC"; },
       [](EntryRecord& e) { e.owner = "A\x7F"; }, 1},
      {"N prefix first", 'N', [](EntryRecord& e) { e.owner = "AB"; },
       [](EntryRecord& e) { e.owner = "ABC"; }, -1},
      {"N equal names", 'N', [](EntryRecord& e) { e.owner = "\x82\xE6\x82\xDC"; },
       [](EntryRecord& e) { e.owner = "\x82\xE6\x82\xDC"; }, 0},
      {"P empty pilot first", 'P', [](EntryRecord& e) { e.pilot = ""; },
       [](EntryRecord& e) { e.pilot = "A"; }, -1},
      {"P looks at the pilot", 'P', [](EntryRecord& e) { e.pilot = "KEN"; e.owner = "A"; },
       [](EntryRecord& e) { e.pilot = "JOE"; e.owner = "B"; }, 1},
      {"W more wins first", 'W', [](EntryRecord& e) { e.wins = 5; },
       [](EntryRecord& e) { e.wins = 6; }, 1},
  };

  const EntryRecord base{.owner = "OWNER", .knight = "KNIGHT", .pilot = "PILOT"};
  for (const CompareCase& c : cases) {
    EntryRecord first = base;
    EntryRecord second = base;
    c.first(first);
    c.second(second);
    for (const char letter : {c.letter, lowerAscii(c.letter)}) {
      SCOPED_TRACE(std::string(c.what) + " letter " + letter);
      // Swapping the entries or reversing the key flips the sign, and doing both restores it. F
      // with 1.5 and 2.5 gives -1, 1, 1, -1 over these four checks; a tie stays 0 throughout.
      EXPECT_EQ(sign(compareEntries(first, second, {letter, false})), c.expected);
      EXPECT_EQ(sign(compareEntries(second, first, {letter, false})), -c.expected);
      EXPECT_EQ(sign(compareEntries(first, second, {letter, true})), -c.expected);
      EXPECT_EQ(sign(compareEntries(second, first, {letter, true})), c.expected);
    }
  }
}

TEST(CompareEntriesTest, CharacterNamingNoKeyComparesEveryPairEqual) {
  // Every field differs from the second entry's, so a character wrongly taken for any key would
  // give a nonzero result.
  const EntryRecord first{.owner = "A", .knight = "K1", .pilot = "P", .winRate = 0.9,
                          .fuguchiri = 1.0, .credits = 100, .bouts = 10, .wins = 9,
                          .grade = 3, .score = 900, .recordExtra = 0, .baseScore = 1,
                          .rank = 0};
  const EntryRecord second{.owner = "B", .knight = "K2", .pilot = "Q", .winRate = 0.1,
                           .fuguchiri = 9.0, .credits = 200, .bouts = 20, .wins = 2,
                           .grade = 4, .score = -900, .recordExtra = -1, .baseScore = 2,
                           .rank = 1};
  // The remaining letters, digits, a blank, "-", NUL and bytes from 0x80 up.
  const std::string others = std::string("GHIJLOQRSTUVXYZgxz019 -\x80\x82\xA0\xFF") + '\0';
  // The NUL is appended as a separate character because building a string from a literal stops at
  // the first NUL.
  for (const char letter : others) {
    // Going through unsigned char shows 0x80 as 128 rather than a negative number, and makes NUL
    // visible in a failure message.
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(letter)));
    EXPECT_EQ(compareEntries(first, second, {letter, false}), 0);
    EXPECT_EQ(compareEntries(first, second, {letter, true}), 0);
  }
  // The same pair is told apart by a real key, so the fields do differ.
  EXPECT_LT(compareEntries(first, second, {'K', false}), 0);
}

TEST(SortKeyAtTest, LetterAndTheMinusAfterIt) {
  const std::string_view keys = "K-W--x";
  struct Expected {
    char letter;
    bool reversed;
  };
  // A minus is a key character at its own position too, and it counts as reversed only when
  // another minus follows: position 3 is reversed, positions 1 and 4 are not. The final x has
  // nothing after it, so it is not reversed.
  const Expected expected[] = {{'K', true}, {'-', false}, {'W', true},
                               {'-', true}, {'-', false}, {'x', false}};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(i);
    const SortKey key = sortKeyAt(keys, i);
    EXPECT_EQ(key.letter, expected[i].letter);
    EXPECT_EQ(key.reversed, expected[i].reversed);
  }
  // Past the end there is no key: it names no field.
  EXPECT_EQ(sortKeyAt(keys, keys.size()).letter, '\0');
  // In an empty string position 0 is already past the end, so no character may be read.
  EXPECT_FALSE(sortKeyAt("", 0).reversed);
}

}  // namespace
}  // namespace piyomaru
