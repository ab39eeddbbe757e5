#include "report/ranking_row.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/sjis_literal.h"

namespace piyomaru {
namespace {

// The entry of the worked example: やまだ / KEN / GALAHAD, 25 bouts, 15 wins,
// grade 12, no fourth figure, 34500 credits, first place.
EntryRecord exampleEntry() {
  EntryRecord e;
  e.owner = sjis<"やまだ">;
  e.pilot = "KEN";
  e.knight = "GALAHAD";
  e.bouts = 25;
  e.wins = 15;
  e.grade = 12;
  e.recordExtra = -1;
  e.credits = 34500;
  e.rank = 0;
  e.score = 4250;
  e.baseScore = 1000;
  e.winRate = 0.6;
  e.fuguchiri = 4.8706;
  return e;
}

std::string rowOf(char displayMode, char rankColumn, const EntryRecord& e) {
  char row[kMaxRowBytes];
  std::size_t length = formatRankingRow(layoutOf(displayMode), rankColumnOf(rankColumn), e, row);
  return std::string(row, length);
}

std::vector<std::size_t> barPositions(const std::string& line) {
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '|') positions.push_back(i);
  }
  return positions;
}

struct LayoutRow {
  char mode;
  const char* row;
  std::size_t width;  // without the newline
  std::vector<std::size_t> bars;
};

const std::vector<LayoutRow>& exampleRows() {
  static const std::vector<LayoutRow> rows = {
      {'\0', sjis<"| １|やまだ        |KEN             |GALAHAD         | 25 1512--|34500|4250|\n">, 76,
       {0, 4, 19, 36, 53, 64, 70, 75}},
      {'A', sjis<"| １|やまだ        |KEN             |GALAHAD         | 25 1512--|34500| 60.0|\n">, 77,
       {0, 4, 19, 36, 53, 64, 70, 76}},
      {'B', sjis<"| １|やまだ        |KEN             |GALAHAD         | 25 1512--|34500|1000|\n">, 76,
       {0, 4, 19, 36, 53, 64, 70, 75}},
      {'F', sjis<"| １|やまだ        |KEN             |GALAHAD         | 25 1512--|34500| 4.87|\n">, 77,
       {0, 4, 19, 36, 53, 64, 70, 76}},
      {'N', sjis<"| １|やまだ        |KEN             |GALAHAD         | 25 1512--|34500|    |\n">, 76,
       {0, 4, 19, 36, 53, 64, 70, 75}},
      {'O', sjis<"| １|やまだ          |KEN               |GALAHAD           |25-15-C|34500|4250|\n">, 79,
       {0, 4, 21, 40, 59, 67, 73, 78}},
      {'W', sjis<"| １|やまだ        |KEN             | 25- 15-12---|34500|4250| 60.000|  4.871|\n">, 78,
       {0, 4, 19, 36, 50, 56, 61, 69, 77}},
  };
  return rows;
}

TEST(RankingRowTest, WorkedExampleInEveryLayout) {
  const EntryRecord e = exampleEntry();
  for (const LayoutRow& expected : exampleRows()) {
    SCOPED_TRACE(std::string("layout '") + expected.mode + "'");
    const std::string row = rowOf(expected.mode, '\0', e);
    EXPECT_EQ(row, expected.row);
    EXPECT_EQ(row.size(), expected.width + 1);
    EXPECT_EQ(barPositions(row), expected.bars);

    StringOutputStream out;
    printRankingRow(out, layoutOf(expected.mode), RankColumn::kPlaces, e);
    EXPECT_EQ(out.text(), row);
  }
}

TEST(RankingRowTest, RowBytesAreShiftJis) {
  const std::string row = rowOf('\0', '\0', exampleEntry());
  // "| １|やまだ": full-width one is 82 50; や ま だ are 82 E2, 82 DC, 82 BE.
  const unsigned char expected[] = {0x7C, 0x20, 0x82, 0x50, 0x7C, 0x82, 0xE2, 0x82, 0xDC, 0x82, 0xBE, 0x20};
  ASSERT_GE(row.size(), sizeof expected);
  EXPECT_EQ(std::memcmp(row.data(), expected, sizeof expected), 0);
  EXPECT_EQ(row.back(), '\n');
}

