// Result files read by worker threads ahead of their turn give what the
// reading in turn gives, byte for byte: the table, every message and notice
// in its place, the exit status. Each case runs the program with --jobs=1
// and with several workers over the same files and compares the three.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/texts.h"

namespace {

using piyomaru::test_support::Outcome;
using piyomaru::test_support::ScratchFolder;
using piyomaru::test_support::shellQuoted;
using piyomaru::test_support::slurp;

const int kJobCounts[] = {2, 3, 8, 12};

// An unranked table line: owner, pilot and knight in 16 bytes each.
std::string unrankedLine(const std::string& owner, const std::string& pilot, int bouts, int wins, int credits) {
  char line[96];
  std::snprintf(line, sizeof line, "%-16s|%-16s|%-16s|%3d-%3d-%3d|%7d|\r\n", owner.c_str(), pilot.c_str(), "KNIGHT",
                bouts, wins, 3, credits);
  return line;
}

// The lines of a quoted record, from its credits line to its last field:
// field 2 is the pilot, fields 7 to 10 the extra figure, wins, bouts and
// grade, field 336 the knight.
std::vector<std::string> quotedRecord(const std::string& owner, int credits, int bouts) {
  std::vector<std::string> lines = {std::to_string(credits) + ",0\r\n", "\"" + owner + "\"\r\n", "\"REC\"\r\n"};
  std::string fields;
  for (int i = 1; i <= 357; ++i) {
    if (i == 2) fields += "\"QPILOT\"";
    else if (i == 9) fields += std::to_string(bouts);
    else if (i == 336) fields += "\"QKNIGHT\"";
    else fields += std::to_string(i % 7);
    if (i == 357) break;
    fields += i % 10 == 0 ? "\r\n" : ",";
    if (i % 10 == 0) {
      lines.push_back(fields);
      fields.clear();
    }
  }
  lines.push_back(fields + "\r\n");
  return lines;
}

std::string joined(const std::vector<std::string>& lines, std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t i = from; i < to && i < lines.size(); ++i) text += lines[i];
  return text;
}

class ParallelReading : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& contents) {
    std::ofstream(folder_ / name, std::ios::binary) << contents;
    return name;
  }

  Outcome run(const std::string& args, int jobs) {
    return piyomaru::test_support::runShell(
        folder_.path(), "'" + std::string(PIYOMARU_BINARY) + "' --jobs=" + std::to_string(jobs) + " " + args);
  }

  // The run with workers gives exactly the run in turn; gives the latter.
  Outcome expectSameAtEveryJobCount(const std::string& args) {
    const Outcome inTurn = run(args, 1);
    for (int jobs : kJobCounts) {
      const Outcome ahead = run(args, jobs);
      EXPECT_EQ(ahead.status, inTurn.status) << args << " --jobs=" << jobs;
      EXPECT_EQ(ahead.out, inTurn.out) << args << " --jobs=" << jobs;
      EXPECT_EQ(ahead.err, inTurn.err) << args << " --jobs=" << jobs;
    }
    return inTurn;
  }

  ScratchFolder folder_;
};

// A quoted record begun in one file goes on in the next: the file entered
// inside the record is read from the state the one before left.
TEST_F(ParallelReading, QuotedRecordCutAcrossFiles) {
  const std::vector<std::string> record = quotedRecord("CUT", 5000, 30);
  struct Cut {
    const char* what;
    std::size_t at;  // the lines of the record in the earlier file
  } cuts[] = {{"after the credits line", 1}, {"after the owner line", 2}, {"after the record line", 3},
              {"among the fields", 9}};
  for (const Cut& cut : cuts) {
    for (int where : {0, 2, 4}) {  // the first, a middle and the last pair of files
      std::string args = "-SK";
      for (int f = 0; f < 6; ++f) {
        std::string text = unrankedLine("OWNER" + std::to_string(f), "P", 10 + f, 5, 3000);
        if (f == where + 1) text = joined(record, cut.at, record.size()) + text;
        text += unrankedLine("SHARED", "P" + std::to_string(f), 20, 10, 2000 + f);
        if (f == where) text += joined(record, 0, cut.at);
        args += " " + write("r" + std::to_string(f) + ".txt", text);
      }
      const Outcome o = expectSameAtEveryJobCount(args);
      EXPECT_EQ(o.status, 0) << cut.what << " " << where << "\n" << o.err;
    }
  }
  // An unfinished record at the end of the last file is lost, and one
  // whose owner line stands in the next file is finished there.
  write("last.txt", unrankedLine("A", "P", 10, 5, 3000) + joined(quotedRecord("LOST", 100, 1), 0, 2));
  expectSameAtEveryJobCount("r0.txt r1.txt last.txt");
}

