/*
 * Reads the leading command-line arguments into Settings and returns the index of the first result
 * file. The long options are tried first; an argument that none of them takes falls through to the
 * switch on its second byte, whose default case reports it. A long option with a bad value
 * therefore ends in the same message as an unknown letter. The rank-column rule runs after the
 * loop, because it depends on the sort keys that stand at the end.
 */
#include "driver/switches.h"

#include <algorithm>

#include "core/ascii.h"
#include "driver/diagnostics.h"
#include "driver/input_files.h"
#include "driver/messages.h"
#include "platform/command_line.h"
#include "platform/encoding.h"
#include "text/decimal.h"

namespace piyomaru {
namespace {

constexpr char kInputEncodingSwitch[] = "--input-encoding=";
constexpr char kTitleSwitch[] = "--title=";
constexpr char kJobsSwitch[] = "--jobs=";

// The count of --jobs=N: a decimal number from 1 to 16, digits alone.
std::optional<int> jobsOf(std::string_view value) {
  if (value.empty()) return std::nullopt;
  int jobs = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    // Stopping at 17 keeps a long row of digits from overflowing int, and the range check below
    // still refuses it: 100 goes 1, 10, 17. Leading zeros change nothing, so 0016 gives 16.
    jobs = std::min(jobs * 10 + (c - '0'), kMaxJobs + 1);
  }
  if (jobs < 1 || jobs > kMaxJobs) return std::nullopt;
  return jobs;
}

std::optional<TableFormat> tableFormatOf(std::string_view arg) {
  static constexpr struct {
    std::string_view arg;
    TableFormat format;
  } kFormats[] = {{"--format=csv", TableFormat::kCsv},
                  {"--format=json", TableFormat::kJson},
                  {"--format=markdown", TableFormat::kMarkdown},
                  {"--format=html", TableFormat::kHtml}};
  for (const auto& f : kFormats)
    if (arg == f.arg) return f.format;
  return std::nullopt;
}

}  // namespace

std::size_t readSwitches(const std::vector<std::string>& args, Settings& settings, OutputStream& err,
                         bool localeUtf8, int* unrecognised) {
  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!isSwitchArgument(arg)) break;
    if (arg == "--") {
      // The end of the switches: every argument after it is a result file,
      // even one that begins with '-' (a file name that a shell's * gave).
      ++i;
      break;
    }
    if (std::optional<TableFormat> format = tableFormatOf(arg)) {
      settings.tableFormat = *format;
      continue;
    }
    if (arg.starts_with(kInputEncodingSwitch)) {
      // sizeof counts the terminating zero byte, hence the - 1. An unknown name does not reach the
      // continue: the argument goes on to the letter switch, where its second '-' lands in the
      // default case.
      if (std::optional<InputEncoding> encoding = inputEncodingNamed(arg.substr(sizeof kInputEncodingSwitch - 1))) {
        settings.inputEncoding = *encoding;
        continue;
      }
    }
    if (arg.starts_with(kJobsSwitch)) {
      if (std::optional<int> jobs = jobsOf(std::string_view(arg).substr(sizeof kJobsSwitch - 1))) {
        settings.jobs = *jobs;
        continue;
      }
    }
    if (arg.starts_with(kTitleSwitch)) {
      settings.title = localeTextToCp932(arg.substr(sizeof kTitleSwitch - 1), localeUtf8);
      continue;
    }
    if (arg == "--check" || arg == "--trim-names") {
      (arg == "--check" ? settings.check : settings.trimNames) = true;
      continue;
    }
    std::string value = arg.size() > 2 ? arg.substr(2) : std::string();
    char letter = arg.size() > 1 ? arg[1] : '\0';
    // Only the letter is folded. The value keeps its case, because n and N as first sort key
    // differ in the rank-column rule.
    letter = asciiUpper(letter);
    // Zero when nothing follows the letter, so that a bare -D or -R still has a defined byte to
    // look up.
    char thirdByte = arg.size() > 2 ? arg[2] : '\0';
    switch (letter) {
      case 'A': settings.readQuotedEntries = false; break;
      case 'B': settings.baseCredits = parseDecimal(value); break;
      case 'C':
        if (!value.empty()) {
          settings.formula = value;
          settings.formulaFromCommandLine = true;
          settings.formulaOrigin = FormulaOrigin::kCommandLine;
        }
        break;
      case 'D': settings.layout = layoutOf(thirdByte); break;
      case 'E':
        if (!value.empty()) settings.environmentFileName = value;
        break;
      // Only the low 16 bits are kept: -G70000 gives 70000 - 65536 = 4464.
      case 'G': settings.maxBouts = low16(parseDecimal(value)); break;
      case 'K': settings.pilotRequired = true; break;
      case 'L': settings.minBouts = low16(parseDecimal(value)); break;
      case 'N': settings.mergeByPilot = true; break;
      case 'O':
        if (!value.empty()) settings.outputProgram = value;
        break;
      case 'R': settings.rankColumn = rankColumnOf(thirdByte); break;
      case 'S':
        // The rank-column rule below looks at the first key, so an empty string must not be stored
        // here.
        if (!value.empty()) settings.sortKeys = value;
        break;
      case 'T': settings.printFrame = false; break;
      default:
        printMessage(err, true, formatMessage(kMsgUnknownSwitch, {localeTextToCp932(arg, localeUtf8)}));
        if (unrecognised) ++*unrecognised;
        break;
    }
  }
  // Without sort keys no rank is assigned, and a first key "n" sorts by name
  // without ranks: either way the rank column stays blank.
  if (!settings.sortKeys || (*settings.sortKeys)[0] == 'n') settings.rankColumn = RankColumn::kBlank;
  return i;
}

}  // namespace piyomaru
