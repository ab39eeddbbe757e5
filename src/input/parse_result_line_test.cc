/*
 * Checks how one table line becomes an entry, by building lines of the three layouts, parsing them
 * and comparing the figures and names that come out. Most tests go through `tableEntry`, where a
 * false result means the line was rejected. Broken, blank or cut columns probe which bytes decide
 * that a line belongs to a layout, and a bonus table passed along shows the arithmetic of the
 * corrections. The last test calls the parser with a context and state of its own, as a caller
 * reading a file does.
 */
#include "input/parse_result_line.h"

#include <gtest/gtest.h>

#include "core/sjis_literal.h"
#include "input/test_lines.h"

namespace piyomaru {
namespace {

using test_lines::standardLine;
using test_lines::unrankedLine;
using test_lines::parseFresh;
using test_lines::tableEntry;
using test_lines::wideLine;

std::string padded(std::string_view name, std::size_t width) { return test_lines::padRight(name, width); }

// Each layout's fields: wide-line names fitted to their widths, standard-line
// names trimmed and not padded, an unranked line's owner fitted (half-width
// forms included) and its other names trimmed.
TEST(ParseTableLine, FieldsOfEachLayout) {
  // The unranked owner is 8 double-byte characters, 16 bytes, which is over the 14 allowed. Its
  // half-width form takes 10 bytes (the voiced mark of ﾀﾞ is a byte of its own, 様 stays
  // double-byte), and 4 blanks fill it up.
  const struct {
    const char* layout;
    std::string line;
    std::string owner, pilot, knight;
    int16_t bouts, wins, grade;
    int32_t credits;
  } cases[] = {
      {"wide", wideLine(sjis<"やまだ">, "KEN", "GALAHAD"), padded("\x82\xE2\x82\xDC\x82\xBE", 14), padded("KEN", 16),
       padded("GALAHAD", 16), 25, 15, 12, 34500},
      {"standard", standardLine(sjis<"やまだ">, "KEN", "GALAHAD"), sjis<"やまだ">, "KEN", "GALAHAD", 25, 15, 12, 34500},
      {"unranked", unrankedLine(sjis<"ヤマダ・タロウ様">, "KEN", "GALAHAD", " 25- 15- 12", "1234567"),
       padded(sjis<"ﾔﾏﾀﾞ･ﾀﾛｳ様">, 14), "KEN", "GALAHAD", 25, 15, 12, 1234567},
  };
  for (const auto& c : cases) {
    auto entry = tableEntry(c.line);
    ASSERT_TRUE(entry) << c.layout;
    EXPECT_EQ(entry->owner, c.owner) << c.layout;
    EXPECT_EQ(entry->pilot, c.pilot) << c.layout;
    EXPECT_EQ(entry->knight, c.knight) << c.layout;
    EXPECT_EQ(entry->bouts, c.bouts) << c.layout;
    EXPECT_EQ(entry->wins, c.wins) << c.layout;
    EXPECT_EQ(entry->grade, c.grade) << c.layout;
    EXPECT_EQ(entry->credits, c.credits) << c.layout;
    // -1 means that the line gives no fourth record figure. A wide or unranked record has room for
    // only three.
    EXPECT_EQ(entry->recordExtra, -1) << c.layout;
  }
}

// The record splits by position, not by separators: " 25 1512 5" is bouts " 25", wins " 15", grade
// "12" and the fourth figure " 5". A dash in the first of the last two places means no figure,
// even with a digit after it.
TEST(ParseTableLine, StandardLineFourthFigure) {
  EXPECT_EQ(tableEntry(standardLine("A", "B", "C", " 25 1512 5"))->recordExtra, 5);
  EXPECT_EQ(tableEntry(standardLine("A", "B", "C", " 25 151207"))->recordExtra, 7);
  EXPECT_EQ(tableEntry(standardLine("A", "B", "C", " 25 1512-5"))->recordExtra, -1);
}

TEST(ParseTableLine, DeadPilotMarkEmptiesThePilot) {
  auto entry = tableEntry(standardLine("A", "KEN", "C", " 25 1512--", "34500", sjis<"死 ">));
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->pilot, "");
  EXPECT_EQ(entry->bouts, 25);
  EXPECT_EQ(entry->knight, "C");
}

// Characters up to '9' count from '0', letters from 'A' as 10. Nothing limits the range: a blank
// gives 32 - 48 = -16, and 'a' gives 97 - 65 + 10 = 42.
TEST(ParseTableLine, GradeCharacterOfWideLines) {
  struct Case {
    char c;
    int grade;
  } cases[] = {{'0', 0}, {'9', 9}, {'A', 10}, {'C', 12}, {'Z', 35}, {' ', -16}, {'a', 42}};
  for (const Case& c : cases) {
    std::string record = "25-15-";
    record += c.c;
    auto entry = tableEntry(wideLine("O", "P", "K", record));
    ASSERT_TRUE(entry) << c.c;
    EXPECT_EQ(entry->grade, c.grade) << c.c;
  }
}

// Every tested column, broken on its own, rejects the line.
TEST(ParseTableLine, EachColumnTestFailingOnItsOwnRejectsTheLine) {
  struct Layout {
    const char* name;
    std::string line;
    // Byte offsets from 0. Offset 66 of the wide line is left out on purpose: it holds the grade,
    // where 'x' is accepted like other characters.
    std::vector<int> columns;
  } layouts[] = {
      {"wide", wideLine("O", "P", "K", "25-15-C", "34500"),
       {0, 4, 21, 40, 59, 67, 73, 78, 60, 63, 61, 64, 62, 65, 68, 69, 70, 71, 72}},
      {"standard", standardLine("O", "P", "K", " 25 1512 5", "34500"),
       {0, 4, 19, 36, 53, 64, 70, 54, 55, 57, 58, 60, 56, 59, 61, 62, 63, 65, 66, 67, 68, 69}},
      {"unranked", unrankedLine("O", "P", "K", " 25- 15- 12", "  34500"),
       {16, 33, 50, 62, 70, 51, 52, 55, 56, 59, 60, 53, 57, 61, 54, 58, 63, 64, 65, 66, 67, 68, 69}},
  };
  for (const Layout& layout : layouts) {
    ASSERT_TRUE(tableEntry(layout.line)) << layout.name;
    for (int column : layout.columns) {
      std::string broken = layout.line;
      broken[column] = 'x';
      EXPECT_FALSE(tableEntry(broken)) << layout.name << " column " << column;
    }
  }
}

TEST(ParseTableLine, SpacesWhereTheLayoutsAllowThem) {
  auto wide = tableEntry(wideLine("O", "P", "K", " 5- 7-3", "  345"));
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->bouts, 5);
  EXPECT_EQ(wide->wins, 7);
  EXPECT_EQ(wide->credits, 345);
  auto unranked = tableEntry(unrankedLine("O", "P", "K", "  5-  7-  3", "     45"));
  ASSERT_TRUE(unranked);
  EXPECT_EQ(unranked->credits, 45);
  // Credits columns that must hold three digits.
  EXPECT_FALSE(tableEntry(wideLine("O", "P", "K", "25-15-C", "   45")));
  EXPECT_FALSE(tableEntry(standardLine("O", "P", "K", " 25 1512--", "   45")));
}

