#include <algorithm>
#include <cstdio>
#include <string>

#include "report/export_columns.h"
#include "report/table_texts.h"

namespace piyomaru {
namespace {

constexpr std::size_t kScoreColumn = 9;

// Text as HTML text or attribute value: the five characters that could end a
// text or an attribute are written as references, and a control byte shows
// as '?' (no control character is allowed in a page).
void appendHtmlText(std::string& page, std::string_view utf8) {
  for (char c : utf8) {
    const unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '&': page += "&amp;"; break;
      case '<': page += "&lt;"; break;
      case '>': page += "&gt;"; break;
      case '"': page += "&quot;"; break;
      case '\'': page += "&#39;"; break;
      default: page += u < 0x20 || u == 0x7F ? '?' : c;
    }
  }
}

// Everything of the page before its rows: no external file of any kind, so
// that it opens from a disk with no network. Colours follow the reader's
// scheme; the header row stays in view; print drops what only a screen needs.
constexpr char kPageStyle[] = R"(<style>
:root { color-scheme: light dark; --page: #ffffff; --text: #1d1f23; --rule: #d5d8dd; --head: #eef0f3;
  --bar: #9cc0ea; --first: #c99a06; --second: #8d98a3; --third: #b06a2c; }
@media (prefers-color-scheme: dark) {
  :root { --page: #17191d; --text: #e4e6ea; --rule: #3b3f47; --head: #25282e; --bar: #2f5f99; }
}
body { margin: 1.5rem; background: var(--page); color: var(--text);
  font-family: system-ui, "Hiragino Sans", "Noto Sans CJK JP", "Yu Gothic", sans-serif; }
h1 { font-size: 1.4rem; margin: 0 0 1rem; }
table { border-collapse: separate; border-spacing: 0; }
th, td { padding: 0.3rem 0.65rem; border-bottom: 1px solid var(--rule); white-space: nowrap; text-align: left; }
thead th { position: sticky; top: 0; background: var(--head); cursor: pointer; user-select: none; }
thead th[aria-sort="ascending"]::after { content: " \25B2"; }
thead th[aria-sort="descending"]::after { content: " \25BC"; }
.figure { text-align: right; font-variant-numeric: tabular-nums;
  font-family: ui-monospace, "SFMono-Regular", Menlo, Consolas, monospace; }
td.score { background-image: linear-gradient(to right, var(--bar) calc(var(--share) * 100%), transparent 0); }
tr.place-1 td:first-child { box-shadow: inset 0.3rem 0 var(--first); font-weight: bold; }
tr.place-2 td:first-child { box-shadow: inset 0.3rem 0 var(--second); font-weight: bold; }
tr.place-3 td:first-child { box-shadow: inset 0.3rem 0 var(--third); font-weight: bold; }
@media print {
  :root { --page: #ffffff; --text: #000000; --rule: #999999; --head: #ffffff; --bar: #cccccc; }
  body { margin: 0; }
  thead th { position: static; }
  thead { display: table-header-group; }
  td.score, tr td:first-child { print-color-adjust: exact; -webkit-print-color-adjust: exact; }
}
</style>
)";

// A heading click sorts the rows by that column: figures by their data-value
// (rows without one last), names in Japanese order; a second click reverses.
// The page is whole and correct without it.
constexpr char kSortScript[] = R"(<script>
(function () {
  var table = document.querySelector("table");
  var heads = table.tHead.rows[0].cells;
  Array.prototype.forEach.call(heads, function (head, column) {
    head.addEventListener("click", function () {
      var ascending = head.getAttribute("aria-sort") !== "ascending";
      Array.prototype.forEach.call(heads, function (h) { h.removeAttribute("aria-sort"); });
      head.setAttribute("aria-sort", ascending ? "ascending" : "descending");
      var figure = head.classList.contains("figure");
      var body = table.tBodies[0];
      var rows = Array.prototype.slice.call(body.rows);
      rows.sort(function (a, b) {
        var x = a.cells[column], y = b.cells[column];
        if (!figure) {
          var order = x.textContent.localeCompare(y.textContent, "ja");
          return ascending ? order : -order;
        }
        x = x.getAttribute("data-value"); y = y.getAttribute("data-value");
        if (x === "" || y === "") return (x === "") - (y === "");
        return ascending ? Number(x) - Number(y) : Number(y) - Number(x);
      });
      rows.forEach(function (row) { body.appendChild(row); });
    });
  });
})();
</script>
)";

// The score bar's length, a share of the best score in the table; scores of
// 0 and below have none.
double scoreShare(int16_t score, int best) { return best > 0 && score > 0 ? static_cast<double>(score) / best : 0.0; }

}  // namespace

void beginHtml(OutputStream& out, ExportRows& rows) {
  const std::string heading = rows.utf8.convert(rows.title.empty() ? std::string_view(kRankingTitle) : rows.title);
  std::string& page = rows.line;
  page = "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<meta name=\"color-scheme\" content=\"light dark\">\n<title>";
  appendHtmlText(page, heading);
  page += "</title>\n";
  page += kPageStyle;
  page += "</head>\n<body>\n<h1>";
  appendHtmlText(page, heading);
  page += "</h1>\n<table>\n<thead>\n<tr>";
  for (const ExportColumn& column : kExportColumns) {
    page += column.figure ? "<th scope=\"col\" class=\"figure\">" : "<th scope=\"col\">";
    appendHtmlText(page, rows.utf8.convert(column.label));
    page += "</th>";
  }
  page += "</tr>\n</thead>\n<tbody>\n";
  out.write(page);
}

void htmlRow(std::string& row, const ExportValue (&values)[kExportColumnCount], const EntryRecord& entry,
             const ExportRows& rows) {
  row += rows.ranked && entry.rank >= 0 && entry.rank < 3 ? "<tr class=\"place-" + std::to_string(entry.rank + 1) + "\">"
                                                          : std::string("<tr>");
  for (std::size_t i = 0; i < kExportColumnCount; ++i) {
    if (!kExportColumns[i].figure) {
      row += "<td>";
    } else {
      row += i == kScoreColumn ? "<td class=\"figure score\"" : "<td class=\"figure\"";
      if (i == kScoreColumn) {
        char share[40];
        std::snprintf(share, sizeof share, " style=\"--share: %.4f\"", scoreShare(entry.score, rows.bestScore));
        row += share;
      }
      row += " data-value=\"";
      appendHtmlText(row, values[i].data);
      row += "\">";
    }
    appendHtmlText(row, values[i].shown);
    row += "</td>";
  }
  row += "</tr>\n";
}

void endHtml(OutputStream& out) {
  out.write("</tbody>\n</table>\n");
  out.write(kSortScript);
  out.write("</body>\n</html>\n");
}

}  // namespace piyomaru
