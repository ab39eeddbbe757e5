#pragma once

// The column tests of the three table-line layouts: the wide line, the
// standard line and the unranked line, tried in that order.

#include <array>
#include <cstddef>

namespace piyomaru {

/// The table-line layouts in the order they are tried, and none.
enum class TableLayout : unsigned char { kNone, kWide, kStandard, kUnranked };

// Column tests. Every test names one byte column counted from 0 and the
// kinds of byte it accepts; a line too short to reach the column fails it.
// A byte's kinds are looked up in one table, so a test is one load and one
// mask.
enum ByteKind : unsigned char { kBarByte = 1, kDigitByte = 2, kSpaceByte = 4, kHyphenByte = 8 };

enum ColumnClass : unsigned char {
  kBar = kBarByte,
  kDigit = kDigitByte,
  kDigitOrSpace = kDigitByte | kSpaceByte,
  kHyphen = kHyphenByte,
  kDigitSpaceOrHyphen = kDigitByte | kSpaceByte | kHyphenByte,
  kDigitOrHyphen = kDigitByte | kHyphenByte,
};

constexpr std::array<unsigned char, 256> buildByteKinds() {
  std::array<unsigned char, 256> kinds{};
  kinds['|'] = kBarByte;
  for (int c = '0'; c <= '9'; ++c) kinds[c] = kDigitByte;
  kinds[' '] = kSpaceByte;
  kinds['-'] = kHyphenByte;
  return kinds;
}

constexpr std::array<unsigned char, 256> kByteKinds = buildByteKinds();

struct ColumnTest {
  unsigned char column;
  ColumnClass what;
};

template <std::size_t N>
constexpr std::size_t lastColumn(const ColumnTest (&tests)[N]) {
  std::size_t last = 0;
  for (const ColumnTest& test : tests) last = test.column > last ? test.column : last;
  return last;
}

// The wide line: the rows of the 79-byte table layout, whose narrow figure
// columns lose leading digits that the environment file's corrections restore.
constexpr ColumnTest kWideTests[] = {
    {0, kBar},  {4, kBar},           {21, kBar},          {40, kBar},    {59, kBar},    {67, kBar},
    {73, kBar}, {78, kBar},          {60, kDigitOrSpace}, {63, kDigitOrSpace},
    {61, kDigit}, {64, kDigit},      {62, kHyphen},       {65, kHyphen}, {68, kDigitOrSpace},
    {69, kDigitOrSpace}, {70, kDigit}, {71, kDigit},      {72, kDigit},
};

// The standard line: the rows this program prints in its default layout.
constexpr ColumnTest kStandardTests[] = {
    {0, kBar},  {4, kBar},  {19, kBar}, {36, kBar}, {53, kBar}, {64, kBar}, {70, kBar},
    {54, kDigitOrSpace}, {55, kDigitOrSpace}, {57, kDigitOrSpace}, {58, kDigitOrSpace}, {60, kDigitOrSpace},
    {56, kDigit}, {59, kDigit}, {61, kDigit}, {62, kDigitSpaceOrHyphen}, {63, kDigitOrHyphen},
    {65, kDigitOrSpace}, {66, kDigitOrSpace}, {67, kDigit}, {68, kDigit}, {69, kDigit},
};

// The unranked line: a list without rank column or leading bar.
constexpr ColumnTest kUnrankedTests[] = {
    {16, kBar}, {33, kBar}, {50, kBar}, {62, kBar}, {70, kBar},
    {51, kDigitOrSpace}, {52, kDigitOrSpace}, {55, kDigitOrSpace}, {56, kDigitOrSpace},
    {59, kDigitOrSpace}, {60, kDigitOrSpace},
    {53, kDigit}, {57, kDigit}, {61, kDigit}, {54, kHyphen}, {58, kHyphen},
    {63, kDigitOrSpace}, {64, kDigitOrSpace}, {65, kDigitOrSpace}, {66, kDigitOrSpace},
    {67, kDigitOrSpace}, {68, kDigitOrSpace}, {69, kDigit},
};

}  // namespace piyomaru
