// Damaged and oversized input, too big for a golden case, made on the fly and
// read by the built program: each ends with its exact outcome, never a crash,
// a hang or a table cut short.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <ctime>
#include <unistd.h>
#include <vector>

#include "core/sjis_literal.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/texts.h"

namespace {

using piyomaru::sjis;

using piyomaru::test_support::kBanner;
using piyomaru::test_support::kPrefix;
using piyomaru::test_support::Outcome;
using piyomaru::test_support::slurp;
using piyomaru::test_support::spill;
using Folder = piyomaru::test_support::ScratchFolder;

// Runs the program in `dir` with `args` as its arguments (no shell between).
Outcome runIn(const std::string& dir, const std::vector<std::string>& args) {
  std::vector<std::string> argv{PIYOMARU_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return piyomaru::test_support::runArgs(dir, argv);
}

// A standard table line: rank, owner (14), pilot (16), knight (16), record, credits, score.
std::string standardLine(const std::string& owner) {
  char line[128];
  std::snprintf(line, sizeof line, "| 1 |%-14s|%-16s|%-16s| 25 1512--|34500|4250|", owner.c_str(), "KEN", "GALAHAD");
  return line;
}

// The messages of a run in a folder without configuration files that reads
// `files` in order and completes.
std::string completedRunMessages(const std::vector<std::string>& files, bool sorted) {
  std::string err = kBanner + kPrefix + sjis<"環境ふぁいるがないよん\n">;
  for (const std::string& f : files) err += kPrefix + sjis<"読み込み中 -> \""> + f + "\"\n";
  if (sorted) err += kPrefix + sjis<"並べかえちゅう\n">;
  return err + kPrefix + sjis<"おしまい\n">;
}

// Random bytes from a fixed seed: std::mt19937's output is the same everywhere.
std::string randomBytes(std::size_t size, unsigned seed) {
  std::mt19937 engine(seed);
  std::string bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(engine() & 0xFF);
  return bytes;
}

TEST(BadInput, BinaryGarbageGivesNothing) {
  Folder dir;
  std::string garbage = randomBytes(1 << 16, 12);
  ASSERT_NE(garbage.find('\0'), std::string::npos);
  ASSERT_NE(garbage.find('\x1A'), std::string::npos);
  ASSERT_NE(garbage.find('\x88'), std::string::npos);  // a lead byte
  std::string noCtrlZ = garbage;
  for (char& b : noCtrlZ)
    if (b == '\x1A') b = '\x1B';
  const std::string line = standardLine("CLEAN") + "\r\n";
  spill(dir / "clean.txt", line);
  spill(dir / "garbage.txt", garbage);
  spill(dir / "before.txt", line + garbage);            // the garbage ends in a Ctrl-Z somewhere
  spill(dir / "after.txt", noCtrlZ + "\r\n" + line);    // read to its end, the table line last

  Outcome alone = runIn(dir.path(), {"-SK", "garbage.txt"});
  EXPECT_EQ(alone.status, 255);
  EXPECT_EQ(alone.out, "");
  EXPECT_EQ(alone.err, kBanner + kPrefix + sjis<"環境ふぁいるがないよん\n"> + kPrefix + sjis<"読み込み中 -> \"garbage.txt\"\n"> +
                           kPrefix + sjis<"だれもいないよぉ(T^T)\n">);

  Outcome clean = runIn(dir.path(), {"-SK", "clean.txt"});
  ASSERT_EQ(clean.status, 0);
  ASSERT_NE(clean.out.find("|CLEAN"), std::string::npos) << clean.out;
  for (const char* name : {"before.txt", "after.txt"}) {
    Outcome o = runIn(dir.path(), {"-SK", name});
    EXPECT_EQ(o.status, 0) << name;
    EXPECT_EQ(o.out, clean.out) << name;  // the garbage added no entry and took none away
    EXPECT_EQ(o.err, completedRunMessages({name}, true)) << name;
  }
}

TEST(BadInput, FiveMegabyteLineWithoutALineEnd) {
  Folder dir;
  const std::string line = standardLine("CLEAN") + "\n";
  spill(dir / "clean.txt", line);
  spill(dir / "x.txt", line + std::string(5 << 20, 'x'));
  // 20 000 pieces of 255 bytes, each three 85-byte units that start with a
  // table line: every piece is read as a line of its own.
  std::string pieces;
  for (int p = 0; p < 20000; ++p) {
    std::string unit = standardLine("p" + std::to_string(p));
    unit.resize(85, ' ');
    pieces += unit + unit + unit;
  }
  ASSERT_EQ(pieces.size(), 5100000u);
  spill(dir / "pieces.txt", pieces);
  // A quoted entry whose pilot field opens a quote and runs for 5 MB to the
  // end of the file: the field is read whole, the fields after it are empty.
  spill(dir / "field.txt", "7000,0\n\"OWNER\"\n\"E\"\n1,\"" + std::string(5 << 20, 'y'));

  Outcome clean = runIn(dir.path(), {"-SK", "clean.txt"});
  Outcome x = runIn(dir.path(), {"-SK", "x.txt"});
  EXPECT_EQ(x.status, 0);
  EXPECT_EQ(x.out, clean.out);
  EXPECT_EQ(x.err, completedRunMessages({"x.txt"}, true));

  Outcome p = runIn(dir.path(), {"-T", "pieces.txt"});
  EXPECT_EQ(p.status, 0);
  std::size_t rows = 0;
  for (char c : p.out) rows += c == '\n';
  EXPECT_EQ(rows, 20000u);
  EXPECT_TRUE(p.out.starts_with("|   |p0            |KEN")) << p.out.substr(0, 200);
  EXPECT_TRUE(p.out.ends_with("|   |p19999        |KEN             |GALAHAD         | 25 1512--|34500|4250|\n"))
      << p.out.substr(p.out.size() - 200);
  EXPECT_EQ(p.err, completedRunMessages({"pieces.txt"}, false));

  Outcome f = runIn(dir.path(), {"-DO", "field.txt"});
  EXPECT_EQ(f.status, 0);
  // Owner fitted to 14 bytes, pilot to 16, no knight; 0 bouts, 0 wins, grade 0.
  EXPECT_NE(f.out.find("|   |OWNER           |yyyyyyyyyyyyyyyy  |                  | 0- 0-0| 7000| 500|\n"),
            std::string::npos)
      << f.out;
  EXPECT_EQ(f.err, completedRunMessages({"field.txt"}, false));
}

TEST(BadInput, SortKeyStringOfAHundredThousandCharacters) {
  // Three entries alike in everything but the owner, in the file in the
  // order B, A, C: the key N at the very end of the string still breaks the
  // ties of the first key K.
  Folder dir;
  spill(dir / "ties.txt", standardLine("BBB") + "\n" + standardLine("AAA") + "\n" + standardLine("CCC") + "\n");
  const std::string keys = "-SK" + std::string(99998, 'x') + "N";
  ASSERT_EQ(keys.size(), 100002u);
  Outcome longKeys = runIn(dir.path(), {keys, "ties.txt"});
  Outcome shortKeys = runIn(dir.path(), {"-SKN", "ties.txt"});
  Outcome firstKeyOnly = runIn(dir.path(), {"-SK", "ties.txt"});
  EXPECT_EQ(longKeys.status, 0);
  EXPECT_EQ(longKeys.out, shortKeys.out);
  EXPECT_EQ(longKeys.err, shortKeys.err);
  EXPECT_LT(shortKeys.out.find("|AAA"), shortKeys.out.find("|BBB"));
  EXPECT_GT(firstKeyOnly.out.find("|AAA"), firstKeyOnly.out.find("|BBB"));
}

TEST(BadInput, FortyThousandOwnersPassTheLimit) {
  Folder dir;
  std::string lines;
  for (int i = 0; i < 40000; ++i) {
    char line[80];
    std::snprintf(line, sizeof line, "%-16d|%-16s|%-16s|%3d-%3d-%3d|%7d|\n", i, "P", "K", 10, 5, 3, 5000);
    lines += line;
  }
  spill(dir / "many.txt", lines);
  Outcome o = runIn(dir.path(), {"-SK", "many.txt"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, kBanner + kPrefix + sjis<"環境ふぁいるがないよん\n"> + kPrefix + sjis<"読み込み中 -> \"many.txt\"\n"> + kPrefix +
                       sjis<"えんとりーが多すぎるよ(T_T) - 最大 32768 件\n">);
}

TEST(BadInput, FifoNamedOnTheCommandLineIsRead) {
  Folder dir;
  const std::string fifo = dir / "results";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string contents = slurp(std::string(PIYOMARU_FIXTURES) + "/standard.txt");
  ASSERT_FALSE(contents.empty());
  // The writer blocks until the program opens the FIFO, then feeds it in
  // small pieces and closes it.
  pid_t writer = ::fork();
  if (writer == 0) {
    int fd = ::open(fifo.c_str(), O_WRONLY);
    if (fd < 0) ::_exit(1);
    for (std::size_t done = 0; done < contents.size(); done += 100) {
      std::size_t n = std::min<std::size_t>(100, contents.size() - done);
      if (::write(fd, contents.data() + done, n) != static_cast<ssize_t>(n)) ::_exit(2);
      ::usleep(1000);
    }
    ::_exit(0);
  }
  ASSERT_GT(writer, 0);
  Outcome o = runIn(dir.path(), {"-SK", "results"});
  int raw = 0;
  if (::waitpid(writer, &raw, WNOHANG) == 0) {
    ::kill(writer, SIGKILL);  // the program never opened it
    ::waitpid(writer, &raw, 0);
  }
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
  Outcome file = runIn(PIYOMARU_FIXTURES, {"-SK", "-Enowhere/", "standard.txt"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, file.out);
  EXPECT_EQ(o.err, completedRunMessages({"results"}, true));

  // A wildcard takes regular files only: the FIFO is passed over, and
  // nothing waits for a writer that never comes.
  Outcome wild = runIn(dir.path(), {"-SK", "res*"});
  EXPECT_EQ(wild.status, 255);
  EXPECT_EQ(wild.out, "");
  EXPECT_EQ(wild.err, kBanner + kPrefix + sjis<"環境ふぁいるがないよん\n"> + kPrefix + sjis<"だれもいないよぉ(T^T)\n">);
}

}  // namespace
