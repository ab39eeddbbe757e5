/*
 * Runs a program for a test and gives back its exit status and what it wrote, by way of a shell,
 * directly from an argument list, or on a pseudo-terminal. The first two send the streams to files
 * in a scratch folder and read them once the program has ended. The terminal run has to read while
 * the program is going, since a full terminal buffer would block it. The two that fork share the
 * argument arrays and the wait with its deadline, and their child leaves by exec or _exit alone,
 * so it never runs the test's own cleanup.
 */
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/scratch_folder.h"
#include "support/texts.h"

namespace piyomaru::test_support {

const char* const kLineEnd = "\n";

// A single quote cannot stand inside single quotes, so each one closes the quoting, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'. Empty text gives '', still one word.
std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The command goes in unquoted, so it may hold several words or a pipe; the environment stands
// before it as NAME=value assignments.
Outcome runShell(const std::string& dir, const std::string& command, const std::string& environment,
                 const std::string& stdoutRedirect) {
  ScratchFolder streams;
  const std::string outPath = streams / "out", errPath = streams / "err";
  const std::string full = "cd " + shellQuoted(dir) + " && " + environment + " " + command + " " +
                           (stdoutRedirect.empty() ? ">" + shellQuoted(outPath) : stdoutRedirect) + " 2>" +
                           shellQuoted(errPath) + " </dev/null";
  const int raw = std::system(full.c_str());
  Outcome o;
  // std::system gives a wait status, whose exit code means something only after a normal exit.
  o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  o.out = slurp(outPath);
  o.err = slurp(errPath);
  return o;
}

namespace {

// The pointers lead into the strings' own buffers, so the words must outlive the result and stay
// unchanged. The closing null is what exec needs to find the end.
std::vector<char*> pointersOf(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (std::string& w : words) pointers.push_back(w.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Waits for `pid`, killing it when it is still going after a minute; its
// exit status, or -1.
int waitOrKill(pid_t pid) {
  const std::time_t deadline = std::time(nullptr) + 60;
  int raw = 0;
  // With WNOHANG, 0 means the child is still running.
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

}  // namespace

Outcome runArgs(const std::string& dir, const std::vector<std::string>& args) { return runArgs(dir, args, {}); }

// The first of args is the program's path, which execv uses without searching PATH, so args must
// not be empty.
Outcome runArgs(const std::string& dir, const std::vector<std::string>& args,
                const std::vector<std::string>& environment) {
  ScratchFolder streams;
  const std::string outPath = streams / "out", errPath = streams / "err";
  std::vector<std::string> words = args;
  std::vector<char*> argv = pointersOf(words);
  pid_t pid = ::fork();
  if (pid == 0) {
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // 126 marks a failed setup and 127 a failed exec. The stream files are opened before the
    // folder changes.
    if (in < 0 || out < 0 || err < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::setenv("LC_ALL", "C", 1);
    ::unsetenv("PIYOMARU_ENCODING");
    // Applied after the two settings above, so a test can override them.
    for (const std::string& variable : environment) {
      // Splits at the first equals sign: A=b=c sets A to b=c.
      const std::size_t equals = variable.find('=');
      ::setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  Outcome o;
  if (pid < 0) {
    ADD_FAILURE() << "fork";
    return o;
  }
  o.status = waitOrKill(pid);
  o.out = slurp(outPath);
  o.err = slurp(errPath);
  return o;
}

// Here the environment is the child's whole environment, with nothing inherited; runArgs only adds
// to the inherited one.
TerminalOutcome runOnTerminal(const std::string& dir, const std::vector<std::string>& args,
                              const std::vector<std::string>& environment) {
  std::vector<std::string> words = args, variables = environment;
  std::vector<char*> argv = pointersOf(words), envp = pointersOf(variables);
  int master = -1;
  pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  TerminalOutcome run;
  if (pid < 0) {
    ADD_FAILURE() << "forkpty";
    return run;
  }
  // Everything until the child closes the terminal (EIO), for a minute at most.
  const std::time_t deadline = std::time(nullptr) + 60;
  char buffer[4096];
  while (std::time(nullptr) <= deadline) {
    // The one-second limit brings a silent program back to the deadline check.
    pollfd ready = {master, POLLIN, 0};
    const int polled = ::poll(&ready, 1, 1000);
    if (polled < 0 && errno == EINTR) continue;
    if (polled == 0) continue;
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n > 0) {
      run.screen.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  ::close(master);
  // With the master closed, a child still on the terminal is sent SIGHUP; waitOrKill then allows
  // it a further minute.
  run.status = waitOrKill(pid);
  return run;
}

}  // namespace piyomaru::test_support
