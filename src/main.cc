#include <string>
#include <vector>

#include "driver/run.h"
#include "platform/file_system.h"
#include "platform/output_stream.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::unique_ptr<piyomaru::FileSystem> fileSystem = piyomaru::makePosixFileSystem();
  piyomaru::FdOutputStream out(1, 1 << 16);
  piyomaru::FdOutputStream err(2, 0);
  piyomaru::RunIo io{*fileSystem, out, err};
  return piyomaru::runPiyomaru(args, io);
}
