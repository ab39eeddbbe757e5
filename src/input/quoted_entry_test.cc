#include "input/quoted_entry.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "core/sjis_literal.h"
#include "input/read_entries.h"
#include "input/test_lines.h"
#include "platform/memory_byte_source.h"

namespace piyomaru {
namespace {

using test_lines::padRight;
using test_lines::standardLine;

// The 357 fields that follow a record line, ten to a line. Every field that
// the entry does not use holds a decoy: a number, or a quoted text next to
// the pilot and the knight, so that a field read one place off shows.
struct QuotedFields {
  std::string pilot = "\"KEN\"";
  std::string extra = "3", wins = "15", bouts = "25", grade = "12";
  std::string knight = "\"GALAHAD\"";

  std::vector<std::string> list() const {
    std::vector<std::string> f(357);
    for (std::size_t i = 0; i < f.size(); ++i) f[i] = std::to_string(900 + i);
    f[0] = "\"DECOY1\"";
    f[1] = pilot;
    f[2] = "\"DECOY3\"";
    f[5] = "66";
    f[6] = extra;
    f[7] = wins;
    f[8] = bouts;
    f[9] = grade;
    f[10] = "77";
    f[49] = "\"a,b\nc\"";  // a skipped text with a comma and a line end inside
    f[334] = "\"DECOY335\"";
    f[335] = knight;
    f[336] = "\"DECOY337\"";
    return f;
  }

  // The fields joined by commas, a line end after every tenth; the last field
  // is followed by `after`.
  std::string text(std::string_view after = "\n") const {
    std::vector<std::string> f = list();
    std::string s;
    for (std::size_t i = 0; i < f.size(); ++i) {
      s += f[i];
      if (i + 1 < f.size()) s += (i + 1) % 10 == 0 ? "\n" : ",";
    }
    return s + std::string(after);
  }
};

std::string quotedEntry(std::string_view credits = "1200,300", std::string_view owner = sjis<"やまだ">,
                        const QuotedFields& fields = {}, std::string_view after = "\n") {
  return std::string(credits) + "\n\"" + std::string(owner) + "\"\n\"ENTRY\"\n" + fields.text(after);
}

struct Parser {
  bool readQuotedEntries = true;
  BonusTable bonusTable;
  EntryParserState state;

  // Reads `file` through the loop the run reads result files with, each
  // entry built in a fresh record.
  std::vector<EntryRecord> readFile(const std::string& file, std::size_t chunkSize = 4096) {
    ParseContext context{ParseOptions{readQuotedEntries, bonusTable}};
    MemoryByteSource source(file, chunkSize);
    TextStream stream(source);
    std::vector<EntryRecord> entries;
    EntryRecord next;
    readEntries(stream, context, state, [&]() -> EntryRecord& { return next = EntryRecord(); },
                [&](EntryRecord& entry) { entries.push_back(entry); });
    return entries;
  }

