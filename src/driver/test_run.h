#pragma once

// Whole runs in one process for tests: the run on an in-memory file system,
// with no real program ever started.

#include <string>
#include <vector>

#include "driver/run.h"
#include "platform/fake_file_system.h"
#include "platform/fake_process_launcher.h"

namespace piyomaru::test_run {

struct RunResult {
  int status;
  std::string out;
  std::string err;
};

inline RunResult run(FakeFileSystem& fs, const std::vector<std::string>& args,
                     FakeProcessLauncher* processes = nullptr) {
  StringOutputStream out, err;
  FakeProcessLauncher noPrograms;
  RunIo io{fs, processes ? *processes : noPrograms, out, err};
  int status = runPiyomaru(args, io);
  return {status, out.text(), err.text()};
}

}  // namespace piyomaru::test_run
