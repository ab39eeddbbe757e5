// The example reader of the hand-off (examples/read_handoff.py), run by the
// built program through -O: it must decode the segment into the very values
// that the CSV export gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/run_program.h"

namespace {

using piyomaru::test_support::Outcome;
using piyomaru::test_support::runShell;

TEST(HandoffReader, DecodesTheSegmentIntoTheCsvValues) {
  const std::string program = std::string("'") + PIYOMARU_BINARY + "' ";
  const std::string reader = std::string(PIYOMARU_EXAMPLES) + "/read_handoff.py";
  const char* const cases[] = {
      "-SK standard.txt",
      "quoted.txt standard.txt unranked.txt wide.txt",  // merge order, no ranks
      "-SA- -N quoted.txt standard.txt unranked.txt wide.txt",
  };
  for (const char* arguments : cases) {
    const Outcome csv = runShell(PIYOMARU_FIXTURES, program + "--format=csv " + arguments);
    const Outcome handed = runShell(PIYOMARU_FIXTURES, program + "-O" + reader + " " + arguments);
    ASSERT_EQ(handed.status, 0) << arguments << "\n" << handed.err;
    std::string asCsv = handed.out;
    std::replace(asCsv.begin(), asCsv.end(), '\t', ',');
    EXPECT_EQ(asCsv, csv.out) << arguments;
    EXPECT_GT(std::count(asCsv.begin(), asCsv.end(), '\n'), 3) << arguments;
  }
}

TEST(HandoffReader, RefusesToRunOnItsOwn) {
  const Outcome alone = runShell(PIYOMARU_FIXTURES, std::string(PIYOMARU_EXAMPLES) + "/read_handoff.py 2 0 1995");
  EXPECT_EQ(alone.status, 2);
  EXPECT_NE(alone.err.find("PIYOMARU_SEGMENT_FD is not set"), std::string::npos) << alone.err;
}

}  // namespace
