// The Windows process launcher, for real: the test program starts copies of
// itself (a test selected through GTEST_FILTER in the environment), batch
// files and cmd.exe, and looks at what they were given.

#include "platform/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <windows.h>
#include <shellapi.h>

#include "platform/wide_text.h"
#include "platform/windows_launch.h"

namespace piyomaru {
namespace {

namespace fs = std::filesystem;

// A segment whose every byte depends on its position.
std::string patternSegment() {
  std::string segment(65536, '\0');
  for (std::size_t i = 0; i < segment.size(); ++i) segment[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return segment;
}

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void spit(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

fs::path thisProgram() {
  wchar_t path[MAX_PATH];
  const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  return fs::path(std::wstring(path, n));
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Sets an environment variable for the test's length (empty: unset).
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name), had_(std::getenv(name) != nullptr) {
    if (had_) old_ = std::getenv(name);
    set(value.empty() ? nullptr : value.c_str());
  }
  ~ScopedVariable() { set(had_ ? old_.c_str() : nullptr); }

 private:
  // Both the C runtime's copy and the process's own, which a child inherits.
  void set(const char* value) {
    ::SetEnvironmentVariableW(widen(name_).c_str(), value ? widen(value).c_str() : nullptr);
    ::_putenv((name_ + "=" + (value ? value : "")).c_str());
  }
  std::string name_;
  bool had_;
  std::string old_;
};

class WindowsProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("piyomaru-process-" + std::to_string(::GetCurrentProcessId()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  static ChildOutcome launch(const std::vector<std::string>& argv, const std::string& segment = patternSegment()) {
    return makeSystemProcessLauncher()->runWithSegment(argv, segment);
  }

  // Runs a copy of this program with only `test` selected; its standard
  // output (the test's report) goes to `report`.
  // With `oddStandardHandles`, its standard input is invalid and its
  // standard error is its standard output, the same handle.
  ChildOutcome launchChildTest(const std::string& test, const fs::path& report, std::vector<std::string> argv = {},
                               bool oddStandardHandles = false) {
    ScopedVariable filter("GTEST_FILTER", "WindowsProcessChild.DISABLED_" + test);
    ScopedVariable disabled("GTEST_ALSO_RUN_DISABLED_TESTS", "1");
    ScopedVariable crashes("GTEST_CATCH_EXCEPTIONS", "0");
    ScopedVariable where("PIYOMARU_TEST_REPORT", narrow((dir_ / "child-report.txt").wstring()));
    if (argv.empty()) argv.push_back(narrow(thisProgram().wstring()));
    HANDLE file = ::CreateFileW(report.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    HANDLE savedIn = ::GetStdHandle(STD_INPUT_HANDLE);
    HANDLE savedOut = ::GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE savedErr = ::GetStdHandle(STD_ERROR_HANDLE);
    ::SetStdHandle(STD_OUTPUT_HANDLE, file);
    if (oddStandardHandles) {
      ::SetStdHandle(STD_INPUT_HANDLE, INVALID_HANDLE_VALUE);
      ::SetStdHandle(STD_ERROR_HANDLE, file);
    }
    ChildOutcome outcome = launch(argv);
    ::SetStdHandle(STD_INPUT_HANDLE, savedIn);
    ::SetStdHandle(STD_OUTPUT_HANDLE, savedOut);
    ::SetStdHandle(STD_ERROR_HANDLE, savedErr);
    ::CloseHandle(file);
    return outcome;
  }

  fs::path dir_;
};

// What a child test writes for its parent to read.
void report(const std::string& text) { spit(environment("PIYOMARU_TEST_REPORT"), text); }

// -- The children -----------------------------------------------------------

struct HandleEntry {
  void* object;
  ULONG_PTR processId;
  ULONG_PTR handle;
  ULONG access;
  USHORT backTrace;
  USHORT type;
  ULONG attributes;
  ULONG reserved;
};
struct HandleTable {
  ULONG_PTR count;
  ULONG_PTR reserved;
  HandleEntry entries[1];
};

// Every handle this process holds, from the system's handle table.
std::vector<HANDLE> handlesOfThisProcess() {
  using Query = LONG(NTAPI*)(ULONG, void*, ULONG, ULONG*);
  auto query = reinterpret_cast<Query>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  std::vector<HANDLE> handles;
  if (!query) return handles;
  constexpr ULONG kSystemExtendedHandleInformation = 64;
  std::vector<ULONG_PTR> buffer(1 << 16);
  ULONG needed = 0;
  LONG status;
  while ((status = query(kSystemExtendedHandleInformation, buffer.data(),
                         static_cast<ULONG>(buffer.size() * sizeof(ULONG_PTR)), &needed)) ==
         static_cast<LONG>(0xC0000004))  // STATUS_INFO_LENGTH_MISMATCH
    buffer.resize(buffer.size() * 2);
  if (status != 0) return handles;
  const auto* table = reinterpret_cast<const HandleTable*>(buffer.data());
  for (ULONG_PTR i = 0; i < table->count; ++i)
    if (table->entries[i].processId == ::GetCurrentProcessId())
      handles.push_back(reinterpret_cast<HANDLE>(table->entries[i].handle));
  return handles;
}

TEST(WindowsProcessChild, DISABLED_CannotWriteTheSegmentAndInheritsNothingElse) {
  const std::string number = environment(kSegmentFdVariable);
  ASSERT_FALSE(number.empty());
  HANDLE segment = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::stoull(number)));

  // Reading works, and the bytes are the parent's.
  const char* view = static_cast<const char*>(::MapViewOfFile(segment, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(std::string(view, 65536) == patternSegment());

  // Every way to write fails: a writable view, making the view writable,
  // a duplicate of the handle that may write.
  void* writableView = ::MapViewOfFile(segment, FILE_MAP_WRITE, 0, 0, 0);
  DWORD error = ::GetLastError();
  EXPECT_EQ(writableView, nullptr);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  DWORD oldProtection = 0;
  EXPECT_FALSE(::VirtualProtect(const_cast<char*>(view), 4096, PAGE_READWRITE, &oldProtection));
  HANDLE writable = nullptr;
  const BOOL duplicated =
      ::DuplicateHandle(::GetCurrentProcess(), segment, ::GetCurrentProcess(), &writable, FILE_MAP_WRITE, FALSE, 0);
  error = ::GetLastError();
  EXPECT_FALSE(duplicated);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ::UnmapViewOfFile(view);

  // The inheritable handles this process holds are the ones it inherited:
  // its standard handles and the segment, nothing of the parent's.
  std::set<HANDLE> inherited;
  const std::vector<HANDLE> all = handlesOfThisProcess();
  ASSERT_FALSE(all.empty());
  for (HANDLE handle : all) {
    DWORD flags = 0;
    if (::GetHandleInformation(handle, &flags) && (flags & HANDLE_FLAG_INHERIT)) inherited.insert(handle);
  }
  std::set<HANDLE> own{segment};
  for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
    if (HANDLE h = ::GetStdHandle(which); h && h != INVALID_HANDLE_VALUE) own.insert(h);
  EXPECT_EQ(inherited, own);
  std::ostringstream listing;
  for (HANDLE handle : inherited) listing << reinterpret_cast<std::uintptr_t>(handle) << "\n";
  report(listing.str());
}

TEST(WindowsProcessChild, DISABLED_ReportsItsArguments) {
  // Both readings of the command line: the system's and the C runtime's.
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  ASSERT_NE(wide, nullptr);
  std::string text;
  for (int i = 0; i < count; ++i) text += "[" + narrow(wide[i]) + "]";
  ::LocalFree(wide);
  text += "\n";
  for (int i = 0; i < __argc; ++i) text += std::string("[") + __argv[i] + "]";
  report(text + "\n" + narrow(::GetCommandLineW()));
}

TEST(WindowsProcessChild, DISABLED_Crashes) {
  // Ends as an exception nobody handles does, without a debugger being called.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  ::SetUnhandledExceptionFilter([](EXCEPTION_POINTERS*) -> LONG { return EXCEPTION_EXECUTE_HANDLER; });
  *static_cast<volatile int*>(nullptr) = 1;
}

// -- The parents ------------------------------------------------------------

TEST_F(WindowsProcess, ChildCannotWriteTheSegmentAndInheritsOnlyItsOwnHandles) {
  // Handles of this program that a careless launch would pass on.
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE event = ::CreateEventW(&inheritable, TRUE, FALSE, nullptr);
  HANDLE file = ::CreateFileW((dir_ / "stray.txt").c_str(), GENERIC_WRITE, 0, &inheritable, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(event, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // A stale value of the variable must not reach the child either.
  ScopedVariable stale(kSegmentFdVariable, "99");

  // Once as the standard handles come, once with an invalid one and two
  // that are the same handle: each goes to the child once, an invalid one never.
  for (const bool odd : {false, true}) {
    const fs::path out = dir_ / "child.txt";
    ChildOutcome outcome = launchChildTest("CannotWriteTheSegmentAndInheritsNothingElse", out, {}, odd);
    ASSERT_TRUE(outcome.started) << outcome.error;
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exitStatus, 0) << slurp(out);
    EXPECT_NE(slurp(out).find("[  PASSED  ] 1 test"), std::string::npos) << slurp(out);
    // The child listed its inheritable handles: the segment and its standard handles.
    const std::string listing = slurp(dir_ / "child-report.txt");
    EXPECT_FALSE(listing.empty());
    EXPECT_EQ(listing.find(std::to_string(reinterpret_cast<std::uintptr_t>(event)) + "\n"), std::string::npos);
    if (odd) {
      EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 2) << listing;
    }
  }
  ::CloseHandle(event);
  ::CloseHandle(file);
}

TEST_F(WindowsProcess, HandedSegmentIsReadThroughItsHandleAlone) {
  std::string segment, error;
  auto read = [&](const char* text) {
    error.clear();
    return readHandedSegment(text, 65536, &segment, &error);
  };
  EXPECT_FALSE(read(nullptr));
  EXPECT_EQ(error, "PIYOMARU_SEGMENT_FD is not set: run me through piyomaru -O");
  EXPECT_FALSE(read("x1"));
  EXPECT_EQ(error, "PIYOMARU_SEGMENT_FD 'x1' is not a handle number");
  EXPECT_FALSE(read(""));
  EXPECT_EQ(error, "PIYOMARU_SEGMENT_FD '' is not a handle number");

  // A handle of another kind of object, and a mapping that is too short.
  HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const std::string eventText = std::to_string(reinterpret_cast<std::uintptr_t>(event));
  EXPECT_FALSE(read(eventText.c_str()));
  EXPECT_TRUE(error.starts_with("cannot map the segment of handle " + eventText + ": ")) << error;
  ::CloseHandle(event);
  HANDLE small = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr);
  EXPECT_FALSE(read(std::to_string(reinterpret_cast<std::uintptr_t>(small)).c_str()));
  EXPECT_EQ(error, "the segment is 4096 bytes long, not 65536");
  ::CloseHandle(small);

  // A mapping that may only be read, as piyomaru hands it over.
  HANDLE mapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 65536, nullptr);
  char* view = static_cast<char*>(::MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  const std::string pattern = patternSegment();
  std::copy(pattern.begin(), pattern.end(), view);
  ::UnmapViewOfFile(view);
  HANDLE readOnly = nullptr;
  ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), mapping, ::GetCurrentProcess(), &readOnly, FILE_MAP_READ,
                                FALSE, 0));
  EXPECT_TRUE(read(std::to_string(reinterpret_cast<std::uintptr_t>(readOnly)).c_str())) << error;
  EXPECT_TRUE(segment == pattern);
  ::CloseHandle(readOnly);
  ::CloseHandle(mapping);
}

TEST_F(WindowsProcess, ArgumentsComeBackExactly) {
  // The quoting, through the system's own reading of a command line.
  const std::vector<std::string> argv = {
      "C:\\my tools\\reader.exe", "2", "719", "1995", "", "a b", "tab\there", "a\"b", "back\\slash\\", "a\\\"b",
      "trailing space\\", "\\\\server\\share\\", "\"", "\\\"", "ぴよまる ランキング",
  };
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(widen(windowsCommandLine(argv)).c_str(), &count);
  ASSERT_NE(wide, nullptr);
  std::vector<std::string> back;
  for (int i = 0; i < count; ++i) back.push_back(narrow(wide[i]));
  ::LocalFree(wide);
  EXPECT_EQ(back, argv);

  // A real child in a folder whose name has a blank, started by a name
  // without its extension, found through PATH.
  fs::create_directories(dir_ / "my tools");
  fs::copy_file(thisProgram(), dir_ / "my tools" / "reader.exe");
  ScopedVariable path("PATH", narrow((dir_ / "my tools").wstring()) + ";" + environment("PATH"));
  ChildOutcome outcome = launchChildTest("ReportsItsArguments", dir_ / "child.txt", {"reader", "2", "719", "1995"});
  ASSERT_TRUE(outcome.started) << outcome.error;
  EXPECT_EQ(outcome.exitStatus, 0) << slurp(dir_ / "child.txt");
  const std::string seen = slurp(dir_ / "child-report.txt");
  EXPECT_TRUE(seen.starts_with("[reader][2][719][1995]\n[reader][2][719][1995]\n\"reader\" 2 719 1995")) << seen;
}

TEST_F(WindowsProcess, BatchFileFoundThroughPathRunsThroughComspec) {
  fs::create_directories(dir_ / "bin");
  // The .bat comes before the .cmd of the same name, and the batch file sees
  // its arguments and the segment's handle.
  spit(dir_ / "bin" / "probe.bat",
       "@echo off\r\n"
       "echo [%~nx0] [%1] [%2] [%3] [%PIYOMARU_SEGMENT_FD%]> \"%~dp0ran.txt\"\r\n"
       "exit /b 4\r\n");
  spit(dir_ / "bin" / "probe.cmd", "@echo cmd> \"%~dp0ran.txt\"\r\n");
  ScopedVariable path("PATH", narrow((dir_ / "bin").wstring()) + ";" + environment("PATH"));
  ChildOutcome outcome = launch({"probe", "2", "0", "1995"});
  ASSERT_TRUE(outcome.started) << outcome.error;
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.exitStatus, 4);
  const std::string ran = slurp(dir_ / "bin" / "ran.txt");
  EXPECT_TRUE(ran.starts_with("[probe.bat] [2] [0] [1995] [")) << ran;
  EXPECT_EQ(ran.find("[]"), std::string::npos) << "PIYOMARU_SEGMENT_FD is set: " << ran;

