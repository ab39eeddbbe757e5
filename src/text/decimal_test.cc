#include "text/decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace piyomaru {
namespace {

TEST(ParseDecimalTest, StandardConversion) {
  struct Case {
    std::string text;
    int32_t value;
  };
  const Case cases[] = {
      {"", 0},        {"   ", 0},      {"42", 42},      {"  7", 7},        {"1 5", 1},         {"\t-12", -12},
      {"+3", 3},      {"-", 0},        {" - 4", 0},     {"12a3", 12},      {"99999999", 99999999},
      {"4294967297", 1},  // long digit runs wrap in 32 bits
  };
  for (const Case& c : cases) EXPECT_EQ(parseDecimal(c.text), c.value) << testing::PrintToString(c.text);
}

// The figure columns of a table line, every byte a digit or a space and a
// digit last: every such column of 2, 3, 5 and 7 bytes (with digits 1 and
// 9 standing for all) gives what the standard conversion gives, whatever
// the bytes before it.
template <int N>
void checkEveryColumn() {
  const char bytes[] = {' ', '1', '9'};
  int columns = 1;
  for (int i = 0; i < N - 1; ++i) columns *= 3;
  for (int k = 0; k < columns; ++k) {
    std::string column;
    for (int i = 0, rest = k; i < N - 1; ++i, rest /= 3) column.push_back(bytes[rest % 3]);
    for (char last : {'0', '7'}) {
      const std::string text = column + last;
      const std::string line = "|9-9 1|" + text;
      ASSERT_EQ(parseDigitsAndSpaces<N>(line.data() + 7), parseDecimal(text)) << '"' << text << '"';
    }
  }
}

TEST(ParseDecimalTest, FigureColumnsAsTheStandardConversion) {
  checkEveryColumn<2>();
  checkEveryColumn<3>();
  checkEveryColumn<5>();
  checkEveryColumn<7>();
}

}  // namespace
}  // namespace piyomaru