TEST(RankingRowTest, LowerCaseAndUnknownDisplayModes) {
  const EntryRecord e = exampleEntry();
  for (char upper : {'A', 'B', 'F', 'N', 'O', 'W'}) {
    const char lower = static_cast<char>(upper - 'A' + 'a');
    EXPECT_EQ(rowOf(lower, '\0', e), rowOf(upper, '\0', e)) << lower;
  }
  const std::string defaultRow = exampleRows()[0].row;
  for (char mode : {'Z', '1', 'H', ' ', '\x82', '\xCC', '\xFF'}) {
    EXPECT_EQ(rowOf(mode, '\0', e), defaultRow) << static_cast<int>(static_cast<unsigned char>(mode));
  }
}

TEST(RankingRowTest, RankForms) {
  struct Case {
    char rankColumn;
    int16_t rank;
    const char* text;
  };
  const Case cases[] = {
      {'\0', 0, sjis<" １">},   {'\0', 8, sjis<" ９">},    {'\0', 9, " 10"},    {'\0', 11, " 12"},
      {'x', 3, sjis<" ４">},    {'H', 11, " 12"},    {'h', 0, "  1"},     {'H', 8, "  9"},
      {'N', 11, "   "},   {'n', 0, "   "},     {'N', 999, "   "},   {'\0', 98, " 99"},
      {'\0', 998, "999"}, {'\0', 999, "1000"}, {'h', 9998, "9999"},  {'h', 9999, "10000"},
      {'h', 32767, "32768"},
      // A rank the sort never gave is shown as a number, never looked up.
      {'\0', -1, "  0"},  {'\0', -2, " -1"},   {'\0', -32768, "-32767"},
  };
  const std::string base = rowOf('\0', '\0', exampleEntry());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EntryRecord e = exampleEntry();
    e.rank = c.rank;
    const std::string row = rowOf('\0', c.rankColumn, e);
    const std::size_t n = std::strlen(c.text);
    EXPECT_EQ(row.substr(0, n + 2), std::string("|") + c.text + "|");
    // A wide rank shifts the rest of the row and leaves it unchanged.
    EXPECT_EQ(row.substr(n + 1), base.substr(4));
  }

  // The ninth place is the full-width nine, 82 58.
  EntryRecord ninth = exampleEntry();
  ninth.rank = 8;
  const std::string row = rowOf('\0', '\0', ninth);
  EXPECT_EQ(static_cast<unsigned char>(row[2]), 0x82);
  EXPECT_EQ(static_cast<unsigned char>(row[3]), 0x58);
}

TEST(RankingRowTest, TiedEntriesShowTheSameRank) {
  EntryRecord first = exampleEntry();
  EntryRecord second = exampleEntry();
  first.rank = second.rank = 4;
  second.owner = sjis<"すずき">;
  second.score = 4250;
  for (char rankColumn : {'\0', 'H'}) {
    EXPECT_EQ(rowOf('\0', rankColumn, first).substr(0, 5), rowOf('\0', rankColumn, second).substr(0, 5));
  }
  EXPECT_EQ(rowOf('\0', '\0', second).substr(0, 5), sjis<"| ５|">);
}