// The table reaches its limit in a middle file: the run ends there, after
// the same messages.
TEST_F(ParallelReading, EntryLimitInAMiddleFile) {
  std::string args;
  for (int f = 0; f < 5; ++f) {
    std::string text;
    for (int i = 0; i < 9000; ++i) text += unrankedLine("O" + std::to_string(f * 9000 + i), "P", 10, 5, 3000);
    args += " " + write("big" + std::to_string(f) + ".txt", text);
  }
  const Outcome o = expectSameAtEveryJobCount("-SK" + args);
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("big3.txt"), std::string::npos) << o.err;
  EXPECT_EQ(o.err.find("big4.txt"), std::string::npos) << o.err;
  EXPECT_EQ(o.out, "");
}

// A formula that fails on an entry of a middle file ends the run at that
// entry with 131 or 132, after the messages of the files before it.
TEST_F(ParallelReading, FormulaFailureInAMiddleFile) {
  std::string files;
  for (int f = 0; f < 6; ++f) {
    std::string text;
    for (int i = 0; i < 50; ++i) text += unrankedLine("O" + std::to_string(i), "P", 10 + i % 3, 5, 3000 + i);
    if (f == 3) text += unrankedLine("ZERO", "P", 0, 0, 99999);
    files += " " + write("f" + std::to_string(f) + ".txt", text);
  }
  EXPECT_EQ(expectSameAtEveryJobCount("-SK '-C1 F/'" + files).status, 131);
  EXPECT_EQ(expectSameAtEveryJobCount("-SK -CG99999*" + files).status, 132);
}

// Files that do not open, and files that can be read only once (a device, a
// pipe), among many, each in its turn; a file named twice is read twice.
TEST_F(ParallelReading, UnreadableAndNonRegularFilesAmongMany) {
  std::string files;
  for (int f = 0; f < 8; ++f)
    files += " " + write("m" + std::to_string(f) + ".txt", unrankedLine("M" + std::to_string(f % 3), "P", 10 + f, 5, 3000) +
                                                              unrankedLine("N", "P", 10, f, 2000));
  ASSERT_EQ(::mkdir((folder_ / "adir").c_str(), 0755), 0);
  const std::string args = "-SK m0.txt adir m1.txt missing.txt m2.txt /dev/null m3.txt 'nodir/*.txt' m4.txt m4.txt "
                           "m5.txt 'm*.txt' /dev/stdin m6.txt m7.txt";
  const std::string feed = "cat m2.txt | LC_ALL=C ";
  const Outcome inTurn = piyomaru::test_support::runShell(
      folder_.path(), feed + "'" + std::string(PIYOMARU_BINARY) + "' --jobs=1 " + args);
  EXPECT_EQ(inTurn.status, 1) << inTurn.err;
  for (int jobs : kJobCounts) {
    const Outcome ahead = piyomaru::test_support::runShell(
        folder_.path(), feed + "'" + std::string(PIYOMARU_BINARY) + "' --jobs=" + std::to_string(jobs) + " " + args);
    EXPECT_EQ(ahead.status, inTurn.status) << jobs;
    EXPECT_EQ(ahead.out, inTurn.out) << jobs;
    EXPECT_EQ(ahead.err, inTurn.err) << jobs;
  }
}

