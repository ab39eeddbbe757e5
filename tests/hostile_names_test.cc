// Names and file names that hold control bytes (escape sequences that set a
// window title or clear the screen, backspaces, carriage returns, line ends)
// through the built program, redirected and on a real pseudo-terminal: no
// such byte reaches a terminal, no row or message is split, and every
// column keeps its width.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/sjis_literal.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/texts.h"

namespace {

using piyomaru::sjis;

using namespace piyomaru::test_support;

// The program in `dir` with `args`, in `locale`.
Outcome runIn(const std::string& dir, std::vector<std::string> args, const std::string& locale = "C") {
  args.insert(args.begin(), PIYOMARU_BINARY);
  return runArgs(dir, args, {"LC_ALL=" + locale});
}

// The program on a terminal in `locale`; what the terminal received, its
// "\r\n" turned back into "\n" (any other CR came from the program).
std::string onTerminal(const std::string& dir, std::vector<std::string> args, const std::string& locale, int* status) {
  args.insert(args.begin(), PIYOMARU_BINARY);
  const TerminalOutcome run = runOnTerminal(dir, args, {"LC_ALL=" + locale, "PATH=/usr/bin:/bin"});
  *status = run.status;
  std::string screen;
  for (std::size_t i = 0; i < run.screen.size(); ++i) {
    if (run.screen[i] == '\r' && i + 1 < run.screen.size() && run.screen[i + 1] == '\n') continue;
    screen += run.screen[i];
  }
  return screen;
}

bool control(unsigned char c) { return (c < 0x20 && c != '\n') || c == 0x7F; }

// The first control byte but the line end in `text`, as "0xNN at N", or "".
std::string firstControlByte(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (control(c)) {
      char where[48];
      std::snprintf(where, sizeof where, "0x%02X at %zu in: ", c, i);
      return where + text;
    }
  }
  return "";
}

std::string questionMarks(std::string text) {
  for (char& c : text)
    if (control(static_cast<unsigned char>(c)) || c == '\n') c = '?';
  return text;
}

// One standard table line of the names, each padded to its column.
std::string standardLine(const std::string& owner, const std::string& pilot, const std::string& knight) {
  auto pad = [](std::string s, std::size_t width) {
    s.resize(width, ' ');
    return s;
  };
  return "| 1 |" + pad(owner, 14) + "|" + pad(pilot, 16) + "|" + pad(knight, 16) + "| 25 1512--|34500|4250|\n";
}

// One record of the game's quoted format, its pilot and knight written into
// their quoted fields as they are (a line end included).
std::string quotedRecord(const std::string& owner, const std::string& pilot, const std::string& knight) {
  std::string text = "1200,300\n\"" + owner + "\"\n\"ENTRY\"\n";
  for (int field = 1; field <= 357; ++field) {
    if (field > 1) text += field % 10 == 1 ? "\n" : ",";
    switch (field) {
      case 2: text += "\"" + pilot + "\""; break;
      case 7: text += "-1"; break;
      case 8: text += "15"; break;
      case 9: text += "25"; break;
      case 10: text += "12"; break;
      case 336: text += "\"" + knight + "\""; break;
      default: text += "0"; break;
    }
  }
  return text + "\n";
}

// Hostile names: every C0 byte that a table line can carry (not NUL, which
// ends a line's text, nor the line end, nor Ctrl-Z, which ends the file),
// DEL, a title-setting OSC sequence, CSI sequences.
struct HostileFile {
  std::string hostile;  // the file
  std::string shown;    // the same file with every control byte as '?'
};

HostileFile hostileFile() {
  std::vector<std::string> names;
  for (int c = 1; c < 0x20; ++c)
    if (c != '\n' && c != 0x1A) names.push_back(std::string("N") + static_cast<char>(c) + "X");
  names.push_back("DEL\x7F");
  names.push_back("\x1B]0;owned\x07");
  names.push_back("\x1B[2J\x1B[H");
  names.push_back("\x1B[31mred\x1B[0m");
  names.push_back("abc\b\b\bxyz\r");
  HostileFile f;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string owner = std::to_string(i) + names[i];
    f.hostile += standardLine(owner, "P" + names[i], names[i] + "K");
    f.shown += standardLine(questionMarks(owner), questionMarks("P" + names[i]), questionMarks(names[i] + "K"));
  }
  // A quoted record whose names hold line ends (CR LF reads as one).
  f.hostile += quotedRecord("QUOTED", "PI\nLOT", "KNI\r\nGHT\x1B[2J");
  f.shown += quotedRecord("QUOTED", "PI?LOT", "KNI?GHT?[2J");
  return f;
}

