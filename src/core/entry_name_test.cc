#include "core/entry_name.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>

namespace piyomaru {
namespace {

// The name holds the same bytes as `expected`, NUL-terminated.
void expectSame(const EntryName& name, const std::string& expected, const std::string& step) {
  ASSERT_EQ(name.size(), expected.size()) << step;
  EXPECT_EQ(name.view(), expected) << step;
  EXPECT_EQ(name.c_str()[name.size()], '\0') << step;
  EXPECT_EQ(name.empty(), expected.empty()) << step;
}

// Random writes, the same on a name and on a std::string, with lengths on
// both sides of what a name holds in place (and back below it once a name
// has been longer): after every step both hold the same bytes, also in
// copies and in names moved from it.
TEST(EntryName, WritesAsAStdStringDoes) {
  std::mt19937 random(23);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  auto text = [&](std::size_t n) {
    std::string t;
    for (std::size_t i = 0; i < n; ++i) t += static_cast<char>(pick(256));
    return t;
  };
  const std::size_t around = EntryName::kHeldBytes;
  for (int trial = 0; trial < 200; ++trial) {
    EntryName name;
    std::string expected;
    for (int step = 0; step < 40; ++step) {
      const std::size_t n = pick(around + 12);
      std::string what;
      switch (pick(8)) {
        case 0: {
          const std::string t = text(n);
          name.assign(t);
          expected.assign(t);
          what = "assign " + std::to_string(n);
          break;
        }
        case 1: {
          const char fill = static_cast<char>(pick(256));
          name.resize(n, fill);
          expected.resize(n, fill);
          what = "resize " + std::to_string(n);
          break;
        }
        case 2:
          name.resize(n);
          expected.resize(n);
          what = "resize with NULs " + std::to_string(n);
          break;
        case 3: {
          // A part of the name itself.
          const std::size_t from = expected.empty() ? 0 : pick(expected.size());
          const std::size_t count = pick(expected.size() - from + 1);
          name.assign(name.view().substr(from, count));
          expected = expected.substr(from, count);
          what = "assign own part";
          break;
        }
        case 4: {
          const std::string t = text(pick(6));
          name += t;
          name += 'x';
          expected += t;
          expected += 'x';
          what = "append";
          break;
        }
        case 5:
          name.clear();
          expected.clear();
          what = "clear";
          break;
        case 6: {
          EntryName copy(name);
          expectSame(copy, expected, "copy");
          EntryName moved(std::move(copy));
          expectSame(moved, expected, "moved");
          expectSame(copy, "", "moved from");
          name = std::move(moved);
          what = "moved back";
          break;
        }
        default: {
          EntryName other = text(pick(around + 12));
          other = name;
          expectSame(other, expected, "copy-assigned");
          name.reserve(n);
          what = "reserve";
          break;
        }
      }
      expectSame(name, expected, what);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// Names compare by their bytes with names, views, literals and strings.
TEST(EntryName, ComparesByItsBytes) {
  const EntryName a = "ABC";
  const EntryName b = std::string("ABC");
  const EntryName longer = std::string(30, 'L');
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(a == "ABC");
  EXPECT_TRUE(a == std::string_view("ABC"));
  EXPECT_TRUE(a == std::string("ABC"));
  EXPECT_FALSE(a == "ABCD");
  EXPECT_FALSE(a == longer);
  EXPECT_TRUE(longer == std::string(30, 'L'));
  EXPECT_EQ(a + '\n' + b, "ABC\nABC");
}

}  // namespace
}  // namespace piyomaru
