/*
 * Starts a program through CreateProcessW with its output sent to scratch files, then reads those
 * files back into an Outcome. The public functions open the standard handles, hand them to
 * runWith, close them and only then read the files. runWith builds the command line and the
 * environment block, waits for the process and turns its exit code into the status. All text comes
 * in as UTF-8 and is widened for the wide system calls.
 */
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "support/scratch_folder.h"
#include "support/texts.h"

namespace piyomaru::test_support {

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be local to this file.
const char* const kLineEnd = "\r\n";
namespace {

std::wstring widen(const std::string& utf8) {
  if (utf8.empty()) return {};
  // The first call only measures, the second fills. With an explicit length no terminating null is
  // counted, so the string has exactly the converted size.
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

// One argument as CommandLineToArgvW reads it back: quoted when it holds a
// blank or a quote (or is empty), backslashes doubled before a quote.
std::wstring quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are held back until the next character shows whether they need doubling. One
    // backslash before a quote becomes 1 * 2 + 1 = 3, the last of which escapes the quote; before
    // any other character the one stays one.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

// Our environment with LC_ALL=C, without PIYOMARU_ENCODING, then `extra`.
std::wstring environmentBlock(const std::vector<std::string>& extra) {
  std::vector<std::wstring> variables;
  if (wchar_t* block = ::GetEnvironmentStringsW()) {
    // The block is a run of null-terminated strings ended by an empty one.
    for (const wchar_t* v = block; *v; v += wcslen(v) + 1) {
      std::wstring text(v);
      if (text.rfind(L"PIYOMARU_ENCODING=", 0) == 0 || text.rfind(L"LC_ALL=", 0) == 0) continue;
      variables.push_back(text);
    }
    ::FreeEnvironmentStringsW(block);
  }
  variables.push_back(L"LC_ALL=C");
  for (const std::string& variable : extra) {
    const std::wstring wide = widen(variable);
    // The name keeps its '=', so that LC= does not match LC_ALL=. Removing earlier entries,
    // without regard to case as Windows treats names, lets `extra` replace even the LC_ALL=C
    // above.
    const std::wstring name = wide.substr(0, wide.find(L'=') + 1);
    std::erase_if(variables, [&](const std::wstring& v) { return _wcsnicmp(v.c_str(), name.c_str(), name.size()) == 0; });
    variables.push_back(wide);
  }
  std::wstring block;
  for (const std::wstring& v : variables) block += v + L'\0';
  // Each variable carries its own null; this further one ends the block.
  return block + L'\0';
}

// Marks the handle so that the child gets it, and returns it so that an opening call can be
// wrapped. A failed open passes through unchanged.
HANDLE inheritable(HANDLE handle) {
  if (handle != INVALID_HANDLE_VALUE) ::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return handle;
}

HANDLE openForWriting(const std::string& path, DWORD disposition) {
  return inheritable(::CreateFileW(widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Runs `args` with the three standard handles given (INVALID_HANDLE_VALUE
// for none); its exit status, or -1. A run still going after a minute is
// ended and fails the test.
int runWith(const std::string& dir, const std::vector<std::string>& args, const std::vector<std::string>& environment,
            HANDLE in, HANDLE out, HANDLE err) {
  std::wstring commandLine;
  for (const std::string& arg : args) commandLine += (commandLine.empty() ? L"" : L" ") + quoted(widen(arg));
  std::wstring env = environmentBlock(environment);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process = {};
  const std::wstring program = widen(args.at(0)), folder = widen(dir);
  // CreateProcessW may write into the command line, hence the mutable buffer. TRUE lets the child
  // inherit the marked handles, and the flag says that the environment block is wide text.
  if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                        env.data(), folder.c_str(), &startup, &process)) {
    ADD_FAILURE() << "CreateProcessW failed: " << ::GetLastError();
    return -1;
  }
  ::CloseHandle(process.hThread);
  int status = -1;
  if (::WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
    ::TerminateProcess(process.hProcess, 1);
    ADD_FAILURE() << "the program hung and was ended";
  } else {
    DWORD code = 0;
    // Large codes turn negative in an int: 0xC0000005 is given as -1073741819.
    if (::GetExitCodeProcess(process.hProcess, &code)) status = static_cast<int>(code);
  }
  ::CloseHandle(process.hProcess);
  return status;
}

}  // namespace

Outcome runArgs(const std::string& dir, const std::vector<std::string>& args) { return runArgs(dir, args, {}); }

Outcome runArgs(const std::string& dir, const std::vector<std::string>& args,
                const std::vector<std::string>& environment) {
  ScratchFolder streams;
  const std::string outPath = streams / "out", errPath = streams / "err";
  Outcome o;
  {
    // Reading from NUL gives the end of input at once, so a program that reads its input does not
    // wait for a user.
    HANDLE in = inheritable(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
    HANDLE out = openForWriting(outPath, CREATE_ALWAYS), err = openForWriting(errPath, CREATE_ALWAYS);
    o.status = runWith(dir, args, environment, in, out, err);
    for (HANDLE h : {in, out, err})
      if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  }
  o.out = slurp(outPath);
  o.err = slurp(errPath);
  return o;
}

Outcome runArgsWithStdout(const std::string& dir, const std::vector<std::string>& args,
                          const std::string& stdoutPath) {
  ScratchFolder streams;
  const std::string errPath = streams / "err";
  Outcome o;
  {
    // OPEN_EXISTING leaves a missing file missing. The output goes to the caller's file, so `out`
    // in the result stays empty.
    HANDLE out = stdoutPath.empty() ? INVALID_HANDLE_VALUE : openForWriting(stdoutPath, OPEN_EXISTING);
    HANDLE err = openForWriting(errPath, CREATE_ALWAYS);
    o.status = runWith(dir, args, {}, INVALID_HANDLE_VALUE, out, err);
    for (HANDLE h : {out, err})
      if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  }
  o.err = slurp(errPath);
  return o;
}

}  // namespace piyomaru::test_support
