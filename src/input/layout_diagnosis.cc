/*
 * Compares a line with the column tests of the three layouts without reading its fields. The order
 * of kLayouts decides ties in closestLayout, which weighs all tests of a layout, while
 * resemblesTableLine counts bars alone.
 */
#include "input/layout_diagnosis.h"

#include <span>

namespace piyomaru {
namespace {

struct LayoutTests {
  TableLayout layout;
  std::span<const ColumnTest> tests;
};

constexpr LayoutTests kLayouts[] = {
    {TableLayout::kWide, kWideTests},
    {TableLayout::kStandard, kStandardTests},
    {TableLayout::kUnranked, kUnrankedTests},
};

// A column past the end fails its test. The cast keeps bytes from 0x80 up from becoming negative
// indexes where char is signed.
bool passes(std::string_view text, const ColumnTest& test) {
  return test.column < text.size() && (kByteKinds[static_cast<unsigned char>(text[test.column])] & test.what) != 0;
}

}  // namespace

bool resemblesTableLine(std::string_view text) {
  if (!text.empty() && text[0] == '|' && text.size() >= 60) return true;
  for (const LayoutTests& layout : kLayouts) {
    int bars = 0;
    for (const ColumnTest& test : layout.tests)
      if (test.what == kBar && test.column < text.size() && text[test.column] == '|') ++bars;
    if (bars >= 2) return true;
  }
  return false;
}

bool isRuleLine(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '-' || c == '+' || c == '=' || c == '|' || c == ' ' || c == '\t' || c == '\r') continue;
    // Both bytes are taken together, since 0x40 by itself is '@' and would make the line no rule.
    if (c == '\x81' && i + 1 < text.size() && text[i + 1] == '\x40') {  // a full-width blank
      ++i;
      continue;
    }
    return false;
  }
  return true;
}

LayoutMiss closestLayout(std::string_view text) {
  LayoutMiss best{TableLayout::kWide, 0, kBar, -1};
  int bestPassed = -1;
  for (const LayoutTests& layout : kLayouts) {
    int passed = 0;
    const ColumnTest* lowestFailure = nullptr;
    for (const ColumnTest& test : layout.tests) {
      if (passes(text, test)) {
        ++passed;
      } else if (!lowestFailure || test.column < lowestFailure->column) {
        lowestFailure = &test;
      }
    }
    // Only strictly more passes replace the best, so the earlier layout wins a tie. Starting from
    // -1 lets a layout with no passes count too, as for an empty line.
    if (passed > bestPassed && lowestFailure) {
      bestPassed = passed;
      const bool beyond = lowestFailure->column >= text.size();
      best = LayoutMiss{layout.layout, lowestFailure->column, lowestFailure->what,
                        beyond ? -1 : static_cast<unsigned char>(text[lowestFailure->column])};
    }
  }
  return best;
}

}  // namespace piyomaru
