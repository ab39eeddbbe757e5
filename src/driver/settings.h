#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/bonus_record.h"
#include "report/layout.h"

namespace piyomaru {

inline constexpr char kDefaultFormula[] = "G2000-@10\\F10*W10*D50*+++";
inline constexpr char kDefaultEnvironmentFileName[] = "piyomaru.dat";

/// What the output step writes on standard output.
enum class TableFormat { kTable, kCsv, kJson, kMarkdown, kHtml };

/// How result files and the environment file are read: as Shift-JIS, as
/// UTF-8 converted to code page 932, or each file as its bytes suggest.
enum class InputEncoding { kShiftJis, kUtf8, kAuto };

/// The most threads --jobs takes.
inline constexpr int kMaxJobs = 16;

/// The threads that read result files when --jobs does not say: the
/// processors the process may use, at most kMaxJobs; but with two or fewer,
/// one. Files read ahead still pass through one merging thread, which on two
/// processors shares them with the readers: reading ahead then takes more
/// processor time than it saves.
inline int defaultJobs(unsigned processors) {
  if (processors <= 2) return 1;
  return processors < static_cast<unsigned>(kMaxJobs) ? static_cast<int>(processors) : kMaxJobs;
}

/// Where the run's formula came from.
enum class FormulaOrigin { kBuiltIn, kCommandLine, kEnvironmentFile, kHostSettings };

/// Every option value of one run, set by the switches and the configuration files.
struct Settings {
  std::optional<std::string> formula = std::string(kDefaultFormula);
  bool formulaFromCommandLine = false;
  std::optional<std::string> sortKeys;
  int32_t baseCredits = 2000;
  bool readQuotedEntries = true;
  int16_t minBouts = 0;
  int16_t maxBouts = 32767;
  std::string environmentFileName = kDefaultEnvironmentFileName;
  Layout layout = Layout::kDefault;              ///< D switch
  RankColumn rankColumn = RankColumn::kPlaces;  ///< R switch
  std::optional<std::string> outputProgram;
  bool mergeByPilot = false;
  bool printFrame = true;
  bool pilotRequired = false;
  BonusTable bonusTable;
  TableFormat tableFormat = TableFormat::kTable;  ///< --format
  FormulaOrigin formulaOrigin = FormulaOrigin::kBuiltIn;
  std::string formulaFileName;  ///< the file the formula was read from, when it came from one
  bool check = false;           ///< --check: notices of what the reading passed over
  bool trimNames = false;       ///< --trim-names: names stored without trailing blanks
  InputEncoding inputEncoding = InputEncoding::kShiftJis;  ///< --input-encoding, PIYOMARU_INPUT_ENCODING
  std::optional<std::string> title;               ///< --title: the heading of a Markdown or HTML ranking
  std::optional<int> jobs;                        ///< --jobs: threads that read result files
};

}  // namespace piyomaru