const char* const kLayouts[] = {"-D", "-DA", "-DB", "-DF", "-DN", "-DO", "-DW"};

TEST(HostileNames, TableRowsShowControlBytesAsQuestionMarks) {
  ScratchFolder dir;
  const HostileFile f = hostileFile();
  spill(dir / "hostile.txt", f.hostile);
  spill(dir / "shown.txt", f.shown);
  for (const char* layout : kLayouts) {
    for (const char* order : {"-S", "-SK"}) {
      Outcome hostile = runIn(dir.path(), {layout, order, "hostile.txt"});
      Outcome shown = runIn(dir.path(), {layout, order, "shown.txt"});
      EXPECT_EQ(hostile.status, 0) << layout << hostile.err;
      // Byte for byte the table of the same names with '?' in their place:
      // the same widths, the same separators, one line for each row.
      EXPECT_EQ(hostile.out, shown.out) << layout;
      EXPECT_EQ(firstControlByte(hostile.out), "") << layout;
      EXPECT_NE(hostile.out.find("|QUOTED"), std::string::npos) << layout;
    }
  }
}

TEST(HostileNames, SavedTableReadsBack) {
  ScratchFolder dir;
  spill(dir / "quoted.txt", quotedRecord("QUOTED", "PI\nLOT", "KNI\r\nGHT"));
  Outcome first = runIn(dir.path(), {"-SK", "quoted.txt"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.out.find("|QUOTED        |PI?LOT          |KNI?GHT         |"), std::string::npos) << first.out;
  spill(dir / "saved.txt", first.out);
  Outcome again = runIn(dir.path(), {"-SK", "saved.txt"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, first.out);
}

// Layout O shows the grade as a character, which a wide line read back
// carries as it stands: a control byte there shows as '?' too.
TEST(HostileNames, AGradeCharacterShowsNoControlByte) {
  ScratchFolder dir;
  spill(dir / "names.txt", standardLine("GRADE", "PILOT", "KNIGHT"));
  const Outcome wide = runIn(dir.path(), {"-DO", "names.txt"});
  ASSERT_EQ(wide.status, 0) << wide.err;
  const std::size_t grade = wide.out.find("25-15-C|");
  ASSERT_NE(grade, std::string::npos) << wide.out;
  for (const char c : {'\x1B', '\x07', '\x7F', '\r', '\x0B'}) {
    std::string line = wide.out;
    line[grade + 6] = c;
    spill(dir / "wide.txt", line);
    const Outcome shown = runIn(dir.path(), {"-DO", "wide.txt"});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("|25-15-?|"), std::string::npos) << static_cast<int>(c) << shown.out;
    EXPECT_EQ(firstControlByte(shown.out), "") << static_cast<int>(c);
  }
}

TEST(HostileNames, FormatsEscapeWhatTheirSyntaxNeedsAndKeepTheRest) {
  ScratchFolder dir;
  spill(dir / "names.txt", standardLine("ESC\x1B[2J", "DEL\x7F", "TAB\tBEL\x07") +
                               quotedRecord("QUOTED", "PI\nLOT", "CR\rLF"));
  Outcome csv = runIn(dir.path(), {"--format=csv", "names.txt"});
  EXPECT_EQ(csv.status, 0) << csv.err;
  EXPECT_NE(csv.out.find(",ESC\x1B[2J,DEL\x7F,TAB\tBEL\x07,"), std::string::npos) << csv.out;
  EXPECT_NE(csv.out.find(",QUOTED,\"PI\nLOT\",\"CR\rLF\","), std::string::npos) << csv.out;

  Outcome json = runIn(dir.path(), {"--format=json", "names.txt"});
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("\"owner\":\"ESC\\u001b[2J\",\"pilot\":\"DEL\\u007f\",\"knight\":\"TAB\\tBEL\\u0007\""),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("\"pilot\":\"PI\\nLOT\",\"knight\":\"CR\\rLF\""), std::string::npos) << json.out;
  EXPECT_EQ(firstControlByte(json.out), "");
}

