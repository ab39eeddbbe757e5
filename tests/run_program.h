#pragma once

// Running the built programs from a test: in a folder of their own, with
// their arguments as they are (no shell between), redirected to files or on
// a pseudo-terminal.

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pty.h>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace piyomaru::e2e {


inline const std::string kPrefix = "ぴよまる  : ";

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void spill(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class Folder {
 public:
  Folder() {
    std::string pattern = ::testing::TempDir() + "/piyomaru_hostile_XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) ADD_FAILURE() << "mkdtemp";
    path_ = name.data();
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::vector<char*> argvOf(std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return argv;
}

inline int waitWithDeadline(pid_t pid) {
  const std::time_t deadline = std::time(nullptr) + 60;
  int raw = 0;
  while (::waitpid(pid, &raw, WNOHANG) == 0) {
    if (std::time(nullptr) > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &raw, 0);
      ADD_FAILURE() << "the program hung and was killed";
      return -1;
    }
    ::usleep(2000);
  }
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The program in `dir` with `args` (no shell between), its streams in files.
inline Outcome runIn(const std::string& dir, std::vector<std::string> args, const std::string& locale = "C",
                     const std::string& program = PIYOMARU_BINARY, const std::vector<std::string>& environment = {}) {
  Folder streams;
  const std::string outPath = streams / "out", errPath = streams / "err";
  args.insert(args.begin(), program);
  std::vector<char*> argv = argvOf(args);
  pid_t pid = ::fork();
  if (pid == 0) {
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::setenv("LC_ALL", locale.c_str(), 1);
    ::unsetenv("PIYOMARU_ENCODING");
    for (const std::string& variable : environment) {
      const std::size_t equals = variable.find('=');
      ::setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  Outcome o;
  if (pid < 0) return o;
  o.status = waitWithDeadline(pid);
  o.out = slurp(outPath);
  o.err = slurp(errPath);
  return o;
}

// The same on a pseudo-terminal that is both standard streams; `screen`
// is everything the terminal received, its "\r\n" turned back into "\n".
struct TerminalOutcome {
  int status = -1;
  std::string screen;
};

inline TerminalOutcome runOnTerminal(const std::string& dir, std::vector<std::string> args, const std::string& locale,
                              const std::string& program = PIYOMARU_BINARY) {
  args.insert(args.begin(), program);
  std::vector<char*> argv = argvOf(args);
  int master = -1;
  pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::setenv("LC_ALL", locale.c_str(), 1);
    ::unsetenv("PIYOMARU_ENCODING");
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  TerminalOutcome run;
  if (pid < 0) return run;
  std::string raw;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n > 0) {
      raw.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO once the child has closed the terminal
    }
  }
  ::close(master);
  run.status = waitWithDeadline(pid);
  // The terminal turns each line end into CR LF; any other CR came from the program.
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    run.screen += raw[i];
  }
  return run;
}

}  // namespace piyomaru::e2e
