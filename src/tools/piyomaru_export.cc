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
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "handoff/segment_check.h"
#include "handoff/segment_layout.h"
#include "handoff/segment_reader.h"
#include "platform/control_bytes.h"
#include "platform/output_stream.h"
#include "platform/process.h"
#include "platform/terminal_output_stream.h"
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

// The whole segment through its descriptor, or false with the reason.
bool readSegment(const char* fdText, std::string* segment, std::string* error) {
  if (!fdText) {
    *error = std::string(piyomaru::kSegmentFdVariable) + " is not set: run me through piyomaru -O";
    return false;
  }
  std::string_view text(fdText);
  int fd = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), fd);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || fd < 0) {
    *error = std::string(piyomaru::kSegmentFdVariable) + " '" + std::string(text) + "' is not a descriptor number";
    return false;
  }
  segment->assign(piyomaru::kSegmentSize, '\0');
  std::size_t done = 0;
  while (done < segment->size()) {
    ssize_t n = ::pread(fd, segment->data() + done, segment->size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = "cannot read the segment on descriptor " + std::string(text) + ": " + piyomaru::describeErrno(errno);
      return false;
    }
    if (n == 0) {
      *error = "the segment is " + std::to_string(done) + " bytes long, not " +
               std::to_string(piyomaru::kSegmentSize);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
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
  if (!readSegment(std::getenv(piyomaru::kSegmentFdVariable), &segment, &error))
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
  piyomaru::FdOutputStream rawOut(1, 1 << 16);
  piyomaru::FdOutputStream rawErr(2, 0);
  // On a terminal no control byte but the line end is shown, whatever the names hold.
  std::optional<piyomaru::TerminalOutputStream> terminalOut, terminalErr;
  if (::isatty(1)) terminalOut.emplace(rawOut);
  if (::isatty(2)) terminalErr.emplace(rawErr);
  return run(argc, argv, terminalOut ? static_cast<piyomaru::OutputStream&>(*terminalOut) : rawOut,
             terminalErr ? static_cast<piyomaru::OutputStream&>(*terminalErr) : rawErr);
}