  std::optional<EntryRecord> line(std::string_view text) {
    return test_lines::parseFresh(text, ParseContext{ParseOptions{readQuotedEntries, bonusTable}}, state, nullptr);
  }
};

TEST(QuotedEntry, CreditsLines) {
  struct Case {
    std::string line;
    bool accepted;
    int32_t credits;
  } cases[] = {
      {"1200,300\n", true, 1500},
      {"12,-5\n", true, 7},
      {"-0,5\n", true, 5},        // -0 is not negative
      {"-,5\n", true, 5},         // no digits before the comma: 0
      {"5,9", true, 14},          // the last line of a file, without a line end
      {"2147483647,1\n", true, INT32_MIN},  // the sum wraps in 32 bits
      // The second byte of the double-byte character 81 2C is no comma.
      {"1\x81,2,5\n", true, 6},
      {"-3,5\n", false, 0},       // negative before the comma
      {"1,2,3\n", false, 0},      // two commas
      {"123\n", false, 0},        // no comma
      {"1200,30a\n", false, 0},   // last character no digit
      {"5\n", false, 0},          // two bytes with the line end
      {"5,\n", false, 0},
      {" 1,5\n", false, 0},       // first byte a blank
      {"1,5 \n", false, 0},
      {"+1,5\n", false, 0},
      {"\"1,5\"\n", false, 0},
  };
  for (const Case& c : cases) {
    Parser p;
    EXPECT_FALSE(p.line(c.line)) << c.line;
    EXPECT_EQ(p.state.quotedState, c.accepted ? QuotedState::kAwaitingOwner : QuotedState::kNoEntry) << c.line;
    if (c.accepted) {
      EXPECT_EQ(p.state.pendingEntry.credits, c.credits) << c.line;
    }
  }
}

TEST(QuotedEntry, OwnerLines) {
  struct Case {
    std::string line;
    std::string owner;  // empty: no owner line
  } cases[] = {
      // Fitted to 14 bytes through its half-width form.
      {sjis<"\"ヤマダ・タロウ様\"\n">, "\xD4\xCF\xC0\xDE\xA5\xC0\xDB\xB3\x97\x6C    "},
      {"\"\"\n", std::string(14, ' ')},
      {"\"\n", std::string(14, ' ')},  // the one quote is both first byte and last character
      {"\"", std::string(14, ' ')},
      {"\"KEN\"", padRight("KEN", 14)},
      {"\"A\"B\"\n", padRight("A\"B", 14)},
      {"\"KEN\n", ""},
      {"KEN\"\n", ""},
      {"\n", ""},
  };
  for (const Case& c : cases) {
    Parser p;
    p.line("1200,300\n");
    EXPECT_FALSE(p.line(c.line)) << c.line;
    EXPECT_EQ(p.state.quotedState, c.owner.empty() ? QuotedState::kAwaitingOwner : QuotedState::kAwaitingRecord) << c.line;
    if (!c.owner.empty()) {
      EXPECT_EQ(p.state.pendingEntry.owner, c.owner) << c.line;
    }
  }
}

TEST(QuotedEntry, CompleteEntryAndTheTableLineAfterIt) {
  Parser p;
  std::vector<EntryRecord> entries =
      p.readFile(sjis<"ＱＺ７１\n"> + quotedEntry() + standardLine("TABLE", "P", "K"));
  ASSERT_EQ(entries.size(), 2u);
  const EntryRecord& e = entries[0];
  EXPECT_EQ(e.owner, padRight(sjis<"やまだ">, 14));
  EXPECT_EQ(e.pilot, padRight("KEN", 16));
  EXPECT_EQ(e.knight, padRight("GALAHAD", 16));
  EXPECT_EQ(e.recordExtra, 3);
  EXPECT_EQ(e.wins, 15);
  EXPECT_EQ(e.bouts, 25);
  EXPECT_EQ(e.grade, 12);
  EXPECT_EQ(e.credits, 1500);
  EXPECT_EQ(entries[1].owner, "TABLE");
  EXPECT_EQ(p.state.quotedState, QuotedState::kNoEntry);
}

TEST(QuotedEntry, NamesAreFittedAndMissingTextsAreBlank) {
  struct Case {
    std::string pilot, knight;
    std::string wantPilot, wantKnight;
  } cases[] = {
      {"\"\"", "7", std::string(16, ' '), std::string(16, ' ')},  // empty text; no quote at all
      {"", "\"   \"  ", std::string(16, ' '), std::string(16, ' ')},
      {sjis<"\"ＫＥＮ\"">, sjis<"\"アーマーナイト・ガラハッド\"">, padRight(sjis<"ＫＥＮ">, 16),
       padRight("\xB1\xB0\xCF\xB0\xC5\xB2\xC4\xA5\xB6\xDE\xD7\xCA\xAF\xC4\xDE", 16)},  // ｱｰﾏｰﾅｲﾄ･ｶﾞﾗﾊｯﾄﾞ
  };
  for (const Case& c : cases) {
    Parser p;
    QuotedFields fields;
    fields.pilot = c.pilot;
    fields.knight = c.knight;
    std::vector<EntryRecord> entries = p.readFile(quotedEntry("1,1", "O", fields));
    ASSERT_EQ(entries.size(), 1u) << c.pilot;
    EXPECT_EQ(entries[0].pilot, c.wantPilot) << c.pilot;
    EXPECT_EQ(entries[0].knight, c.wantKnight) << c.knight;
  }
}

// The last field ends at a comma in the middle of a line: the rest of that
// line is the driver's next line, here a table line.
TEST(QuotedEntry, ReadingGoesOnWhereTheFieldsStopped) {
  for (std::size_t chunk : {std::size_t{4096}, std::size_t{7}}) {
    Parser p;
    std::vector<EntryRecord> entries =
        p.readFile(quotedEntry("1200,300", sjis<"やまだ">, {}, ",") + standardLine("TABLE", "P", "K") + "34,1\n");
    ASSERT_EQ(entries.size(), 2u) << chunk;
    EXPECT_EQ(entries[0].knight, padRight("GALAHAD", 16));
    EXPECT_EQ(entries[1].owner, "TABLE");
    // The line after the table line is read too: it starts the next entry.
    EXPECT_EQ(p.state.quotedState, QuotedState::kAwaitingOwner);
    EXPECT_EQ(p.state.pendingEntry.credits, 35);
  }
}

TEST(QuotedEntry, FileEndingInTheFieldsStillGivesTheEntry) {
  Parser p;
  std::vector<EntryRecord> entries = p.readFile("500,5\n\"O\"\n\"R\"\n1,\"KEN\",3,4,5,6,7,8");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].pilot, padRight("KEN", 16));
  EXPECT_EQ(entries[0].recordExtra, 7);
  EXPECT_EQ(entries[0].wins, 8);
  EXPECT_EQ(entries[0].bouts, 0);
  EXPECT_EQ(entries[0].grade, 0);
  EXPECT_EQ(entries[0].knight, std::string(16, ' '));
  EXPECT_EQ(entries[0].credits, 505);

