// Reading result files into the table: the entries of the files merge in
// their order, although each merge waits in a queue for a few lines, and a
// run that reading ends still ends as if every entry had been merged at once.
#include <gtest/gtest.h>

#include <string>

#include "core/exit_status.h"
#include "core/sjis_literal.h"
#include "driver/test_run.h"
#include "input/test_lines.h"

namespace piyomaru {
namespace {

using test_lines::standardLine;
using test_lines::unrankedLine;
using test_run::run;
using test_run::RunResult;

// The owner column of each row of a table printed without its frame.
std::string owners(const std::string& rows) {
  std::string names;
  for (std::size_t pos = 0; pos < rows.size(); pos = rows.find('\n', pos) + 1) names += rows.substr(pos + 5, 14) + ",";
  return names;
}

TEST(ReadResults, EntriesMergeInFileOrderAcrossFiles) {
  FakeFileSystem fs;
  // In a.txt, B is read, dropped below the bound (it leaves), and read again;
  // C and D come in the last lines of the file, still waiting when it ends.
  fs.addFile("a.txt", standardLine("A", "P", "K") + standardLine("B", "P", "K") + "title\n" +
                          standardLine("B", "P", "K", "  0  0 1--") + standardLine("C", "P", "K") +
                          standardLine("B", "P", "K2") + standardLine("D", "P", "K"));
  // In b.txt, A is replaced in its place and C leaves.
  fs.addFile("b.txt", unrankedLine("E", "P", "K") + standardLine("A", "P", "K3") +
                          standardLine("C", "P", "K", "  0  0 1--"));
  RunResult r = run(fs, {"-L1", "-T", "-Enone", "a.txt", "b.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(owners(r.out), "A             ,B             ,D             ,E             ,");
  EXPECT_NE(r.out.find("K3"), std::string::npos);
}

// 32 768 entries fill the table; the next owner's entry overflows it, and
// the line after that divides the formula by zero (no bouts). Merged at
// once, the overflow would end the run before the next line was read: it
// still does.
TEST(ReadResults, AnOverflowingTableEndsTheRunBeforeALaterFormulaFailure) {
  std::string lines;
  for (int i = 0; i <= 32768; ++i) lines += standardLine("o" + std::to_string(i), "P", "K");
  lines += standardLine("late", "P", "K", "  0  0 1--");
  FakeFileSystem fs;
  fs.addFile("many.txt", lines);
  RunResult r = run(fs, {"-C1F/", "-Enone", "many.txt"});
  EXPECT_EQ(r.status, kExitFailure);
  EXPECT_NE(r.err.find(sjis<"えんとりーが多すぎるよ(T_T) - 最大 32768 件">), std::string::npos) << r.err.substr(r.err.size() - 200);

  // Without the overflow, the formula failure ends it.
  FakeFileSystem few;
  few.addFile("few.txt", standardLine("A", "P", "K") + standardLine("late", "P", "K", "  0  0 1--"));
  EXPECT_EQ(run(few, {"-C1F/", "-Enone", "few.txt"}).status, kExitDivisionByZero);
}

}  // namespace
}  // namespace piyomaru
