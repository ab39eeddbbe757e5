/*
 * Gathers what the platform supplies, such as arguments, streams and the processor count, into one
 * RunIo and hands it to runPiyomaru, whose status becomes the exit code. Around this, main turns a
 * std::bad_alloc that escapes runMain into a message and kExitFailure. Other exceptions are not
 * caught here.
 */
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "core/exit_status.h"
#include "driver/messages.h"
#include "driver/run.h"
#include "platform/command_line.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/processors.h"
#include "platform/standard_streams.h"

namespace {

int runMain(int argc, char** argv) {
  using namespace piyomaru;
  const std::vector<std::string> args = commandLineArguments(argc, argv);
  std::unique_ptr<FileSystem> fileSystem = makeSystemFileSystem();
  std::unique_ptr<ProcessLauncher> processes = makeSystemProcessLauncher();
  StandardStreams streams(::getenv);
  const char* inputEncoding = ::getenv("PIYOMARU_INPUT_ENCODING");
  // An empty PIYOMARU_INPUT_ENCODING counts as unset: both give nullopt, so the run never receives
  // an empty encoding name.
  RunIo io{*fileSystem, *processes, streams.out(), streams.err(), streams.namesAreUtf8(), streams.unknownEncoding(),
           inputEncoding && *inputEncoding ? std::optional<std::string>(inputEncoding) : std::nullopt,
           streams.informationEncoding(), streams.utf8Out(), usableProcessorCount()};
  int status = runPiyomaru(args, io);
  // Both streams are flushed before the status is returned, while `streams` still exists.
  streams.out().flush();
  streams.err().flush();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return runMain(argc, argv);
  } catch (const std::bad_alloc&) {
    // Out of memory before the run began (or after it ended): the same
    // report, written without a buffer to allocate.
    std::fputs(piyomaru::kMsgOutOfMemory, stderr);
    std::fputs(": Cannot allocate memory\n", stderr);
    std::fflush(stderr);
    return piyomaru::kExitFailure;
  }
}
