#pragma once

// Runs a built program as a user would, with its streams caught in files.

#include <string>
#include <vector>

namespace piyomaru::test_support {

/// The line end the programs write on both streams on this system: "\n" on
/// Linux, "\r\n" on Windows.
extern const char* const kLineEnd;

struct Outcome {
  int status = -1;  ///< the exit status; -1 when the program did not exit
  std::string out;
  std::string err;
};

/// Linux only: runs the shell command line `command` in `dir` with `environment` (shell
/// assignments) in front of it and standard input from /dev/null. Standard
/// output goes to `stdoutRedirect` (a shell redirection such as ">/dev/full"
/// or ">&-") or, when that is empty, into `out`.
Outcome runShell(const std::string& dir, const std::string& command, const std::string& environment = "LC_ALL=C",
                 const std::string& stdoutRedirect = "");

/// Runs `argv` (no shell between) in `dir`, in the C locale and without
/// PIYOMARU_ENCODING. On Windows `argv` is quoted so that the program's
/// CommandLineToArgvW gives it back word for word. A run still going after a minute is killed and fails
/// the test: a hang is a fault like any other.
Outcome runArgs(const std::string& dir, const std::vector<std::string>& argv);

/// The same with `environment` ("NAME=value" each) set after the C locale,
/// so that it can name another locale or add variables.
Outcome runArgs(const std::string& dir, const std::vector<std::string>& argv,
                const std::vector<std::string>& environment);

/// Windows only: runs `argv` as runArgs does with its standard output
/// written to the file `stdoutPath` (opened for writing, not created), or
/// with no standard output at all when `stdoutPath` is empty.
Outcome runArgsWithStdout(const std::string& dir, const std::vector<std::string>& argv,
                          const std::string& stdoutPath);

struct TerminalOutcome {
  int status = -1;     ///< the exit status; -1 when the program did not exit
  std::string screen;  ///< everything the terminal received; it shows each line end as "\r\n"
};

/// Linux only: runs `argv` (no shell between) in `dir` on a new pseudo-terminal that is
/// its standard input, output and error, with exactly `environment`. A run
/// still going after a minute is killed and fails the test.
TerminalOutcome runOnTerminal(const std::string& dir, const std::vector<std::string>& argv,
                              const std::vector<std::string>& environment);

/// Linux only: `text` quoted for the shell.
std::string shellQuoted(const std::string& text);

}  // namespace piyomaru::test_support
