/*
 * Turns entries into CSV, JSON, Markdown or HTML text, one row at a time. beginExport, exportRow
 * and endExport share an ExportRows, whose counts and buffers last through the whole table;
 * writeExport drives them for a list already in memory. Each row goes from the entry through
 * exportValuesOf into the values, then through the format's row function into the line, and from
 * there to the stream. CSV and JSON rows are built here, while Markdown and HTML have functions of
 * their own.
 */
#include "report/export_writer.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "report/export_columns.h"

namespace piyomaru {
namespace {

// A quote inside a quoted field is doubled: a,"b" becomes "a,""b""".
void appendCsvField(std::string& line, const std::string& text) {
  bool quoted = false;
  for (const char c : text) quoted |= c == ',' || c == '"' || c == '\r' || c == '\n';
  if (!quoted) {
    line += text;
    return;
  }
  line += '"';
  for (char c : text) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

void appendJsonString(std::string& line, const std::string& text) {
  static constexpr char kHex[] = "0123456789abcdef";
  line += '"';
  // Most names need no escape: their bytes go in as one piece.
  bool plain = true;
  for (const char c : text) {
    // Where char is signed, UTF-8 bytes such as 0xE3 are negative and would pass for control
    // characters; the unsigned value keeps them above 0x7F.
    const unsigned char u = static_cast<unsigned char>(c);
    plain &= u >= 0x20 && u != 0x7F && c != '"' && c != '\\';
  }
  if (plain) {
    line += text;
    line += '"';
    return;
  }
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': line += "\\\""; break;
      case '\\': line += "\\\\"; break;
      case '\b': line += "\\b"; break;
      case '\f': line += "\\f"; break;
      case '\n': line += "\\n"; break;
      case '\r': line += "\\r"; break;
      case '\t': line += "\\t"; break;
      default:
        if (u < 0x20 || u == 0x7F) {
          line += "\\u00";
          line += kHex[u >> 4];
          line += kHex[u & 0xF];
        } else {
          line += c;  // UTF-8 bytes go through as they are
        }
    }
  }
  line += '"';
}

void csvRow(std::string& line, const ExportValue (&values)[kExportColumnCount]) {
  for (std::size_t i = 0; i < kExportColumnCount; ++i) {
    if (i > 0) line += ',';
    // A number's text never needs quotes.
    if (values[i].kind == ExportValue::kText)
      appendCsvField(line, values[i].data);
    else
      line += values[i].data;
  }
  line += '\n';
}

// JSON allows no comma after the last object, so the caller has to say which row is last.
void jsonRow(std::string& line, const ExportValue (&values)[kExportColumnCount], bool last) {
  line += '{';
  for (std::size_t i = 0; i < kExportColumnCount; ++i) {
    if (i > 0) line += ',';
    line += '"';
    line += kExportColumns[i].field;
    line += "\":";
    if (values[i].kind == ExportValue::kText)
      appendJsonString(line, values[i].data);
    else if (values[i].kind == ExportValue::kNumber)
      line += values[i].data;
    else
      line += "null";
  }
  line += last ? "}\n" : "},\n";
}

}  // namespace

// The map's Hash and equal_to accept a string_view, so a known name is found without building a
// string. The returned reference stays good while the map grows, since unordered_map does not move
// its elements.
const std::string& ConvertedNames::convert(std::string_view text) {
  auto found = byText.find(text);
  if (found == byText.end()) found = byText.emplace(std::string(text), utf8.convert(text)).first;
  return found->second;
}

std::optional<ExportFormat> exportFormatNamed(std::string_view name) {
  if (name == "csv") return ExportFormat::kCsv;
  if (name == "json") return ExportFormat::kJson;
  if (name == "markdown") return ExportFormat::kMarkdown;
  if (name == "html") return ExportFormat::kHtml;
  return std::nullopt;
}

void beginExport(OutputStream& out, ExportRows& rows) {
  if (rows.format == ExportFormat::kMarkdown) return beginMarkdown(out, rows);
  if (rows.format == ExportFormat::kHtml) return beginHtml(out, rows);
  if (rows.format == ExportFormat::kJson) {
    // An empty array is complete here, and endExport adds nothing to it.
    out.write(rows.rows == 0 ? "[]\n" : "[\n");
    return;
  }
  std::string& line = rows.line;
  line.clear();
  for (std::size_t i = 0; i < kExportColumnCount; ++i) {
    if (i > 0) line += ',';
    line += kExportColumns[i].field;
  }
  line += '\n';
  out.write(line);
}

void exportRow(OutputStream& out, ExportRows& rows, const EntryRecord& entry) {
  ExportValue (&values)[kExportColumnCount] = rows.values;
  const bool forPeople = rows.format == ExportFormat::kMarkdown || rows.format == ExportFormat::kHtml;
  exportValuesOf(entry, rows.ranked, forPeople, rows.names, values);
  rows.line.clear();
  // Counted before the row is built, so the last of 3 rows sees 3 == 3 and drops its comma. The
  // count in rows must match the number of calls, or the JSON array is not well formed.
  ++rows.written;
  switch (rows.format) {
    case ExportFormat::kJson: jsonRow(rows.line, values, rows.written == rows.rows); break;
    case ExportFormat::kCsv: csvRow(rows.line, values); break;
    case ExportFormat::kMarkdown: markdownRow(rows.line, values); break;
    case ExportFormat::kHtml: htmlRow(rows.line, values, entry, rows); break;
  }
  out.write(rows.line);
}

void endExport(OutputStream& out, ExportRows& rows) {
  if (rows.format == ExportFormat::kJson && rows.rows > 0) out.write("]\n");
  if (rows.format == ExportFormat::kHtml) endHtml(out);
}

void writeExport(OutputStream& out, ExportFormat format, const std::vector<const EntryRecord*>& entries, bool ranked,
                 std::string_view title) {
  ExportRows rows{format, ranked, entries.size(), 0, {}};
  rows.title = title;
  // bestScore starts at 0, so a table of negative scores alone keeps 0.
  for (const EntryRecord* entry : entries) rows.bestScore = std::max(rows.bestScore, entry->score);
  beginExport(out, rows);
  // A sorted table reads its records in no order the cache foresees: each is
  // fetched a few rows ahead of its row.
  constexpr std::size_t kFetchAhead = 8;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The last eight rows have no record left to fetch ahead.
    if (i + kFetchAhead < entries.size()) {
      const char* record = reinterpret_cast<const char*>(entries[i + kFetchAhead]);
      __builtin_prefetch(record);
      __builtin_prefetch(record + offsetof(EntryRecord, rank));
    }
    exportRow(out, rows, *entries[i]);
  }
  endExport(out, rows);
}

}  // namespace piyomaru
