// Result and environment files saved by a UTF-8 editor, read through the
// built program; and the texts for people that follow the locale.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/transcode.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/texts.h"

namespace {

using piyomaru::test_support::kPrefix;
using piyomaru::test_support::Outcome;
using piyomaru::test_support::shellQuoted;
using piyomaru::test_support::slurp;
using piyomaru::test_support::spill;

const std::string kFixtures = PIYOMARU_FIXTURES;
const char* const kFixtureFiles[] = {"piyomaru.dat", "quoted.txt", "standard.txt", "unranked.txt", "wide.txt"};

std::string u8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

// Code page 932 bytes of UTF-8 text, by the system's own conversion.
std::string cp932Of(const std::string& utf8) {
  piyomaru::Transcoder toCp932("CP932", "UTF-8");
  std::string out;
  toCp932.convert(utf8, out, [](std::string_view, std::string& o) -> std::size_t { o += '?'; return 1; }, true);
  return out;
}

class Utf8Input : public piyomaru::ScratchDirTest {
 protected:
  Outcome run(const std::string& arguments, const std::string& environment = "LC_ALL=C",
              const std::string& folder = "") {
    return piyomaru::test_support::runShell(folder.empty() ? dir_ : folder,
                                            std::string("'") + PIYOMARU_BINARY + "' " + arguments, environment);
  }
  std::string notice(const std::string& path, int count) {
    return kPrefix + cp932Of(u8(u8"ふぁいるに Shift-JIS にない文字があったよ(・_・) - \"")) + path +
           cp932Of(u8(u8"\": ")) + std::to_string(count) + cp932Of(u8(u8" 文字を ? にしました")) + "\n";
  }
  std::string reading(const std::string& path) { return kPrefix + cp932Of(u8(u8"読み込み中 -> \"")) + path + "\"\n"; }
};

// The fixtures saved as UTF-8 (the environment file too) read exactly as the
// Shift-JIS originals, in every layout and with every way to ask for UTF-8.
TEST_F(Utf8Input, TwinsOfTheFixturesGiveTheSameBytes) {
  const std::string sj = dir_ + "/sj", u = dir_ + "/u8";
  ASSERT_EQ(::mkdir(sj.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(u.c_str(), 0755), 0);
  for (const char* name : kFixtureFiles) {
    const std::string bytes = slurp(kFixtures + "/" + name);
    ASSERT_FALSE(bytes.empty()) << name;
    spill(sj + "/" + name, bytes);
    spill(u + "/" + name, piyomaru::cp932ToUtf8(bytes));
  }
  const char* const switches[] = {"-SK", "-SK -DO", "-DW", "-SA- -DA -Rh", "-SK --format=csv"};
  const struct {
    const char* what;
    std::string option;
    std::string environment;
  } ways[] = {
      {"the switch", "--input-encoding=utf-8", "LC_ALL=C"},
      {"the switch, another spelling", "--input-encoding=UTF8", "LC_ALL=C"},
      {"auto", "--input-encoding=auto", "LC_ALL=C"},
      {"the variable", "", "LC_ALL=C PIYOMARU_INPUT_ENCODING=utf-8"},
  };
  for (const char* s : switches) {
    const Outcome original = run(std::string(s) + " quoted.txt standard.txt unranked.txt wide.txt", "LC_ALL=C", sj);
    ASSERT_EQ(original.status, 0) << original.err;
    for (const auto& way : ways) {
      const Outcome twin =
          run(way.option + " " + s + " quoted.txt standard.txt unranked.txt wide.txt", way.environment, u);
      EXPECT_EQ(twin.out, original.out) << way.what << " " << s;
      EXPECT_EQ(twin.err, original.err) << way.what << " " << s;
      EXPECT_EQ(twin.status, original.status) << way.what << " " << s;
    }
  }
  // The switch stands over the variable, and the last switch over an earlier one.
  EXPECT_EQ(run("-SK --input-encoding=utf-8 --input-encoding=sjis wide.txt", "LC_ALL=C", u).out,
            run("-SK wide.txt", "LC_ALL=C", u).out);
  EXPECT_EQ(run("-SK --input-encoding=sjis wide.txt", "LC_ALL=C PIYOMARU_INPUT_ENCODING=utf-8", u).out,
            run("-SK wide.txt", "LC_ALL=C", u).out);
  EXPECT_NE(run("-SK wide.txt", "LC_ALL=C", u).out, run("-SK wide.txt", "LC_ALL=C", sj).out);
}

// Characters without a Shift-JIS form keep the columns: the unranked line
// still parses, and the name shows what became of each character.
TEST_F(Utf8Input, ReplacedCharactersKeepTheColumns) {
  const struct {
    const char* what;
    std::string owner;  // 16 columns as a UTF-8 editor shows them
    std::string shown;  // the owner as the CSV gives it
    int replaced;
  } cases[] = {
      {"combining voiced mark", u8(u8"か\u3099よ            "), u8(u8"がよ"), 0},
      {"narrow letter without a form", u8(u8"Ren\u00E9            "), "Ren?", 1},
      {"wide letters without a form", u8(u8"김철수          "), u8(u8"？？？"), 3},
      {"zero-width space", u8(u8"ab\u200Bc             "), "abc", 1},
      {"emoji", u8(u8"\U0001F916bot           "), u8(u8"？bot"), 1},
      {"wave dash and fullwidth tilde", u8(u8"\u301C\uFF5E            "), u8(u8"～～"), 0},
      {"minus sign and em dash", u8(u8"\u2212\u2014            "), u8(u8"－―"), 0},
      {"invalid bytes", "ab\xFF\xC3(           ", "ab?" "?(", 2},
  };
  for (const auto& c : cases) {
    spill(dir_ + "/r.txt", c.owner + "|KEN             |GALAHAD         | 25- 15-  3|  34500|\n");
    const Outcome o = run("--input-encoding=utf-8 --format=csv r.txt");
    EXPECT_EQ(o.status, 0) << c.what << "\n" << o.err;
    EXPECT_NE(o.out.find("\n," + c.shown + ",KEN,GALAHAD,25,15,3,"), std::string::npos) << c.what << "\n" << o.out;
    const std::string said = c.replaced ? notice("r.txt", c.replaced) : "";
    EXPECT_NE(o.err.find(reading("r.txt") + said + kPrefix), std::string::npos) << c.what << "\n" << o.err;
    if (!c.replaced) {
      EXPECT_EQ(o.err.find("? "), std::string::npos) << c.what;
    }
  }
}

// The notice follows the file's reading; for the environment file it comes
// right after its reading message. The yen sign is the formula's backslash.
TEST_F(Utf8Input, NoticesFollowTheirFilesAndTheYenSignDividesInTheFormula) {
  write("piyomaru.dat", u8(u8"# 環境ふぁいる \u2665\n=G2000-@10\u00A5F10*W10*D50*+++\n"));
  write("a.txt", u8(u8"やまだ\u00E9         |KEN             |GALAHAD         | 25- 15- 12|  34500|\n"));
  write("b.txt", u8(u8"Tanaka          |ジロー          |鉄人            | 12-  8-  5|   9100|\n"));
  const Outcome o = run("--input-encoding=utf-8 -SK a.txt b.txt");
  EXPECT_EQ(o.status, 0) << o.err;
  const std::string environment =
      kPrefix + cp932Of(u8(u8"読み込み中 -> 環境ふぁいる\"piyomaru.dat\"\n")) + notice("piyomaru.dat", 1);
  EXPECT_NE(o.err.find(environment + reading("a.txt") + notice("a.txt", 1) + reading("b.txt") + kPrefix +
                       cp932Of(u8(u8"並べかえちゅう\n"))),
            std::string::npos)
      << o.err;
  // The default formula's scores: 4250 and 1160.
  EXPECT_NE(o.out.find("|34500|4250|"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("| 9100|1160|"), std::string::npos) << o.out;
}

// auto judges each file on its own; the host game's settings file is
// Shift-JIS in every mode.
TEST_F(Utf8Input, AutoReadsAFolderOfBothKinds) {
  const std::string row = "|KEN             |GALAHAD         | 25- 15- 12|  34500|\n";
  write("1-sjis.txt", cp932Of(u8(u8"やまだ          ")) + row);
  write("2-utf8.txt", u8(u8"すずき          ") + row);
  write("3-bom.txt", "\xEF\xBB\xBF" "Tanaka          " + row);
  write("4-ascii.txt", "Sato            " + row);
  // What follows a Ctrl-Z is never read, and does not count.
  write("5-ctrl-z.txt", u8(u8"かとう          ") + row + "\x1A\x82\xA0\xFF");
  write("kankyou.dtf", std::string(42, ',') + "\"F\"\n");
  const Outcome o = run("--input-encoding=auto --format=csv '*.txt'");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, "rank,owner,pilot,knight,bouts,wins,grade,extra,credits,score,baseScore,winRate,fuguchiri\n" +
                       u8(u8",やまだ,KEN,GALAHAD,25,15,12,,34500,25,25,") + "0.6000000238418579,828.0000329017639\n" +
                       u8(u8",すずき,KEN,GALAHAD,25,15,12,,34500,25,25,") + "0.6000000238418579,828.0000329017639\n" +
                       ",Tanaka,KEN,GALAHAD,25,15,12,,34500,25,25,0.6000000238418579,828.0000329017639\n" +
                       ",Sato,KEN,GALAHAD,25,15,12,,34500,25,25,0.6000000238418579,828.0000329017639\n" +
                       u8(u8",かとう,KEN,GALAHAD,25,15,12,,34500,25,25,") + "0.6000000238418579,828.0000329017639\n")
      << o.err;
  EXPECT_EQ(o.err.find("? "), std::string::npos) << o.err;
}

// A file that cannot be read twice is judged on its first 64 KiB; a regular
// file on all its bytes.
TEST_F(Utf8Input, AutoJudgesAPipeOnItsFirst64KiB) {
  const std::string yamada = u8(u8"やまだ          |KEN             |GALAHAD         | 25- 15- 12|  34500|\n");
  std::string big;
  while (big.size() < 70000) big += "Sato            |KEN             |GALAHAD         | 25- 15- 12|  34500|\n";
  write("big.txt", big + yamada);
  write("small.txt", yamada);
  const std::string program = std::string("'") + PIYOMARU_BINARY + "' --input-encoding=auto --format=csv ";
  // A shell of its own, so that its redirections and pipes give the program its input.
  auto shell = [&](const std::string& command) {
    return piyomaru::test_support::runShell(dir_, "sh -c " + shellQuoted(command)).out;
  };
  const std::string asUtf8 = u8(u8"\n,やまだ,");
  EXPECT_NE(shell(program + "big.txt").find(asUtf8), std::string::npos);
  EXPECT_NE(shell(program + "/dev/stdin < big.txt").find(asUtf8), std::string::npos) << "a redirected file is regular";
  const std::string piped = shell("cat big.txt | " + program + "/dev/stdin");
  EXPECT_EQ(piped.find(asUtf8), std::string::npos) << "judged as Shift-JIS on its ASCII start";
  EXPECT_NE(piped.find("\n,Sato,"), std::string::npos) << piped.substr(0, 300);
  EXPECT_NE(shell("cat small.txt | " + program + "/dev/stdin").find(asUtf8), std::string::npos);
}

// The host game's settings file is read as Shift-JIS in every mode: its
// first field's lead byte joins the closing quote, so the formula field is
// not where a UTF-8 reading (the byte as '?') would find it.
TEST_F(Utf8Input, HostSettingsAreShiftJisInEveryMode) {
  write("r.txt", "Sato            |KEN             |GALAHAD         | 25- 15- 12|  34500|\n");
  write("kankyou.dtf", "\"\x81\"" + std::string(42, ',') + "\"F\"\n");
  for (const char* mode : {"sjis", "utf-8", "auto"}) {
    const Outcome o = run(std::string("--input-encoding=") + mode + " --format=csv r.txt");
    EXPECT_NE(o.out.find("\n,Sato,KEN,GALAHAD,25,15,12,,34500,0,0,"), std::string::npos) << mode << "\n" << o.out;
    EXPECT_EQ(o.err.find("? "), std::string::npos) << mode;
  }
  write("kankyou.dtf", "\"?\"" + std::string(42, ',') + "\"F\"\n");
  EXPECT_NE(run("--input-encoding=utf-8 --format=csv r.txt").out.find(",34500,25,25,"), std::string::npos);
}

// The notices of what a file's bytes look like: no "looks like UTF-8" for a
// file read as UTF-8, the UTF-16 one in every mode, before the count.
TEST_F(Utf8Input, EncodingNoticesInEachMode) {
  write("u.txt", u8(u8"やまだ          |KEN             |GALAHAD         | 25- 15- 12|  34500|\n"));
  write("w.txt", std::string("\xFF\xFE|\0K\0", 6));
  const std::string looksUtf8 = kPrefix + cp932Of(u8(u8"ふぁいるが UTF-8 みたいだよ(・_・) - \"u.txt\": "));
  const std::string looksUtf16 = kPrefix + cp932Of(u8(u8"ふぁいるが UTF-16 みたいだよ(・_・) - \"w.txt\": "));
  for (const char* mode : {"sjis", "utf-8", "auto"}) {
    const Outcome o = run(std::string("--input-encoding=") + mode + " -SK u.txt w.txt");
    const bool readAsUtf8 = std::string(mode) != "sjis";
    EXPECT_EQ(o.err.find(looksUtf8) != std::string::npos, !readAsUtf8) << mode << "\n" << o.err;
    const std::size_t utf16 = o.err.find(reading("w.txt") + looksUtf16);
    EXPECT_NE(utf16, std::string::npos) << mode << "\n" << o.err;
    // Read as UTF-8, the UTF-16 file's bytes FF and FE are not UTF-8 either.
    if (std::string(mode) == "utf-8") {
      EXPECT_NE(o.err.find(notice("w.txt", 2), utf16), std::string::npos) << o.err;
    }
  }
}

TEST_F(Utf8Input, UnknownEncodingNames) {
  write("r.txt", "Sato            |KEN             |GALAHAD         | 25- 15- 12|  34500|\n");
  const Outcome o = run("--input-encoding=latin1 --input-encoding= -SK r.txt");
  EXPECT_NE(o.err.find(kPrefix + cp932Of(u8(u8"スイッチがわかんない(T_T) - '--input-encoding=latin1'\n")) + kPrefix +
                       cp932Of(u8(u8"スイッチがわかんない(T_T) - '--input-encoding='\n"))),
            std::string::npos)
      << o.err;
  const Outcome v = run("-SK r.txt", "LC_ALL=C PIYOMARU_INPUT_ENCODING=ebcdic");
  EXPECT_NE(v.err.find(kPrefix + cp932Of(u8(u8"PIYOMARU_INPUT_ENCODING がわかんない(T_T) - 'ebcdic'\n"))),
            std::string::npos)
      << v.err;
  EXPECT_EQ(v.status, 0);
}

// --help and --version are for people: UTF-8 in a UTF-8 locale even when
// redirected, Shift-JIS otherwise, and what PIYOMARU_ENCODING forces.
TEST_F(Utf8Input, HelpAndVersionFollowTheLocale) {
  const std::string helpSjis = run("--help").out;
  ASSERT_NE(helpSjis.find(cp932Of(u8(u8"使い方: piyomaru"))), std::string::npos);
  const struct {
    const char* environment;
    bool utf8;
  } cases[] = {
      {"LC_ALL=C", false},
      {"LC_ALL=C.UTF-8", true},
      {"LC_ALL= LANG=ja_JP.UTF-8", true},
      {"LC_ALL=ja_JP.SJIS", false},
      {"LC_ALL=C.UTF-8 PIYOMARU_ENCODING=sjis", false},
      {"LC_ALL=C PIYOMARU_ENCODING=utf-8", true},
  };
  for (const auto& c : cases) {
    const Outcome help = run("--help", c.environment);
    EXPECT_EQ(help.status, 0) << c.environment;
    EXPECT_EQ(help.out, c.utf8 ? piyomaru::cp932ToUtf8(helpSjis) : helpSjis) << c.environment;
    EXPECT_EQ(run("--version", c.environment).out.substr(0, 14), "piyomaru 1.23\n") << c.environment;
  }
}

}  // namespace
