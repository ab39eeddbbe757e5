/*
 * Checks how a program name and its arguments are turned into something Windows can start. The
 * first test expands a name against a PATH string into candidates in order, the second covers
 * batch files and the cmd.exe line that runs them, and the third covers quoting, first of one
 * argument and then of a whole command line.
 */
#include "platform/windows_launch.h"

#include <gtest/gtest.h>

namespace piyomaru {
namespace {

using Names = std::vector<std::string>;

TEST(WindowsLaunch, ProgramCandidatesInTheOrderTheyAreTried) {
  // The empty entry between the two semicolons adds no candidates, the quotes keep the semicolon
  // inside D:\odd;dir, and a trailing backslash is not doubled when the name is joined on.
  const std::string path = "C:\\bin;;\"D:\\odd;dir\\\";E:\\tools\\";
  struct Case {
    std::string name;
    Names candidates;
  } cases[] = {
      {"reader",
       {"reader.com", "reader.exe", "reader.bat", "reader.cmd", "C:\\bin\\reader.com", "C:\\bin\\reader.exe",
        "C:\\bin\\reader.bat", "C:\\bin\\reader.cmd", "D:\\odd;dir\\reader.com", "D:\\odd;dir\\reader.exe",
        "D:\\odd;dir\\reader.bat", "D:\\odd;dir\\reader.cmd", "E:\\tools\\reader.com", "E:\\tools\\reader.exe",
        "E:\\tools\\reader.bat", "E:\\tools\\reader.cmd"}},
      {"reader.py", {"reader.py", "C:\\bin\\reader.py", "D:\\odd;dir\\reader.py", "E:\\tools\\reader.py"}},
      // A directory part, or a drive, and PATH is not searched.
      {"sub\\reader.exe", {"sub\\reader.exe"}},
      {"./reader", {"./reader.com", "./reader.exe", "./reader.bat", "./reader.cmd"}},
      {"A:reader.bat", {"A:reader.bat"}},
      {"my.tools\\reader", {"my.tools\\reader.com", "my.tools\\reader.exe", "my.tools\\reader.bat",
                            "my.tools\\reader.cmd"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(windowsProgramCandidates(c.name, path), c.candidates) << c.name;
  EXPECT_EQ(windowsProgramCandidates("x.exe", ""), Names{"x.exe"});
}

TEST(WindowsLaunch, BatchFilesAndTheNamesCmdWouldRead) {
  EXPECT_TRUE(isWindowsBatchFile("C:\\a\\RUN.BAT"));
  EXPECT_TRUE(isWindowsBatchFile("run.Cmd"));
  EXPECT_FALSE(isWindowsBatchFile("run.exe"));
  // Without a dot before it, bat is a plain name and not an extension.
  EXPECT_FALSE(isWindowsBatchFile("bat"));
  EXPECT_EQ(batchNameHazard("C:\\Program Files (x86)\\my tools\\run.bat"), '\0');
  for (char c : std::string("%^&|<>!\"")) EXPECT_EQ(batchNameHazard("C:\\a" + std::string(1, c) + "b\\run.bat"), c);
  // With /s, cmd strips the first and last quote after /c, so the outer pair is used up and the
  // quotes around the spaced path survive.
  EXPECT_EQ(batchCommandLine("C:\\Windows\\system32\\cmd.exe", "C:\\my tools\\run.bat", {"2", "14", "1995"}),
            "\"C:\\Windows\\system32\\cmd.exe\" /d /s /c \"\"C:\\my tools\\run.bat\" 2 14 1995\"");
}

TEST(WindowsLaunch, ArgumentsQuotedOnlyWhenTheyMustBe) {
  struct Case {
    std::string argument;
    std::string quoted;
  } cases[] = {
      {"1995", "1995"},
      {"a\\b\\", "a\\b\\"},
      {"", "\"\""},
      {"a b", "\"a b\""},
      {"a\"b", "\"a\\\"b\""},
      {"a\\\"b", "\"a\\\\\\\"b\""},
      {"a b\\", "\"a b\\\\\""},
  };
  for (const Case& c : cases) EXPECT_EQ(quoteWindowsArgument(c.argument), c.quoted) << c.argument;
  EXPECT_EQ(windowsCommandLine({"C:\\my tools\\reader.exe", "2", "0", "1995"}),
            "\"C:\\my tools\\reader.exe\" 2 0 1995");
}

}  // namespace
}  // namespace piyomaru
