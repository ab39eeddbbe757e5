/*
 * Checks readSwitches without a run: which setting a switch changes, where the switches end, and
 * the exact text of the reports. The parse helper starts each call from fresh Settings, so an
 * expectation on a field that no argument touches checks its default. The last test covers
 * defaultJobs, which gives the thread count when --jobs is absent.
 */
#include "driver/switches.h"

#include <gtest/gtest.h>

#include "core/sjis_literal.h"

namespace piyomaru {
namespace {

struct Parsed {
  Settings settings;
  std::size_t firstFile;
  std::string err;
};

// Leaves localeUtf8 at false, so an argument already in code page 932 is expected back unchanged
// in the message.
Parsed parse(std::vector<std::string> args) {
  Parsed p;
  StringOutputStream err;
  p.firstFile = readSwitches(args, p.settings, err);
  p.err = err.text();
  return p;
}

TEST(ReadSwitches, EverySwitchSetsItsValue) {
  Parsed p = parse({"-A", "-B1500", "-CFW+", "-DW", "-Ecfg/my.dat", "-G30", "-K", "-L5", "-N", "-Oprog", "-RH",
                    "-SKW", "-T", "file.txt", "-X"});
  const Settings& s = p.settings;
  EXPECT_FALSE(s.readQuotedEntries);
  EXPECT_EQ(s.baseCredits, 1500);
  EXPECT_EQ(s.formula, "FW+");
  EXPECT_TRUE(s.formulaFromCommandLine);
  EXPECT_EQ(s.layout, Layout::kW);
  EXPECT_EQ(s.environmentFileName, "cfg/my.dat");
  EXPECT_EQ(s.maxBouts, 30);
  EXPECT_TRUE(s.pilotRequired);
  EXPECT_EQ(s.minBouts, 5);
  EXPECT_TRUE(s.mergeByPilot);
  EXPECT_EQ(s.outputProgram, "prog");
  // -RH takes effect here only because -SKW gives sort keys that do not begin with n; otherwise
  // the column would be blank.
  EXPECT_EQ(s.rankColumn, RankColumn::kNumbers);
  EXPECT_EQ(s.sortKeys, "KW");
  EXPECT_FALSE(s.printFrame);
  EXPECT_EQ(p.firstFile, 13u);  // "-X" after the first file name is a file name
  EXPECT_EQ(p.err, "");
}

TEST(ReadSwitches, DoubleHyphenEndsTheSwitches) {
  struct Case {
    std::vector<std::string> args;
    std::size_t firstFile;
  } cases[] = {
      {{"-SK", "--", "-Osh", "2"}, 2},  // everything after it is a file, '-' or not
      {{"--"}, 1},
      {{"--", "--"}, 1},
      {{"a.txt", "--"}, 0},  // after the first file name it is a file name itself
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.args);
    EXPECT_EQ(p.firstFile, c.firstFile) << testing::PrintToString(c.args);
    // -Osh stands behind "--" in the first case, so it must not name a program.
    EXPECT_FALSE(p.settings.outputProgram);
    EXPECT_EQ(p.err, "");
  }
  EXPECT_EQ(parse({"-SK", "--", "-Osh"}).settings.sortKeys, "K");
  EXPECT_EQ(parse({"--"}).settings.rankColumn, RankColumn::kBlank);  // the rank-column rule still applies
}

TEST(ReadSwitches, LowerCaseLettersAndDefaults) {
  Parsed p = parse({"-dw", "-sk", "-c", "-e", "-o", "-s"});
  EXPECT_EQ(p.settings.layout, Layout::kW);
  EXPECT_EQ(p.settings.sortKeys, "k");  // an empty S later changes nothing
  // -c, -e and -o carry no value here; each is passed over and leaves its setting as it was.
  EXPECT_EQ(p.settings.formula, "G2000-@10\\F10*W10*D50*+++");
  EXPECT_FALSE(p.settings.formulaFromCommandLine);
  EXPECT_EQ(p.settings.environmentFileName, "piyomaru.dat");
  EXPECT_FALSE(p.settings.outputProgram);
}

TEST(ReadSwitches, NumbersAndEmptyValues) {
  struct Case {
    const char* arg;
    int16_t maxBouts;
  } cases[] = {{"-G", 0}, {"-G 12", 12}, {"-G\t-3x", -3}, {"-G70000", static_cast<int16_t>(70000 - 65536)},
               {"-G+7", 7}, {"-Gabc", 0}};
  // Leading blanks are skipped, reading stops at the first byte that is not a digit, and no digits
  // at all give 0. The result is then cut to 16 bits, so 70000 becomes 4464.
  for (const Case& c : cases) EXPECT_EQ(parse({c.arg}).settings.maxBouts, c.maxBouts) << c.arg;
  // Base credits wrap in the same way, but at 32 bits: -5000000000 + 4294967296 = -705032704.
  EXPECT_EQ(parse({"-B-5000000000"}).settings.baseCredits, static_cast<int32_t>(-5000000000LL));
  EXPECT_EQ(parse({"-D"}).settings.layout, Layout::kDefault);
}

TEST(ReadSwitches, UnrecognisedSwitchesAreReportedWhole) {
  Parsed p = parse({"-", "-X12", "-1", sjis<"-あ">, "-Kx"});
  // For the Japanese argument the letter tested is only the first byte of a two-byte character;
  // the message must quote the whole argument, or half a character would be printed.
  EXPECT_EQ(p.err,
            sjis<"ぴよまる  : スイッチがわかんない(T_T) - '-'\n"
            "ぴよまる  : スイッチがわかんない(T_T) - '-X12'\n"
            "ぴよまる  : スイッチがわかんない(T_T) - '-1'\n"
            "ぴよまる  : スイッチがわかんない(T_T) - '-あ'\n">);
  EXPECT_TRUE(p.settings.pilotRequired);  // K ignores the rest of its argument
  // Reported switches are used up like the others, so all five arguments are behind the index.
  EXPECT_EQ(p.firstFile, 5u);
}

TEST(ReadSwitches, FormatOptions) {
  EXPECT_EQ(parse({"-SK", "--format=csv"}).settings.tableFormat, TableFormat::kCsv);
  EXPECT_EQ(parse({"--format=json", "-T"}).settings.tableFormat, TableFormat::kJson);
  // xml is not in the format table and readSwitches has no case for --help, so both are reported
  // as unrecognised, and f.txt then ends the switches.
  Parsed p = parse({"--format=xml", "--help", "f.txt", "--format=csv"});
  EXPECT_EQ(p.settings.tableFormat, TableFormat::kTable);  // after a file name it is a file name
  EXPECT_EQ(p.err,
            sjis<"ぴよまる  : スイッチがわかんない(T_T) - '--format=xml'\n"
            "ぴよまる  : スイッチがわかんない(T_T) - '--help'\n">);
  EXPECT_EQ(p.firstFile, 2u);
}

TEST(ReadSwitches, JobsFromOneToSixteen) {
  EXPECT_EQ(parse({"-SK"}).settings.jobs, std::nullopt);
  EXPECT_EQ(parse({"--jobs=1"}).settings.jobs, 1);
  EXPECT_EQ(parse({"--jobs=16", "-SK"}).settings.jobs, 16);
  EXPECT_EQ(parse({"--jobs=3", "--jobs=07"}).settings.jobs, 7);  // the last one given stands
  EXPECT_EQ(parse({"--jobs=0016"}).settings.jobs, 16);
  // Signs, blanks and trailing letters are refused because only digits count. The twenty nines
  // would overflow int without the cap in jobsOf, and "--jobs" without '=' does not match the
  // prefix at all.
  for (const char* bad : {"--jobs=0", "--jobs=17", "--jobs=", "--jobs=-2", "--jobs=+2", "--jobs= 2", "--jobs=2x",
                          "--jobs=100", "--jobs", "--jobs=99999999999999999999"}) {
    // The good value after each bad one shows that a refused argument does not stop the reading.
    Parsed p = parse({bad, "--jobs=5"});
    EXPECT_EQ(p.err, std::string(sjis<"ぴよまる  : スイッチがわかんない(T_T) - '">) + bad + "'\n") << bad;
    EXPECT_EQ(p.settings.jobs, 5) << bad;
  }
}

TEST(ReadSwitches, RankColumnRule) {
  EXPECT_EQ(parse({"-RH"}).settings.rankColumn, RankColumn::kBlank);           // no sort keys: no ranks
  EXPECT_EQ(parse({"-RH", "-Snk"}).settings.rankColumn, RankColumn::kBlank);   // first key n
  EXPECT_EQ(parse({"-RH", "-SNk"}).settings.rankColumn, RankColumn::kNumbers);   // only lower-case n
  EXPECT_EQ(parse({"-SK"}).settings.rankColumn, RankColumn::kPlaces);
  // A bare -R passes a zero byte to the lookup, which gives the same column as the default.
  EXPECT_EQ(parse({"-SK", "-R"}).settings.rankColumn, RankColumn::kPlaces);
}

TEST(ReadSwitches, CheckTrimNamesAndTheCountOfUnknownSwitches) {
  Settings settings;
  StringOutputStream err;
  int unrecognised = 0;
  // --checks differs from --check by one letter and must be refused: these two options are
  // compared whole, not by prefix.
  const std::size_t first =
      readSwitches({"--check", "-X", "--trim-names", "--checks", "-", "r.txt", "-Y"}, settings, err, false, &unrecognised);
  // Index 5 is r.txt; unrecognised switches before it still take up their places.
  EXPECT_EQ(first, 5u);
  EXPECT_TRUE(settings.check);
  EXPECT_TRUE(settings.trimNames);
  EXPECT_EQ(unrecognised, 3);  // -X, --checks and -; -Y is a file name
  Settings plain;
  EXPECT_FALSE(plain.check);
  EXPECT_FALSE(plain.trimNames);
}

// Without --jobs, a run reads ahead on three processors or more, with as
// many threads (16 at most), and in turn on fewer.
TEST(DefaultJobs, FollowTheProcessors) {
  // Two is the last count that reads in turn and three the first that reads ahead. Zero falls
  // under the same rule as one and two, and 64 is cut to 16.
  const std::pair<unsigned, int> cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 3}, {15, 15}, {16, 16}, {64, 16}};
  for (const auto& [processors, jobs] : cases) EXPECT_EQ(defaultJobs(processors), jobs) << processors;
}

}  // namespace
}  // namespace piyomaru
