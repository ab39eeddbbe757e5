// Result files on the real file system, through the built program: names
// that name no file, the order of wildcard matches, files in other encodings.

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/sjis_literal.h"
#include "input/test_lines.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/texts.h"

namespace {

using piyomaru::sjis;

using piyomaru::test_lines::standardLine;
using piyomaru::test_support::kPrefix;
using piyomaru::test_support::Outcome;

// Adds to the scratch folder fixture a way to run the program there and to make symbolic links.
class ResultFiles : public piyomaru::ScratchDirTest {
 protected:
  // Runs piyomaru with `arguments` (shell words) in the folder, C locale.
  Outcome piyomaru(const std::string& arguments) {
    // The method's own name does not hide the namespace: lookup of a name before :: passes over
    // functions.
    return piyomaru::test_support::runShell(dir_, std::string("'") + PIYOMARU_BINARY + "' " + arguments);
  }

  // The target is stored as text and not looked up, so a link may point to nothing or to a link
  // made later.
  void link(const std::string& target, const std::string& name) {
    ASSERT_EQ(::symlink(target.c_str(), (dir_ + "/" + name).c_str()), 0);
  }
};

// The reason is the system's text for the error, such as "Is a directory".
std::string cannotOpen(const std::string& name, const std::string& reason) {
  return kPrefix + sjis<"ふぁいるが開けないよ(T_T) - \""> + name + "\": " + reason + "\n";
}

TEST_F(ResultFiles, NamesThatNameNoFileGetTheUnreadableFileMessage) {
  write("a.txt", standardLine("A", "P", "K"));
  ASSERT_EQ(::mkdir((dir_ + "/sub").c_str(), 0755), 0);
  link("nowhere.txt", "dangling.txt");
  // loop1 points to loop2 and loop2 back to loop1, so opening either fails with ELOOP.
  link("loop2", "loop1");
  link("loop1", "loop2");
  // The quoted patterns reach the program unexpanded, and neither matches a file.
  Outcome o = piyomaru("missing.txt sub dangling.txt loop1 a.txt/x a.txt 'nothing*.txt' 'gone/*.txt'");
  EXPECT_EQ(o.status, 1);
  // One search for the joined text requires these messages in argument order with nothing between
  // them, so no message for the two patterns may stand between a.txt and the closing line.
  EXPECT_NE(o.err.find(cannotOpen("missing.txt", "No such file or directory") + cannotOpen("sub", "Is a directory") +
                       cannotOpen("dangling.txt", "No such file or directory") +
                       cannotOpen("loop1", "Too many levels of symbolic links") +
                       cannotOpen("a.txt/x", "Not a directory") + kPrefix + sjis<"読み込み中 -> \"a.txt\"\n"> + kPrefix +
                       sjis<"おしまい\n">),
            std::string::npos)
      << o.err;
  // The names that failed do not keep the readable file out of the table.
  EXPECT_NE(o.out.find("|A "), std::string::npos);
}

TEST_F(ResultFiles, WildcardMatchesAreReadInNaturalOrder) {
  for (const char* name : {"week10.txt", "week2.txt", "Week1.txt", "week02.txt"})
    write(name, standardLine(name, "P", "K"));
  // Quoted, so that the order comes from the program and not from the shell's own expansion.
  Outcome o = piyomaru("'week*.txt'");
  EXPECT_EQ(o.status, 0);
  std::string order;
  // Collects each name between the quotes after an arrow. For -> "week2.txt" found at 0, the name
  // starts at 4, the closing quote is at 13, and the length is 13 - 0 - 4 = 9.
  for (std::size_t at = o.err.find("-> \""); at != std::string::npos; at = o.err.find("-> \"", at + 1))
    order += o.err.substr(at + 4, o.err.find('"', at + 4) - at - 4) + " ";
  // Numbers count by value, so 2 and 02 come before 10; plain byte order would put week02 and
  // week10 before week2.
  EXPECT_EQ(order, "Week1.txt week2.txt week02.txt week10.txt ");
}

TEST_F(ResultFiles, FilesThatLookUtf8OrUtf16AreToldOfAndReadAsShiftJis) {
  write("u8.txt", "\xEF\xBB\xBFtitle\r\n" + standardLine("\xE3\x82\x84", "P", "K"));
  // The length is given because the text holds NUL bytes, at the first of which a plain literal
  // would end.
  write("u16.txt", std::string("\xFF\xFE|\0 \0", 6));
  write("sjis.txt", standardLine(sjis<"やまだ">, "P", "K"));
  Outcome o = piyomaru("u8.txt u16.txt sjis.txt");
  EXPECT_EQ(o.status, 0);
  // Each notice follows the reading line of its own file, before the next file is begun.
  EXPECT_NE(o.err.find(kPrefix + sjis<"読み込み中 -> \"u8.txt\"\n"> + kPrefix +
                       sjis<"ふぁいるが UTF-8 みたいだよ(・_・) - \"u8.txt\": --input-encoding=utf-8 で読めます\n"> + kPrefix +
                       sjis<"読み込み中 -> \"u16.txt\"\n"> + kPrefix +
                       sjis<"ふぁいるが UTF-16 みたいだよ(・_・) - \"u16.txt\": UTF-8 か Shift-JIS で保存してください\n"> +
                       kPrefix + sjis<"読み込み中 -> \"sjis.txt\"\n"> + kPrefix + sjis<"おしまい\n">),
            std::string::npos)
      << o.err;
  // The owner's bytes reach the table as they stood in the file: the notice converts nothing.
  EXPECT_NE(o.out.find("|\xE3\x82\x84 "), std::string::npos);
}

}  // namespace
