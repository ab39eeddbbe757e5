#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace piyomaru {

/// The program's arguments after its name. On Linux the bytes as given; on
/// Windows read from the wide command line (GetCommandLineW,
/// CommandLineToArgvW) and held as UTF-8, whatever the system's code page.
std::vector<std::string> commandLineArguments(int argc, char** argv);

/// Whether `arg` is written as a switch: it begins with '-', or on Windows
/// with '/' as well (on Linux '/' begins an absolute path).
bool isSwitchArgument(std::string_view arg);

/// The paragraph of --help on how file names and patterns reach the program
/// from this system's shell, in code page 932, ending in a line end.
std::string_view commandLineHelp();

/// The paragraph of --help on the encoding of the output streams on this
/// system, in code page 932, ending in a line end.
std::string_view outputEncodingHelp();

}  // namespace piyomaru
