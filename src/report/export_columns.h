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

extern const ExportColumn kExportColumns[kExportColumnCount];

/// The values of `entry` in column order, its names converted by `names`;
/// without `ranked` the rank is absent. Their `shown` texts are set only
/// `forPeople` (Markdown and HTML); CSV and JSON write the data alone.
void exportValuesOf(const EntryRecord& entry, bool ranked, bool forPeople, ConvertedNames& names,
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
