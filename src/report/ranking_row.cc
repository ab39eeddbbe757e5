#include "report/ranking_row.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "text/cut_column.h"

namespace piyomaru {
namespace {

enum class Layout { kDefault, kA, kB, kF, kN, kO, kW };

// Only the layout letters, in either case, select a layout; every other byte
// (NUL of an unset option, digits, lead bytes) falls back to the default.
Layout layoutOf(char displayMode) {
  switch (displayMode) {
    case 'A': case 'a': return Layout::kA;
    case 'B': case 'b': return Layout::kB;
    case 'F': case 'f': return Layout::kF;
    case 'N': case 'n': return Layout::kN;
    case 'O': case 'o': return Layout::kO;
    case 'W': case 'w': return Layout::kW;
    default: return Layout::kDefault;
  }
}

// The places one to nine, as the full-width digits of Shift-JIS.
constexpr const char kFullWidthPlace[9][3] = {"１", "２", "３", "４", "５", "６", "７", "８", "９"};

// A decimal figure right-justified in at least `width` bytes, like "%*ld",
// built without the printf machinery because every row needs seven of them.
struct FigureText {
  char bytes[24];
  std::size_t length;
};

FigureText rightJustified(long long value, std::size_t width) {
  char reversed[24];
  std::size_t n = 0;
  unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
  do {
    reversed[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) reversed[n++] = '-';

  FigureText text;
  text.length = n < width ? width : n;
  std::size_t pad = text.length - n;
  std::memset(text.bytes, ' ', pad);
  for (std::size_t i = 0; i < n; ++i) text.bytes[pad + i] = reversed[n - 1 - i];
  return text;
}

// The row is kept NUL-terminated while it grows, so that names and
// separators can be appended byte by byte with appendChar; `p` is always the
// position of that NUL.
char* putBytes(char* p, const char* bytes, std::size_t count) {
  std::memcpy(p, bytes, count);
  p[count] = '\0';
  return p + count;
}

// Appends the rightmost `shown` bytes of `text` (which is at least that long):
// a figure wider than its column loses its leading characters, so every row
// keeps the width and separator positions of its layout.
char* putRightmost(char* p, const char* text, std::size_t length, std::size_t shown) {
  return putBytes(p, text + (length - shown), shown);
}

char* putFigure(char* p, long long value, std::size_t formatWidth, std::size_t shown) {
  FigureText text = rightJustified(value, formatWidth);
  return putRightmost(p, text.bytes, text.length, shown);
}

// A floating figure printed with `format`; a very large value (or one the
// score formula blew up) may print hundreds of digits, all of which fit here.
char* putFloating(char* p, const char* format, double value, std::size_t shown) {
  char text[400];
  int written = std::snprintf(text, sizeof text, format, value);
  std::size_t length = written < 0 ? 0 : static_cast<std::size_t>(written);
  if (length >= sizeof text) length = sizeof text - 1;
  if (length < shown) {
    // Cannot happen with the formats used (their width is at least `shown`),
    // but never read in front of the text.
    while (shown > length) {
      p = appendChar(' ', p);
      --shown;
    }
  }
  return putRightmost(p, text, length, shown);
}

// A name column: the name's bytes up to `width` (or its NUL), then blanks.
// Bytes are copied as they are; a lead byte at the column's end is not
// special, as the fitted names never reach it.
char* putName(char* p, const std::string& name, std::size_t width) {
  const char* text = name.c_str();
  std::size_t i = 0;
  for (; i < width && text[i] != '\0'; ++i) p = appendChar(text[i], p);
  for (; i < width; ++i) p = appendChar(' ', p);
  return p;
}

char* putRank(char* p, char rankColumn, int rank) {
  switch (rankColumn) {
    case 'N': case 'n':
      return putBytes(p, "   ", 3);
    case 'H': case 'h':
      break;
    default:
      if (rank >= 0 && rank < 9) {
        p = putBytes(p, " ", 1);
        return putBytes(p, kFullWidthPlace[rank], 2);
      }
      break;
  }
  // Shown whole: a place of four or more digits widens the rank column.
  FigureText text = rightJustified(static_cast<long long>(rank) + 1, 3);
  return putBytes(p, text.bytes, text.length);
}

char* putChar(char* p, char ch) {
  return appendChar(ch, p);
}

// The record of bouts, wins, grade and the fourth figure, 10 bytes; layout W
// puts hyphens between its parts.
char* putRecord(char* p, const EntryRecord& entry, bool hyphens) {
  p = putFigure(p, entry.bouts, 5, 3);
  if (hyphens) p = putChar(p, '-');
  p = putFigure(p, entry.wins, 5, 3);
  if (hyphens) p = putChar(p, '-');
  p = putFigure(p, entry.grade, 5, 2);
  if (hyphens) p = putChar(p, '-');
  if (entry.recordExtra == -1) {
    p = putRightmost(p, "-----", 5, 2);
  } else {
    p = putFigure(p, entry.recordExtra, 5, 2);
  }
  return p;
}

char gradeChar(int grade) {
  return static_cast<char>(grade < 10 ? grade + 48 : grade + 55);
}

}  // namespace

std::size_t formatRankingRow(char displayMode, char rankColumn, const EntryRecord& entry, char (&row)[kMaxRowBytes]) {
  // Longest row: layout O (79 bytes) with a six-byte rank text and the
  // newline, well inside kMaxRowBytes.
  const Layout layout = layoutOf(displayMode);
  row[0] = '\0';
  char* p = row;
  p = putChar(p, '|');
  p = putRank(p, rankColumn, entry.rank);
  p = putChar(p, '|');

  if (layout == Layout::kO) {
    p = putName(p, entry.owner, 16);
    p = putChar(p, '|');
    p = putName(p, entry.pilot, 18);
    p = putChar(p, '|');
    p = putName(p, entry.knight, 18);
    p = putChar(p, '|');
    p = putFigure(p, entry.bouts, 5, 2);
    p = putChar(p, '-');
    p = putFigure(p, entry.wins, 5, 2);
    p = putChar(p, '-');
    p = putChar(p, gradeChar(entry.grade));
    p = putChar(p, '|');
    p = putFigure(p, entry.credits, 6, 5);
    p = putChar(p, '|');
    p = putFigure(p, entry.score, 5, 4);
    p = putChar(p, '|');
  } else if (layout == Layout::kW) {
    p = putName(p, entry.owner, 14);
    p = putChar(p, '|');
    p = putName(p, entry.pilot, 16);
    p = putChar(p, '|');
    p = putRecord(p, entry, true);
    p = putChar(p, '|');
    p = putFigure(p, entry.credits, 6, 5);
    p = putChar(p, '|');
    p = putFigure(p, entry.score, 5, 4);
    p = putChar(p, '|');
    p = putFloating(p, "%7.3f", entry.winRate * 100.0, 7);
    p = putChar(p, '|');
    p = putFloating(p, "%7.3f", entry.fuguchiri, 7);
    p = putChar(p, '|');
  } else {
    p = putName(p, entry.owner, 14);
    p = putChar(p, '|');
    p = putName(p, entry.pilot, 16);
    p = putChar(p, '|');
    p = putName(p, entry.knight, 16);
    p = putChar(p, '|');
    p = putRecord(p, entry, false);
    p = putChar(p, '|');
    p = putFigure(p, entry.credits, 6, 5);
    p = putChar(p, '|');
    switch (layout) {
      case Layout::kA: p = putFloating(p, "%5.1f", entry.winRate * 100.0, 5); break;
      case Layout::kB: p = putFigure(p, entry.baseScore, 5, 4); break;
      case Layout::kF: p = putFloating(p, "%6.2f", entry.fuguchiri, 5); break;
      case Layout::kN: p = putBytes(p, "    ", 4); break;
      default: p = putFigure(p, entry.score, 5, 4); break;
    }
    p = putChar(p, '|');
  }
  p = putChar(p, '\n');
  return static_cast<std::size_t>(p - row);
}

void printRankingRow(OutputStream& out, char displayMode, char rankColumn, const EntryRecord& entry) {
  char row[kMaxRowBytes];
  const std::size_t length = formatRankingRow(displayMode, rankColumn, entry, row);
  out.write(std::string_view(row, length));
}

}  // namespace piyomaru
