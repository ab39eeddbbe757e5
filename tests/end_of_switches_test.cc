// "--" ends the switches: file names that a shell's * gave, and that begin
// with '-', are read as result files and never taken for switches.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/sjis_literal.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/texts.h"

namespace {

using piyomaru::sjis;

using namespace piyomaru::test_support;

// The program in `dir` with `args`, in `locale`.
Outcome runIn(const std::string& dir, std::vector<std::string> args, const std::string& locale = "C") {
  args.insert(args.begin(), PIYOMARU_BINARY);
  return runArgs(dir, args, {"LC_ALL=" + locale});
}

const std::string kRow = "| 1 |OWNER         |PILOT           |KNIGHT          | 25 1512--|34500|4250|\n";

// A folder as someone may leave it: a file named like the O switch, a shell
// script named "2" (sh would run it as "sh 2 <last index> 1995"), a result
// file. Without "--" the shell's names are switches on Linux
// (end_of_switches_posix_test.cc).
class EndOfSwitches : public ::testing::Test {
 protected:
  void SetUp() override {
    spill(dir / "-Osh", "not a result file\n");
    spill(dir / "2", "touch started\n");
    spill(dir / "r.txt", kRow);
  }
  bool started() const { return std::filesystem::exists(dir / "started"); }
  std::string reading(const std::string& name) const {
    return kPrefix + sjis<"読み込み中 -> \""> + name + "\"" + kLineEnd;
  }
  ScratchFolder dir;
};

TEST_F(EndOfSwitches, NamesAfterItAreResultFiles) {
  const std::string noDoubleHyphen =
      kPrefix + sjis<"ふぁいるが開けないよ(T_T) - \"--\": No such file or directory"> + kLineEnd;
  struct Case {
    std::vector<std::string> args;
    std::string messages;  // what the reading says, in order
    int status;
  } cases[] = {
      // What `piyomaru -SK -- *` is given.
      {{"-SK", "--", "-Osh", "2", "r.txt"}, reading("-Osh") + reading("2") + reading("r.txt"), 0},
      // The pattern quoted: piyomaru expands it.
      {{"-SK", "*"}, reading("-Osh") + reading("2") + reading("r.txt"), 0},
      // A second "--" is a file name, here of no file.
      {{"-SK", "--", "-Osh", "--", "r.txt"}, reading("-Osh") + noDoubleHyphen + reading("r.txt"), 1},
  };
  for (const Case& c : cases) {
    Outcome o = runIn(dir.path(), c.args);
    EXPECT_EQ(o.status, c.status) << c.args[1] << "\n" << o.err;
    EXPECT_FALSE(started()) << c.args[1];
    EXPECT_NE(o.out.find("|OWNER"), std::string::npos) << c.args[1];
    EXPECT_NE(o.err.find(c.messages), std::string::npos) << c.args[1] << "\n" << o.err;
    EXPECT_EQ(o.err.find(sjis<"スイッチがわかんない">), std::string::npos) << o.err;
  }
}

TEST_F(EndOfSwitches, AloneItEndsTheSwitchesAndNamesNoFile) {
  Outcome o = runIn(dir.path(), {"-SK", "--"});
  EXPECT_EQ(o.status, 255);
  EXPECT_EQ(o.err.find(sjis<"スイッチがわかんない">), std::string::npos) << o.err;
  spill(dir / "--help", kRow);
  Outcome help = runIn(dir.path(), {"--", "--help"});
  EXPECT_EQ(help.status, 0) << help.err;
  EXPECT_NE(help.err.find(reading("--help")), std::string::npos) << help.err;
}

}  // namespace
