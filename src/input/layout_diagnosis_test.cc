/*
 * Checks the line diagnosis on short literal texts and on well-formed table lines that are each
 * spoiled in one way, so that the layout, column, expected kind and byte found can be worked out
 * by hand.
 */
#include "input/layout_diagnosis.h"

#include <gtest/gtest.h>

#include "core/sjis_literal.h"
#include "input/test_lines.h"

namespace piyomaru {
namespace {

using test_lines::standardLine;
using test_lines::unrankedLine;
using test_lines::wideLine;

// The diagnosis takes the bytes before the line end, so a closing LF is dropped here.
std::string withoutLineEnd(std::string line) {
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

// The first two cases stand on either side of the length limit: 60 bytes starting with a bar pass,
// 59 do not. The unranked case puts its bars at columns 16 and 33.
TEST(LayoutDiagnosis, WhatResemblesATableLine) {
  struct Case {
    const char* what;
    std::string text;
    bool resembles;
  } cases[] = {
      {"a bar and 59 more bytes", "|" + std::string(59, 'x'), true},
      {"a bar and 58 more bytes", "|" + std::string(58, 'x'), false},
      {"bars at two standard columns", "|   |", true},
      {"bars at two unranked columns", std::string(16, 'x') + "|" + std::string(16, 'x') + "|", true},
      {"one bar", "title | more", false},
      {"a title", "Ranking of the season", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(resemblesTableLine(c.text), c.resembles) << c.what;
  EXPECT_TRUE(isRuleLine("+---+-----=====|    |\t"));
  EXPECT_TRUE(isRuleLine("\x81\x40---"));
  EXPECT_FALSE(isRuleLine("+---+ title"));
}

TEST(LayoutDiagnosis, NamesTheClosestLayoutAndItsFirstFailingColumn) {
  std::string shifted = withoutLineEnd(standardLine(sjis<"やまだ">, "KEN", "GALAHAD"));
  // The bar due at column 19 moves to 20, and the last blank of the owner cell takes its place.
  shifted.insert(5, " ");  // one space out of its column
  // The record starts at column 60, so the 'x' lands on 62, where a hyphen belongs.
  std::string badRecord = withoutLineEnd(wideLine(sjis<"やまだ">, "KEN", "GALAHAD", "25x15-C"));
  // Columns 0 to 74 remain, so the bar test at 78 has no byte and reports -1.
  std::string shortWide = withoutLineEnd(wideLine(sjis<"やまだ">, "KEN", "GALAHAD")).substr(0, 75);
  // The seven credit bytes fill columns 63 to 69, which puts the 'a' on the last.
  std::string badUnranked = withoutLineEnd(unrankedLine("ALEX", "A", "B", " 25- 15- 12", "  3450a"));
  struct Case {
    const char* what;
    std::string text;
    TableLayout layout;
    std::size_t column;
    ColumnClass expected;
    int found;
  } cases[] = {
      {"a standard line one space out", shifted, TableLayout::kStandard, 19, kBar, ' '},
      {"a wide line with a bad record", badRecord, TableLayout::kWide, 62, kHyphen, 'x'},
      {"a wide line cut short", shortWide, TableLayout::kWide, 78, kBar, -1},
      {"an unranked line with a letter in its credits", badUnranked, TableLayout::kUnranked, 69, kDigit, 'a'},
  };
  for (const Case& c : cases) {
    const LayoutMiss miss = closestLayout(c.text);
    EXPECT_EQ(miss.layout, c.layout) << c.what;
    EXPECT_EQ(miss.column, c.column) << c.what;
    EXPECT_EQ(miss.expected, c.expected) << c.what;
    EXPECT_EQ(miss.found, c.found) << c.what;
  }
}

}  // namespace
}  // namespace piyomaru
