#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/exit_status.h"
#include "driver/messages.h"
#include "driver/run.h"
#include "platform/encoding.h"
#include "platform/file_system.h"
#include "platform/output_stream.h"
#include "platform/process.h"
#include "platform/terminal_output_stream.h"
#include "platform/transcoding_output_stream.h"

namespace {

int runMain(int argc, char** argv) {
  using namespace piyomaru;
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::unique_ptr<FileSystem> fileSystem = makePosixFileSystem();
  std::unique_ptr<ProcessLauncher> processes = makePosixProcessLauncher();
  FdOutputStream rawOut(1, 1 << 16);
  FdOutputStream rawErr(2, 0);
  bool utf8 = localeIsUtf8(::getenv);
  const bool outIsTerminal = ::isatty(1), errIsTerminal = ::isatty(2);
  EncodingChoice choice = chooseStreamEncodings(outIsTerminal, errIsTerminal, utf8, ::getenv);
  // A stream that is a terminal shows no control byte but the line end,
  // whatever the names in the files hold.
  std::optional<TerminalOutputStream> terminalOut, terminalErr;
  if (outIsTerminal) terminalOut.emplace(rawOut);
  if (errIsTerminal) terminalErr.emplace(rawErr);
  OutputStream& plainOut = terminalOut ? static_cast<OutputStream&>(*terminalOut) : rawOut;
  OutputStream& plainErr = terminalErr ? static_cast<OutputStream&>(*terminalErr) : rawErr;
  // Each stream shown on a UTF-8 terminal is converted as it is written.
  std::optional<TranscodingOutputStream> utf8Out, utf8Err;
  if (choice.out == StreamEncoding::kUtf8) utf8Out.emplace(plainOut);
  if (choice.err == StreamEncoding::kUtf8) utf8Err.emplace(plainErr);
  OutputStream& out = utf8Out ? static_cast<OutputStream&>(*utf8Out) : plainOut;
  OutputStream& err = utf8Err ? static_cast<OutputStream&>(*utf8Err) : plainErr;
  const char* inputEncoding = ::getenv("PIYOMARU_INPUT_ENCODING");
  // Text for people follows the rule of a terminal even when redirected.
  const StreamEncoding information = chooseStreamEncodings(true, true, utf8, ::getenv).out;
  RunIo io{*fileSystem, *processes, out, err, utf8, choice.unknownName,
           inputEncoding && *inputEncoding ? std::optional<std::string>(inputEncoding) : std::nullopt, information,
           utf8Out ? &plainOut : nullptr};
  int status = runPiyomaru(args, io);
  out.flush();
  err.flush();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return runMain(argc, argv);
  } catch (const std::bad_alloc&) {
    // Out of memory before the run began (or after it ended): the same report, written directly.
    static constexpr char kReason[] = ": Cannot allocate memory\n";
    ssize_t written = ::write(2, piyomaru::kMsgOutOfMemory, sizeof piyomaru::kMsgOutOfMemory - 1);
    written = ::write(2, kReason, sizeof kReason - 1);
    (void)written;
    return piyomaru::kExitFailure;
  }
}
