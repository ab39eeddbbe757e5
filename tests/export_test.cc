// The hand-off to an external output program, through the built programs:
// piyomaru with the O switch, started children of every kind, and the
// companion reader piyomaru-export.

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/sjis_literal.h"
#include "driver/run.h"
#include "platform/fake_process_launcher.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/texts.h"

namespace {

using piyomaru::sjis;

using piyomaru::test_support::kPrefix;
using piyomaru::test_support::Outcome;
using piyomaru::test_support::slurp;

// Both paths are pasted into shell command lines below, often without quotes, so neither may hold
// a blank or another character special to the shell.
const std::string kExport = PIYOMARU_EXPORT_BINARY;
const std::string kFixtures = PIYOMARU_FIXTURES;

// In C++20 a u8 literal is made of char8_t and cannot initialise a std::string, hence the cast.
// The bytes stay UTF-8 whatever the compiler's execution charset; the copy ends at the first zero
// byte.
std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Each test runs its commands in a fresh empty folder, so that no environment
// file changes the scores: the default formula holds.
class Export : public piyomaru::ScratchDirTest {
 protected:
  // `command` is a shell command line, run in the folder with the C locale.
  Outcome run(const std::string& command, const std::string& stdoutTarget = "") {
    // An empty target adds no redirection, so the output is captured. Any other target is quoted
    // as a file name, which rules out descriptor forms such as ">&-" here.
    return piyomaru::test_support::runShell(
        dir_, command, "LC_ALL=C", stdoutTarget.empty() ? "" : ">" + piyomaru::test_support::shellQuoted(stdoutTarget));
  }

