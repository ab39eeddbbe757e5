#pragma once

// How a Windows program is found and how its command line is written: the
// rules the Windows process launcher follows, kept as plain functions over
// UTF-8 text so that every system can test them.

#include <string>
#include <string_view>
#include <vector>

namespace piyomaru {

/// `argument` as a command line holds it, so that CommandLineToArgvW (and the
/// C runtime's own reading) gives it back exactly: in quotes when it is empty
/// or holds a blank, a tab, a line end or a quote, with backslashes doubled before a quote.
std::string quoteWindowsArgument(std::string_view argument);

/// The command line of `argv`. The program name comes first, in quotes and
/// unescaped, as CommandLineToArgvW reads a first argument (to the next
/// quote); a file name never holds a quote.
std::string windowsCommandLine(const std::vector<std::string>& argv);

/// The files that may be the program `name`, in the order they are tried:
/// the name as written (relative to the current directory when it has no
/// directory part), then, when it holds no drive and no separator ('\' or
/// '/'), the name in each directory of `pathVariable` (';' between them,
/// quotes around a directory dropped). A name without an extension is tried
/// with .com, .exe, .bat and .cmd in turn in each place.
std::vector<std::string> windowsProgramCandidates(std::string_view name, std::string_view pathVariable);

/// True for a file that cmd.exe runs: a .bat or .cmd file, in any case.
bool isWindowsBatchFile(std::string_view path);

/// The first character of `path` that cmd.exe would read as its own even in
/// quotes, or as the end of them (% ^ & | < > ! "); '\0' when there is none.
char batchNameHazard(std::string_view path);

/// The command line on which the interpreter `comspec` runs the batch file
/// `program` with `arguments`: `"COMSPEC" /d /s /c ""PROGRAM" ARGUMENTS"`.
/// The arguments are the hand-off's numbers, which cmd.exe reads as written.
std::string batchCommandLine(std::string_view comspec, std::string_view program,
                             const std::vector<std::string>& arguments);

}  // namespace piyomaru
