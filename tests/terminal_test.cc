// The program on a real pseudo-terminal in a UTF-8 locale: everything it
// writes arrives as UTF-8 and the table's columns line up.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/sjis_literal.h"
#include "support/run_program.h"

namespace {

using piyomaru::sjis;

using piyomaru::test_support::TerminalOutcome;

// The program on a terminal in the fixtures folder, with exactly `environment`.
TerminalOutcome runOnTerminal(std::vector<std::string> args, const std::vector<std::string>& environment) {
  args.insert(args.begin(), PIYOMARU_BINARY);
  return piyomaru::test_support::runOnTerminal(PIYOMARU_FIXTURES, args, environment);
}

// Display columns of a UTF-8 line: half-width katakana and ASCII take one,
// every other character of the table two.
int displayColumns(const std::string& line) {
  int columns = 0;
  for (std::size_t i = 0; i < line.size();) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    unsigned codePoint = c;
    if (length == 3)
      codePoint = ((c & 0x0F) << 12) | ((static_cast<unsigned char>(line[i + 1]) & 0x3F) << 6) |
                  (static_cast<unsigned char>(line[i + 2]) & 0x3F);
    bool halfWidth = length == 1 || (codePoint >= 0xFF61 && codePoint <= 0xFF9F);
    columns += halfWidth ? 1 : 2;
    i += length;
  }
  return columns;
}

std::vector<std::string> lines(const std::string& screen) {
  std::vector<std::string> result;
  std::size_t start = 0;
  for (std::size_t end; (end = screen.find("\r\n", start)) != std::string::npos; start = end + 2)
    result.push_back(screen.substr(start, end - start));
  return result;
}

// Literals outside sjis<> keep the source's UTF-8.
const std::string kClosingUtf8 = "おしまい";
const std::string kYamadaUtf8 = "やまだ";

TEST(Terminal, Utf8LocaleShowsUtf8AndTheColumnsLineUp) {
  TerminalOutcome run = runOnTerminal({"-SKW", "-DW", "standard.txt", "wide.txt", "unranked.txt", "quoted.txt"},
                                  {"LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.screen.find(kClosingUtf8), std::string::npos);
  EXPECT_NE(run.screen.find(kYamadaUtf8), std::string::npos);
  EXPECT_EQ(run.screen.find("\x82\xA8"), std::string::npos);  // no Shift-JIS お left
  int tableLines = 0;
  for (const std::string& line : lines(run.screen)) {
    if (line.empty() || (line[0] != '|' && line[0] != '+')) continue;
    EXPECT_EQ(displayColumns(line), 78) << line;
    ++tableLines;
  }
  EXPECT_GE(tableLines, 10);
}

TEST(Terminal, ShiftJisWhenTheLocaleIsNotUtf8OrWhenForced) {
  for (std::vector<std::string> environment :
       {std::vector<std::string>{"LC_ALL=C"}, std::vector<std::string>{"LC_ALL=C.UTF-8", "PIYOMARU_ENCODING=SJIS"}}) {
    TerminalOutcome run = runOnTerminal({"-SK", "standard.txt"}, environment);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.screen.find(sjis<"おしまい">), std::string::npos) << environment.back();  // code page 932 bytes
    EXPECT_EQ(run.screen.find(kClosingUtf8), std::string::npos) << environment.back();
  }
}

TEST(Terminal, UnknownEncodingIsReportedAndTheLocaleDecides) {
  TerminalOutcome run = runOnTerminal({"-SK", "standard.txt"}, {"LC_ALL=C.UTF-8", "PIYOMARU_ENCODING=latin1"});
  EXPECT_EQ(run.status, 0);
  // "PIYOMARU_ENCODING がわかんない(T_T) - 'latin1'" in UTF-8.
  EXPECT_NE(run.screen.find("PIYOMARU_ENCODING \xE3\x81\x8C\xE3\x82\x8F\xE3\x81\x8B\xE3\x82\x93\xE3\x81\xAA\xE3\x81\x84"
                            "(T_T) - 'latin1'"),
            std::string::npos)
      << run.screen;
  EXPECT_NE(run.screen.find(kClosingUtf8), std::string::npos);
}

TEST(Terminal, Utf8FileNamesInMessages) {
  std::string dir = ::testing::TempDir() + "/piyomaru_names_" + std::to_string(getpid());
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
  std::string path = dir + "/" + kYamadaUtf8 + ".txt";  // a UTF-8 file name
  std::string copy = "cp '" + std::string(PIYOMARU_FIXTURES) + "/standard.txt' '" + path + "'";
  ASSERT_EQ(std::system(copy.c_str()), 0);
  TerminalOutcome run = runOnTerminal({"-SK", path}, {"LC_ALL=C.UTF-8"});
  EXPECT_NE(run.screen.find("\"" + path + "\""), std::string::npos) << run.screen;
  // Redirected, the message is code page 932 throughout: the name too.
  std::string errPath = dir + "/err";
  std::string command = "LC_ALL=C.UTF-8 '" + std::string(PIYOMARU_BINARY) + "' -SK '" + path + "' >/dev/null 2>'" +
                        errPath + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::string err;
  if (FILE* f = std::fopen(errPath.c_str(), "rb")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) err.append(buffer, n);
    std::fclose(f);
  }
  EXPECT_NE(err.find(sjis<"/やまだ.txt\"">), std::string::npos) << err;
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