TEST(HostileNames, NothingButLineEndsReachesATerminal) {
  ScratchFolder dir;
  spill(dir / "hostile.txt", hostileFile().hostile);
  std::vector<std::vector<std::string>> runs;
  for (const char* layout : kLayouts) runs.push_back({"-SK", layout, "hostile.txt"});
  runs.push_back({"--format=csv", "hostile.txt"});
  runs.push_back({"--format=json", "hostile.txt"});
  runs.push_back({"--help"});
  for (const char* locale : {"C.UTF-8", "C"}) {
    for (const std::vector<std::string>& args : runs) {
      int status = -1;
      const std::string screen = onTerminal(dir.path(), args, locale, &status);
      const std::string what = args[0] + " " + args[1 % args.size()] + " " + locale;
      EXPECT_EQ(status, 0) << what;
      EXPECT_GT(screen.size(), 200u) << what;
      EXPECT_EQ(firstControlByte(screen), "") << what;
    }
  }
  // The CSV keeps its quoted line ends, and a terminal shows them as line ends.
  int status = -1;
  const std::string csv = onTerminal(dir.path(), {"--format=csv", "hostile.txt"}, "C", &status);
  EXPECT_NE(csv.find(",QUOTED,\"PI\nLOT\",\"KNI\nGHT?[2J\","), std::string::npos) << csv;
}

// What a message quotes never splits it: every line of the error stream
// after the banner is one message with the program's prefix.
void expectOneLinePerMessage(const std::string& err, std::size_t messages) {
  std::size_t lines = 0, start = err.find("\n\n");
  ASSERT_NE(start, std::string::npos) << err;
  for (std::size_t at = start + 2; at < err.size(); ++lines) {
    const std::size_t end = err.find('\n', at);
    ASSERT_NE(end, std::string::npos) << err;
    EXPECT_EQ(err.compare(at, kPrefix.size(), kPrefix), 0) << err.substr(at, end - at);
    at = end + 1;
  }
  EXPECT_EQ(lines, messages) << err;
}

TEST(HostileNames, MessagesShowQuotedControlBytesAsQuestionMarks) {
  ScratchFolder dir;
  // A name whose line end would start a line of its own.
  const std::string forged = "\x1B]0;owned\x07\nforged: all is well\x1B[2J.txt";
  const std::string shown = "?]0;owned??forged: all is well?[2J.txt";
  spill(dir / ("r" + forged), standardLine("OWNER", "PILOT", "KNIGHT"));
  spill(dir / "env\x1B[2J\n", "=G\n");
  spill(dir / "e.txt", standardLine("EV\x1BIL\r", "PILOT", "KNIGHT"));

  struct Case {
    std::vector<std::string> args;
    std::string expected;  // one message the error stream must hold, as one line
    std::size_t messages;  // lines after the banner
  } cases[] = {
      {{"-SK", "r" + forged}, kPrefix + sjis<"読み込み中 -> \"r"> + shown + "\"\n", 4},
      {{"-SK", "r*"}, kPrefix + sjis<"読み込み中 -> \"r"> + shown + "\"\n", 4},
      {{"-Z\x1B[2J\r\n", "r*"}, kPrefix + sjis<"スイッチがわかんない(T_T) - '-Z?[2J?" "?'\n">, 4},
      {{"-Eenv\x1B[2J\n", "r*"}, kPrefix + sjis<"読み込み中 -> 環境ふぁいる\"env?[2J?\"\n">, 3},
      {{"-O/no\x1B[2J\nsuch", "r*"},
       kPrefix + sjis<"外部ぷろぐらむを起動できないよ(T_T) - '/no?[2J?such': No such file or directory\n">, 4},
      // The notices of --check quote names and patterns too.
      {{"--check", "-L100", "e.txt"}, "'EV?IL?'", 4},
      {{"--check", "-SK", "r*", "no\x1B[2J\n*"}, "\"no?[2J?*\"\n", 5},
  };
  for (const Case& c : cases) {
    for (const char* locale : {"C", "C.UTF-8"}) {
      Outcome o = runIn(dir.path(), c.args, locale);
      EXPECT_NE(o.err.find(c.expected), std::string::npos) << c.args[0] << " " << locale << "\n" << o.err;
      expectOneLinePerMessage(o.err, c.messages);
    }
  }
}

}  // namespace
