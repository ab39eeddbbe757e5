/*
 * Runs `loadConfiguration` on an in-memory file system and checks the settings, error output and
 * exit status it leaves. Each test lays out files, passes them to `configure`, and looks at the
 * copy of the results it returns. The cases follow the order of fallback: the environment file
 * first, then `kankyou.dtf`, then `qz71.dtf`, and last the missing message with the formula left
 * as it was. Expected error text is compared whole, so the order of the messages counts as well as
 * their wording.
 */
#include <gtest/gtest.h>

#include "core/sjis_literal.h"
#include "support/texts.h"

#include "driver/run_state.h"
#include "input/test_lines.h"
#include "platform/fake_file_system.h"
#include "platform/fake_process_launcher.h"

namespace piyomaru {
namespace {

using test_support::kPrefix;

// A correction line: bar, owner(16), bar, pilot(18), bar, three 4-byte counts between hyphens, bar.
std::string correction(std::string_view owner, std::string_view pilot, std::string_view bouts,
                       std::string_view wins, std::string_view credits) {
  using test_lines::padRight;
  return "|" + padRight(owner, 16) + "|" + padRight(pilot, 18) + "|" + padRight(bouts, 4) + "-" +
         padRight(wins, 4) + "-" + padRight(credits, 4) + "|\n";
}

// What is left of a run once `configure` has returned: the settings are moved out and the error
// text is copied, as the run and its streams end with that call.
struct Configured {
  Settings settings;
  std::string err;
  ExitStatus status;
};

// Takes the settings by value, so a test can pass its own or rely on the defaults. Standard output
// is collected but not handed back.
Configured configure(FakeFileSystem& fs, Settings settings = Settings()) {
  StringOutputStream out, err;
  FakeProcessLauncher processes;
  RunIo io{fs, processes, out, err};
  RunState run{io, std::move(settings), CompiledFormula(), EntryTable(), EntryParserState()};
  loadConfiguration(run);
  return {std::move(run.settings), err.text(), run.status};
}

// The flag matters as much as the text: `loadConfiguration` looks at `formulaFromCommandLine`, not
// at whether a formula is set, to decide whether to search for a formula line.
Settings withFormula(std::string formula) {
  Settings s;
  s.formula = std::move(formula);
  s.formulaFromCommandLine = true;
  return s;
}

TEST(EnvironmentFile, CorrectionLinesAfterTheFormulaLineAreTaken) {
  FakeFileSystem fs;
  // The correction before the formula line is passed over by the search, `|short|` does not have
  // the form of a correction, and the later `=W` is no longer looked at as a formula. That leaves
  // two records of the same owner and pilot, kept apart in file order.
  fs.addFile("piyomaru.dat", "title\n" + correction("before", "P", "1", "1", "1") + "=FW+\r\n" +
                                 correction(sjis<"やまだ">, "KEN", "   1", "   1", "   0") + "|short|\n" +
                                 correction(sjis<"やまだ">, "KEN", "", "", "  -1") + "=W\n");
  Configured c = configure(fs);
  EXPECT_EQ(c.err, kPrefix + sjis<"読み込み中 -> 環境ふぁいる\"piyomaru.dat\"\n">);
  EXPECT_EQ(c.settings.formula, "FW+\n");  // the first formula line, its line end included
  ASSERT_EQ(c.settings.bonusTable.size(), 2u);
  EXPECT_EQ(c.settings.bonusTable[0].owner, sjis<"やまだ">);
  EXPECT_EQ(c.settings.bonusTable[0].pilot, "KEN");
  EXPECT_EQ(c.settings.bonusTable[0].boutsWraps, 1);
  EXPECT_EQ(c.settings.bonusTable[0].winsWraps, 1);
  // Blank count columns read as 0.
  EXPECT_EQ(c.settings.bonusTable[1].boutsWraps, 0);
  EXPECT_EQ(c.settings.bonusTable[1].creditsWraps, -1);
}

// With the formula given, the search for a formula line is skipped, so the correction standing
// before `=FW+` is taken too.
TEST(EnvironmentFile, WithTheCSwitchEveryLineIsExaminedAndFormulaLinesIgnored) {
  FakeFileSystem fs;
  fs.addFile("piyomaru.dat", correction("A", "B", "2", "0", "0") + "=FW+\n" + correction("C", "D", "3", "0", "0"));
  Configured c = configure(fs, withFormula("K"));
  EXPECT_EQ(c.settings.formula, "K");
  ASSERT_EQ(c.settings.bonusTable.size(), 2u);
  EXPECT_EQ(c.settings.bonusTable[0].owner, "A");
  EXPECT_EQ(c.settings.bonusTable[1].owner, "C");
}

// The search for the formula line uses up the whole file, so the correction is lost and the
// default formula stays.
TEST(EnvironmentFile, WithoutAFormulaLineNothingIsTaken) {
  FakeFileSystem fs;
  fs.addFile("piyomaru.dat", correction("A", "B", "2", "0", "0"));
  Configured c = configure(fs);
  EXPECT_EQ(c.settings.formula, "G2000-@10\\F10*W10*D50*+++");
  EXPECT_TRUE(c.settings.bonusTable.empty());
}

TEST(EnvironmentFile, CorrectionLineColumns) {
  std::string line = correction("", "", "9999", "-999", "  -1");
  // The columns and their separators make 52 bytes, and the line end is the 53rd.
  ASSERT_EQ(line.size(), 53u);
  FakeFileSystem fs;
  std::string broken;
  // These are the places of the bars and hyphens. Each copy spoils just one of them, so a reader
  // that left any one unchecked would take an extra record.
  for (int column : {0, 17, 36, 41, 46, 51}) {
    std::string b = line;
    b[column] = 'x';
    broken += b;
  }
  // The last line is cut just before its closing bar at column 51, so of the eight lines only the
  // intact one counts.
  fs.addFile("piyomaru.dat", "=\n" + broken + line + line.substr(0, 51) + "\n");
  Configured c = configure(fs);
  EXPECT_EQ(c.settings.formula, "\n");
  ASSERT_EQ(c.settings.bonusTable.size(), 1u);
  EXPECT_EQ(c.settings.bonusTable[0].owner, "");  // an all-blank owner column is the empty owner
  EXPECT_EQ(c.settings.bonusTable[0].boutsWraps, 9999);
  EXPECT_EQ(c.settings.bonusTable[0].winsWraps, -999);
  EXPECT_EQ(c.settings.bonusTable[0].creditsWraps, -1);
}

TEST(EnvironmentFile, NamesAreFoundWithoutRegardToCase) {
  FakeFileSystem fs;
  fs.addFile("cfg/PIYOMARU.DAT", "=W\n");
  fs.addFile("cfg/Piyomaru.dat", "=F\n");
  Settings s;
  s.environmentFileName = "cfg/piyomaru.dat";
  Configured c = configure(fs, s);
  // The message shows the name as the setting spells it, not as it was found on disk.
  EXPECT_EQ(c.err, kPrefix + sjis<"読み込み中 -> 環境ふぁいる\"cfg/piyomaru.dat\"\n">);
  EXPECT_EQ(c.settings.formula, "W\n");  // PIYOMARU.DAT comes first in byte order
}

TEST(EnvironmentFile, UnreadableFileIsReportedAndTheHostFileTried) {
  FakeFileSystem fs;
  // The formula line takes 3 bytes and the correction 53, so both lie whole before the break at
  // byte 60. The test thus shows that what was already read is dropped again.
  fs.addFile("piyomaru.dat", "=W\n" + correction("A", "B", "1", "1", "1") + std::string(100, 'x'));
  fs.failReadAfter("piyomaru.dat", 60, "Input/output error");
  fs.addFile("kankyou.dtf", std::string(42, ',') + "\"FW*\"\n");
  Configured c = configure(fs);
  EXPECT_EQ(c.status, kExitFailure);
  EXPECT_EQ(c.err, kPrefix + sjis<"読み込み中 -> 環境ふぁいる\"piyomaru.dat\"\n"> + kPrefix +
                       sjis<"ふぁいるが開けないよ(T_T) - \"piyomaru.dat\": Input/output error\n"> + kPrefix +
                       sjis<"読み込み中 -> QZ713設定ファイル\"kankyou.dtf\"\n">);
  EXPECT_EQ(c.settings.formula, "FW*");
  EXPECT_TRUE(c.settings.bonusTable.empty());
}

TEST(HostSettings, KankyouIsPreferredAndItsFormulaWinsOverTheCSwitch) {
  FakeFileSystem fs;
  // The 41 commas end 41 empty fields and `"a,b"` is the 42nd: its quoted comma does not split it,
  // and the line end closes it. The formula is therefore the 43rd field, taken without its quotes
  // and the blanks after them.
  fs.addFile("kankyou.dtf", std::string(41, ',') + "\"a,b\"\n\"G10/\"  ,rest\n");
  fs.addFile("qz71.dtf", std::string(78, ',') + "\"W\"\n");
  Configured c = configure(fs, withFormula("K"));
  EXPECT_EQ(c.err, kPrefix + sjis<"読み込み中 -> QZ713設定ファイル\"kankyou.dtf\"\n">);
  EXPECT_EQ(c.settings.formula, "G10/");
  EXPECT_TRUE(c.settings.bonusTable.empty());
}

TEST(HostSettings, Qz71InTheDirectoryOfTheSetting) {
  FakeFileSystem fs;
  fs.addFile("cfg/QZ71.DTF", std::string(78, ',') + " \"W\" \n");
  fs.addFile("kankyou.dtf", std::string(42, ',') + "\"F\"\n");  // another directory
  Settings s;
  // A setting that names only a directory opens no environment file, yet still tells where the
  // host files are looked for.
  s.environmentFileName = "cfg/";
  Configured c = configure(fs, s);
  EXPECT_EQ(c.err, kPrefix + sjis<"読み込み中 -> QZ714設定ファイル\"cfg/qz71.dtf\"\n">);
  EXPECT_EQ(c.settings.formula, "W");
}

TEST(HostSettings, FileEndingBeforeItsFormulaLeavesNoFormula) {
  FakeFileSystem fs;
  fs.addFile("kankyou.dtf", std::string(20, ','));
  Configured c = configure(fs);
  // The file was read without an error, so its missing formula replaces even the default one.
  EXPECT_FALSE(c.settings.formula);
}

TEST(HostSettings, NeitherFileGivesTheMissingMessage) {
  FakeFileSystem fs;
  fs.addDirectory("kankyou.dtf");  // a directory never opens, nor does another spelling
  fs.addFile("KANKYOU.DTF", std::string(42, ',') + "\"F\"\n");
  Settings s;
  s.environmentFileName = "nowhere/piyomaru.dat";
  Configured c = configure(fs, s);
  EXPECT_EQ(c.err, kPrefix + sjis<"環境ふぁいるがないよん\n">);
  EXPECT_EQ(c.settings.formula, "G2000-@10\\F10*W10*D50*+++");
  // Here the directory called `kankyou.dtf` is in the place searched, and it is passed over
  // without an unreadable-file message.
  Configured here = configure(fs);
  EXPECT_EQ(here.err, kPrefix + sjis<"環境ふぁいるがないよん\n">);
}

// A configuration file that exists but fails is reported and counts as one
// that did not open: the next file in line is tried.
TEST(ConfigurationFiles, FailuresAreReportedAndTheNextFileTried) {
  const std::string kankyou = std::string(42, ',') + "\"FW*\"\n";
  const std::string qz71 = std::string(78, ',') + "\"W\"\n";
  const std::string cannotOpen = kPrefix + sjis<"ふぁいるが開けないよ(T_T) - ">;
  struct Case {
    const char* what;
    // Changes the common set of three files made in the loop below, before the run starts.
    void (*prepare)(FakeFileSystem&);
    std::string err;
    std::optional<std::string> formula;
  } cases[] = {
      {"environment file that does not open",
       [](FakeFileSystem& fs) { fs.failOpen("piyomaru.dat", "Permission denied"); },
       cannotOpen + "\"piyomaru.dat\": Permission denied\n" + kPrefix + sjis<"読み込み中 -> QZ713設定ファイル\"kankyou.dtf\"\n">,
       "FW*"},
      {"environment file that vanishes after the search",
       [](FakeFileSystem& fs) {
         fs.removeFile("piyomaru.dat");
         fs.addFile("PIYOMARU.DAT", "=D\n");  // found only by the case-blind search, which lists the folder
         fs.vanishAfterListing();              // and takes the host files with it
       },
       cannotOpen + "\"PIYOMARU.DAT\": No such file or directory\n" + kPrefix + sjis<"環境ふぁいるがないよん\n">,
       "G2000-@10\\F10*W10*D50*+++"},
      {"QZ713 settings file that does not open",
       [](FakeFileSystem& fs) {
         fs.removeFile("piyomaru.dat");
         fs.failOpen("kankyou.dtf", "Permission denied");
       },
       cannotOpen + "\"kankyou.dtf\": Permission denied\n" + kPrefix + sjis<"読み込み中 -> QZ714設定ファイル\"qz71.dtf\"\n">,
       "W"},
      {"QZ713 settings file that breaks off, no QZ714 file",
       [](FakeFileSystem& fs) {
         fs.removeFile("piyomaru.dat");
         fs.removeFile("qz71.dtf");
         // Unlike a file that simply ends after 20 commas, one that fails there does not touch the
         // formula.
         fs.failReadAfter("kankyou.dtf", 20, "Input/output error");
       },
       kPrefix + sjis<"読み込み中 -> QZ713設定ファイル\"kankyou.dtf\"\n"> + cannotOpen +
           "\"kankyou.dtf\": Input/output error\n" + kPrefix + sjis<"環境ふぁいるがないよん\n">,
       "G2000-@10\\F10*W10*D50*+++"},
  };
  for (const Case& c : cases) {
    FakeFileSystem fs;
    fs.addFile("piyomaru.dat", "=G\n");
    fs.addFile("kankyou.dtf", kankyou);
    fs.addFile("qz71.dtf", qz71);
    c.prepare(fs);
    Configured configured = configure(fs);
    // The failure status stays even when a later file supplies the formula.
    EXPECT_EQ(configured.status, kExitFailure) << c.what;
    EXPECT_EQ(configured.err, c.err) << c.what;
    EXPECT_EQ(configured.settings.formula, c.formula) << c.what;
    EXPECT_TRUE(configured.settings.bonusTable.empty()) << c.what;
  }
}

}  // namespace
}  // namespace piyomaru
