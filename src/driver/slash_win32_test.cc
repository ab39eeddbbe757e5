// On Windows '/' begins a switch, as '-' does; "--" still ends them.

#include <gtest/gtest.h>

#include "core/sjis_literal.h"
#include "driver/switches.h"
#include "driver/test_run.h"
#include "input/test_lines.h"

namespace piyomaru {
namespace {

using test_lines::standardLine;

TEST(Slash, BeginsASwitch) {
  Settings settings;
  StringOutputStream err;
  EXPECT_EQ(readSwitches({"/T", "/sk", "/DW", "-RH", "/", "r.txt", "/SN"}, settings, err), 5u);
  EXPECT_EQ(settings.sortKeys, "k");
  EXPECT_FALSE(settings.printFrame);
  EXPECT_EQ(settings.layout, Layout::kW);
  EXPECT_EQ(err.text(), sjis<"ぴよまる  : スイッチがわかんない(T_T) - '/'\n">);

  FakeFileSystem fs;
  fs.addFile("/srv/results.txt", standardLine("A", "P", "K"));
  test_run::RunResult r = test_run::run(fs, {"/T", "--", "/srv/results.txt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.find("+--"), std::string::npos);  // /T took the frame away
  EXPECT_NE(r.out.find("|A "), std::string::npos);
}

}  // namespace
}  // namespace piyomaru
