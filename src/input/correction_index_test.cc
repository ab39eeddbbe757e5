#include "input/correction_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sjis_literal.h"

namespace piyomaru {
namespace {

BonusRecord correction(std::string owner, std::string pilot, int16_t boutsWraps) {
  BonusRecord record;
  record.owner = std::move(owner);
  record.pilot = std::move(pilot);
  record.boutsWraps = boutsWraps;
  return record;
}

// The bouts counts of the corrections found for an owner and pilot, in the
// order they are handed over.
std::vector<int> found(const CorrectionIndex& index, std::string_view owner, std::string_view pilot) {
  std::vector<int> counts;
  forEachCorrection(index, owner, pilot, [&](const BonusRecord& record) { counts.push_back(record.boutsWraps); });
  return counts;
}

TEST(CorrectionIndex, FindsEveryCorrectionOfTheOwnerAndPilotInTableOrder) {
  BonusTable table = {correction(sjis<"やまだ">, "KEN", 1), correction(sjis<"たかはし">, "", 2), correction(sjis<"やまだ">, "KEN", 3),
                      correction(sjis<"やまだ">, "", 4),     correction(sjis<"やまだ">, "KEN", 5), correction("", "", 6)};
  // Many other owners, so that the index grows while it is built.
  for (int i = 0; i < 500; ++i) table.push_back(correction("o" + std::to_string(i), "P", 100));
  table.push_back(correction(sjis<"やまだ">, "KEN", 7));
  const CorrectionIndex index(table);
  EXPECT_EQ(found(index, sjis<"やまだ">, "KEN"), (std::vector<int>{1, 3, 5, 7}));
  EXPECT_EQ(found(index, sjis<"やまだ">, ""), (std::vector<int>{4}));
  EXPECT_EQ(found(index, "", ""), (std::vector<int>{6}));  // an all-blank owner column
  EXPECT_EQ(found(index, "o499", "P"), (std::vector<int>{100}));
  // The same bytes only: no trailing blanks, no other pilot, no prefix.
  EXPECT_TRUE(found(index, sjis<"やまだ ">, "KEN").empty());
  EXPECT_TRUE(found(index, sjis<"やまだ">, "KE").empty());
  EXPECT_TRUE(found(index, sjis<"たかはし">, "KEN").empty());
  EXPECT_TRUE(found(CorrectionIndex(), sjis<"やまだ">, "KEN").empty());
  EXPECT_TRUE(found(CorrectionIndex(BonusTable()), sjis<"やまだ">, "KEN").empty());
}

}  // namespace
}  // namespace piyomaru
