// A file that a wildcard found and that someone swaps for a FIFO before the
// program opens it: the real program reports it and goes on, where an open
// that waited for a writer would hang the run for ever.

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "core/sjis_literal.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/texts.h"

namespace {

using piyomaru::sjis;

using namespace piyomaru::test_support;

const std::string kRow = "| 1 |OWNER         |PILOT           |KNIGHT          | 25 1512--|34500|4250|\n";

TEST(WildcardFifo, MatchSwappedAfterTheSearchIsNotWaitedFor) {
  ScratchFolder dir;
  spill(dir / "a.txt", kRow);
  spill(dir / "b.txt", kRow);
  spill(dir / "env.dat", "");  // opened as named: no search of the folder before the result files'
  const std::vector<std::string> environment = {
      "LD_PRELOAD=" PIYOMARU_SWAP_LIBRARY, "PIYOMARU_TEST_SWAP_AFTER_LISTING=" + (dir / "b.txt"),
      // The sanitizer build's runtime must otherwise come first in the library list.
      "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
  Outcome o = runArgs(dir.path(), {PIYOMARU_BINARY, "-SK", "-Eenv.dat", "*.txt"}, environment);
  struct stat st;
  ASSERT_EQ(::stat((dir / "b.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the file was not swapped";
  EXPECT_EQ(o.status, 1) << o.err;
  EXPECT_NE(o.err.find(kPrefix + sjis<"読み込み中 -> \"a.txt\"\n"> + kPrefix +
                       sjis<"ふぁいるが開けないよ(T_T) - \"b.txt\": Not a regular file\n">),
            std::string::npos)
      << o.err;
  EXPECT_NE(o.out.find("|OWNER"), std::string::npos);
}

}  // namespace
