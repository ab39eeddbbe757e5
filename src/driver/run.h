#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/output_stream.h"

namespace piyomaru {

/// What a run talks to: the files it reads and its two output streams.
struct RunIo {
  FileSystem& fileSystem;
  OutputStream& out;  ///< the ranking table, and nothing else
  OutputStream& err;  ///< every console message
};

/// One whole ranking run over `args` (the command line without the program
/// name). Returns the exit status; never exits the process.
int runPiyomaru(const std::vector<std::string>& args, RunIo& io);

}  // namespace piyomaru