// Figures wider than their columns show their rightmost characters; the row
// keeps its width and separators.
TEST(RankingRowTest, FiguresKeepTheirColumns) {
  struct Case {
    const char* name;
    char mode;
    void (*change)(EntryRecord&);
    const char* figures;  // the row from the first figure column on
  };
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"bouts 1234", '\0', [](EntryRecord& e) { e.bouts = 1234; }, "234 1512--|34500|4250|\n"},
      {"bouts 1234 O", 'O', [](EntryRecord& e) { e.bouts = 1234; }, "34-15-C|34500|4250|\n"},
      {"wins 150 O", 'O', [](EntryRecord& e) { e.wins = 150; }, "25-50-C|34500|4250|\n"},
      {"bouts -32768", '\0', [](EntryRecord& e) { e.bouts = -32768; }, "768 1512--|34500|4250|\n"},
      {"extra 5", '\0', [](EntryRecord& e) { e.recordExtra = 5; }, " 25 1512 5|34500|4250|\n"},
      {"extra 123", '\0', [](EntryRecord& e) { e.recordExtra = 123; }, " 25 151223|34500|4250|\n"},
      {"extra 5 W", 'W', [](EntryRecord& e) { e.recordExtra = 5; }, " 25- 15-12- 5|34500|4250| 60.000|  4.871|\n"},
      {"grade 9", '\0', [](EntryRecord& e) { e.grade = 9; }, " 25 15 9--|34500|4250|\n"},
      {"grade 9 O", 'O', [](EntryRecord& e) { e.grade = 9; }, "25-15-9|34500|4250|\n"},
      {"grade 10 O", 'O', [](EntryRecord& e) { e.grade = 10; }, "25-15-A|34500|4250|\n"},
      {"grade 35 O", 'O', [](EntryRecord& e) { e.grade = 35; }, "25-15-Z|34500|4250|\n"},
      {"grade -16 O", 'O', [](EntryRecord& e) { e.grade = -16; }, "25-15- |34500|4250|\n"},
      {"grade 42 O", 'O', [](EntryRecord& e) { e.grade = 42; }, "25-15-a|34500|4250|\n"},
      // A grade whose character would be a control byte shows '?'.
      {"grade -48 O", 'O', [](EntryRecord& e) { e.grade = -48; }, "25-15-?|34500|4250|\n"},
      {"grade -38 O", 'O', [](EntryRecord& e) { e.grade = -38; }, "25-15-?|34500|4250|\n"},
      {"grade -21 O", 'O', [](EntryRecord& e) { e.grade = -21; }, "25-15-?|34500|4250|\n"},
      {"grade 72 O", 'O', [](EntryRecord& e) { e.grade = 72; }, "25-15-?|34500|4250|\n"},
      {"grade 201 O", 'O', [](EntryRecord& e) { e.grade = 201; }, "25-15-?|34500|4250|\n"},
      {"credits 123456", '\0', [](EntryRecord& e) { e.credits = 123456; }, " 25 1512--|23456|4250|\n"},
      {"credits -5", '\0', [](EntryRecord& e) { e.credits = -5; }, " 25 1512--|   -5|4250|\n"},
      {"credits 1234567", '\0', [](EntryRecord& e) { e.credits = 1234567; }, " 25 1512--|34567|4250|\n"},
      {"credits min", 'O', [](EntryRecord& e) { e.credits = INT32_MIN; }, "25-15-C|83648|4250|\n"},
      {"score -28536", '\0', [](EntryRecord& e) { e.score = -28536; }, " 25 1512--|34500|8536|\n"},
      {"score -28536 W", 'W', [](EntryRecord& e) { e.score = -28536; },
       " 25- 15-12---|34500|8536| 60.000|  4.871|\n"},
      {"score -999", 'O', [](EntryRecord& e) { e.score = -999; }, "25-15-C|34500|-999|\n"},
      {"base score -12345", 'B', [](EntryRecord& e) { e.baseScore = -12345; }, " 25 1512--|34500|2345|\n"},
      {"win rate 1.0 A", 'A', [](EntryRecord& e) { e.winRate = 1.0; }, " 25 1512--|34500|100.0|\n"},
      {"win rate 1.0 W", 'W', [](EntryRecord& e) { e.winRate = 1.0; }, " 25- 15-12---|34500|4250|100.000|  4.871|\n"},
      {"win rate 12.3456 A", 'A', [](EntryRecord& e) { e.winRate = 12.3456; }, " 25 1512--|34500|234.6|\n"},
      {"win rate nan A", 'A', [](EntryRecord& e) { e.winRate = kNan; }, " 25 1512--|34500|  nan|\n"},
      {"win rate inf W", 'W', [](EntryRecord& e) { e.winRate = kInf; },
       " 25- 15-12---|34500|4250|    inf|  4.871|\n"},
      {"fuguchiri 123.456 F", 'F', [](EntryRecord& e) { e.fuguchiri = 123.456; }, " 25 1512--|34500|23.46|\n"},
      {"fuguchiri -inf F", 'F', [](EntryRecord& e) { e.fuguchiri = -kInf; }, " 25 1512--|34500| -inf|\n"},
      {"fuguchiri 1000 W", 'W', [](EntryRecord& e) { e.fuguchiri = 1000.0; },
       " 25- 15-12---|34500|4250| 60.000|000.000|\n"},
      {"fuguchiri max W", 'W', [](EntryRecord& e) { e.fuguchiri = DBL_MAX; },
       " 25- 15-12---|34500|4250| 60.000|368.000|\n"},
      {"fuguchiri -max F", 'F', [](EntryRecord& e) { e.fuguchiri = -DBL_MAX; }, " 25 1512--|34500|68.00|\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LayoutRow* layout = nullptr;
    for (const LayoutRow& r : exampleRows()) {
      if (r.mode == c.mode) layout = &r;
    }
    ASSERT_NE(layout, nullptr);
    EntryRecord e = exampleEntry();
    c.change(e);
    const std::string row = rowOf(c.mode, '\0', e);
    const std::size_t firstFigure = c.mode == 'W' ? 37 : c.mode == 'O' ? 60 : 54;
    EXPECT_EQ(row.substr(0, firstFigure), std::string(layout->row).substr(0, firstFigure));
    EXPECT_EQ(row.substr(firstFigure), c.figures);
    EXPECT_EQ(row.size(), layout->width + 1);
    EXPECT_EQ(barPositions(row), layout->bars);
  }
}

