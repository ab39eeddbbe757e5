#include "report/export_writer.h"

#include <algorithm>
#include <string>

#include "report/export_columns.h"

namespace piyomaru {
namespace {

void appendCsvField(std::string& line, const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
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
    appendCsvField(line, values[i].data);
  }
  line += '\n';
}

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
  ExportValue values[kExportColumnCount];
  exportValuesOf(entry, rows.ranked, rows.utf8, values);
  rows.line.clear();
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
  for (const EntryRecord* entry : entries) rows.bestScore = std::max(rows.bestScore, entry->score);
  beginExport(out, rows);
  for (const EntryRecord* entry : entries) exportRow(out, rows, *entry);
  endExport(out, rows);
}

}  // namespace piyomaru