// Files of random lines: keys repeated within and across files, entries
// the bounds drop (removing their key's entry), reappearing, quoted records
// cut anywhere, lines longer than a line piece, NUL bytes, a Ctrl-Z, text
// that is no entry; read under switches that change the merge.
TEST_F(ParallelReading, RandomFilesUnderManySwitches) {
  const char* const switchSets[] = {"-SK", "-L10 -G40 -SKW", "-N -K -SA", "--trim-names -DW", "-A -SF",
                                    "--input-encoding=auto -SK -CW1+F/"};
  for (unsigned seed = 1; seed <= 12; ++seed) {
    std::mt19937 random(seed);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::string files;
    std::string carried;  // the rest of a record cut at the end of a file
    const int fileCount = 3 + pick(8);
    for (int f = 0; f < fileCount; ++f) {
      std::string text = carried;
      carried.clear();
      const int lines = pick(40);
      for (int i = 0; i < lines; ++i) {
        const int kind = pick(20);
        const std::string owner = "OW" + std::to_string(pick(12));
        if (kind < 12) {
          text += unrankedLine(owner, pick(4) == 0 ? "" : "P" + std::to_string(pick(3)), pick(60), pick(30),
                               pick(9000));
        } else if (kind < 15) {
          const std::vector<std::string> record = quotedRecord(owner, pick(9000), pick(60));
          const std::size_t cut = pick(3) == 0 ? static_cast<std::size_t>(pick(static_cast<int>(record.size()))) : record.size();
          text += joined(record, 0, cut);
          if (cut < record.size() && i == lines - 1) carried = joined(record, cut, record.size());
        } else if (kind == 15) {
          text += std::string(300 + pick(300), 'x') + "\r\n";
        } else if (kind == 16) {
          text += "\"" + owner + "\"\r\n";
        } else if (kind == 17) {
          text += std::string("12,3\0\r\n", 7);
        } else {
          text += "title line\r\n";
        }
      }
      if (pick(10) == 0) text += "\x1A" + unrankedLine("AFTERZ", "P", 10, 5, 3000);
      files += " " + write("s" + std::to_string(seed) + "_" + std::to_string(f) + ".txt", text);
    }
    for (const char* switches : switchSets) expectSameAtEveryJobCount(std::string(switches) + files);
  }
}

