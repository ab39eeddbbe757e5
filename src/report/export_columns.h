#pragma once

// The one description of the exported columns, shared by every export
// format: CSV and JSON write the values as data, Markdown and HTML as people
// read them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/entry_record.h"
#include "platform/output_stream.h"
#include "platform/transcode.h"
#include "report/export_writer.h"

namespace piyomaru {

struct ExportColumn {
  std::string_view field;  ///< the CSV heading and the JSON key
  std::string_view label;  ///< the heading people read (code page 932)
  bool figure;             ///< a number, right-aligned; otherwise a name
};

inline constexpr std::size_t kExportColumnCount = 13;
extern const ExportColumn kExportColumns[kExportColumnCount];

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

/// The values of `entry` in column order, its names converted by `utf8`;
/// without `ranked` the rank is absent.
void exportValuesOf(const EntryRecord& entry, bool ranked, Cp932TextsToUtf8& utf8,
                    ExportValue (&values)[kExportColumnCount]);

/// The pieces of the formats for people: what comes before the rows (the
/// title of `rows` heads the table), one row into `line`, what comes after.
void beginMarkdown(OutputStream& out, ExportRows& rows);
void markdownRow(std::string& line, const ExportValue (&values)[kExportColumnCount]);
void beginHtml(OutputStream& out, ExportRows& rows);
void htmlRow(std::string& line, const ExportValue (&values)[kExportColumnCount], const EntryRecord& entry,
             const ExportRows& rows);
void endHtml(OutputStream& out);

}  // namespace piyomaru