TEST(ParseTableLine, LineLengthLimits) {
  std::string wide = wideLine("O", "P", "K");
  ASSERT_EQ(wide.size(), 80u);  // 79 bytes and the line end
  EXPECT_TRUE(tableEntry(wide.substr(0, 79)));  // the last line of a file has no line end
  // 79 bytes again, but the line end now stands at offset 78, which is a tested column, so
  // counting bytes alone would not be enough.
  EXPECT_FALSE(tableEntry(wide.substr(0, 78) + "\n"));
  EXPECT_FALSE(tableEntry(wide.substr(0, 78)));
  std::string standard = standardLine("O", "P", "K");
  EXPECT_TRUE(tableEntry(standard.substr(0, 71)));
  EXPECT_FALSE(tableEntry(standard.substr(0, 70)));
  EXPECT_FALSE(tableEntry(""));
  EXPECT_FALSE(tableEntry("\n"));
}

TEST(ParseTableLine, CorrectionsAddTheirHundredsCumulatively) {
  BonusTable bonuses = {
      {sjis<"やまだ">, "KEN", 1, 1, 0},
      {sjis<"やまだ">, "KEN", 0, 0, 2},
      {sjis<"やまだ">, "BOB", 5, 5, 5},  // another pilot: no effect
  };
  // The two KEN rows add up to 1, 1 and 2. Bouts and wins grow by 100 for each unit and credits by
  // 100000: 25 + 100, 15 + 100 and 34500 + 200000.
  auto entry = tableEntry(wideLine(sjis<"やまだ">, "KEN", "GALAHAD"), bonuses);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->bouts, 125);
  EXPECT_EQ(entry->wins, 115);
  EXPECT_EQ(entry->credits, 234500);
  // Corrections apply to wide lines only.
  EXPECT_EQ(tableEntry(standardLine(sjis<"やまだ">, "KEN", "GALAHAD"), bonuses)->bouts, 25);
}

TEST(ParseTableLine, CorrectionsWrapIn16And32Bits) {
  BonusTable bonuses = {{"O", "P", -1, 400, 30000}};
  auto entry = tableEntry(wideLine("O", "P", "K", "25-15-C", "34500"), bonuses);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->bouts, -75);
  // 400 units make 40000, and 40015 does not fit in 16 bits, so it wraps to -25521.
  EXPECT_EQ(entry->wins, static_cast<int16_t>(15 + 40000 - 65536));
  // The sum is formed unsigned, since 3000034500 is beyond a signed 32-bit integer. It wraps to
  // -1294932796.
  EXPECT_EQ(entry->credits, static_cast<int32_t>(34500u + 3000000000u));
}

TEST(ParseResultLine, GivesTheLinesFiguresAndNothingForOtherLines) {
  const BonusTable none;
  EntryParserState state;
  ParseContext context{ParseOptions{true, none}};
  auto entry = parseFresh(standardLine(sjis<"やまだ">, "KEN", "GALAHAD"), context, state, nullptr);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->bouts, 25);
  EXPECT_EQ(entry->wins, 15);
  EXPECT_EQ(entry->credits, 34500);
  // Quoted entries are switched on here, but a credits line must begin with a digit or a minus, so
  // the title starts none.
  EXPECT_FALSE(parseFresh(sjis<"ランキング表\n">, context, state, nullptr));
}

}  // namespace
}  // namespace piyomaru
