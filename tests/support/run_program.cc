/*
 * Runs a program with its output sent to files in a scratch folder and reads them back into an
 * Outcome. runShell builds one command line for the shell and waits in std::system, with no time
 * limit; runArgs forks, sets up the child itself and polls it against a deadline. The files are
 * read before the scratch folder goes at the end of the function.
 */
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/scratch_folder.h"
#include "support/texts.h"

namespace piyomaru::test_support {

std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so the string is closed, an escaped quote
  // added and the string opened again: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

Outcome runShell(const std::string& dir, const std::string& command, const std::string& environment,
                 const std::string& stdoutRedirect) {
  ScratchFolder streams;
  const std::string outPath = streams / "out", errPath = streams / "err";
  // The assignments and redirections belong to `command` alone, and && keeps it from running when
  // the folder cannot be entered.
  const std::string full = "cd " + shellQuoted(dir) + " && " + environment + " " + command + " " +
                           (stdoutRedirect.empty() ? ">" + shellQuoted(outPath) : stdoutRedirect) + " 2>" +
                           shellQuoted(errPath) + " </dev/null";
  const int raw = std::system(full.c_str());
  Outcome o;
  o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  o.out = slurp(outPath);
  o.err = slurp(errPath);
  return o;
}

Outcome runArgs(const std::string& dir, const std::vector<std::string>& args) {
  ScratchFolder streams;
  const std::string outPath = streams / "out", errPath = streams / "err";
  // execv takes pointers to mutable characters, so argv points into this copy, which must not
  // change afterwards.
  std::vector<std::string> words = args;
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // _exit leaves without running the test process's exit handlers or flushing its copied
    // buffers. The test sees status 126 when the setup fails and 127 when execv does.
    if (in < 0 || out < 0 || err < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::setenv("LC_ALL", "C", 1);
    ::unsetenv("PIYOMARU_ENCODING");
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  Outcome o;
  if (pid < 0) {
    ADD_FAILURE() << "fork";
    return o;
  }
  // (<chrono> does not build with this project's execution character set.)
  const std::time_t deadline = std::time(nullptr) + 60;
  int raw = 0;
  // With WNOHANG, 0 means still running. After a kill the second waitpid collects the child, and
  // the result keeps status -1 and empty texts.
  while (::waitpid(pid, &raw, WNOHANG) == 0) {
    if (std::time(nullptr) > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &raw, 0);
      ADD_FAILURE() << "the program hung and was killed";
      return o;
    }
    ::usleep(2000);
  }
  o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  o.out = slurp(outPath);
  o.err = slurp(errPath);
  return o;
}

}  // namespace piyomaru::test_support
