#include "platform/process.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/output_stream.h"

extern char** environ;

namespace piyomaru {
namespace {

// Closes a descriptor when it goes out of scope.
struct FdCloser {
  int fd = -1;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

ChildOutcome notStarted(int errnoValue) {
  ChildOutcome outcome;
  outcome.error = describeErrno(errnoValue);
  return outcome;
}

// The segment as an anonymous memory file that nobody can change once it is
// sealed: the child may read or map it, but not write, shrink or grow it.
// Returns the descriptor (close-on-exec, never one of 0, 1, 2), or -1 with errno.
int makeSealedSegment(const std::string& segment) {
  FdCloser file{::memfd_create("piyomaru-segment", MFD_ALLOW_SEALING | MFD_CLOEXEC)};
  if (file.fd < 0) return -1;
  // With a standard stream closed the memory file would take its number, and
  // the child would see the segment as its stdin, stdout or stderr.
  if (file.fd <= 2) {
    int moved = ::fcntl(file.fd, F_DUPFD_CLOEXEC, 3);
    if (moved < 0) return -1;
    ::close(file.fd);
    file.fd = moved;
  }
  // pwrite leaves the file offset at 0, so the child can read from the start.
  std::size_t done = 0;
  while (done < segment.size()) {
    ssize_t n = ::pwrite(file.fd, segment.data() + done, segment.size() - done, static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fcntl(file.fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) return -1;
  int fd = file.fd;
  file.fd = -1;
  return fd;
}

// The child's environment: ours, with the segment's descriptor number in
// place of any value the variable had.
std::vector<std::string> childEnvironment(int segmentFd) {
  const std::string prefix = std::string(kSegmentFdVariable) + "=";
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e)
    if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) env.emplace_back(*e);
  env.push_back(prefix + std::to_string(segmentFd));
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> list;
  list.reserve(texts.size() + 1);
  for (std::string& text : texts) list.push_back(text.data());
  list.push_back(nullptr);
  return list;
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void execChild(char* const* argv, char* const* envp, int segmentFd, int errorPipe, int fdLimit) {
  // Whatever descriptors we were given beyond the standard three stay with
  // us; the program gets the segment alone.
  if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
    for (int fd = 3; fd < fdLimit; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  ::fcntl(segmentFd, F_SETFD, 0);
  // execvpe searches PATH as execvp does and runs a file without #! under /bin/sh.
  ::execvpe(argv[0], argv, envp);
  int error = errno;
  while (::write(errorPipe, &error, sizeof error) < 0 && errno == EINTR) {
  }
  ::_exit(127);
}

int descriptorLimit() {
  struct rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > 1 << 20)
    return 1 << 20;
  return static_cast<int>(limit.rlim_cur);
}

ChildOutcome waitForChild(pid_t pid) {
  ChildOutcome outcome;
  outcome.started = true;
  int raw = 0;
  while (::waitpid(pid, &raw, 0) < 0) {
    if (errno != EINTR) {
      // The child is gone without a status we can read: treat it as failed.
      outcome.exited = true;
      outcome.exitStatus = 127;
      return outcome;
    }
  }
  if (WIFEXITED(raw)) {
    outcome.exited = true;
    outcome.exitStatus = WEXITSTATUS(raw);
  } else {
    outcome.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
  }
  return outcome;
}

class PosixProcessLauncher : public ProcessLauncher {
 public:
  ChildOutcome runWithSegment(const std::vector<std::string>& argv, const std::string& segment) override {
    if (argv.empty()) return notStarted(EINVAL);
    FdCloser segmentFile{makeSealedSegment(segment)};
    if (segmentFile.fd < 0) return notStarted(errno);

    // Everything the child needs is built before the fork.
    std::vector<std::string> args = argv;
    std::vector<std::string> env = childEnvironment(segmentFile.fd);
    std::vector<char*> argPointers = pointers(args);
    std::vector<char*> envPointers = pointers(env);
    const int fdLimit = descriptorLimit();

    // A failed exec reports its errno through this pipe; a successful one
    // closes the pipe's write end (close-on-exec), so the read sees its end.
    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) return notStarted(errno);
    FdCloser readEnd{errorPipe[0]};
    FdCloser writeEnd{errorPipe[1]};

    pid_t pid = ::fork();
    if (pid < 0) return notStarted(errno);
    if (pid == 0) execChild(argPointers.data(), envPointers.data(), segmentFile.fd, writeEnd.fd, fdLimit);

    ::close(writeEnd.fd);
    writeEnd.fd = -1;
    int execError = 0;
    ssize_t n;
    do {
      n = ::read(readEnd.fd, &execError, sizeof execError);
    } while (n < 0 && errno == EINTR);

    ChildOutcome outcome = waitForChild(pid);
    if (n == static_cast<ssize_t>(sizeof execError)) return notStarted(execError);
    return outcome;
  }
};

}  // namespace

std::unique_ptr<ProcessLauncher> makeSystemProcessLauncher() { return std::make_unique<PosixProcessLauncher>(); }

bool readHandedSegment(const char* fdText, std::size_t size, std::string* segment, std::string* error) {
  if (!fdText) {
    *error = std::string(kSegmentFdVariable) + " is not set: run me through piyomaru -O";
    return false;
  }
  std::string_view text(fdText);
  int fd = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), fd);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || fd < 0) {
    *error = std::string(kSegmentFdVariable) + " '" + std::string(text) + "' is not a descriptor number";
    return false;
  }
  segment->assign(size, '\0');
  std::size_t done = 0;
  while (done < segment->size()) {
    ssize_t n = ::pread(fd, segment->data() + done, segment->size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = "cannot read the segment on descriptor " + std::string(text) + ": " + describeErrno(errno);
      return false;
    }
    if (n == 0) {
      *error = "the segment is " + std::to_string(done) + " bytes long, not " + std::to_string(size);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace piyomaru
