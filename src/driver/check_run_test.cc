// Whole runs with --check: one notice for each thing the reading passed over.

#include <gtest/gtest.h>

#include <map>

#include "core/sjis_literal.h"
#include "driver/test_run.h"
#include "input/test_lines.h"
#include "support/texts.h"

namespace piyomaru {
namespace {

using test_lines::standardLine;
using test_lines::unrankedLine;
using test_lines::wideLine;
using test_run::run;
using test_run::RunResult;

using test_support::kPrefix;
const std::string kNoticeMark = sjis<"(・_・)">;

struct Case {
  const char* what;
  std::map<std::string, std::string> files;
  std::vector<std::string> args;  // without --check
  std::string notice;             // the one notice, without prefix and line end
};

std::string shifted() {
  std::string line = standardLine(sjis<"やまだ">, "KEN", "GALAHAD");
  line.insert(5, " ");  // one space out of its column
  return line;
}

const std::string kEnvironment = "=G2000-@10\\F10*W10*D50*+++\n"
                                 "|NOBODY          |KEN               |   1-   1-   0|\n";

std::vector<Case> cases() {
  return {
      {"a table line one space out",
       {{"r.txt", "title\n" + shifted()}},
       {"r.txt"},
       sjis<"表の行になれなかったよ(・_・) - \"r.txt\" 2 行目: 標準の行にいちばん近いけど 20 桁目は'|'のはずが ' '">},
      {"a wide line cut short",
       {{"r.txt", wideLine("A", "P", "K").substr(0, 75) + "\n"}},
       {"r.txt"},
       sjis<"表の行になれなかったよ(・_・) - \"r.txt\" 1 行目: 広い表の行にいちばん近いけど 79 桁目は'|'のはずが 行の終わり">},
      {"a pattern that matches nothing", {}, {"none*.txt"}, sjis<"どのふぁいるにも当たらないよ(・_・) - \"none*.txt\"">},
      {"a pattern whose directory is missing",
       {},
       {"nodir/*.txt"},
       sjis<"ディレクトリがないよ(・_・) - \"nodir/\": No such file or directory">},
      {"an entry below -L",
       {{"r.txt", standardLine("A", "P", "K", "  5  312--")}},
       {"-L10", "r.txt"},
       sjis<"えんとりーを外したよ(・_・) - \"r.txt\" 1 行目: 'A' 戦数 5 は -L10 より少ない">},
      {"an entry above -G",
       {{"r.txt", standardLine("A", "P", "K")}},
       {"-G20", "r.txt"},
       sjis<"えんとりーを外したよ(・_・) - \"r.txt\" 1 行目: 'A' 戦数 25 は -G20 より多い">},
      {"an entry without a pilot under -K",
       {{"r.txt", "\n" + wideLine("A", "", "K")}},
       {"-K", "r.txt"},
       sjis<"えんとりーを外したよ(・_・) - \"r.txt\" 2 行目: 'A' パイロットがいない (-K)">},
      {"a saturated score",
       {{"r.txt", standardLine("A", "P", "K", " 25 1512--", "40000")}},
       {"-CG", "-DN", "r.txt"},
       sjis<"得点が振り切れたよ(・_・) - \"r.txt\" 1 行目: 'A' の式の値 40000 は 32767 になります">},
      {"a saturated base score",
       {{"r.txt", standardLine("A", "P", "K", " 25 1512--", "  100")}},
       {"-C0 G-", "-DN", "-B40000", "r.txt"},
       sjis<"基本点が振り切れたよ(・_・) - \"r.txt\" 1 行目: 'A' の式の値 -40000 は -32768 になります">},
      {"credits too wide for the table",
       {{"r.txt", unrankedLine("A", "P", "K", " 25- 15- 12", "1234567")}},
       {"-C1", "r.txt"},
       sjis<"表の欄に入りきらないよ(・_・) - 'A' のＣr 1234567 は表では 34567 と出ます">},
      {"a correction that applies to no wide line",
       {{"piyomaru.dat", kEnvironment}, {"r.txt", wideLine("A", "KEN", "K")}},
       {"r.txt"},
       sjis<"補正がどの広い行にも当たらなかったよ(・_・) - \"piyomaru.dat\" 2 行目: 'NOBODY' / 'KEN'">},
      {"a formula byte passed over",
       {{"r.txt", standardLine("A", "P", "K")}},
       {"-CFW+x", "r.txt"},
       sjis<"式の文字を読み飛ばすよ(・_・) - -C の式 4 文字目: 'x'">},
      {"a formula byte of the environment file",
       {{"piyomaru.dat", "=F\x81\x40\n"}, {"r.txt", standardLine("A", "P", "K")}},
       {"r.txt"},
       sjis<"式の文字を読み飛ばすよ(・_・) - 環境ふぁいる\"piyomaru.dat\"の式 2 文字目: 0x81">},
      {"a sort key that sorts nothing",
       {{"r.txt", standardLine("A", "P", "K")}},
       {"-SKZ", "r.txt"},
       sjis<"並べかえのキーにならないよ(・_・) - '-SKZ' の 2 文字目 'Z' では並びません">},
      {"a G value outside 16 bits",
       {{"r.txt", standardLine("A", "P", "K")}},
       {"-G-40000", "r.txt"},
       sjis<"スイッチの値が範囲の外だよ(・_・) - '-G-40000': -40000 は 65536 で割った余りの 25536 になります">},
      {"a Ctrl-Z before the end",
       {{"r.txt", standardLine("A", "P", "K") + "more\x1A" + standardLine("B", "P", "K")}},
       {"r.txt"},
       sjis<"Ctrl-Z でふぁいるが終わったよ(・_・) - \"r.txt\" 2 行目: 後の 77 バイトは読まれません">},
      {"a NUL byte in a line",
       {{"r.txt", "ab" + std::string(1, '\0') + "cd\n" + standardLine("A", "P", "K")}},
       {"r.txt"},
       sjis<"NUL で行が切れたよ(・_・) - \"r.txt\" 1 行目: 3 バイト目から後は読まれません">},
      {"one owner read from two layouts",
       {{"w.txt", wideLine(sjis<"やまだ">, "KEN", "K")}, {"s.txt", "\n" + standardLine(sjis<"やまだ">, "KEN", "K")}},
       {"w.txt", "s.txt"},
       sjis<"同じ名前が二人いるよ(・_・) - 'やまだ': \"w.txt\" 1 行目 と \"s.txt\" 2 行目 (後ろの空白だけがちがう。"
       "--trim-names でまとまります)">},
  };
}

FakeFileSystem filesOf(const Case& c) {
  FakeFileSystem fs;
  for (const auto& [name, contents] : c.files) fs.addFile(name, contents);
  return fs;
}

std::vector<std::string> withCheck(std::vector<std::string> args) {
  args.insert(args.begin(), "--check");
  return args;
}

TEST(Check, EachThingPassedOverGetsItsNotice) {
  for (const Case& c : cases()) {
    FakeFileSystem fs = filesOf(c);
    RunResult plain = run(fs, c.args);
    RunResult checked = run(fs, withCheck(c.args));
    // The same table, the same messages, and the notice on top.
    EXPECT_EQ(checked.out, plain.out) << c.what;
    EXPECT_EQ(plain.err.find(kNoticeMark), std::string::npos) << c.what << "\n" << plain.err;
    const std::string line = kPrefix + c.notice + "\n";
    EXPECT_NE(checked.err.find(line), std::string::npos) << c.what << "\n" << checked.err;
    std::string rest = checked.err;
    if (rest.find(line) != std::string::npos) rest.erase(rest.find(line), line.size());
    EXPECT_EQ(rest, plain.err) << c.what;
    EXPECT_EQ(checked.status, plain.status == 0 ? 1 : plain.status) << c.what;
  }
}

// A later line of an owner replaces the earlier entry; when the later one is
// dropped, the earlier one is gone too, and both notices say so.
TEST(Check, ADroppedEntryTellsOfTheEarlierOneItTookAway) {
  FakeFileSystem fs;
  fs.addFile("r.txt", standardLine("A", "P", "K") + standardLine("A", "P", "K", "  5  312--"));
  RunResult r = run(fs, {"--check", "-L10", "r.txt"});
  EXPECT_NE(r.err.find(kPrefix + sjis<"えんとりーを外したよ(・_・) - \"r.txt\" 2 行目: 'A' 戦数 5 は -L10 より少ない\n"> + kPrefix +
                       sjis<"前のえんとりーも消えたよ(・_・) - \"r.txt\" 1 行目: 'A' は \"r.txt\" 2 行目 で外れました\n">),
            std::string::npos)
      << r.err;
}

TEST(Check, ATablePrintedByTheProgramReadsInWithoutANotice) {
  FakeFileSystem fs;
  fs.addFile("r.txt", "The season\n\n" + standardLine(sjis<"やまだ">, "KEN", "GALAHAD") + wideLine("A", "P", "K") +
                          unrankedLine("B", "P", "K"));
  // Its rules and labels in every layout; the rows of layout W are no
  // table line (they hold no knight), and are told of.
  for (const char* layout : {"-D", "-DA", "-DB", "-DF", "-DN", "-DO", "-DW"}) {
    for (bool sorted : {false, true}) {
      std::vector<std::string> args = {layout, "r.txt"};
      if (sorted) args.insert(args.begin(), "-SK");
      RunResult printed = run(fs, args);
      ASSERT_EQ(printed.status, 0);
      FakeFileSystem again;
      again.addFile("printed.txt", printed.out);
      RunResult checked = run(again, {"--check", "printed.txt"});
      if (std::string(layout) == "-DW") {
        for (const char* frameLine : {sjis<"\" 1 行目">, sjis<"\" 2 行目">, sjis<"\" 3 行目">, sjis<"\" 7 行目">})
          EXPECT_EQ(checked.err.find(frameLine), std::string::npos) << frameLine << "\n" << checked.err;
        EXPECT_NE(checked.err.find(sjis<"\" 4 行目">), std::string::npos) << checked.err;
        continue;
      }
      EXPECT_EQ(checked.status, 0) << layout << (sorted ? " sorted" : "") << "\n" << checked.err;
      EXPECT_EQ(checked.err.find(kNoticeMark), std::string::npos) << layout << "\n" << checked.err;
    }
  }
}

TEST(Check, NoticesStandWhereTheyApply) {
  FakeFileSystem fs;
  fs.addFile("piyomaru.dat", "=FW+x\n");
  fs.addFile("a.txt", standardLine("A", "P", "K", "  5  312--") + shifted());
  fs.addFile("b.txt", unrankedLine("B", "P", "K", " 25- 15- 12", "1234567"));
  RunResult r = run(fs, {"--check", "-L10", "-SKZ", "-DO", "a.txt", "none*.txt", "b.txt"});
  EXPECT_EQ(r.status, 1);
  const std::vector<std::string> expected = {
      sjis<"並べかえのキーにならないよ">,        sjis<"読み込み中 -> 環境ふぁいる">, sjis<"式の文字を読み飛ばすよ">,
      sjis<"読み込み中 -> \"a.txt\"">,          sjis<"えんとりーを外したよ(・_・) - \"a.txt\" 1 行目">,
      sjis<"表の行になれなかったよ(・_・) - \"a.txt\" 2 行目">, sjis<"どのふぁいるにも当たらないよ">, sjis<"読み込み中 -> \"b.txt\"">,
      sjis<"表の欄に入りきらないよ(・_・) - 'B' のＣr 1234567">, sjis<"並べかえちゅう">, sjis<"おしまい">,
  };
  std::size_t at = 0;
  for (const std::string& text : expected) {
    const std::size_t found = r.err.find(text, at);
    ASSERT_NE(found, std::string::npos) << text << "\n" << r.err;
    at = found + text.size();
  }
}

}  // namespace
}  // namespace piyomaru
