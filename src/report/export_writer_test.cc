/*
 * Pins the CSV and JSON text byte for byte, along with the empty table, the unranked table and the
 * lookup of format names. Table builds the entries, write runs writeExport into a string, and the
 * tests compare that string with the expected text. Because whole documents are compared, a change
 * to a column, an escape or a number's form shows up as a difference.
 */
#include "report/export_writer.h"

#include <gtest/gtest.h>

#include "core/sjis_literal.h"

namespace piyomaru {
namespace {

std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Three entries whose names and figures need every rule of both formats.
struct Table {
  // The list points at this object's own entries, so the Table must outlive each use of the list.
  EntryRecord plain, quoted, odd;
  std::vector<const EntryRecord*> entries{&plain, &quoted, &odd};
  Table() {
    plain.owner = sjis<"やまだ        ">;  // fitted: padded with half-width blanks
    plain.pilot = "KEN";
    plain.knight = sjis<"GALAHAD　">;      // a full-width blank at the end
    plain.bouts = 25;
    plain.wins = 15;
    plain.grade = 12;
    plain.credits = 34500;
    plain.score = 4250;
    plain.baseScore = 1000;
    // The division is done in float and then widened, so the shortest text that reads back is
    // 0.6000000238418579 and not 0.6.
    plain.winRate = static_cast<double>(15.0f / 25.0f);
    plain.fuguchiri = 0.1;
    plain.rank = 0;

    quoted.owner = "a,\"b\"";
    quoted.pilot = "two\nlines";
    quoted.knight = "\xB6\xDE";  // half-width ｶﾞ
    quoted.bouts = 1;
    quoted.grade = 40;           // outside 0 to 35: printed as it is
    quoted.recordExtra = 0;
    quoted.credits = -5;
    quoted.score = -3;
    // The shortest form of this value is the scientific one, 1e-07.
    quoted.winRate = 1e-7;
    // Negative zero keeps its sign and is written as -0.
    quoted.fuguchiri = -0.0;
    quoted.rank = 0;             // tied with the first

    odd.owner = "\x83";  // a lone lead byte
    odd.pilot = "C:\\dir";
    odd.knight = "tab\there\x01";
    // The largest 32-bit value here and the smallest 16-bit one in the score must come out whole.
    odd.credits = 2147483647;
    odd.score = -32768;
    // Two entries share rank 0, so the next is 2, written as 3.
    odd.rank = 2;
  }
};

std::string write(ExportFormat format, const std::vector<const EntryRecord*>& entries, bool ranked) {
  StringOutputStream out;
  writeExport(out, format, entries, ranked);
  return out.text();
}

// A line feed in a name stays inside its quotes, so one record can span two lines of the text.
// Backslash, tab and 0x01 call for no quotes and go out unchanged.
TEST(ExportWriter, CsvQuotesWhatNeedsItAndConvertsNames) {
  Table t;
  EXPECT_EQ(write(ExportFormat::kCsv, t.entries, true),
            utf8(u8"rank,owner,pilot,knight,bouts,wins,grade,extra,credits,score,baseScore,winRate,fuguchiri\n"
                 u8"1,やまだ,KEN,GALAHAD,25,15,12,,34500,4250,1000,0.6000000238418579,0.1\n"
                 u8"1,\"a,\"\"b\"\"\",\"two\nlines\",ｶﾞ,1,0,40,0,-5,-3,0,1e-07,-0\n"
                 u8"3,\uFFFD,C:\\dir,tab\there\x01,0,0,0,,2147483647,-32768,0,0,0\n"));
}

// An extra of 0 is a value and is written as 0; only the absent one becomes null.
TEST(ExportWriter, JsonEscapesStringsAndUsesNullForWhatIsAbsent) {
  Table t;
  EXPECT_EQ(write(ExportFormat::kJson, t.entries, true),
            utf8(u8"[\n"
                 u8"{\"rank\":1,\"owner\":\"やまだ\",\"pilot\":\"KEN\",\"knight\":\"GALAHAD\",\"bouts\":25,\"wins\":15,"
                 u8"\"grade\":12,\"extra\":null,\"credits\":34500,\"score\":4250,\"baseScore\":1000,"
                 u8"\"winRate\":0.6000000238418579,\"fuguchiri\":0.1},\n"
                 u8"{\"rank\":1,\"owner\":\"a,\\\"b\\\"\",\"pilot\":\"two\\nlines\",\"knight\":\"ｶﾞ\",\"bouts\":1,"
                 u8"\"wins\":0,\"grade\":40,\"extra\":0,\"credits\":-5,\"score\":-3,\"baseScore\":0,"
                 u8"\"winRate\":1e-07,\"fuguchiri\":-0},\n"
                 u8"{\"rank\":3,\"owner\":\"\uFFFD\",\"pilot\":\"C:\\\\dir\",\"knight\":\"tab\\there\\u0001\","
                 u8"\"bouts\":0,\"wins\":0,\"grade\":0,\"extra\":null,\"credits\":2147483647,\"score\":-32768,"
                 u8"\"baseScore\":0,\"winRate\":0,\"fuguchiri\":0}\n"
                 u8"]\n"));
}

TEST(ExportWriter, UnrankedTableHasNoRanks) {
  Table t;
  // This entry holds rank 0, yet its rank column must stay empty.
  std::vector<const EntryRecord*> one{&t.plain};
  EXPECT_EQ(write(ExportFormat::kCsv, one, false),
            utf8(u8"rank,owner,pilot,knight,bouts,wins,grade,extra,credits,score,baseScore,winRate,fuguchiri\n"
                 u8",やまだ,KEN,GALAHAD,25,15,12,,34500,4250,1000,0.6000000238418579,0.1\n"));
  std::string json = write(ExportFormat::kJson, one, false);
  EXPECT_TRUE(json.starts_with("[\n{\"rank\":null,\"owner\":")) << json;
}

TEST(ExportWriter, EmptyTable) {
  // The CSV heading is written even without rows, while JSON is an empty array on one line.
  EXPECT_EQ(write(ExportFormat::kCsv, {}, true),
            "rank,owner,pilot,knight,bouts,wins,grade,extra,credits,score,baseScore,winRate,fuguchiri\n");
  EXPECT_EQ(write(ExportFormat::kJson, {}, true), "[]\n");
}

TEST(ExportWriter, FormatNames) {
  EXPECT_EQ(exportFormatNamed("csv"), ExportFormat::kCsv);
  EXPECT_EQ(exportFormatNamed("json"), ExportFormat::kJson);
  EXPECT_EQ(exportFormatNamed("JSON"), std::nullopt);
  EXPECT_EQ(exportFormatNamed(""), std::nullopt);
}

}  // namespace
}  // namespace piyomaru