TEST(RankingRowTest, NameColumns) {
  EntryRecord e = exampleEntry();
  e.owner = "ABCDEFGHIJKLMN";  // exactly the owner width
  e.pilot = "";
  e.knight = sjis<"ﾅｲﾄｶﾞﾝﾀﾞﾑｾﾞｰﾀZZZ">;  // sixteen half-width bytes
  EXPECT_EQ(rowOf('\0', 'n', e),
            sjis<"|   |ABCDEFGHIJKLMN|                |ﾅｲﾄｶﾞﾝﾀﾞﾑｾﾞｰﾀZZZ| 25 1512--|34500|4250|\n">);
  // Layout O gives every name two more blanks.
  EXPECT_EQ(rowOf('O', 'n', e),
            sjis<"|   |ABCDEFGHIJKLMN  |                  |ﾅｲﾄｶﾞﾝﾀﾞﾑｾﾞｰﾀZZZ  |25-15-C|34500|4250|\n">);

  // A longer name gives its first bytes only, whatever its characters.
  e.owner = sjis<"ながいながいなまえです">;  // 22 bytes
  const std::string row = rowOf('\0', 'n', e);
  EXPECT_EQ(row.substr(5, 14), std::string(sjis<"ながいながいなまえです">).substr(0, 14));
  EXPECT_EQ(row[19], '|');
  EXPECT_EQ(rowOf('O', 'n', e).substr(5, 16), std::string(sjis<"ながいながいなまえです">).substr(0, 16));
}

// A control byte anywhere in a name of any length shows as '?', a NUL ends
// the name, and every other byte (blanks, Shift-JIS bytes) stays as it is.
TEST(RankingRowTest, NameColumnsShowControlBytes) {
  EntryRecord e = exampleEntry();
  for (std::size_t length = 1; length <= 17; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      for (const unsigned char byte : {0x00, 0x01, 0x0A, 0x1B, 0x1F, 0x20, 0x7E, 0x7F, 0x80, 0x9F, 0xE0, 0xFF}) {
        e.pilot = std::string(length, 'P');
        e.pilot[at] = static_cast<char>(byte);
        std::string expected(e.pilot.view().substr(0, std::min<std::size_t>(length, 16)));
        if (byte == 0x00) expected.resize(at);
        for (char& c : expected)
          if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
        expected.resize(16, ' ');
        SCOPED_TRACE(testing::Message() << "length " << length << " byte " << int{byte} << " at " << at);
        ASSERT_EQ(rowOf('\0', 'n', e).substr(20, 16), expected);
      }
    }
  }
}

