// A file that the directory search found is read only while it is still a
// regular file: one swapped for a FIFO before it is opened is reported and
// passed over, never waited on. A name given as it stands opens whatever it
// names.
#include <gtest/gtest.h>

#include <string>

#include "core/sjis_literal.h"
#include "driver/test_run.h"
#include "input/test_lines.h"

namespace piyomaru {
namespace {

using test_lines::standardLine;
using test_run::run;
using test_run::RunResult;

const std::string kPrefix = sjis<"ぴよまる  : ">;

TEST(RegularFiles, MatchSwappedForAFifoIsReportedAndPassedOver) {
  FakeFileSystem fs;
  fs.addFile("a.txt", standardLine("A", "P", "K"));
  fs.addFile("b.txt", standardLine("B", "P", "K"));
  fs.addFile("c.txt", standardLine("C", "P", "K"));
  fs.addFile("env.dat", "");  // found without a search of the folder
  fs.becomeSpecialAfterListing("b.txt");
  RunResult r = run(fs, {"-T", "-Eenv.dat", "*.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(kPrefix + sjis<"読み込み中 -> \"a.txt\"\n"> + kPrefix +
                       sjis<"ふぁいるが開けないよ(T_T) - \"b.txt\": Not a regular file\n"> + kPrefix +
                       sjis<"読み込み中 -> \"c.txt\"\n">),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("|A "), std::string::npos);
  EXPECT_EQ(r.out.find("|B "), std::string::npos);
  EXPECT_NE(r.out.find("|C "), std::string::npos);
}

TEST(RegularFiles, NamedFifoIsStillRead) {
  FakeFileSystem fs;
  fs.addSpecialFile("fifo", standardLine("A", "P", "K"));
  RunResult r = run(fs, {"-T", "-Enone", "fifo"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("|A "), std::string::npos);
  // A wildcard does not take it: it lists regular files only.
  RunResult wild = run(fs, {"-T", "-Enone", "fif?"});
  EXPECT_EQ(wild.status, 255) << wild.err;
}

}  // namespace
}  // namespace piyomaru
