// The hand-off on Windows, end to end: piyomaru.exe hands the table to
// piyomaru-export.exe, directly and through a batch file (whose programs
// inherit the segment's handle from cmd.exe), and the rows are those of the
// CSV that piyomaru.exe writes itself.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <windows.h>

#include "platform/process.h"
#include "platform/wide_text.h"

namespace {

namespace fs = std::filesystem;
using piyomaru::ChildOutcome;

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A path the build gives, in full ("/work/..." is on the drive of the
// current folder, Z: under Wine).
std::string builtPath(const char* path) {
  return piyomaru::narrow(fs::absolute(fs::path(path).make_preferred()).wstring());
}

// Runs piyomaru.exe with `arguments` in `dir`; its standard output goes to `out`.
ChildOutcome runPiyomaru(const fs::path& dir, std::vector<std::string> arguments, const fs::path& out) {
  static const std::string program = builtPath(PIYOMARU_BINARY);
  arguments.insert(arguments.begin(), program);
  HANDLE file = ::CreateFileW(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
  HANDLE savedOut = ::GetStdHandle(STD_OUTPUT_HANDLE);
  ::SetStdHandle(STD_OUTPUT_HANDLE, file);
  const fs::path savedDir = fs::current_path();
  fs::current_path(dir);
  // The launcher of the hand-off starts piyomaru.exe itself; the segment it
  // is given is not the one piyomaru.exe hands on.
  ChildOutcome outcome = piyomaru::makeSystemProcessLauncher()->runWithSegment(arguments, std::string(4096, '\0'));
  fs::current_path(savedDir);
  ::SetStdHandle(STD_OUTPUT_HANDLE, savedOut);
  ::CloseHandle(file);
  return outcome;
}

TEST(HandoffWin32, ExportGetsTheTableDirectlyAndThroughABatchFile) {
  const fs::path dir = fs::temp_directory_path() / ("piyomaru-handoff-" + std::to_string(::GetCurrentProcessId()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const char* name : {"standard.txt", "wide.txt", "quoted.txt", "piyomaru.dat"})
    fs::copy_file(fs::path(builtPath(PIYOMARU_EXAMPLES)) / name, dir / name);
  const std::string exporter = builtPath(PIYOMARU_EXPORT_BINARY);
  std::ofstream(dir / "export.bat", std::ios::binary) << "@\"" << exporter << "\" %*\r\n";

  const std::vector<std::string> files = {"quoted.txt", "standard.txt", "wide.txt"};
  auto with = [&](std::vector<std::string> switches) {
    switches.insert(switches.end(), files.begin(), files.end());
    return switches;
  };
  for (const char* sort : {"-SK", "-SA-"}) {
    ChildOutcome csv = runPiyomaru(dir, with({sort, "--format=csv"}), dir / "csv.txt");
    ASSERT_TRUE(csv.started && csv.exited && csv.exitStatus == 0) << csv.error;
    const std::string expected = slurp(dir / "csv.txt");
    EXPECT_GT(std::count(expected.begin(), expected.end(), '\n'), 3) << expected;
    for (const std::string& program : {exporter, std::string("export.bat"), std::string("export")}) {
      ChildOutcome handed = runPiyomaru(dir, with({sort, "-O" + program}), dir / "handed.txt");
      EXPECT_TRUE(handed.started && handed.exited) << program << ": " << handed.error;
      EXPECT_EQ(handed.exitStatus, 0) << program;
      EXPECT_EQ(slurp(dir / "handed.txt"), expected) << program;
    }
  }
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

}  // namespace
