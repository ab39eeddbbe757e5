// On Linux '/' begins an absolute path, never a switch.

#include <gtest/gtest.h>

#include "core/sjis_literal.h"
#include "driver/switches.h"
#include "driver/test_run.h"
#include "input/test_lines.h"

namespace piyomaru {
namespace {

using test_lines::standardLine;

TEST(Slash, BeginsAPathNotASwitch) {
  Settings settings;
  StringOutputStream err;
  // -T is read and the path ends the switches, so the index is 1. The -SK after it counts as a
  // file name and leaves sortKeys unset.
  EXPECT_EQ(readSwitches({"-T", "/tmp/r.txt", "-SK"}, settings, err), 1u);
  EXPECT_FALSE(settings.sortKeys);
  EXPECT_FALSE(settings.printFrame);
  EXPECT_EQ(err.text(), "");

  FakeFileSystem fs;
  fs.addFile("/srv/results.txt", standardLine("A", "P", "K"));
  test_run::RunResult r = test_run::run(fs, {"/srv/results.txt"});
  EXPECT_EQ(r.status, 0);
  // The message for an unknown switch contains this word, so its absence shows that the path was
  // not taken for one.
  EXPECT_EQ(r.err.find(sjis<"スイッチ">), std::string::npos);
  EXPECT_NE(r.out.find("|A "), std::string::npos);
}

}  // namespace
}  // namespace piyomaru
