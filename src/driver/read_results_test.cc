// Reading result files into the table: the entries of the files merge in
// their order, although each merge waits in a queue for a few lines, or a
// table line is merged by its key and read whole only once the reading is
// over; a run that reading ends still ends as if every entry had been
// merged at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/exit_status.h"
#include "core/sjis_literal.h"
#include "driver/test_run.h"
#include "input/test_lines.h"
#include "scoring/formula_bounds.h"
#include "scoring/score_formula.h"

namespace piyomaru {
namespace {

using test_lines::quotedEntry;
using test_lines::standardLine;
using test_lines::wideLine;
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

  // Merged by key (a formula that cannot fail), the table overflows at the same line.
  RunResult byKey = run(fs, {"-Enone", "many.txt"});
  EXPECT_EQ(byKey.status, kExitFailure);
  EXPECT_EQ(byKey.err, r.err);

  // Without the overflow, the formula failure ends it.
  FakeFileSystem few;
  few.addFile("few.txt", standardLine("A", "P", "K") + standardLine("late", "P", "K", "  0  0 1--"));
  EXPECT_EQ(run(few, {"-C1F/", "-Enone", "few.txt"}).status, kExitDivisionByZero);
}

// Files where owners come back in every layout and as quoted records, pass
// and fail the bounds (some of them corrected), cross files with a record
// under way, and leave more gaps than entries; and the corrections.
std::vector<std::pair<std::string, std::string>> mixedFiles() {
  std::vector<std::pair<std::string, std::string>> files;
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  for (int f = 0; f < 3; ++f) {
    std::string text;
    for (int i = 0; i < 12000; ++i) {
      // A few owners often, many now and then; some names in full width.
      const uint32_t who = next(4) == 0 ? next(20) : next(9000);
      const std::string owner = (who % 7 == 0 ? std::string(sjis<"やまだ">) : std::string("o")) + std::to_string(who);
      const std::string pilot = who % 5 == 0 ? "" : who % 3 == 0 ? "Pilot  " + std::to_string(who % 4) : "P";
      const std::string bouts = std::to_string(next(4));
      // Owners too long for their 14 bytes, which the wide and unranked
      // lines fit (some in full width, which fits in half width).
      const std::string wideOwner = who % 11 != 0 ? owner
                                    : who % 2 != 0 ? std::string(sjis<"ＬＯＮＧ">) + "name" + std::to_string(who % 1000)
                                                   : "Long_owner_" + std::to_string(who % 10000);
      switch (next(9)) {
        case 0: case 1: text += wideLine(wideOwner, pilot, "K" + std::to_string(i % 3), " " + bouts + "-" + " 1-C"); break;
        case 2: case 3: {
          // Now and then a knight whose pilot has died, "死" in the rank column.
          const std::string rank = next(5) == 0 ? std::string(sjis<"死">) + " " : " 1 ";
          text += standardLine(owner, pilot, "KS", "  " + bouts + "  1 3--", std::to_string(10000 + i), rank);
          break;
        }
        case 4: case 5: text += unrankedLine(wideOwner, pilot, "KU", "  " + bouts + "-  1-  3", "   " + std::to_string(1000 + i)); break;
        case 6: text += "title line\n"; break;
        default:
          if (next(30) == 0) text += quotedEntry("100," + std::to_string(i), owner, pilot, "KQ");
      }
    }
    // The last file begins in the middle of a record that the one before began.
    if (f == 1) text += "1200,300\n\"o1\"\n";
    files.emplace_back("r" + std::to_string(f) + ".txt", text);
  }
  // Many owners that come, owners read again, and the many all gone, in one
  // file: more gaps than entries, while lines read again wait to be read whole.
  std::string leaving;
  for (int i = 0; i < 15000; ++i) leaving += standardLine("gone" + std::to_string(i), "P", "K", "  3  1 3--");
  for (int i = 0; i < 3000; ++i) leaving += standardLine("o" + std::to_string(i), "P", "KL", "  3  1 3--");
  for (int i = 0; i < 15000; ++i) leaving += standardLine("gone" + std::to_string(i), "P", "K", "  0  0 3--");
  for (int i = 0; i < 15000; i += 3) leaving += standardLine("gone" + std::to_string(i), "P", "K2", "  2  1 3--");
  files.emplace_back("r3.txt", leaving);
  // Overflow corrections for some of the frequent owners of the wide lines
  // (one whose pilot differs from the lines' changes nothing).
  std::string corrections;
  auto correction = [&](const std::string& owner, const std::string& pilot, const std::string& counts) {
    corrections += "|" + test_lines::padRight(owner, 16) + "|" + test_lines::padRight(pilot, 18) + "|" + counts + "|\n";
  };
  correction("o1", "P", "   1-   1-   2");
  correction("o1", "P", "  -2-   0-   0");
  correction("o8", "P", "   0-   0-   3");
  correction(std::string(sjis<"やまだ">) + "7", "P", "   1-   0-   1");
  correction("o3", "Pilot  3", "   2-   1-   0");
  correction("o4", "X", "   5-   5-   5");
  correction("Long_owner_22", "P", "   3-   1-   1");
  files.emplace_back("env.dat", corrections);
  return files;
}

// The reading by key (a formula that cannot fail) gives what the reading of
// whole entries gives (the same formula written so that it might fail),
// whatever the switches ask of the merge and the filters.
TEST(ReadResults, ReadingByKeyGivesWhatReadingWholeEntriesGives) {
  const std::string safe = "-CG2000-@10\\F10*W10*D50*+++";
  const std::string unsafe = safe + "FF-1+/";
  ASSERT_TRUE(formulaNeverFails(compileScoreFormula(safe.substr(2))));
  ASSERT_FALSE(formulaNeverFails(compileScoreFormula(unsafe.substr(2))));
  FakeFileSystem fs;
  for (const auto& [name, text] : mixedFiles()) fs.addFile(name, text);
  const std::vector<std::vector<std::string>> switchSets = {
      {"-DO"}, {"-L1", "-DB"}, {"-N", "-DO"}, {"-K", "-L1", "-G2"}, {"--trim-names", "-N", "-K", "-DO"}, {"-A", "-DA"},
  };
  for (const std::vector<std::string>& switches : switchSets) {
    std::vector<std::string> args = switches;
    args.insert(args.end(), {"-Eenv.dat", "--jobs=1", "r0.txt", "r1.txt", "r2.txt", "r3.txt"});
    std::vector<std::string> unsafeArgs = args;
    args.insert(args.begin(), safe);
    unsafeArgs.insert(unsafeArgs.begin(), unsafe);
    const RunResult byKey = run(fs, args);
    const RunResult whole = run(fs, unsafeArgs);
    SCOPED_TRACE(switches.front());
    EXPECT_EQ(byKey.status, whole.status);
    EXPECT_EQ(byKey.err, whole.err);
    EXPECT_GT(byKey.out.size(), 1000u);
    EXPECT_TRUE(byKey.out == whole.out);
  }
  // The corrections took effect.
  EXPECT_NE(run(fs, {safe, "-DO", "-Enone", "--jobs=1", "r0.txt", "r1.txt", "r2.txt", "r3.txt"}).out,
            run(fs, {safe, "-DO", "-Eenv.dat", "--jobs=1", "r0.txt", "r1.txt", "r2.txt", "r3.txt"}).out);
}

}  // namespace
}  // namespace piyomaru
