#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/encoding.h"
#include "platform/file_system.h"
#include "platform/output_stream.h"
#include "platform/process.h"

namespace piyomaru {

/// What a run talks to: the files it reads, the programs it starts and its
/// two output streams.
struct RunIo {
  FileSystem& fileSystem;
  ProcessLauncher& processes;
  OutputStream& out;  ///< the ranking table, and nothing else
  OutputStream& err;  ///< every console message
  /// File names and arguments are UTF-8 (the locale's character set) and are
  /// converted to code page 932 when a message quotes them.
  bool localeUtf8 = false;
  /// A PIYOMARU_ENCODING value that names no encoding, warned of after the
  /// banner, or nothing.
  std::optional<std::string> unknownEncoding = {};
  /// PIYOMARU_INPUT_ENCODING as the environment holds it: the input
  /// encoding of the run unless a switch names another.
  std::optional<std::string> inputEncodingVariable = {};
  /// How --help and --version reach standard output: text for people,
  /// they follow the locale (or PIYOMARU_ENCODING) even when redirected.
  StreamEncoding informationEncoding = StreamEncoding::kShiftJis;
  /// Standard output without conversion, for output that is UTF-8 already
  /// (--format); null when `out` converts nothing.
  OutputStream* rawOut = nullptr;
  /// The processors the process may use: how many threads read result
  /// files unless --jobs says otherwise (at most 16).
  unsigned processors = 1;
  /// The conversion of names for messages (see `localeUtf8`), when the
  /// caller keeps one for many runs; null: the run sets up its own when it
  /// first needs it.
  const LocaleTextConverter* names = nullptr;
};

/// One whole ranking run over `args` (the command line without the program
/// name). Returns the exit status; never exits the process.
int runPiyomaru(const std::vector<std::string>& args, RunIo& io);

}  // namespace piyomaru