  // Only the program's path is quoted. The shell splits `arguments` into words, so a caller must
  // quote whatever has to stay in one piece.
  Outcome piyomaru(const std::string& arguments, const std::string& stdoutTarget = "") {
    return run(std::string("'") + PIYOMARU_BINARY + "' " + arguments, stdoutTarget);
  }
};

// Covers both formats, each with ranked and unranked rows, against exact text. A missing rank or
// extra is an empty field in CSV and null in JSON, while an empty pilot stays an empty string.
TEST_F(Export, CsvAndJsonOfKnownTables) {
  const std::string header =
      "rank,owner,pilot,knight,bouts,wins,grade,extra,credits,score,baseScore,winRate,fuguchiri\n";
  // The figures can be checked by hand. For 25 bouts, 15 wins and grade 12, baseScore is 10*25 +
  // 10*15 + 50*12 = 1000. winRate is 15/25 held in single precision, hence 0.6000000238418579 and
  // not 0.6. fuguchiri is credits * winRate / score: 34500 * 0.6 / 4250, about 4.87. A change of
  // precision or of the order of operations can alter the last digits and fail the comparison.
  struct Case {
    std::string arguments;
    std::string expected;
  } cases[] = {
      {"-SK -O" + kExport + " " + kFixtures + "/standard.txt",
       header + utf8(u8"1,やまだ,KEN,GALAHAD,25,15,12,,34500,4250,1000,0.6000000238418579,4.870588428833905\n"
                     u8"2,すずき　はなこ,ハナコ,ブルーエンジェル,40,22,10,3,28800,3800,1120,0.550000011920929,"
                     u8"4.168421142979672\n"
                     u8"3,さとう,,ミカヅキ,30,10,7,,15000,2050,750,0.3333333432674408,2.439024462932494\n"
                     u8"4,Tanaka,ジロー,鉄人,12,8,5,,9100,1160,450,0.6666666865348816,5.2298852133339855\n")},
      {"-O" + kExport + " " + kFixtures + "/unranked.txt",
       header + utf8(u8",こばやし,マサル,ゴールドランサー,7,4,2,,3300,340,210,0.5714285969734192,5.546218735330245\n"
                     u8",やまだ,KEN,GALAHAD,26,16,12,,35600,4380,1020,0.6153846383094788,5.001756420962887\n"
                     u8",ALEX THE,ALEX,BUCEPHALUS,120,99,30,,1234567,32767,3690,0.824999988079071,31.083643918662514\n")},
      {"-SK- -O" + kExport + " " + kFixtures + "/wide.txt",
       utf8(u8"[\n"
            u8"{\"rank\":1,\"owner\":\"たかはし\",\"pilot\":\"\",\"knight\":\"クロガネ\",\"bouts\":5,\"wins\":1,"
            u8"\"grade\":1,\"extra\":null,\"credits\":120,\"score\":110,\"baseScore\":110,"
            u8"\"winRate\":0.20000000298023224,\"fuguchiri\":0.21818182143298062},\n"
            u8"{\"rank\":2,\"owner\":\"やまだ\",\"pilot\":\"KEN\",\"knight\":\"GALAHAD\",\"bouts\":25,\"wins\":15,"
            u8"\"grade\":12,\"extra\":null,\"credits\":34500,\"score\":4250,\"baseScore\":1000,"
            u8"\"winRate\":0.6000000238418579,\"fuguchiri\":4.870588428833905},\n"
            u8"{\"rank\":3,\"owner\":\"ﾔﾏﾀﾞ･ﾀﾛｳ様\",\"pilot\":\"シンジ\",\"knight\":\"ｴｳﾞｧﾝｹﾞﾘｵﾝ初\",\"bouts\":88,"
            u8"\"wins\":70,\"grade\":35,\"extra\":null,\"credits\":99999,\"score\":13129,\"baseScore\":3330,"
            u8"\"winRate\":0.7954545617103577,\"fuguchiri\":6.0586991177145295}\n"
            u8"]\n")},
      {"-O" + kExport + " " + kFixtures + "/standard.txt",
       utf8(u8"[\n"
            u8"{\"rank\":null,\"owner\":\"やまだ\",\"pilot\":\"KEN\",\"knight\":\"GALAHAD\",\"bouts\":25,\"wins\":15,"
            u8"\"grade\":12,\"extra\":null,\"credits\":34500,\"score\":4250,\"baseScore\":1000,"
            u8"\"winRate\":0.6000000238418579,\"fuguchiri\":4.870588428833905},\n"
            u8"{\"rank\":null,\"owner\":\"すずき　はなこ\",\"pilot\":\"ハナコ\",\"knight\":\"ブルーエンジェル\","
            u8"\"bouts\":40,\"wins\":22,\"grade\":10,\"extra\":3,\"credits\":28800,\"score\":3800,\"baseScore\":1120,"
            u8"\"winRate\":0.550000011920929,\"fuguchiri\":4.168421142979672},\n"
            u8"{\"rank\":null,\"owner\":\"Tanaka\",\"pilot\":\"ジロー\",\"knight\":\"鉄人\",\"bouts\":12,\"wins\":8,"
            u8"\"grade\":5,\"extra\":null,\"credits\":9100,\"score\":1160,\"baseScore\":450,"
            u8"\"winRate\":0.6666666865348816,\"fuguchiri\":5.2298852133339855},\n"
            u8"{\"rank\":null,\"owner\":\"さとう\",\"pilot\":\"\",\"knight\":\"ミカヅキ\",\"bouts\":30,\"wins\":10,"
            u8"\"grade\":7,\"extra\":null,\"credits\":15000,\"score\":2050,\"baseScore\":750,"
            u8"\"winRate\":0.3333333432674408,\"fuguchiri\":2.439024462932494}\n"
            u8"]\n")},
  };
  for (const Case& c : cases) {
    // The expected text picks the format: only a JSON array begins with "[". The assignment has to
    // stand before the program's name for the shell to export it, so this calls run() and not
    // piyomaru(). Without the variable the reader writes CSV.
    const bool json = c.expected.starts_with("[");
    Outcome o = run(std::string(json ? "PIYOMARU_EXPORT_FORMAT=json " : "") + "'" + PIYOMARU_BINARY + "' " +
                    c.arguments);
    EXPECT_EQ(o.status, 0) << c.arguments << "\n" << o.err;
    EXPECT_EQ(o.out, c.expected) << c.arguments;
    EXPECT_TRUE(o.err.ends_with(kPrefix + sjis<"おしまい\n">)) << o.err;
  }
}

// Makes the same run twice, once with a real child that saves what it receives and once inside
// this process, then compares the two segments byte for byte.
TEST_F(Export, RealChildGetsTheImageTheRunBuilt) {
  // cat inherits the descriptor from sh, so /proc/self/fd, a Linux path, names the same segment
  // inside cat. printf repeats its format for each argument, giving one per line.
  std::string script = write("copy",
                             "#!/bin/sh\n"
                             "cat /proc/self/fd/$PIYOMARU_SEGMENT_FD > segment\n"
                             "printf '%s\\n' \"$@\" > args\n");
  const std::string files = kFixtures + "/standard.txt " + kFixtures + "/wide.txt";
  Outcome o = piyomaru("-SK -O" + script + " " + files);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, "");

