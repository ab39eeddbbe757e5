// piyomaru.exe as a Windows user runs it (here under Wine): the golden cases
// with Windows line ends, and what differs on Windows: '/' switches, drive
// letters and both separators, names the console's code page cannot hold,
// file attributes, the short-name trap, standard output that cannot be
// written.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "core/sjis_literal.h"
#include "input/test_lines.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/texts.h"

namespace {

using piyomaru::sjis;
using piyomaru::test_lines::standardLine;
using piyomaru::test_support::kPrefix;
using piyomaru::test_support::Outcome;
using piyomaru::test_support::runArgs;
using piyomaru::test_support::slurp;

// Text as every Windows console program writes it: each LF as CR LF.
std::string withCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

bool everyLineEndIsCrLf(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  return true;
}

// The words of a golden case's command line, as the shell would split them
// (blanks, and '...' quoting); a wildcard reaches the program unexpanded, as
// cmd.exe hands it over.
std::vector<std::string> shellWords(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (char c : line) {
    if (quoted) {
      if (c == '\'') {
        quoted = false;
      } else {
        word += c;
      }
    } else if (c == '\'') {
      quoted = inWord = true;
    } else if (c == ' ' || c == '\n') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

Outcome piyomaru(const std::string& dir, std::vector<std::string> args,
                 const std::vector<std::string>& environment = {}) {
  args.insert(args.begin(), PIYOMARU_BINARY);
  return runArgs(dir, args, environment);
}

std::vector<std::string> goldenCases() {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(PIYOMARU_FIXTURES) + "/../golden", error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class Golden : public ::testing::TestWithParam<std::string> {};

// The same bytes as on Linux but for the line ends; the shell's wildcards
// are the program's own here, which reads the matches in the same order.
TEST_P(Golden, OutputMatchesWithCrLfLineEnds) {
  const std::string dir = std::string(PIYOMARU_FIXTURES) + "/../golden/" + GetParam() + "/";
  Outcome o = piyomaru(PIYOMARU_FIXTURES, shellWords(slurp(dir + "args")));
  EXPECT_EQ(o.status, std::stoi(slurp(dir + "status")));
  EXPECT_EQ(o.out, withCrLf(slurp(dir + "out")));
  EXPECT_EQ(o.err, withCrLf(slurp(dir + "err")));
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, ::testing::ValuesIn(goldenCases()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

class WindowsRun : public piyomaru::ScratchDirTest {
 protected:
  std::string reading(const std::string& name) { return kPrefix + sjis<"読み込み中 -> \""> + name + "\"\r\n"; }

  // The folder as Windows names it ("C:\users\...\piyomaru-test-...").
  std::string windowsPath() {
    wchar_t full[MAX_PATH];
    const std::wstring wide = std::filesystem::path(dir_).wstring();
    const DWORD n = ::GetFullPathNameW(wide.c_str(), MAX_PATH, full, nullptr);
    return std::filesystem::path(std::wstring(full, n)).string();
  }

  void setAttributes(const std::string& name, DWORD attributes) {
    ASSERT_TRUE(::SetFileAttributesW(std::filesystem::path(dir_ + "/" + name).wstring().c_str(), attributes));
  }
};

TEST_F(WindowsRun, SlashBeginsASwitch) {
  write("r.txt", standardLine("A", "P", "K") + standardLine("B", "P", "K"));
  Outcome o = piyomaru(dir_, {"/t", "/SN-", "/X", "r.txt"});
  EXPECT_EQ(o.status, 1);  // the unknown switch
  EXPECT_EQ(o.out.find("+-"), std::string::npos);
  EXPECT_LT(o.out.find("|B "), o.out.find("|A "));
  EXPECT_NE(o.err.find(kPrefix + sjis<"スイッチがわかんない(T_T) - '/X'\r\n">), std::string::npos) << o.err;
}

TEST_F(WindowsRun, NamesOutsideCodePage932AreFoundAndShownWithQuestionMarks) {
  // "리그" has no code page 932 form; "結果" has.
  const std::string name = "\xEB\xA6\xAC\xEA\xB7\xB8\xE7\xB5\x90\xE6\x9E\x9C.txt";
  const std::u8string u8name(name.begin(), name.end());
  std::ofstream(std::filesystem::path(dir_) / u8name, std::ios::binary) << standardLine("A", "P", "K");
  const std::string shown = std::string("??") + sjis<"結果.txt">;
  Outcome named = piyomaru(dir_, {"-SK", name});
  EXPECT_EQ(named.status, 0);
  EXPECT_NE(named.err.find(reading(shown)), std::string::npos) << named.err;
  EXPECT_NE(named.out.find("|A "), std::string::npos);
  Outcome matched = piyomaru(dir_, {"-SK", "*.txt"});
  EXPECT_NE(matched.err.find(reading(shown)), std::string::npos) << matched.err;
  Outcome missing = piyomaru(dir_, {"\xEB\xA6\xAC.txt"});
  EXPECT_NE(missing.err.find(kPrefix + sjis<"ふぁいるが開けないよ(T_T) - \"?.txt\": No such file or directory\r\n">),
            std::string::npos)
      << missing.err;
}

TEST_F(WindowsRun, WildcardsFindHiddenAndReadOnlyFilesButNotSystemFilesOrShortNames) {
  write("hidden.txt", standardLine("H", "P", "K"));
  write("readonly.txt", standardLine("R", "P", "K"));
  write("system.txt", standardLine("S", "P", "K"));
  write("a.txtx", standardLine("X", "P", "K"));  // its short name A~1.TXT would match *.txt
  std::filesystem::create_directory(dir_ + "/dir.txt");
  setAttributes("hidden.txt", FILE_ATTRIBUTE_HIDDEN);
  setAttributes("readonly.txt", FILE_ATTRIBUTE_READONLY);
  setAttributes("system.txt", FILE_ATTRIBUTE_SYSTEM);
  Outcome o = piyomaru(dir_, {"*.txt"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, piyomaru::test_support::kBanner.substr(0, piyomaru::test_support::kBanner.size() - 2) + "\r\n\r\n" +
                       kPrefix + sjis<"環境ふぁいるがないよん\r\n"> + reading("hidden.txt") + reading("readonly.txt") +
                       kPrefix + sjis<"おしまい\r\n">);
  // A system file is still read when it is named.
  Outcome named = piyomaru(dir_, {"system.txt"});
  EXPECT_NE(named.out.find("|S "), std::string::npos);
  setAttributes("readonly.txt", FILE_ATTRIBUTE_NORMAL);  // so that the folder can be removed
}

TEST_F(WindowsRun, DriveLettersAndBothSeparators) {
  std::filesystem::create_directory(dir_ + "/league");
  write("league/week1.txt", standardLine("A", "P", "K"));
  const std::string folder = windowsPath();  // such as C:\users\me\Temp\piyomaru-test-1
  ASSERT_GE(folder.size(), 3u);
  ASSERT_EQ(folder[1], ':');
  const std::string drive = folder.substr(0, 2);
  const std::vector<std::string> paths = {
      folder + "\\league\\week1.txt",           // absolute
      folder + "/league\\*.txt",                // both separators, a wildcard
      drive + "league\\week1.txt",              // the drive's current directory (this folder)
      drive + "league/w*.TXT",                  // the same with a pattern
      folder.substr(2) + "\\league\\week1.txt"  // the current drive's root
  };
  for (const std::string& path : paths) {
    Outcome o = piyomaru(dir_, {"-SK", path});
    EXPECT_EQ(o.status, 0) << path;
    EXPECT_NE(o.out.find("|A "), std::string::npos) << path;
    const std::string shown = path.find('*') == std::string::npos
                                  ? path
                                  : path.substr(0, path.find_last_of("\\/") + 1) + "week1.txt";
    EXPECT_NE(o.err.find(reading(shown)), std::string::npos) << o.err;
  }
  // The host settings file is looked for in the drive and directory of the environment file.
  write("league/kankyou.dtf", "");
  Outcome host = piyomaru(dir_, {"-E" + drive + "league\\none.dat", "-SK", drive + "league\\week1.txt"});
  EXPECT_NE(host.err.find(kPrefix + sjis<"読み込み中 -> QZ713設定ファイル"> + "\"" + drive + "league\\kankyou.dtf\""),
            std::string::npos)
      << host.err;
}

// NUL, CON and their kind show the attributes of a file but are devices: a
// fixed name that names one never opens; named as a result file, a device is
// read as written (as /dev/stdin is on Linux), and found by no wildcard.
TEST_F(WindowsRun, DeviceNamesAreNoEnvironmentFile) {
  write("r.txt", standardLine("A", "P", "K"));
  for (const char* device : {"NUL", "CON", "nul.dat", "COM1"}) {
    Outcome o = piyomaru(dir_, {std::string("-E") + device, "-SK", "r.txt"});
    EXPECT_EQ(o.status, 0) << device;
    EXPECT_EQ(o.err.find(sjis<"環境ふぁいる\"">), std::string::npos) << device << o.err;
    EXPECT_NE(o.err.find(kPrefix + sjis<"環境ふぁいるがないよん\r\n">), std::string::npos) << device << o.err;
  }
  Outcome named = piyomaru(dir_, {"-SK", "NUL", "r.txt"});
  EXPECT_EQ(named.status, 0);
  EXPECT_NE(named.err.find(reading("NUL") + reading("r.txt")), std::string::npos) << named.err;
}

// A file that another program holds without sharing: the Win32 error's
// errno and its C-locale text, as on Linux.
TEST_F(WindowsRun, ReasonsAreTheCLocaleTextsOfTheirErrno) {
  write("r.txt", standardLine("A", "P", "K"));
  write("held.txt", standardLine("H", "P", "K"));
  HANDLE held = ::CreateFileW(std::filesystem::path(dir_ + "/held.txt").wstring().c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::filesystem::create_directory(dir_ + "/sub");
  Outcome o = piyomaru(dir_, {"-SK", "held.txt", "missing.txt", "sub", "r.txt"});
  ::CloseHandle(held);
  EXPECT_EQ(o.status, 1);
  const auto cannotOpen = [](const std::string& name, const std::string& reason) {
    return kPrefix + sjis<"ふぁいるが開けないよ(T_T) - \""> + name + "\": " + reason + "\r\n";
  };
  EXPECT_NE(o.err.find(cannotOpen("missing.txt", "No such file or directory") + cannotOpen("sub", "Is a directory")),
            std::string::npos)
      << o.err;
  EXPECT_NE(o.err.find(cannotOpen("held.txt", "Permission denied")), std::string::npos) << o.err;
  EXPECT_NE(o.out.find("|A "), std::string::npos);
}

TEST_F(WindowsRun, UnwritableStandardOutputIsReported) {
  write("r.txt", standardLine("A", "P", "K"));
  struct Case {
    std::string target;  // "" for none at all
    std::string reason;
  } cases[] = {{"", "Bad file descriptor"}, {"Z:\\dev\\full", "No space left on device"}};
  for (const Case& c : cases) {
    if (!c.target.empty()) {
      // A full disk that only Wine can give (Linux's /dev/full on drive Z:).
      HANDLE full = ::CreateFileW(L"Z:\\dev\\full", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
      if (full == INVALID_HANDLE_VALUE) {
        std::cout << "no full disk to write to here\n";
        continue;
      }
      ::CloseHandle(full);
    }
    Outcome o = piyomaru::test_support::runArgsWithStdout(dir_, {PIYOMARU_BINARY, "-SK", "r.txt"}, c.target);
    EXPECT_EQ(o.status, 1) << c.target;
    EXPECT_NE(o.err.find(kPrefix + sjis<"標準出力に書き込めなかったよ(T_T): "> + c.reason + "\r\n"), std::string::npos)
        << o.err;
  }
}

TEST_F(WindowsRun, EveryFormatHasCrLfLineEndsAndRedirectedStreamsKeepTheirEncoding) {
  write("r.txt", standardLine(sjis<"やまだ">, "P", "K"));
  for (const char* format : {"--format=csv", "--format=json", "--format=markdown", "--format=html"}) {
    Outcome o = piyomaru(dir_, {format, "r.txt"});
    EXPECT_EQ(o.status, 0) << format;
    EXPECT_NE(o.out.find("\r\n"), std::string::npos) << format;
    EXPECT_TRUE(everyLineEndIsCrLf(o.out)) << format;
    EXPECT_NE(o.out.find("\xE3\x82\x84\xE3\x81\xBE\xE3\x81\xA0"), std::string::npos) << format;  // やまだ in UTF-8
  }
  Outcome table = piyomaru(dir_, {"r.txt"});
  EXPECT_NE(table.out.find(std::string("|") + sjis<"やまだ">), std::string::npos);
  Outcome utf8 = piyomaru(dir_, {"r.txt"}, {"PIYOMARU_ENCODING=utf-8"});
  EXPECT_NE(utf8.out.find("|\xE3\x82\x84\xE3\x81\xBE\xE3\x81\xA0"), std::string::npos);
  EXPECT_NE(utf8.err.find("\xE3\x81\x8A\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x84\r\n"), std::string::npos);  // おしまい
}

// The title, like every argument, comes from the wide command line whatever
// the code page, and is taken into Shift-JIS as names are.
TEST(WindowsTitle, ComesFromTheWideCommandLine) {
  Outcome md = piyomaru(PIYOMARU_FIXTURES, {"-SK", "--format=markdown", "--title=QZ71 \xE6\x98\xA5 #1", "standard.txt"});
  EXPECT_EQ(md.status, 0);
  EXPECT_TRUE(md.out.starts_with("# QZ71 \xE6\x98\xA5 \\#1\r\n\r\n| ")) << md.out;  // 春
}

// Before the run's streams exist and inside the run: the same report.
TEST(WindowsOutOfMemory, IsReportedAsOnLinux) {
  for (const char* allocations : {"0", "1", "2", "40"}) {
    Outcome o = runArgs(PIYOMARU_FIXTURES, {PIYOMARU_NO_MEMORY_BINARY, "-SK", "standard.txt"},
                        {std::string("PIYOMARU_TEST_ALLOCATIONS=") + allocations});
    EXPECT_EQ(o.status, 1) << allocations;
    EXPECT_EQ(o.out, "") << allocations;
    const std::string report = sjis<"メモリが足りません！: Cannot allocate memory\r\n">;
    ASSERT_GE(o.err.size(), report.size()) << allocations;
    EXPECT_EQ(o.err.substr(o.err.size() - report.size()), report) << allocations;
  }
}

TEST(WindowsHelp, SaysThatThePatternsAreThePrograms) {
  Outcome o = piyomaru(".", {"--help"}, {"PIYOMARU_ENCODING=sjis"});
  EXPECT_EQ(o.status, 0);
  EXPECT_NE(o.out.find(sjis<"cmd.exe はワイルドカードを展開しないので">), std::string::npos);
  EXPECT_EQ(o.out.find("-Osh"), std::string::npos);
  Outcome utf8 = piyomaru(".", {"--version"}, {"PIYOMARU_ENCODING=utf-8"});
  EXPECT_EQ(utf8.out, "piyomaru " PIYOMARU_VERSION "\r\n");
  // Redirected without a console, --help follows the system's code page
  // (1252 under Wine in a UTF-8 locale), not the locale: Shift-JIS.
  Outcome system = piyomaru(".", {"--help"}, {"LC_ALL=C.UTF-8"});
  EXPECT_EQ(system.out, o.out);
}

}  // namespace