  // Nothing at all after the record line.
  Parser q;
  entries = q.readFile("500,5\n\"O\"\n\"R\"\n");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].pilot, std::string(16, ' '));
  EXPECT_EQ(entries[0].knight, std::string(16, ' '));
  EXPECT_EQ(entries[0].recordExtra, 0);
  EXPECT_EQ(entries[0].bouts, 0);
  EXPECT_EQ(entries[0].owner, padRight("O", 14));
}

TEST(QuotedEntry, LinesOutOfTurnArePassedOver) {
  Parser p;
  std::string file = sjis<"title\n1200,300\n77,1\n\"\"x\nplain\n\"ヤマダ・タロウ様\"\n5,5\n\"\"\"\n"> +
                     QuotedFields{}.text();
  std::vector<EntryRecord> entries = p.readFile(file);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].credits, 1500);  // the later credits lines did not start over
  EXPECT_EQ(entries[0].owner, "\xD4\xCF\xC0\xDE\xA5\xC0\xDB\xB3\x97\x6C    ");
  EXPECT_EQ(entries[0].bouts, 25);
}

TEST(QuotedEntry, EntryGoesOnIntoTheNextFile) {
  Parser p;
  EXPECT_TRUE(p.readFile(sjis<"1200,300\n\"やまだ\"\n">).empty());
  EXPECT_EQ(p.state.quotedState, QuotedState::kAwaitingRecord);
  std::vector<EntryRecord> entries = p.readFile("\"ENTRY\"\n" + QuotedFields{}.text());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].owner, padRight(sjis<"やまだ">, 14));
  EXPECT_EQ(entries[0].credits, 1500);
  EXPECT_EQ(entries[0].knight, padRight("GALAHAD", 16));
}

TEST(QuotedEntry, TableLineEndsTheEntryUnderWay) {
  Parser p;
  std::string file = sjis<"1200,300\n\"やまだ\"\n"> + standardLine("TABLE", "P", "K") + "\"ENTRY\"\n" +
                     QuotedFields{}.text();
  std::vector<EntryRecord> entries = p.readFile(file);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].owner, "TABLE");
  EXPECT_EQ(p.state.quotedState, QuotedState::kNoEntry);
  EXPECT_EQ(p.state.pendingEntry.credits, 0);

  // In state 1 as well.
  Parser q;
  entries = q.readFile("1200,300\n" + standardLine("TABLE", "P", "K") + sjis<"\"やまだ\"\n\"ENTRY\"\n"> +
                       QuotedFields{}.text());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].owner, "TABLE");
  EXPECT_EQ(q.state.quotedState, QuotedState::kNoEntry);
}

TEST(QuotedEntry, SwitchedOffNoLineIsQuoted) {
  Parser p;
  p.readQuotedEntries = false;
  std::vector<EntryRecord> entries = p.readFile(quotedEntry() + standardLine("TABLE", "P", "K"));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].owner, "TABLE");
  EXPECT_EQ(p.state.quotedState, QuotedState::kNoEntry);
  EXPECT_FALSE(p.line("1200,300\n"));
  EXPECT_EQ(p.state.quotedState, QuotedState::kNoEntry);
}

TEST(QuotedEntry, RecordLineWithoutStreamReadsAsEndedFile) {
  Parser p;
  p.line("10,20\n");
  p.line("\"O\"\n");
  std::optional<EntryRecord> entry = p.line("\"R\"\n");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->credits, 30);
  EXPECT_EQ(entry->pilot, std::string(16, ' '));
  EXPECT_EQ(entry->bouts, 0);
  EXPECT_EQ(p.state.quotedState, QuotedState::kNoEntry);
}

}  // namespace
}  // namespace piyomaru
