#include "driver/check_notices.h"
#include "driver/diagnostics.h"
#include "driver/input_files.h"
#include "driver/messages.h"
#include "driver/run_state.h"
#include "input/environment_file.h"
#include "input/host_settings.h"
#include "platform/find_file.h"
#include "platform/path.h"
#include "text/line_bytes.h"
#include "text/text_stream.h"

namespace piyomaru {
namespace {

// The host game's settings files in the order they are tried, each with the
// number of fields before its formula field.
struct HostSettingsFile {
  const char* name;
  int fieldsBeforeFormula;
  const char* readingMessage;
};
constexpr HostSettingsFile kHostSettingsFiles[] = {
    {"kankyou.dtf", 42, kMsgReadingQz713},
    {"qz71.dtf", 78, kMsgReadingQz714},
};

struct OpenedFile {
  InputFile input;
  bool opened = false;
  std::string path;  ///< the spelling found on disk
};

// Opens the file a configuration setting names, with the DOS-disk spelling
// rules, in `encoding`. A file that exists but cannot be read is reported,
// never taken silently for a missing one.
OpenedFile openConfigurationFile(RunState& run, const std::string& name, InputEncoding encoding) {
  OpenedFile file;
  std::optional<std::string> path = findFileIgnoringCase(run.io.fileSystem, name);
  if (!path) return file;
  file.path = *path;
  std::string error;
  file.opened = openInputFile(run.io.fileSystem, file.path, false, encoding, &file.input, &error);
  if (!file.opened) reportUnreadableFile(run, file.path, error);
  return file;
}

// One line piece of the environment file, its text before any NUL; with
// --check, `*number` is its line number.
bool readEnvironmentLine(RunState& run, std::size_t file, TextStream& stream, std::string_view* line,
                         std::size_t* number) {
  if (run.settings.check) *number = stream.lineNumber();
  if (!stream.readLine(line)) return false;
  if (run.settings.check) checkPiece(run, file, *number, *line);
  *line = textBeforeNul(*line);
  return true;
}

// The formula line and the correction lines of the environment file.
void readEnvironmentFile(RunState& run, std::size_t file, TextStream& stream) {
  Settings& s = run.settings;
  std::string_view line;
  std::size_t number = 0;
  if (!s.formulaFromCommandLine) {
    // Lines before the formula line are not examined; without a formula line
    // the search reads the whole file and no correction is taken.
    for (;;) {
      if (!readEnvironmentLine(run, file, stream, &line, &number)) return;
      if (isFormulaLine(line)) {
        s.formula = std::string(line.substr(1));
        s.formulaOrigin = FormulaOrigin::kEnvironmentFile;
        break;
      }
    }
  }
  while (readEnvironmentLine(run, file, stream, &line, &number)) {
    if (!isCorrectionLine(line)) continue;
    BonusRecord record;
    readCorrectionLine(record, line);
    s.bonusTable.push_back(std::move(record));
    if (s.check) run.check.correctionLines.push_back(number);
  }
}

// Without an environment file, the formula comes from the host game's own
// settings file in the directory of the environment-file setting.
void loadHostSettings(RunState& run) {
  PathParts parts = splitPath(run.settings.environmentFileName);
  for (const HostSettingsFile& host : kHostSettingsFiles) {
    std::string path = parts.drive + parts.directory + host.name;
    // The host game's own files are Shift-JIS, whatever the result files are.
    OpenedFile file = openConfigurationFile(run, path, InputEncoding::kShiftJis);
    if (!file.opened) continue;
    printMessage(run.io.err, true, formatMessage(host.readingMessage, {shownText(run, path)}));
    TextStream stream(file.input.raw());
    std::optional<std::string> formula = readHostFormula(stream, host.fieldsBeforeFormula);
    if (stream.failed()) {
      // Reading broke off: the field read may be cut short, so the file counts as one that did not open.
      reportUnreadableFile(run, file.path, stream.errorText());
      continue;
    }
    run.settings.formula = std::move(formula);
    run.settings.formulaOrigin = FormulaOrigin::kHostSettings;
    run.settings.formulaFileName = path;
    return;
  }
  printMessage(run.io.err, true, kMsgNoEnvironment);
}

}  // namespace

void loadConfiguration(RunState& run) {
  Settings& s = run.settings;
  OpenedFile file = openConfigurationFile(run, s.environmentFileName, s.inputEncoding);
  if (file.opened) {
    printMessage(run.io.err, true, formatMessage(kMsgReadingEnvironment, {shownText(run, s.environmentFileName)}));
    std::optional<std::string> formulaBefore = s.formula;
    const FormulaOrigin originBefore = s.formulaOrigin;
    s.formulaFileName = s.environmentFileName;
    // The file's encoding is judged once it has been read, but told right
    // after its reading message: --check holds back its notices until then.
    WatchedByteSource watched(file.input.raw(), s.check, !file.input.utf8);
    TextStream stream(file.input.readThrough(watched));
    std::size_t checked = 0;
    if (s.check) {
      checked = checkFileStarted(run, s.environmentFileName);
      stream.countLines();
      run.check.holding = true;
    }
    readEnvironmentFile(run, checked, stream);
    if (!stream.failed()) {
      if (s.check) checkFileEnd(run, checked, watched);
      reportEncodingNotices(run, shownText(run, s.environmentFileName), watched.hint(), file.input);
      if (s.check) {
        releaseHeldNotices(run);
        run.check.correctionUsed.assign(s.bonusTable.size(), 0);
      }
      return;
    }
    if (s.check) {
      releaseHeldNotices(run);
      run.check.correctionLines.clear();
    }
    // A file that broke off while being read counts as one that did not open:
    // nothing of it is used, and the host settings are tried.
    reportUnreadableFile(run, file.path, stream.errorText());
    s.formula = std::move(formulaBefore);
    s.formulaOrigin = originBefore;
    s.bonusTable.clear();
  }
  loadHostSettings(run);
}

}  // namespace piyomaru