  // The same run in this process, with a launcher that keeps what it was given.
  char cwd[PATH_MAX];
  // The working directory belongs to the whole process. It is saved here and put back after the
  // run, so that later tests do not start in this test's folder.
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(dir_.c_str()), 0);
  std::unique_ptr<piyomaru::FileSystem> fs = piyomaru::makeSystemFileSystem();
  piyomaru::FakeProcessLauncher launcher;
  piyomaru::StringOutputStream out, err;
  piyomaru::RunIo io{*fs, launcher, out, err};
  // EXPECT and not ASSERT: a failed run must still reach the chdir below that restores the old
  // folder.
  EXPECT_EQ(piyomaru::runPiyomaru({"-SK", "-O" + script, kFixtures + "/standard.txt", kFixtures + "/wide.txt"}, io),
            0);
  ASSERT_EQ(::chdir(cwd), 0);
  ASSERT_EQ(launcher.calls.size(), 1u);

  const std::string segment = slurp(dir_ + "/segment");
  // The segment has its full fixed size even though seven entries fill little of it.
  EXPECT_EQ(segment.size(), 65536u);
  EXPECT_TRUE(segment == launcher.calls[0].segment) << "the child read other bytes than the run built";
  // Slots are two bytes each, low byte first. The first two bytes are zero, then the first slot
  // holds 0x0010 = 16, just past the 7 * 2 bytes of slots. The explicit length 4 is needed because
  // the literal contains zero bytes.
  EXPECT_EQ(segment.substr(0, 4), std::string("\0\0\x10\x00", 4)) << "7 entries: the first record at 2 + 14";
  // Table location 2, last index 6 (seven entries counted from 0) and the marker.
  EXPECT_EQ(slurp(dir_ + "/args"), "2\n6\n1995\n");
}

// Separates a program that cannot be started from one that starts and then fails. Both give status
// 1, so a child's own exit status 3 appears only in the message. A script without a "#!" line
// still runs, and its $3 is the marker.
TEST_F(Export, ProgramsThatFailStillEndTheRun) {
  const std::string sorting = kPrefix + sjis<"並べかえちゅう\n">;
  const std::string finished = kPrefix + sjis<"おしまい\n">;
  struct Case {
    std::string program;
    int status;
    std::string between;  // what the error stream holds between sorting and the end
  } cases[] = {
      {"piyomaru-test-no-such-program", 1,
       kPrefix + sjis<"外部ぷろぐらむを起動できないよ(T_T) - 'piyomaru-test-no-such-program': No such file or directory\n">},
      {write("plain", "#!/bin/sh\nexit 0\n", 0644), 1,
       kPrefix + sjis<"外部ぷろぐらむを起動できないよ(T_T) - '"> + dir_ + "/plain': Permission denied\n"},
      {write("no-hash-bang", "echo child says $3 >&2\n"), 0, "child says 1995\n"},
      {write("three", "#!/bin/sh\nexit 3\n"), 1,
       kPrefix + sjis<"外部ぷろぐらむが失敗したよ(T_T) - '"> + dir_ + sjis<"/three': 終了ステータス 3\n">},
      {write("killed", "#!/bin/sh\nkill -KILL $$\n"), 1,
       kPrefix + sjis<"外部ぷろぐらむが失敗したよ(T_T) - '"> + dir_ + sjis<"/killed': シグナル 9\n">},
  };
  for (const Case& c : cases) {
    Outcome o = piyomaru("-SK '-O" + c.program + "' " + kFixtures + "/standard.txt");
    EXPECT_EQ(o.status, c.status) << c.program;
    EXPECT_EQ(o.out, "") << c.program;
    // Joining the three parts proves that nothing else is printed between them, and that a child's
    // own message comes before the closing line.
    EXPECT_TRUE(o.err.ends_with(sorting + c.between + finished)) << c.program << "\n" << o.err;
  }
}

