// A table the program printed reads back as the entries it showed: the
// default layout as standard lines, layout O as wide lines.

#include <gtest/gtest.h>

#include <random>

#include "core/sjis_literal.h"
#include "driver/test_run.h"
#include "input/test_lines.h"

namespace piyomaru {
namespace {

std::string runOn(const std::string& contents, std::vector<std::string> args) {
  FakeFileSystem fs;
  fs.addFile("in.txt", contents);
  args.push_back("in.txt");
  test_run::RunResult r = test_run::run(fs, args);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

// Entries whose figures fit every column: names of kana, kanji and ASCII
// that fit their columns, credits 100 to 99 999, bouts and wins below 100.
std::string randomStandardLines(unsigned seed, int count) {
  std::mt19937 random(seed);
  const char* syllables[] = {sjis<"や">, sjis<"ま">, sjis<"だ">, sjis<"タ">, sjis<"ロ">, sjis<"ウ">, sjis<"山">, sjis<"田">, "K", "e", "n", sjis<"ｶ">, sjis<"ﾞ">, "1"};
  auto name = [&](int maxBytes) {
    std::string s;
    for (;;) {
      std::string next = syllables[random() % 14];
      if (s.size() + next.size() > static_cast<std::size_t>(maxBytes) || random() % 6 == 0) break;
      s += next;
    }
    return s.empty() ? std::string("x") : s;
  };
  std::string lines;
  for (int i = 0; i < count; ++i) {
    char record[16], credits[8];
    std::snprintf(record, sizeof record, "%3d%3d%2d%2d", static_cast<int>(random() % 100),
                  static_cast<int>(random() % 100), static_cast<int>(random() % 36), static_cast<int>(random() % 50));
    std::snprintf(credits, sizeof credits, "%5d", static_cast<int>(100 + random() % 99900));
    lines += test_lines::standardLine(name(11) + std::to_string(i), name(16), name(16), record, credits);
  }
  return lines;
}

TEST(RoundTrip, PrintedTablesReadBackAsTheSameRows) {
  std::string input = randomStandardLines(7, 200);
  for (const char* layout : {"-D", "-DO"}) {
    std::string first = runOn(input, {"-SK", "-RH", layout});
    std::string second = runOn(first, {"-SK", "-RH", layout});
    EXPECT_EQ(first, second) << layout;
    EXPECT_GT(first.size(), 200u * 76u) << layout;
  }
}

}  // namespace
}  // namespace piyomaru
