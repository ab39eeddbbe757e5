/*
 * Launches real programs on Linux and checks what they receive and how their end is reported.
 * Tests write shell scripts into a scratch folder and run them through the launcher, which waits
 * for the child, so the files a script leaves are complete when the test reads them. Seals and
 * open descriptors can only be judged from inside a child, so there the test binary starts itself
 * with a disabled test selected. Several tests change descriptors, PATH, the working directory or
 * the segment variable for the whole process and put them back, so they must not run in parallel
 * threads.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/scratch_folder.h"
#include "support/texts.h"

namespace piyomaru {
namespace {

using test_support::slurp;

// A segment whose every byte depends on its position.
std::string patternSegment() {
  std::string segment(65536, '\0');
  // The i / 256 term shifts each 256-byte block by one: byte 0 is 0 but byte 256 is (1792 + 1) &
  // 0xFF = 1. With i * 7 alone every block would be alike, and a block read from the wrong offset
  // would go unnoticed.
  for (std::size_t i = 0; i < segment.size(); ++i) segment[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return segment;
}

class Process : public ScratchDirTest {
 protected:
  ChildOutcome launch(const std::vector<std::string>& argv, const std::string& segment = patternSegment()) {
    return makeSystemProcessLauncher()->runWithSegment(argv, segment);
  }
};

TEST_F(Process, ChildReadsTheSegmentAndItsArguments) {
  std::string script = write("copy",
                             "#!/bin/sh\n"
                             "cat /proc/self/fd/$PIYOMARU_SEGMENT_FD > \"$1\"\n"
                             "for a in \"$0\" \"$@\"; do echo \"[$a]\"; done > \"$1.args\"\n");
  std::string copy = dir_ + "/segment";
  ChildOutcome outcome = launch({script, copy, "2", "0", "1995"});
  ASSERT_TRUE(outcome.started) << outcome.error;
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_TRUE(slurp(copy) == patternSegment()) << "the child read other bytes";
  // The brackets make argument boundaries visible, so a split or joined argument changes the text.
  EXPECT_EQ(slurp(copy + ".args"), "[" + script + "]\n[" + copy + "]\n[2]\n[0]\n[1995]\n");
}

TEST_F(Process, SegmentNeverTakesAStandardStreamsNumber) {
  // With stdin closed, the lowest free descriptor is 0.
  std::string script = write("fd", "#!/bin/sh\necho $PIYOMARU_SEGMENT_FD > \"$1\"\n"
                                   "cat /proc/self/fd/$PIYOMARU_SEGMENT_FD > \"$1.bytes\"\n");
  int savedStdin = ::dup(0);
  ::close(0);
  ChildOutcome outcome = launch({script, dir_ + "/fd"});
  ::dup2(savedStdin, 0);
  ::close(savedStdin);
  // Standard input is restored before this check because a failed ASSERT leaves the test at once,
  // and later tests would run without it.
  ASSERT_TRUE(outcome.started) << outcome.error;
  // atoi gives 0 for empty text, so a script that wrote nothing fails here too.
  EXPECT_GE(std::atoi(slurp(dir_ + "/fd").c_str()), 3);
  EXPECT_TRUE(slurp(dir_ + "/fd.bytes") == patternSegment());
}

// Runs inside a child started by SealedSegmentIsTheOnlyExtraDescriptor (the
// test program starts itself): the checks must hold on the child's side.
TEST(ProcessChild, DISABLED_SeesASealedSegmentOnly) {
  const char* fdText = std::getenv(kSegmentFdVariable);
  ASSERT_NE(fdText, nullptr);
  const int fd = std::atoi(fdText);
  ASSERT_GE(fd, 3);

  EXPECT_EQ(::fcntl(fd, F_GET_SEALS), F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
  EXPECT_EQ(::pwrite(fd, "x", 1, 0), -1);
  // EPERM is the seal's refusal; a descriptor merely opened for reading would give EBADF.
  EXPECT_EQ(errno, EPERM);
  EXPECT_NE(::ftruncate(fd, 0), 0);
  // One byte more than the segment tests the grow seal, as the cut to 0 above tests the shrink
  // seal.
  EXPECT_NE(::ftruncate(fd, 65537), 0);
  // Adding no seals changes nothing, yet F_SEAL_SEAL makes even this call fail.
  EXPECT_NE(::fcntl(fd, F_ADD_SEALS, 0), 0) << "the seals themselves are sealed";
  EXPECT_EQ(::mmap(nullptr, 65536, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0), MAP_FAILED);

  struct stat st;
  ASSERT_EQ(::fstat(fd, &st), 0);
  EXPECT_EQ(st.st_size, 65536);
  // An inherited descriptor shares its offset with the parent's, so one left at 65536 after
  // filling would make a plain read return nothing.
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0) << "the file offset is where a reader starts";
  void* map = ::mmap(nullptr, 65536, PROT_READ, MAP_SHARED, fd, 0);
  ASSERT_NE(map, MAP_FAILED);
  EXPECT_TRUE(std::string(static_cast<const char*>(map), 65536) == patternSegment());
  ::munmap(map, 65536);

  // Every open descriptor but the one the listing itself uses.
  std::set<int> open;
  DIR* d = ::opendir("/proc/self/fd");
  ASSERT_NE(d, nullptr);
  while (struct dirent* e = ::readdir(d))
    if (e->d_name[0] != '.' && std::atoi(e->d_name) != ::dirfd(d)) open.insert(std::atoi(e->d_name));
  ::closedir(d);
  EXPECT_EQ(open, (std::set<int>{0, 1, 2, fd}));
}

TEST_F(Process, SealedSegmentIsTheOnlyExtraDescriptor) {
  char self[PATH_MAX];
  // readlink writes no terminator, so one byte is kept back for it.
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = '\0';
  // A descriptor the program inherited, not close-on-exec, and a stale value
  // of the variable: neither may reach the child.
  int stray = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(stray, 3);
  ::setenv(kSegmentFdVariable, "99", 1);
  // The child's report goes to a file, not into this test's output.
  std::string report = dir_ + "/child.txt";
  // dup never copies close-on-exec, so this is a second stray descriptor the child must not see.
  int savedStdout = ::dup(1);
  int file = ::open(report.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ::dup2(file, 1);
  ::close(file);
  ChildOutcome outcome = launch({self, "--gtest_also_run_disabled_tests",
                                 "--gtest_filter=ProcessChild.DISABLED_SeesASealedSegmentOnly"});
  ::dup2(savedStdout, 1);
  ::close(savedStdout);
  ::close(stray);
  ::unsetenv(kSegmentFdVariable);
  ASSERT_TRUE(outcome.started) << outcome.error;
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.exitStatus, 0) << slurp(report);
  // Exit status 0 alone is not enough, since a filter that matches no test can end with 0 as well.
  EXPECT_NE(slurp(report).find("[  PASSED  ] 1 test"), std::string::npos) << slurp(report);
}

TEST_F(Process, ProgramsThatCannotStart) {
  std::string plain = write("plain", "#!/bin/sh\nexit 0\n", 0644);
  write("only-here", "#!/bin/sh\nexit 0\n");
  char cwd[PATH_MAX];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(dir_.c_str()), 0);
  // Copied into a string because setenv may invalidate the pointer getenv returned.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", "/usr/bin:/bin", 1);
  struct Case {
    std::string program;
    std::string error;
  } cases[] = {
      {"piyomaru-test-no-such-program", "No such file or directory"},
      {plain, "Permission denied"},
      {dir_, "Permission denied"},
      {"only-here", "No such file or directory"},  // the working directory is not searched
      {"./no-such-program", "No such file or directory"},
  };
  for (const Case& c : cases) {
    ChildOutcome outcome = launch({c.program});
    // EXPECT rather than ASSERT, so the loop always reaches the lines that restore PATH and the
    // working directory.
    EXPECT_FALSE(outcome.started) << c.program;
    EXPECT_EQ(outcome.error, c.error) << c.program;
  }
  ::setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(::chdir(cwd), 0);
}

TEST_F(Process, HowTheChildEnded) {
  ::mkdir((dir_ + "/bin").c_str(), 0755);
  write("bin/on-path", "#!/bin/sh\nexit 5\n");
  // A killed child has no exit status, so its row expects the default 0 and signal 9. The script
  // without "#!" is one the kernel refuses to execute, so its 7 shows the fallback to the shell.
  struct Case {
    std::string program;
    bool exited;
    int status;
    int signal;
  } cases[] = {
      {write("ok", "#!/bin/sh\nexit 0\n"), true, 0, 0},
      {write("three", "#!/bin/sh\nexit 3\n"), true, 3, 0},
      {write("killed", "#!/bin/sh\nkill -KILL $$\n"), false, 0, 9},
      {write("no-hash-bang", "exit 7\n"), true, 7, 0},  // run by /bin/sh
      {"on-path", true, 5, 0},
  };
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  ::setenv("PATH", (dir_ + "/bin:" + path).c_str(), 1);
  for (const Case& c : cases) {
    ChildOutcome outcome = launch({c.program});
    EXPECT_TRUE(outcome.started) << c.program << ": " << outcome.error;
    EXPECT_EQ(outcome.exited, c.exited) << c.program;
    EXPECT_EQ(outcome.exitStatus, c.status) << c.program;
    EXPECT_EQ(outcome.signal, c.signal) << c.program;
  }
  ::setenv("PATH", path.c_str(), 1);
}

}  // namespace
}  // namespace piyomaru
