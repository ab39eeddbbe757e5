#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/entry_record.h"
#include "platform/output_stream.h"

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

}  // namespace piyomaru
