// Runs the built program as a user would, on fixture files, and checks the
// bytes of both streams and the exit status.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/sjis_literal.h"
#include "support/run_program.h"
#include "support/texts.h"

namespace {

using piyomaru::sjis;

using piyomaru::test_support::kPrefix;
using piyomaru::test_support::Outcome;
using piyomaru::test_support::slurp;

// `arguments` is a shell word list; the program runs in the fixtures folder.
Outcome runProgram(const std::string& arguments, const std::string& environment = "LC_ALL=C") {
  return piyomaru::test_support::runShell(PIYOMARU_FIXTURES, std::string("'") + PIYOMARU_BINARY + "' " + arguments,
                                          environment);
}

// Runs with standard output sent where `stdoutTarget` says (a shell
// redirection such as ">/dev/full" or ">&-"); gives the status and stderr.
Outcome runWithStdout(const std::string& arguments, const std::string& stdoutTarget,
                      const std::string& environment = "LC_ALL=C") {
  return piyomaru::test_support::runShell(PIYOMARU_FIXTURES, std::string("'") + PIYOMARU_BINARY + "' " + arguments,
                                          environment, stdoutTarget);
}

TEST(Binary, NoArgumentsGivesBannerNoEntryAnd255) {
  Outcome o = runProgram("");
  EXPECT_EQ(o.status, 255);
  EXPECT_EQ(o.out, "");
  EXPECT_TRUE(o.err.starts_with(piyomaru::test_support::kBanner)) << o.err;
  EXPECT_TRUE(o.err.ends_with(kPrefix + sjis<"だれもいないよぉ(T^T)\n">)) << o.err;
}

TEST(Binary, UnwritableStandardOutputIsReported) {
  struct Case {
    const char* what;
    const char* args;
    const char* target;
    const char* reason;
  } cases[] = {
      {"table to a full disk", "-SK standard.txt", ">/dev/full", "No space left on device"},
      {"table to a closed descriptor", "-SK standard.txt", ">&-", "Bad file descriptor"},
      {"csv to a full disk", "--format=csv standard.txt", ">/dev/full", "No space left on device"},
  };
  for (const Case& c : cases) {
    Outcome o = runWithStdout(c.args, c.target);
    EXPECT_EQ(o.status, 1) << c.what;
    EXPECT_NE(o.err.find(kPrefix + sjis<"標準出力に書き込めなかったよ(T_T): "> + c.reason + "\n" + kPrefix + sjis<"おしまい\n">),
              std::string::npos)
        << c.what << "\n" << o.err;
  }
}

TEST(Binary, ManyRowsToAFullDiskEndQuickly) {
  // A table as large as it can be (32768 owners in one unranked file): the
  // first write fails and the run stops formatting rows for nobody.
  std::string path = ::testing::TempDir() + "/piyomaru_many_" + std::to_string(getpid()) + ".txt";
  {
    std::ofstream file(path, std::ios::binary);
    for (int i = 0; i < 32768; ++i) {
      char line[80];
      std::snprintf(line, sizeof line, "%-16d|%-16s|%-16s|%3d-%3d-%3d|%7d|\n", i, "P", "K", 10, 5, 3, 5000);
      file << line;
    }
  }
  for (const char* target : {">/dev/full", ">&-"}) {
    Outcome o = runWithStdout("-SK '" + path + "'", target);
    EXPECT_EQ(o.status, 1) << target;
    EXPECT_NE(o.err.find(kPrefix + sjis<"並べかえちゅう\n"> + kPrefix + sjis<"標準出力に書き込めなかったよ(T_T): ">), std::string::npos)
        << target << "\n" << o.err;
    EXPECT_TRUE(o.err.ends_with(kPrefix + sjis<"おしまい\n">)) << target;
  }
  std::remove(path.c_str());
}

// Memory that runs out before the run begins (making the argument list, the
// file system, the streams) still gives the out-of-memory report and status 1.
TEST(Binary, OutOfMemoryBeforeTheRunIsReported) {
  for (const char* allocations : {"0", "1", "2"}) {
    Outcome o = piyomaru::test_support::runShell(
        PIYOMARU_FIXTURES, std::string("'") + PIYOMARU_NO_MEMORY_BINARY + "' -SK standard.txt",
        std::string("LC_ALL=C PIYOMARU_TEST_ALLOCATIONS=") + allocations);
    EXPECT_EQ(o.status, 1) << allocations;
    EXPECT_EQ(o.out, "") << allocations;
    EXPECT_EQ(o.err, sjis<"メモリが足りません！: Cannot allocate memory\n">) << allocations;
  }
}

TEST(Binary, HelpAndVersion) {
  Outcome version = runProgram("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "piyomaru " PIYOMARU_VERSION "\n");
  EXPECT_EQ(version.err, "");
  Outcome help = runProgram("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  for (const char* needle : {"-S", "-D", "--format=csv", "--check", "--trim-names", "--jobs=N", "PIYOMARU_ENCODING", "131", "255", "piyomaru.dat"})
    EXPECT_NE(help.out.find(needle), std::string::npos) << needle;
  EXPECT_EQ(runWithStdout("--help", ">/dev/full").status, 1);
  EXPECT_EQ(runWithStdout("--version", ">&-").status, 1);
}

TEST(Binary, FormatCsvAndJsonAreUtf8) {
  Outcome csv = runProgram("-SK --format=csv standard.txt");
  EXPECT_EQ(csv.status, 0);
  EXPECT_TRUE(csv.out.starts_with("rank,owner,pilot,knight,bouts,wins,grade,extra,credits,score,baseScore,winRate,"
                                  "fuguchiri\n"))
      << csv.out;
  // A literal outside sjis<> keeps the source's UTF-8.
  EXPECT_NE(csv.out.find("1,やまだ,KEN,GALAHAD,25,15,12,,34500,4250,1000,"),
            std::string::npos)
      << csv.out;
  Outcome json = runProgram("--format=json standard.txt");
  EXPECT_EQ(json.status, 0);
  EXPECT_TRUE(json.out.starts_with("[")) << json.out;
  EXPECT_NE(json.out.find("\"rank\":null"), std::string::npos) << json.out;
  // Forced UTF-8 on the table stream does not convert the CSV a second time.
  Outcome forced = runProgram("-SK --format=csv standard.txt", "LC_ALL=C PIYOMARU_ENCODING=utf-8");
  EXPECT_EQ(forced.status, 0);
  EXPECT_EQ(forced.out, csv.out);
}

// Each folder under golden/ is one behaviour: "args" holds the command line
// (run in the fixtures folder), "out" and "err" the expected bytes of both
// streams, "status" the exit status.
std::vector<std::string> goldenCases() {
  std::vector<std::string> names;
  std::string list = std::string("ls '") + PIYOMARU_FIXTURES + "/../golden' 2>/dev/null";
  if (FILE* p = popen(list.c_str(), "r")) {
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
      std::string name(line);
      while (!name.empty() && (name.back() == '\n')) name.pop_back();
      if (!name.empty()) names.push_back(name);
    }
    pclose(p);
  }
  return names;
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, OutputMatches) {
  std::string dir = std::string(PIYOMARU_FIXTURES) + "/../golden/" + GetParam() + "/";
  std::string args = slurp(dir + "args");
  while (!args.empty() && args.back() == '\n') args.pop_back();
  Outcome o = runProgram(args);
  EXPECT_EQ(o.status, std::stoi(slurp(dir + "status")));
  EXPECT_EQ(o.out, slurp(dir + "out"));
  EXPECT_EQ(o.err, slurp(dir + "err"));
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, ::testing::ValuesIn(goldenCases()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Golden);

}  // namespace
