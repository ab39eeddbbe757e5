#include "report/export_writer.h"

#include <charconv>
#include <cmath>
#include <string>

#include "platform/transcode.h"
#include "text/characters.h"

namespace piyomaru {
namespace {

constexpr const char* kFieldNames[] = {"rank",  "owner", "pilot",   "knight", "bouts",     "wins",    "grade",
                                       "extra", "credits", "score", "baseScore", "winRate", "fuguchiri"};
constexpr std::size_t kFieldCount = sizeof kFieldNames / sizeof kFieldNames[0];

// One field's value before it is written: a number's text, a name, or nothing.
struct Field {
  enum Kind { kNumber, kText, kNone } kind;
  std::string text;
};

Field number(long long value) { return {Field::kNumber, std::to_string(value)}; }

// The shortest text that reads back as the same double; a value without such
// a text (not finite) has none.
Field number(double value) {
  if (!std::isfinite(value)) return {Field::kNone, ""};
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return {Field::kNumber, std::string(buffer, ec == std::errc() ? end : buffer)};
}

void fieldsOf(const EntryRecord& entry, bool ranked, Cp932TextsToUtf8& utf8, Field (&fields)[kFieldCount]) {
  const auto name = [&](const std::string& text) { return Field{Field::kText, utf8.convert(trimTrailingBlanks(text))}; };
  fields[0] = ranked ? number(static_cast<long long>(entry.rank) + 1) : Field{Field::kNone, ""};
  fields[1] = name(entry.owner);
  fields[2] = name(entry.pilot);
  fields[3] = name(entry.knight);
  fields[4] = number(static_cast<long long>(entry.bouts));
  fields[5] = number(static_cast<long long>(entry.wins));
  fields[6] = number(static_cast<long long>(entry.grade));
  fields[7] = entry.recordExtra == -1 ? Field{Field::kNone, ""} : number(static_cast<long long>(entry.recordExtra));
  fields[8] = number(static_cast<long long>(entry.credits));
  fields[9] = number(static_cast<long long>(entry.score));
  fields[10] = number(static_cast<long long>(entry.baseScore));
  fields[11] = number(entry.winRate);
  fields[12] = number(entry.fuguchiri);
}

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

void csvRow(std::string& line, const Field (&fields)[kFieldCount]) {
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    if (i > 0) line += ',';
    appendCsvField(line, fields[i].text);
  }
  line += '\n';
}

void jsonRow(std::string& line, const Field (&fields)[kFieldCount], bool last) {
  line += '{';
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    if (i > 0) line += ',';
    line += '"';
    line += kFieldNames[i];
    line += "\":";
    if (fields[i].kind == Field::kText)
      appendJsonString(line, fields[i].text);
    else if (fields[i].kind == Field::kNumber)
      line += fields[i].text;
    else
      line += "null";
  }
  line += last ? "}\n" : "},\n";
}

}  // namespace

std::optional<ExportFormat> exportFormatNamed(std::string_view name) {
  if (name == "csv") return ExportFormat::kCsv;
  if (name == "json") return ExportFormat::kJson;
  return std::nullopt;
}

void beginExport(OutputStream& out, ExportRows& rows) {
  if (rows.format == ExportFormat::kJson) {
    out.write(rows.rows == 0 ? "[]\n" : "[\n");
    return;
  }
  std::string& line = rows.line;
  line.clear();
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    if (i > 0) line += ',';
    line += kFieldNames[i];
  }
  line += '\n';
  out.write(line);
}

void exportRow(OutputStream& out, ExportRows& rows, const EntryRecord& entry) {
  Field fields[kFieldCount];
  fieldsOf(entry, rows.ranked, rows.utf8, fields);
  rows.line.clear();
  ++rows.written;
  if (rows.format == ExportFormat::kJson)
    jsonRow(rows.line, fields, rows.written == rows.rows);
  else
    csvRow(rows.line, fields);
  out.write(rows.line);
}

void endExport(OutputStream& out, ExportRows& rows) {
  if (rows.format == ExportFormat::kJson && rows.rows > 0) out.write("]\n");
}

void writeExport(OutputStream& out, ExportFormat format, const std::vector<const EntryRecord*>& entries, bool ranked) {
  ExportRows rows{format, ranked, entries.size(), 0, {}};
  beginExport(out, rows);
  for (const EntryRecord* entry : entries) exportRow(out, rows, *entry);
  endExport(out, rows);
}

}  // namespace piyomaru
