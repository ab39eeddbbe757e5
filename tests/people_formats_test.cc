// --format=markdown and --format=html through the built program: with the
// other switches, to a full disk, and the same bytes for the same input.

#include <gtest/gtest.h>

#include <string>

#include "core/sjis_literal.h"
#include "support/run_program.h"
#include "support/texts.h"

namespace {

using piyomaru::sjis;
using piyomaru::test_support::kPrefix;
using piyomaru::test_support::Outcome;
using piyomaru::test_support::runShell;

// The files are named relative to the fixtures folder, where the command runs. A non-empty
// stdoutTarget replaces the capture file, so Outcome::out then says nothing about what was
// printed.
Outcome run(const std::string& arguments, const std::string& environment = "LC_ALL=C",
            const std::string& stdoutTarget = "") {
  return runShell(PIYOMARU_FIXTURES, std::string("'") + PIYOMARU_BINARY + "' " + arguments, environment, stdoutTarget);
}

// A u8 literal is made of char8_t, which std::string does not take; its bytes are passed on
// unchanged.
std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

TEST(PeopleFormats, WorkWithTheOtherSwitches) {
  for (const char* format : {"--format=markdown", "--format=html"}) {
    const std::string f = format;
    // The reference for the comparisons below, with nothing added but the format.
    const Outcome plain = run("-SK " + f + " standard.txt wide.txt");
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(run("-SK -T -DO -Rn " + f + " standard.txt wide.txt").out, plain.out) << f << ": T, D and R change nothing";
    EXPECT_EQ(run("-SK " + f + " standard.txt wide.txt").out, plain.out) << f << ": the same bytes every run";
    EXPECT_EQ(run("-SK " + f + " standard.txt wide.txt", "LC_ALL=C.UTF-8").out, plain.out) << f << ": UTF-8 anyway";
    EXPECT_NE(run("-SK -K " + f + " standard.txt wide.txt").out, plain.out) << f << ": filters apply";
    // The whole of standard output is the line echo prints from its arguments, with no markdown or
    // HTML around it.
    const Outcome handed = run("-SK " + f + " -Oecho standard.txt");
    EXPECT_EQ(handed.out, "2 3 1995\n") << f << ": -O wins";
    // Every write to /dev/full fails with ENOSPC, so only the status and the message can be
    // checked.
    const Outcome full = run("-SK " + f + " standard.txt", "LC_ALL=C", ">/dev/full");
    EXPECT_EQ(full.status, 1) << f;
    EXPECT_NE(full.err.find(kPrefix + sjis<"標準出力に書き込めなかったよ(T_T): No space left on device\n">),
              std::string::npos)
        << f << "\n" << full.err;
  }
}

TEST(PeopleFormats, TitleFromAUtf8Locale) {
  // The inner single quotes are for the shell: without them the title would split at the space,
  // and #1 would begin a comment that swallows the file name.
  const Outcome md = run("-SK --format=markdown " + utf8(u8"'--title=QZ71 春 #1'") + " standard.txt", "LC_ALL=C.UTF-8");
  // The # within the title comes out as \#, while the one that makes the heading stays bare.
  EXPECT_TRUE(md.out.starts_with(utf8(u8"# QZ71 春 \\#1\n\n| 順 |"))) << md.out;
  const Outcome html = run("-SK --format=html " + utf8(u8"'--title=QZ71 春'") + " standard.txt", "LC_ALL=C.UTF-8");
  EXPECT_NE(html.out.find(utf8(u8"<title>QZ71 春</title>")), std::string::npos);
  EXPECT_NE(html.out.find(utf8(u8"<h1>QZ71 春</h1>")), std::string::npos);
}

}  // namespace
