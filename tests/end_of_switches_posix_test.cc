// Without "--", the names a Linux shell's * gives can be switches: a file
// named -Osh starts sh, which runs the file "2" as a script.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/texts.h"

namespace {

using namespace piyomaru::test_support;

TEST(EndOfSwitchesPosix, WithoutItTheShellsNamesAreSwitches) {
  ScratchFolder dir;
  spill(dir / "-Osh", "not a result file\n");
  spill(dir / "2", "touch started\n");
  spill(dir / "r.txt", "| 1 |OWNER         |PILOT           |KNIGHT          | 25 1512--|34500|4250|\n");
  // What `piyomaru -SK *` is given: -Osh is a switch and sh runs "2".
  Outcome o = runArgs(dir.path(), {PIYOMARU_BINARY, "-SK", "-Osh", "2", "r.txt"});
  EXPECT_TRUE(std::filesystem::exists(dir / "started")) << o.err;
  EXPECT_EQ(o.out, "");
}

}  // namespace