TEST_F(Export, TableTooLargeForTheSegment) {
  // 721 entries with names of full length need more than 64 KiB.
  std::string lines;
  // Counting from 100000000 keeps every owner distinct and exactly 14 bytes long. With 16 bytes
  // each for pilot and knight, an entry has 46 name bytes. The largest tables in
  // export_memory_test.cc imply 45 more per entry, slot included, so 721 * 91 + 2 = 65613 exceeds
  // 65536, while 720 entries would need 65522 and fit.
  for (int i = 0; i < 721; ++i)
    lines += "| 1 |owner" + std::to_string(100000000 + i) + "|" + std::string(16, 'p') + "|" + std::string(16, 'k') +
             "| 25 1512--|34500|4250|\n";
  write("many.txt", lines, 0644);
  // The script's only effect is a file in the folder, whose absence at the end shows that the size
  // was refused before any launch.
  std::string script = write("ran", "#!/bin/sh\ntouch started\n");
  Outcome o = piyomaru("-O" + script + " many.txt");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_TRUE(o.err.ends_with(kPrefix + sjis<"表が大きすぎて外部ぷろぐらむに渡せないよ(T_T)\n"> + kPrefix + sjis<"おしまい\n">))
      << o.err;
  EXPECT_NE(::access((dir_ + "/started").c_str(), F_OK), 0) << "no program was started";
}

// Starts the reader directly with one hand-off detail wrong at a time. The wrong marker is
// reported with no descriptor set up by the command, so arguments are checked before the segment.
TEST_F(Export, ReaderRefusesWhatIsNoHandOff) {
  // The right length but no valid content: this passes the size check and fails at the first slot.
  // With one entry the record belongs at 2 + 2 = 4, and the slot says 0.
  write("zeros", std::string(65536, '\0'), 0644);
  const std::string tool = "'" + kExport + "'";
  struct Case {
    std::string command;
    std::string err;
  } cases[] = {
      {tool, "expected 3 arguments (table location, last index, marker), got 0"},
      {tool + " 2 0 1994", "marker '1994' is not 1995: not started by piyomaru"},
      {tool + " two 0 1995", "table location 'two' is not a 32-bit number"},
      {"env -u PIYOMARU_SEGMENT_FD " + tool + " 2 0 1995",
       "PIYOMARU_SEGMENT_FD is not set: run me through piyomaru -O"},
      {"PIYOMARU_SEGMENT_FD=x " + tool + " 2 0 1995", "PIYOMARU_SEGMENT_FD 'x' is not a descriptor number"},
      {"PIYOMARU_SEGMENT_FD=9 " + tool + " 2 0 1995 9<&-",
       "cannot read the segment on descriptor 9: Bad file descriptor"},
      {"PIYOMARU_SEGMENT_FD=0 " + tool + " 2 0 1995", "the segment is 0 bytes long, not 65536"},
      {"PIYOMARU_SEGMENT_FD=9 " + tool + " 2 0 1995 9<zeros", "malformed segment: entry 0: record at offset 0, not 4 where piyomaru puts it"},
      {"PIYOMARU_SEGMENT_FD=9 PIYOMARU_EXPORT_FORMAT=xml " + tool + " 2 0 1995 9<zeros",
       "unknown PIYOMARU_EXPORT_FORMAT 'xml' (csv or json)"},
  };
  // Status 2 marks a refused hand-off, as opposed to status 1 for output that could not be
  // written. Standard output must stay empty, so no partial table precedes a refusal.
  for (const Case& c : cases) {
    Outcome o = run(c.command);
    EXPECT_EQ(o.status, 2) << c.command;
    EXPECT_EQ(o.out, "") << c.command;
    EXPECT_EQ(o.err, "piyomaru-export: " + c.err + "\n") << c.command;
  }
}

// /dev/full opens normally and fails on writing, so the error arises in the reader, which inherits
// the redirected output. Its message comes first, then piyomaru's report of the child's status 1,
// then the closing line.
TEST_F(Export, ReaderThatCannotWriteFailsTheRun) {
  Outcome o = piyomaru("-SK -O" + kExport + " " + kFixtures + "/standard.txt", "/dev/full");
  EXPECT_EQ(o.status, 1);
  EXPECT_TRUE(o.err.ends_with("piyomaru-export: cannot write standard output: No space left on device\n" + kPrefix +
                              sjis<"外部ぷろぐらむが失敗したよ(T_T) - '"> + kExport + sjis<"': 終了ステータス 1\n"> + kPrefix +
                              sjis<"おしまい\n">))
      << o.err;
}

}  // namespace
