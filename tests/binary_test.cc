// Runs the built program as a user would, on fixture files, and checks the
// bytes of both streams and the exit status.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// `arguments` is a shell word list; the program runs in the fixtures folder.
Outcome runProgram(const std::string& arguments, const std::string& redirections = "") {
  // A folder of its own, so that tests running side by side never share files.
  std::string pattern = ::testing::TempDir() + "/piyomaru_XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  std::string dir = mkdtemp(name.data()) ? std::string(name.data()) : ::testing::TempDir();
  std::string outPath = dir + "/out", errPath = dir + "/err";
  std::string command = std::string("cd '") + PIYOMARU_FIXTURES + "' && LC_ALL=C '" + PIYOMARU_BINARY + "' " +
                        arguments + " >'" + outPath + "' 2>'" + errPath + "' </dev/null " + redirections;
  int raw = std::system(command.c_str());
  Outcome o{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(outPath), slurp(errPath)};
  std::remove(outPath.c_str());
  std::remove(errPath.c_str());
  rmdir(dir.c_str());
  return o;
}

const std::string kPrefix = "ぴよまる  : ";

TEST(Binary, NoArgumentsGivesBannerNoEntryAnd255) {
  Outcome o = runProgram("");
  EXPECT_EQ(o.status, 255);
  EXPECT_EQ(o.out, "");
  std::string banner = "らんきんぐ管理ぷろぐらむ \"ぴよまる\"ver.1.23 95/02/19 ぽんたろ\n\n";
  EXPECT_TRUE(o.err.starts_with(banner)) << o.err;
  EXPECT_TRUE(o.err.ends_with(kPrefix + "だれもいないよぉ(T^T)\n")) << o.err;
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