  // The interpreter is the one COMSPEC names, and its command line is
  // COMSPEC /d /s /c ""PROGRAM" 2 N 1995" with the batch file's full name.
  fs::copy_file(thisProgram(), dir_ / "interpreter.exe");
  const std::string interpreter = narrow((dir_ / "interpreter.exe").wstring());
  ScopedVariable comspec("COMSPEC", interpreter);
  outcome = launchChildTest("ReportsItsArguments", dir_ / "child.txt", {"probe", "2", "0", "1995"});
  ASSERT_TRUE(outcome.started) << outcome.error;
  const std::string seen = slurp(dir_ / "child-report.txt");
  const std::string bat = narrow((dir_ / "bin" / "probe.bat").wstring());
  EXPECT_TRUE(seen.ends_with("\n\"" + interpreter + "\" /d /s /c \"\"" + bat + "\" 2 0 1995\"")) << seen;
}

TEST_F(WindowsProcess, BatchFileWhoseNameCmdWouldReadIsNotStarted) {
  // '|', '<', '>' and '"' cannot be in a file's name; the others can.
  for (const std::string name : {"a&b.bat", "100%.cmd", "up^.bat", "bang!.bat"}) {
    const fs::path bat = dir_ / fs::u8path(name);
    spit(bat, "@echo ran> \"%~dp0ran.txt\"\r\n");
    ChildOutcome outcome = launch({narrow(bat.wstring()), "2", "0", "1995"});
    EXPECT_FALSE(outcome.started) << name;
    const char hazard = batchNameHazard(name);
    EXPECT_EQ(outcome.error, std::string("the batch file's name holds '") + hazard + "', which cmd.exe would read")
        << name;
  }
  EXPECT_FALSE(fs::exists(dir_ / "ran.txt"));
  // A folder's name counts too: cmd.exe reads the whole path.
  fs::create_directories(dir_ / "R&D");
  spit(dir_ / "R&D" / "run.bat", "@echo ran> \"%~dp0ran.txt\"\r\n");
  ChildOutcome outcome = launch({narrow((dir_ / "R&D" / "run.bat").wstring())});
  EXPECT_FALSE(outcome.started);
  EXPECT_FALSE(fs::exists(dir_ / "R&D" / "ran.txt"));
}