TEST(RankingRowTest, LayoutsIgnoreFiguresTheyDoNotShow) {
  const EntryRecord e = exampleEntry();
  EntryRecord changed = e;
  changed.knight = "LANCELOT";
  changed.baseScore = 77;
  EXPECT_EQ(rowOf('W', '\0', changed), rowOf('W', '\0', e));

  changed = e;
  changed.recordExtra = 42;
  changed.baseScore = 77;
  changed.winRate = 0.25;
  changed.fuguchiri = 9.5;
  EXPECT_EQ(rowOf('O', '\0', changed), rowOf('O', '\0', e));

  changed = e;
  changed.score = 1;
  EXPECT_EQ(rowOf('N', '\0', changed), rowOf('N', '\0', e));
  EXPECT_NE(rowOf('\0', '\0', changed), rowOf('\0', '\0', e));
}

// The rightmost `shown` bytes of what printf writes for `value` in `format`.
std::string printfFigure(const char* format, double value, std::size_t shown) {
  char text[400];
  const int n = std::snprintf(text, sizeof text, format, value);
  const std::string all(text, static_cast<std::size_t>(n));
  return all.substr(all.size() - shown);
}

// The win rate and ﾌｸﾞﾁﾘ columns hold exactly what printf writes, rounding
// included: exact halves (0.0625 at three decimals) go to the even digit,
// -0.0 and small negatives keep their sign, and the values past the range
// the row works out itself (very large, infinite, NaN) are printf's own.
TEST(RankingRowTest, FloatingFiguresAreWhatPrintfWrites) {
  std::vector<double> values = {0.0, -0.0, 0.0625, 0.0005, 0.00049999, -0.0004, 0.125, 0.5, 1.5, 2.5, 0.25,
                                0.05, 0.15, 0.35, 12.3455, 99.9995, 66.66666865348816, 100.0, 1e-300, 4.9e-324,
                                -4.9e-324, 1e15, 9.2e15, 9.3e15, 1e16, 1e17, 1e300, DBL_MAX, -DBL_MAX,
                                std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
  std::mt19937_64 random(42);
  for (int i = 0; i < 5000; ++i) {
    // Every mantissa with exponents from 2^-80 to 2^70, either sign.
    const uint64_t bits = (random() & 0x800FFFFFFFFFFFFFu) | (static_cast<uint64_t>(1023 - 80 + random() % 151) << 52);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    values.push_back(v);
    // Win rates as the entries hold them, and ﾌｸﾞﾁﾘ figures made of them.
    const int bouts = 1 + static_cast<int>(random() % 2000);
    const double rate = static_cast<double>(static_cast<float>(random() % (bouts + 1)) / static_cast<float>(bouts));
    values.push_back(rate);
    values.push_back(rate / static_cast<double>(1 + random() % 5000) * static_cast<double>(random() % 2000000));
    // Multiples of a small power of two: many exact halves.
    values.push_back(static_cast<double>(static_cast<int64_t>(random() % 400000) - 200000) / 16384.0);
  }
  EntryRecord e = exampleEntry();
  for (double v : values) {
    SCOPED_TRACE(testing::Message() << std::hexfloat << v);
    e.winRate = v;
    e.fuguchiri = v;
    const std::string w = rowOf('W', '\0', e);
    ASSERT_EQ(w.substr(w.size() - 17, 7), printfFigure("%7.3f", v * 100.0, 7));
    ASSERT_EQ(w.substr(w.size() - 9, 7), printfFigure("%7.3f", v, 7));
    const std::string a = rowOf('A', '\0', e);
    ASSERT_EQ(a.substr(a.size() - 7, 5), printfFigure("%5.1f", v * 100.0, 5));
    const std::string f = rowOf('F', '\0', e);
    ASSERT_EQ(f.substr(f.size() - 7, 5), printfFigure("%6.2f", v, 5));
  }
}

// Every figure column of the default layout holds the rightmost bytes of
// what printf writes for its value, over the widths of every field's range:
// each count of digits, odd and even, zeros inside, signs that fit and signs
// that do not.
TEST(RankingRowTest, IntegerFiguresAreWhatPrintfWrites) {
  auto printed = [](long long value, std::size_t shown) {
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%*lld", static_cast<int>(shown), value);
    return std::string(text + (n - static_cast<int>(shown)), shown);
  };
  std::vector<int32_t> values = {0, 1, 9, 10, 99, 100, 101, 909, 1000, 1009, 9999, 10000, 10203, 32767, -1, -9,
                                 -10, -99, -100, -999, -1000, -32768, INT32_MAX, INT32_MIN, 1000000, -123456};
  std::mt19937 random(3);
  for (int i = 0; i < 3000; ++i) {
    values.push_back(static_cast<int32_t>(random()) >> (random() % 31));
  }
  EntryRecord e = exampleEntry();
  for (const int32_t v : values) {
    SCOPED_TRACE(v);
    const auto small = static_cast<int16_t>(v);
    e.bouts = small;
    e.wins = static_cast<int16_t>(small / 3);
    e.grade = static_cast<int16_t>(small / 7);
    e.recordExtra = small == -1 ? 0 : small;  // -1 is no fourth figure
    e.credits = v;
    e.score = static_cast<int16_t>(-small / 5);
    const std::string row = rowOf('\0', '\0', e);
    ASSERT_EQ(row.substr(54, 3), printed(e.bouts, 3));
    ASSERT_EQ(row.substr(57, 3), printed(e.wins, 3));
    ASSERT_EQ(row.substr(60, 2), printed(e.grade, 2));
    ASSERT_EQ(row.substr(62, 2), printed(e.recordExtra, 2));
    ASSERT_EQ(row.substr(65, 5), printed(e.credits, 5));
    ASSERT_EQ(row.substr(71, 4), printed(e.score, 4));
  }
}

// A stream that fails once it holds `room` bytes, keeping what came before.
class FillingOutputStream : public OutputStream {
 public:
  explicit FillingOutputStream(std::size_t room) : room_(room) {}
  void write(std::string_view bytes) override {
    ++writes_;
    if (failed_) return;
    text_.append(bytes.substr(0, room_ - std::min(room_, text_.size())));
    if (text_.size() >= room_) recordFailure(ENOSPC);
  }
  bool flush() override { return !failed_; }
  const std::string& text() const { return text_; }
  int writes() const { return writes_; }

 private:
  std::size_t room_;
  std::string text_;
  int writes_ = 0;
};

// The rows built by several threads are the rows built one by one, for a
// table too short to share out, one just long enough and long ones split
// unevenly, in every layout; a stream that fails stops the writing.
TEST(PrintRankingRows, SameBytesOnAnyNumberOfThreads) {
  std::mt19937 random(7);
  std::vector<EntryRecord> records(9001);
  for (std::size_t i = 0; i < records.size(); ++i) {
    EntryRecord& e = records[i];
    e = exampleEntry();
    e.owner = sjis<"やまだ"> + std::to_string(random() % 1000);
    e.pilot = i % 5 == 0 ? std::string("K\x1b") : "P" + std::to_string(i);
    e.bouts = static_cast<int16_t>(random() % 400);
    e.credits = static_cast<int32_t>(static_cast<int64_t>(random()) - 2147483648LL);
    e.winRate = (random() % 1000) / 999.0;
    e.rank = static_cast<int16_t>(i);
  }
  for (const std::size_t count : {std::size_t{100}, std::size_t{4096}, std::size_t{9001}}) {
    std::vector<EntryRecord*> entries;
    for (std::size_t i = 0; i < count; ++i) entries.push_back(&records[i]);
    for (const char mode : {'A', 'B', 'F', 'N', 'O', 'W', 'K'}) {
      std::string expected;
      for (const EntryRecord* e : entries) expected += rowOf(mode, 'P', *e);
      for (const int threads : {1, 2, 3, 16}) {
        SCOPED_TRACE(std::string(1, mode) + " rows " + std::to_string(count) + " threads " +
                     std::to_string(threads));
        StringOutputStream out;
        printRankingRows(out, layoutOf(mode), rankColumnOf('P'), entries, threads);
        EXPECT_EQ(out.text(), expected);
      }
    }
  }
  std::vector<EntryRecord*> entries;
  for (EntryRecord& e : records) entries.push_back(&e);
  for (const int threads : {1, 4}) {
    FillingOutputStream out(5000);
    printRankingRows(out, Layout::kW, RankColumn::kNumbers, entries, threads);
    EXPECT_TRUE(out.failed());
    EXPECT_EQ(out.text().size(), 5000u);
    EXPECT_LT(out.writes(), 100) << threads;  // no row written once the stream has failed
  }
}

}  // namespace
}  // namespace piyomaru