// Thousands of entries, more than one thread finishes: every layout of
// table line, wide lines with corrections, standard lines of dead pilots,
// names too long for their columns, entries that the bounds drop and others
// that replace them, read with and without trimmed names, under the layouts
// that show each figure.
TEST_F(ParallelReading, ThousandsOfEntriesAtEveryJobCount) {
  auto pad = [](std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
  };
  auto wide = [&](const std::string& owner, const std::string& pilot, int bouts, int wins, int credits) {
    char figures[64];
    std::snprintf(figures, sizeof figures, "|%2d-%2d-C|%5d|1234|\r\n", bouts % 100, wins % 100, credits % 100000);
    return "| 1 |" + pad(owner, 16) + "|" + pad(pilot, 18) + "|" + pad("WIDEKNIGHT", 18) + figures;
  };
  auto standard = [&](const std::string& owner, const std::string& pilot, bool dead, int bouts, int credits) {
    char figures[64];
    std::snprintf(figures, sizeof figures, "|%3d%3d%2d%2d|%5d|1234|\r\n", bouts, bouts / 2, 7, bouts % 9, credits);
    return std::string(dead ? "|\x8E\x80 |" : "| 1 |") + pad(owner, 14) + "|" + pad(pilot, 16) + "|" +
           pad("\x83\x69\x83\x43\x83\x67\x82\x50\x82\x51\x82\x52\x82\x53", 16) + figures;
  };
  std::string environment = "=G2000-@10\\F10*W10*D50*+++\r\n";
  for (int i = 0; i < 40; ++i)
    environment += "|" + pad("W" + std::to_string(i * 7), 16) + "|" + pad("WP", 18) + "|   1-   " +
                   std::to_string(i % 3) + "-   2|\r\n";
  write("env.dat", environment);
  std::mt19937 random(7);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::string files;
  for (int f = 0; f < 6; ++f) {
    std::string text;
    for (int i = 0; i < 2500; ++i) {
      const int n = pick(9000);
      switch (pick(4)) {
        case 0: text += wide("W" + std::to_string(n % 300), n % 2 ? "WP" : "OTHER", pick(99), pick(60), pick(99999)); break;
        // Owners of 16 bytes, fitted to 14; full-width ones too.
        case 1: text += wide(n % 2 ? "LONGOWNERNAME" + std::to_string(n % 1000) : "\x82\x60\x82\x61\x82\x62\x82\x63\x82\x64\x82\x65\x82\x66" + std::to_string(n % 10),
                             "\x82\x6F\x82\x69\x82\x6B\x82\x6E\x82\x73\x82\x6F\x82\x69\x82\x6B", pick(99), pick(40), pick(99999)); break;
        case 2: text += standard("S" + std::to_string(n), "PILOT " + std::to_string(n % 5), pick(8) == 0, pick(200), pick(99999)); break;
        default: text += unrankedLine("U" + std::to_string(n), "UP", pick(120), pick(60), pick(999999)); break;
      }
    }
    files += " " + write("t" + std::to_string(f) + ".txt", text);
  }
  for (const char* switches : {"-SKW -DW", "-SF -DF -L5 -G90", "-SA -DA --trim-names", "-SB -DB -K", "-SK --format=csv"}) {
    const Outcome o = expectSameAtEveryJobCount(std::string(switches) + " -Eenv.dat" + files);
    EXPECT_EQ(o.status, 0) << switches << "\n" << o.err;
    EXPECT_GT(std::count(o.out.begin(), o.out.end(), '\n'), 3000) << switches;
  }
}

// A thread count that is no number from 1 to 16 is an unrecognised switch:
// the run goes on (at the default count) and ends with status 1.
TEST_F(ParallelReading, BadJobCountsAreUnrecognisedSwitches) {
  const std::string file = write("one.txt", unrankedLine("A", "P", 10, 5, 3000));
  const Outcome good = run("-SK " + file, 4);
  ASSERT_EQ(good.status, 0);
  for (const char* bad : {"--jobs=0", "--jobs=17", "--jobs=x"}) {
    const Outcome o = run(std::string(bad) + " -SK " + file, 2);
    EXPECT_EQ(o.status, 1) << bad;
    EXPECT_EQ(o.out, good.out) << bad;
    EXPECT_NE(o.err.find(std::string("'") + bad + "'\n"), std::string::npos) << o.err;
  }
}

// Every golden case gives its bytes at one thread and with workers.
TEST(ParallelGolden, EveryCaseAtEveryJobCount) {
  const std::string golden = std::string(PIYOMARU_FIXTURES) + "/../golden/";
  FILE* list = popen(("ls '" + golden + "'").c_str(), "r");
  ASSERT_NE(list, nullptr);
  char name[512];
  int cases = 0;
  while (std::fgets(name, sizeof name, list)) {
    std::string dir = golden + std::string(name, std::strlen(name) - 1) + "/";
    std::string args = slurp(dir + "args");
    while (!args.empty() && args.back() == '\n') args.pop_back();
    for (int jobs : {1, 2, 5}) {
      const Outcome o = piyomaru::test_support::runShell(
          PIYOMARU_FIXTURES, "'" + std::string(PIYOMARU_BINARY) + "' --jobs=" + std::to_string(jobs) + " " + args);
      EXPECT_EQ(o.status, std::stoi(slurp(dir + "status"))) << dir << jobs;
      EXPECT_EQ(o.out, slurp(dir + "out")) << dir << jobs;
      EXPECT_EQ(o.err, slurp(dir + "err")) << dir << jobs;
    }
    ++cases;
  }
  pclose(list);
  EXPECT_GT(cases, 10);
}

}  // namespace
