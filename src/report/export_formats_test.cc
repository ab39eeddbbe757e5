// The Markdown and HTML rankings: the values people read, and names that
// try to become markup.

#include <gtest/gtest.h>

#include <regex>

#include "report/export_columns.h"
#include "report/export_writer.h"

namespace piyomaru {
namespace {

// u8 literals are arrays of char8_t in C++20, which std::string does not accept, so the same bytes
// are read as char.
std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Names in code page 932 as the entries hold them.
const char kYamada[] = "\x82\xE2\x82\xDC\x82\xBE        ";  // やまだ, padded
// Serves as an owner's name, which must come out as text in both formats.
const char kScript[] = "<script>alert(1)</script>";

// The list holds pointers to the members of the same object, so a copied Table would still point
// into the one it was copied from. Ranks count from 0 and the third entry skips one: 0, 1 and 3
// are shown as 1, 2 and 4, which leaves the last row outside the first three places.
struct Table {
  EntryRecord first, second, third;
  std::vector<const EntryRecord*> entries{&first, &second, &third};
  Table() {
    first.owner = kYamada;
    first.pilot = "KEN";
    first.knight = "GALAHAD";
    first.bouts = 25;
    first.wins = 15;
    first.grade = 12;
    first.credits = 34500;
    first.score = 4250;
    first.baseScore = 1000;
    first.winRate = 0.6;
    first.fuguchiri = 4.870588428833905;
    first.rank = 0;

    second.owner = kScript;
    second.pilot = "a|b *c* [l](u) `x` _y_ \\ & &amp; \"q\" 'q'";
    second.knight = "tab\there\x01\x7F";
    second.grade = 40;  // outside 0 to 35
    second.recordExtra = 3;
    second.credits = -5;
    second.score = -3;
    second.rank = 1;

    third.owner = "<img src=x onerror=alert(2)>";
    third.score = 2125;
    third.grade = -1;
    third.rank = 3;
  }
};

std::string write(ExportFormat format, const Table& t, bool ranked, std::string_view title = {}) {
  StringOutputStream out;
  writeExport(out, format, t.entries, ranked, title);
  return out.text();
}

// Compares the whole document, so a change to a heading, an escape or a figure shows here. Grade
// 12 is shown as C, two letters after A, while 40 and -1 lie outside 0 to 35 and stay numbers. A
// win rate of 0.6 becomes 60.000, and the tab and the bytes 0x01 and 0x7F each become a question
// mark.
TEST(MarkdownExport, ShowsValuesAsPeopleReadThemAndEscapesEveryName) {
  Table t;
  const std::string md = write(ExportFormat::kMarkdown, t, true, "QZ71 *<b>*");
  EXPECT_EQ(md, utf8(u8"# QZ71 \\*&lt;b\\>\\*\n\n"
                     u8"| 順 | オーナー | パイロット | アーマーナイト | 戦数 | 勝数 | グレード | 記録の四つめ | Ｃr | 賞金 "
                     u8"| 基 | 勝率 | ﾌｸﾞﾁﾘ |\n"
                     u8"| ---: | --- | --- | --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |\n"
                     u8"| 1 | やまだ | KEN | GALAHAD | 25 | 15 | C |  | 34500 | 4250 | 1000 | 60.000 | 4.871 |\n"
                     u8"| 2 | &lt;script\\>alert\\(1\\)&lt;\\/script\\> "
                     u8"| a\\|b \\*c\\* \\[l\\]\\(u\\) \\`x\\` \\_y\\_ \\\\ &amp; &amp;amp\\; \\\"q\\\" \\'q\\' "
                     u8"| tab?here?" u8"? | 0 | 0 | 40 | 3 | -5 | -3 | 0 | 0.000 | 0.000 |\n"
                     u8"| 4 | &lt;img src\\=x onerror\\=alert\\(2\\)\\> |  |  | 0 | 0 | -1 |  | 0 | 2125 | 0 | 0.000 "
                     u8"| 0.000 |\n"));
}

TEST(MarkdownExport, NoTitleNoHeadingAndUnrankedRowsHaveNoRank) {
  Table t;
  const std::string md = write(ExportFormat::kMarkdown, t, false);
  EXPECT_TRUE(md.starts_with(utf8(u8"| 順 |"))) << md;
  // The line feed ties the search to the start of a row, where an empty first cell means that the
  // rank is absent.
  EXPECT_NE(md.find("\n|  | "), std::string::npos) << md;
}

// Every row of a Markdown table has the same number of unescaped bars,
// whatever the names hold.
TEST(MarkdownExport, NoNameBreaksTheTable) {
  Table t;
  const std::string md = write(ExportFormat::kMarkdown, t, true);
  std::size_t start = 0;
  while (start < md.size()) {
    const std::size_t end = md.find('\n', start);
    int bars = 0;
    for (std::size_t i = start; i < end; ++i) {
      // A backslash takes the next character with it: a\|b adds no bar, while in \\| the two
      // backslashes pair up and the bar counts.
      if (md[i] == '\\') {
        ++i;
        continue;
      }
      bars += md[i] == '|';
    }
    // Thirteen cells need fourteen bars, and the heading and alignment lines must agree with the
    // rows. No title is passed, so each line of the text belongs to the table.
    EXPECT_EQ(bars, 14) << md.substr(start, end - start);
    start = end + 1;
  }
}

TEST(HtmlExport, OneTableWithThirteenHeadingsAndCellsCarryingTheCsvValues) {
  Table t;
  const std::string html = write(ExportFormat::kHtml, t, true);
  EXPECT_TRUE(html.starts_with("<!DOCTYPE html>\n<html lang=\"ja\">")) << html;
  auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = html.find(what); at != std::string::npos; at = html.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<table"), 1u);
  // The space after th keeps a thead tag from being counted.
  EXPECT_EQ(count("<th "), 13u);
  // Three rows of thirteen cells.
  EXPECT_EQ(count("<td"), 39u);
  EXPECT_EQ(count("<tr"), 4u);
  EXPECT_EQ(count("<script"), 1u);  // the page's own sort script alone
  EXPECT_EQ(count("<img"), 0u);
  EXPECT_EQ(count("http"), 0u) << "nothing is fetched";
  EXPECT_NE(html.find(utf8(u8"<title>ランキング</title>")), std::string::npos);
  // The cell holds the text for people, data-value the exact number: 60.000 beside 0.6, C beside
  // 12. The best score of the table is 4250, so this row's share is 1.0000.
  EXPECT_NE(html.find("<tr class=\"place-1\"><td class=\"figure\" data-value=\"1\">1</td><td>" + utf8(u8"やまだ") +
                      "</td><td>KEN</td><td>GALAHAD</td><td class=\"figure\" data-value=\"25\">25</td>"
                      "<td class=\"figure\" data-value=\"15\">15</td><td class=\"figure\" data-value=\"12\">C</td>"
                      "<td class=\"figure\" data-value=\"\"></td><td class=\"figure\" data-value=\"34500\">34500</td>"
                      "<td class=\"figure score\" style=\"--share: 1.0000\" data-value=\"4250\">4250</td>"
                      "<td class=\"figure\" data-value=\"1000\">1000</td>"
                      "<td class=\"figure\" data-value=\"0.6\">60.000</td>"
                      "<td class=\"figure\" data-value=\"4.870588428833905\">4.871</td></tr>\n"),
            std::string::npos)
      << html;
  // Of the punctuation in these names only the ampersand, the angle brackets and the quotes
  // change; the bar, the asterisk and the square brackets that Markdown escapes pass as they are.
  EXPECT_NE(html.find("<tr class=\"place-2\"><td class=\"figure\" data-value=\"2\">2</td>"
                      "<td>&lt;script&gt;alert(1)&lt;/script&gt;</td>"
                      "<td>a|b *c* [l](u) `x` _y_ \\ &amp; &amp;amp; &quot;q&quot; &#39;q&#39;</td>"
                      "<td>tab?here?" "?</td>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<td class=\"figure\" data-value=\"40\">40</td>"), std::string::npos) << "grade outside 0 to 35";
  // A score below zero gets a share of 0, not a negative one.
  EXPECT_NE(html.find("<td class=\"figure score\" style=\"--share: 0.0000\" data-value=\"-3\">-3</td>"),
            std::string::npos);
  // Rank 4 is no podium place.
  EXPECT_NE(html.find("<tr><td class=\"figure\" data-value=\"4\">4</td>"), std::string::npos);
}

TEST(HtmlExport, TitleIsEscapedAndUnsortedTablesMarkNoPlaces) {
  Table t;
  const std::string html = write(ExportFormat::kHtml, t, false, "\"><script>x</script>");
  EXPECT_NE(html.find("<title>&quot;&gt;&lt;script&gt;x&lt;/script&gt;</title>"), std::string::npos) << html;
  EXPECT_NE(html.find("<h1>&quot;&gt;&lt;script&gt;x&lt;/script&gt;</h1>"), std::string::npos);
  // No row carries a place class without ranked, even though the entries still hold the ranks 0, 1
  // and 3.
  EXPECT_EQ(html.find("<tr class="), std::string::npos);
  EXPECT_EQ(write(ExportFormat::kHtml, t, false, "\"><script>x</script>"), html) << "the same input, the same bytes";
}

TEST(ExportColumns, FormatNamesOfThePeoplesFormats) {
  EXPECT_EQ(exportFormatNamed("markdown"), ExportFormat::kMarkdown);
  EXPECT_EQ(exportFormatNamed("html"), ExportFormat::kHtml);
  // Names match by exact case.
  EXPECT_EQ(exportFormatNamed("HTML"), std::nullopt);
}

}  // namespace
}  // namespace piyomaru
