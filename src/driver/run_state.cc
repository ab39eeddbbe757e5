/*
 * Turns what a run meets while reading files into messages on its error stream. Both reporters
 * write there, but only an unreadable file changes the exit status.
 */
#include "driver/run_state.h"

#include "driver/diagnostics.h"
#include "driver/messages.h"
#include "platform/encoding.h"

namespace piyomaru {

std::string shownText(const RunState& run, std::string_view bytes) { return run.names.toCp932(bytes); }

void reportUnreadableFile(RunState& run, const std::string& path, const std::string& reason) {
  printMessage(run.io.err, true, formatMessage(kMsgCannotOpen, {shownText(run, path), reason}));
  run.status = kExitFailure;
}

// The path goes into the message as given, so it must already be in code page 932;
// reportUnreadableFile converts its own.
void reportEncodingHint(RunState& run, const std::string& shownPath, EncodingHint hint) {
  if (hint == EncodingHint::kUtf8) printMessage(run.io.err, true, formatMessage(kMsgLooksUtf8, {shownPath}));
  if (hint == EncodingHint::kUtf16) printMessage(run.io.err, true, formatMessage(kMsgLooksUtf16, {shownPath}));
}

}  // namespace piyomaru