TEST_F(WindowsProcess, HowTheChildEndedOrWhyItDidNotStart) {
  spit(dir_ / "three.bat", "@exit /b 3\r\n");
  spit(dir_ / "text.exe", "not a program\r\n");
  fs::create_directories(dir_ / "folder.exe");
  ChildOutcome three = launch({narrow((dir_ / "three.bat").wstring())});
  EXPECT_TRUE(three.started && three.exited) << three.error;
  EXPECT_EQ(three.exitStatus, 3);

  const fs::path out = dir_ / "child.txt";
  ChildOutcome crash = launchChildTest("Crashes", out);
  EXPECT_TRUE(crash.started) << crash.error;
  EXPECT_FALSE(crash.exited) << slurp(out);
  EXPECT_EQ(crash.crashStatus, 0xC0000005u);

  struct Case {
    std::string program;
    std::string error;
  } cases[] = {
      {"piyomaru-test-no-such-program", "No such file or directory"},
      {narrow((dir_ / "folder.exe").wstring()), "No such file or directory"},
      {narrow((dir_ / "text.exe").wstring()), "Exec format error"},
  };
  for (const Case& c : cases) {
    ChildOutcome outcome = launch({c.program, "2", "0", "1995"});
    EXPECT_FALSE(outcome.started) << c.program;
    EXPECT_EQ(outcome.error, c.error) << c.program;
  }
}

}  // namespace
}  // namespace piyomaru
