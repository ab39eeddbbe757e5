// The rankings for people: Markdown and HTML written from entries whose names
// are any bytes. No name may make markup outside its cell:
//   - HTML: between <tbody> and </tbody> there is no tag but <tr ...>, </tr>,
//     <td ...> and </td>, 13 cells a row, and no quote, '>' or control byte
//     inside a cell's text;
//   - Markdown: every row has exactly 14 unescaped '|', no raw '<' and no
//     control byte, and each line ends where the row does.
//
// Input: groups of three names (owner, pilot, knight) separated by 0xFF
// bytes; the first byte sets the figures' seed.

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/entry_record.h"
#include "fuzz_check.h"
#include "platform/output_stream.h"
#include "report/export_writer.h"

namespace piyomaru::fuzz {
namespace {

constexpr std::size_t kMaxInput = 16 * 1024;

std::vector<EntryRecord> entriesOf(std::string_view bytes, uint8_t seed) {
  std::vector<std::string> names;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = bytes.find('\xFF', start);
    names.emplace_back(bytes.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  std::vector<EntryRecord> entries((names.size() + 2) / 3);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EntryRecord& e = entries[i];
    e.owner = names[3 * i];
    if (3 * i + 1 < names.size()) e.pilot = names[3 * i + 1];
    if (3 * i + 2 < names.size()) e.knight = names[3 * i + 2];
    e.grade = static_cast<int16_t>(seed % 50) - 5;
    e.score = static_cast<int16_t>((seed * 37 + static_cast<int>(i) * 101) % 9000) - 1000;
    e.winRate = (seed % 7) / 7.0;
    e.rank = static_cast<int16_t>(i);
  }
  return entries;
}

void checkHtml(const std::string& page, std::size_t rows) {
  const std::size_t body = findText(page, "<tbody>\n");
  const std::size_t bodyEnd = findText(page, "</tbody>");
  FUZZ_CHECK(body != std::string::npos && bodyEnd != std::string::npos && body < bodyEnd);
  FUZZ_CHECK(findText(page, "<tbody>", body + 1) == std::string::npos);
  std::size_t cells = 0, trs = 0;
  bool inCell = false;
  for (std::size_t i = body + 8; i < bodyEnd; ++i) {
    const char c = page[i];
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '<') {
      const std::string_view rest = std::string_view(page).substr(i);
      if (beginsWith(rest, "<td")) {
        FUZZ_CHECK(!inCell);
        inCell = true;
        ++cells;
      } else if (beginsWith(rest, "</td>")) {
        FUZZ_CHECK(inCell);
        inCell = false;
      } else if (beginsWith(rest, "<tr")) {
        FUZZ_CHECK(!inCell);
        ++trs;
      } else {
        FUZZ_CHECK(beginsWith(rest, "</tr>") && !inCell);
      }
      i = page.find('>', i);  // the writer's own tag, attributes included
      FUZZ_CHECK(i < bodyEnd);
      continue;
    }
    if (inCell) FUZZ_CHECK(c != '>' && c != '"' && c != '\'' && u >= 0x20 && u != 0x7F);
  }
  FUZZ_CHECK(!inCell);
  FUZZ_CHECK(trs == rows && cells == 13 * rows);
}

void checkMarkdown(const std::string& text, std::size_t rows) {
  std::size_t lines = 0, start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    FUZZ_CHECK(end != std::string::npos);
    int bars = 0;
    for (std::size_t i = start; i < end; ++i) {
      const unsigned char u = static_cast<unsigned char>(text[i]);
      FUZZ_CHECK(u >= 0x20 && u != 0x7F && text[i] != '<');
      if (text[i] == '\\') {
        ++i;
        continue;
      }
      bars += text[i] == '|';
    }
    FUZZ_CHECK(bars == 14);
    ++lines;
    start = end + 1;
  }
  FUZZ_CHECK(lines == rows + 2);
}

}  // namespace
}  // namespace piyomaru::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace piyomaru;
  using namespace piyomaru::fuzz;
  if (size == 0 || size > kMaxInput) return 0;
  std::vector<EntryRecord> entries =
      entriesOf(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), data[0]);
  std::vector<const EntryRecord*> table;
  for (const EntryRecord& e : entries) table.push_back(&e);
  StringOutputStream html, markdown;
  writeExport(html, ExportFormat::kHtml, table, true);
  writeExport(markdown, ExportFormat::kMarkdown, table, data[0] & 1);
  checkHtml(html.text(), table.size());
  checkMarkdown(markdown.text(), table.size());
  return 0;
}
