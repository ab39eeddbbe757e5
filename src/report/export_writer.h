#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/entry_record.h"
#include "platform/output_stream.h"
#include "platform/transcode.h"

namespace piyomaru {

enum class ExportFormat { kCsv, kJson };

/// The format named "csv" or "json"; nothing for any other name.
std::optional<ExportFormat> exportFormatNamed(std::string_view name);

/// Writes `entries` in table order to `out` as UTF-8, with the fields rank,
/// owner, pilot, knight, bouts, wins, grade, extra, credits, score, baseScore,
/// winRate, fuguchiri. CSV: a header row of those names, then one row per
/// entry, LF line ends, fields quoted when they hold a comma, quote, CR or LF.
/// JSON: an array with one object per line. The rank is 1-based, empty (null)
/// without `ranked`; an absent extra (-1) is empty (null). Names lose their
/// trailing blanks and are converted from code page 932.
void writeExport(OutputStream& out, ExportFormat format, const std::vector<const EntryRecord*>& entries, bool ranked);

/// The same text written one row at a time, for a reader that holds one
/// entry at a time: beginExport, then exportRow for each of the `rows`
/// entries in table order, then endExport.
struct ExportRows {
  ExportFormat format;
  bool ranked;
  std::size_t rows;         ///< how many entries the text holds
  std::size_t written = 0;  ///< how many rows have been written
  std::string line = {};    ///< the row under way, kept for its storage
  Cp932TextsToUtf8 utf8 = {};  ///< the names' conversion, set up once
};
void beginExport(OutputStream& out, ExportRows& rows);
void exportRow(OutputStream& out, ExportRows& rows, const EntryRecord& entry);
void endExport(OutputStream& out, ExportRows& rows);

}  // namespace piyomaru
