#include "driver/handoff.h"

#include <cinttypes>
#include <cstdio>
#include <optional>
#include <string>

#include "driver/diagnostics.h"
#include "driver/messages.h"
#include "handoff/segment_layout.h"
#include "handoff/segment_writer.h"

namespace piyomaru {

void handOffTable(RunState& run, const std::vector<EntryRecord*>& entries) {
  // A table read without sort keys carries no ranks.
  const bool ranked = run.settings.sortKeys.has_value();
  std::optional<std::string> image = buildSegmentImage(entries, ranked);
  if (!image) {
    printMessage(run.io.err, true, kMsgTableTooLarge);
    run.status = kExitFailure;
    return;
  }

  // The program's arguments: where the entries array lies, the last index
  // and the marker by which the program knows it was started by this one.
  char location[24];
  char lastIndex[16];
  std::snprintf(location, sizeof location, "%ld", static_cast<long>(kEntriesOffset));
  std::snprintf(lastIndex, sizeof lastIndex, "%d", static_cast<int>(entries.size()) - 1);
  const std::string& program = *run.settings.outputProgram;
  const std::vector<std::string> argv{program, location, lastIndex, kHandOffMarker};

  // The child shares our standard streams: nothing of ours may be left in a
  // buffer to come out after its output.
  run.io.out.flush();
  run.io.err.flush();
  const ChildOutcome outcome = run.io.processes.runWithSegment(argv, *image);
  if (!outcome.started) {
    printMessage(run.io.err, true, formatMessage(kMsgCannotStartProgram, {shownText(run, program), outcome.error}));
    run.status = kExitFailure;
  } else if (!outcome.exited || outcome.exitStatus != 0) {
    // Whatever the program said itself, say that the hand-off failed.
    const bool killed = !outcome.exited && outcome.crashStatus == 0;
    std::string number;
    if (killed) {
      number = std::to_string(outcome.signal);
    } else if (!outcome.exited) {
      // A crash's status is an exception code, read in hex (0xC0000005).
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%08" PRIX32, outcome.crashStatus);
      number = hex;
    } else {
      number = std::to_string(outcome.exitStatus);
    }
    printMessage(run.io.err, true,
                 formatMessage(killed ? kMsgProgramKilled : kMsgProgramFailed, {shownText(run, program), number}));
    run.status = kExitFailure;
  }
}

}  // namespace piyomaru
