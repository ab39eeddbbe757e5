#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/entry_record.h"
#include "platform/output_stream.h"
#include "platform/transcode.h"

namespace piyomaru {

enum class ExportFormat { kCsv, kJson, kMarkdown, kHtml };

/// The format named "csv", "json", "markdown" or "html"; nothing for any
/// other name.
std::optional<ExportFormat> exportFormatNamed(std::string_view name);

/// Writes `entries` in table order to `out` as UTF-8, with the fields rank,
/// owner, pilot, knight, bouts, wins, grade, extra, credits, score, baseScore,
/// winRate, fuguchiri. CSV: a header row of those names, then one row per
/// entry, LF line ends, fields quoted when they hold a comma, quote, CR or LF.
/// JSON: an array with one object per line. The rank is 1-based, empty (null)
/// without `ranked`; an absent extra (-1) is empty (null). Names lose their
/// trailing blanks and are converted from code page 932.
/// Markdown: a GitHub table with the same columns as people read them (see
/// ExportValue), every name escaped so that it stays text in its cell.
/// HTML: one self-contained page with one table whose figure cells carry the
/// CSV value in data-value, and a heading-click sort. `title` (code page 932)
/// heads both; it is empty for none.
void writeExport(OutputStream& out, ExportFormat format, const std::vector<const EntryRecord*>& entries, bool ranked,
                 std::string_view title = {});

inline constexpr std::size_t kExportColumnCount = 13;

/// One value of one entry. `data` is the CSV value (a number's text, a name
/// in UTF-8 without its trailing blanks, or empty for kNone); `shown` is
/// what people read: the rank 1-based, the grade as the table shows it (0
/// to 9, A to Z; its number outside 0 to 35), the win rate as a percentage
/// and ﾌｸﾞﾁﾘ with three decimals.
struct ExportValue {
  enum Kind { kNumber, kText, kNone } kind = kNone;
  std::string data;
  std::string shown;
};

/// The names of a text converted to UTF-8, each distinct name once: many
/// entries share a knight, and many a pilot.
struct ConvertedNames {
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
  };
  Cp932TextsToUtf8 utf8 = {};
  std::unordered_map<std::string, std::string, Hash, std::equal_to<>> byText = {};

  /// `text` (code page 932) in UTF-8.
  const std::string& convert(std::string_view text);
};

/// The same text written one row at a time, for a reader that holds one
/// entry at a time: beginExport, then exportRow for each of the `rows`
/// entries in table order, then endExport.
struct ExportRows {
  ExportFormat format;
  bool ranked;
  std::size_t rows;         ///< how many entries the text holds
  std::size_t written = 0;  ///< how many rows have been written
  std::string line = {};    ///< the row under way, kept for its storage
  Cp932TextsToUtf8 utf8 = {};  ///< the labels' conversion, set up once
  ConvertedNames names = {};   ///< the names' conversion
  ExportValue values[kExportColumnCount] = {};  ///< the row under way's values, kept for their storage
  std::string title = {};   ///< Markdown and HTML: the heading (code page 932), empty for none
  int16_t bestScore = 0;    ///< HTML: the highest score of the table, which the score bars are shares of
};
void beginExport(OutputStream& out, ExportRows& rows);
void exportRow(OutputStream& out, ExportRows& rows, const EntryRecord& entry);
void endExport(OutputStream& out, ExportRows& rows);

}  // namespace piyomaru
