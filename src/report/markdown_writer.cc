#include <string>

#include "report/export_columns.h"

namespace piyomaru {
namespace {

// A name as Markdown text that stays text: every ASCII punctuation byte is
// backslash-escaped (so no name makes emphasis, a link, code or a cell
// break), '<' and '&' are written as entities (no HTML, no entity of the
// name's own), and a control byte shows as '?'.
void appendMarkdownText(std::string& line, std::string_view utf8) {
  for (char c : utf8) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F)
      line += '?';
    else if (c == '<')
      line += "&lt;";
    else if (c == '&')
      line += "&amp;";
    else if ((u >= 0x21 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60) || (u >= 0x7B && u <= 0x7E)) {
      line += '\\';
      line += c;
    } else {
      line += c;
    }
  }
}

}  // namespace

void beginMarkdown(OutputStream& out, ExportRows& rows) {
  std::string& line = rows.line;
  line.clear();
  if (!rows.title.empty()) {
    line += "# ";
    appendMarkdownText(line, rows.utf8.convert(rows.title));
    line += "\n\n";
  }
  line += '|';
  for (const ExportColumn& column : kExportColumns) {
    line += ' ';
    line += rows.utf8.convert(column.label);
    line += " |";
  }
  line += "\n|";
  for (const ExportColumn& column : kExportColumns) line += column.figure ? " ---: |" : " --- |";
  line += '\n';
  out.write(line);
}

void markdownRow(std::string& line, const ExportValue (&values)[kExportColumnCount]) {
  line += '|';
  for (const ExportValue& value : values) {
    line += ' ';
    // Figures are digits, signs and points: only names need escaping.
    if (value.kind == ExportValue::kText)
      appendMarkdownText(line, value.shown);
    else
      line += value.shown;
    line += " |";
  }
  line += '\n';
}

}  // namespace piyomaru
