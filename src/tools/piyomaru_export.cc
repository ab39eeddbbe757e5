// piyomaru-export: an external output program for piyomaru's O switch. It
// reads the ranking from the hand-off segment that piyomaru gives it and
// writes it on standard output as CSV, or as JSON, Markdown or HTML with
// PIYOMARU_EXPORT_FORMAT=json, markdown or html.
//
// It accepts the segment only in exactly the layout piyomaru writes, and
// writes each row as it reads it: whatever the segment holds, the reader
// holds one row at a time.
//
// Exit statuses: 0 done; 1 standard output could not be written; 2 not
// started as piyomaru starts it, or the segment is malformed.

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "handoff/segment_check.h"
#include "handoff/segment_layout.h"
#include "handoff/segment_reader.h"
#include "platform/control_bytes.h"
#include "platform/output_stream.h"
#include "platform/process.h"
#include "platform/standard_streams.h"
#include "report/export_writer.h"

namespace {

constexpr int kExitWriteFailed = 1;
constexpr int kExitBadHandOff = 2;

// A reason may quote an argument or a variable's value: its control bytes
// show as '?', so that the message stays one line.
int fail(piyomaru::OutputStream& err, int status, const std::string& reason) {
  err.write("piyomaru-export: " + piyomaru::showControlBytes(reason) + "\n");
  err.flush();
  return status;
}

int run(int argc, char** argv, piyomaru::OutputStream& out, piyomaru::OutputStream& err) {
  std::string error;

  piyomaru::HandOffArguments where;
  if (!piyomaru::parseHandOffArguments(std::vector<std::string_view>(argv, argv + argc), &where, &error))
    return fail(err, kExitBadHandOff, error);

  piyomaru::ExportFormat format = piyomaru::ExportFormat::kCsv;
  if (const char* name = std::getenv("PIYOMARU_EXPORT_FORMAT"); name && *name) {
    std::optional<piyomaru::ExportFormat> named = piyomaru::exportFormatNamed(name);
    if (!named)
      return fail(err, kExitBadHandOff, std::string("unknown PIYOMARU_EXPORT_FORMAT '") + name + "' (csv or json)");
    format = *named;
  }

  std::string segment;
  if (!piyomaru::readHandedSegment(std::getenv(piyomaru::kSegmentFdVariable), piyomaru::kSegmentSize, &segment,
                                   &error))
    return fail(err, kExitBadHandOff, error);
  // The whole layout is checked before anything is written.
  if (!piyomaru::checkSegmentLayout(segment, where, &error))
    return fail(err, kExitBadHandOff, "malformed segment: " + error);

  // piyomaru leaves every rank at -1 when it did not sort the table.
  const std::size_t count = static_cast<std::size_t>(where.lastIndex) + 1;
  piyomaru::EntryRecord entry;
  bool ranked = true;
  for (std::size_t i = 0; i < count && ranked; ++i) {
    if (!piyomaru::decodeSegmentEntry(segment, where, i, &entry, &error))
      return fail(err, kExitBadHandOff, "malformed segment: " + error);
    if (entry.rank == -1) ranked = false;
  }
  piyomaru::ExportRows rows{format, ranked, count, 0, {}};
  // The page's score bars are shares of the best score.
  for (std::size_t i = 0; i < count && format == piyomaru::ExportFormat::kHtml; ++i) {
    if (!piyomaru::decodeSegmentEntry(segment, where, i, &entry, &error))
      return fail(err, kExitBadHandOff, "malformed segment: " + error);
    rows.bestScore = std::max(rows.bestScore, entry.score);
  }
  piyomaru::beginExport(out, rows);
  for (std::size_t i = 0; i < count && !out.failed(); ++i) {
    if (!piyomaru::decodeSegmentEntry(segment, where, i, &entry, &error))
      return fail(err, kExitBadHandOff, "malformed segment: " + error);
    piyomaru::exportRow(out, rows, entry);
  }
  piyomaru::endExport(out, rows);
  if (!out.flush()) return fail(err, kExitWriteFailed, "cannot write standard output: " + out.errorText());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // On a terminal or console no control byte but the line end is shown,
  // whatever the names hold; the rows and the messages are UTF-8 already.
  piyomaru::StandardStreams streams(::getenv);
  piyomaru::OutputStream& out = streams.utf8Out() ? *streams.utf8Out() : streams.out();
  piyomaru::OutputStream& err = streams.utf8Err() ? *streams.utf8Err() : streams.err();
  return run(argc, argv, out, err);
}
