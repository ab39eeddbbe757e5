#include "report/ranking_row.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core/parallel_parts.h"
#include "platform/control_bytes.h"
#include "report/layout.h"
#include "report/table_texts.h"

namespace piyomaru {
namespace {

// Each put function writes at `p` and gives the position after what it
// wrote; the row's length is where the last one ends. A figure's put may
// write blanks up to 8 bytes from `p`, past its column: the puts that follow
// write over them, and every buffer a row is built in has room for them.
char* putBytes(char* p, const char* bytes, std::size_t count) {
  std::memcpy(p, bytes, count);
  return p + count;
}

// Appends the rightmost `shown` bytes of `text` (which is at least that long):
// a figure wider than its column loses its leading characters, so every row
// keeps the width and separator positions of its layout.
char* putRightmost(char* p, const char* text, std::size_t length, std::size_t shown) {
  return putBytes(p, text + (length - shown), shown);
}

constexpr uint64_t kBlanks = 0x2020202020202020u;

// The two digits of each number below 100, in order: a figure's digits are
// written two at a time.
struct DigitPairs {
  char digits[200];
  constexpr DigitPairs() : digits() {
    for (int i = 0; i < 100; ++i) {
      digits[2 * i] = static_cast<char>('0' + i / 10);
      digits[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
constexpr DigitPairs kDigitPairs;

// Blanks at `p` for a field of `shown` bytes, before its characters are
// written over them from its end back: eight at once for a field of eight
// or fewer.
inline void putBlanks(char* p, std::size_t shown) {
  if (shown <= 8) {
    std::memcpy(p, &kBlanks, 8);
    return;
  }
  std::memset(p, ' ', shown);
}

// The digits of `magnitude` written from `q` back, as many as there are but
// no further back than `p`, two at a time; at least one (a 0 for 0) when
// there is room. Gives the position of the first digit written.
inline char* putDigitsBack(char* p, char* q, unsigned long long magnitude) {
  char* const end = q;
  while (magnitude >= 10 && q - p >= 2) {
    q -= 2;
    std::memcpy(q, kDigitPairs.digits + 2 * (magnitude % 100), 2);
    magnitude /= 100;
  }
  // The one digit left (the first of an odd count, or the last that fits).
  if (q != p && (magnitude != 0 || q == end)) *--q = static_cast<char>('0' + magnitude % 10);
  return q;
}

// The rightmost `shown` bytes (at least 1) of `value` printed right-justified
// in a field at least `shown` wide: the digits from the last one back, the
// sign where they leave room, blanks before them. The wider format a figure
// text has ("%5d" shown in 3 bytes) changes nothing of its rightmost bytes.
char* putFigure(char* p, long long value, std::size_t shown) {
  const unsigned long long magnitude =
      value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  putBlanks(p, shown);
  char* q = putDigitsBack(p, p + shown, magnitude);
  if (value < 0 && q != p) *--q = '-';
  return p + shown;
}

// A value as printf's "%.<decimals>f" rounds it (decimals 1 to 3), in units
// of its last decimal, worked out here whenever that number is below 2^63:
// the table prints two such figures in every row of layout W, and printf's
// general conversion costs far more than the rest of the row. The digits are
// those of the exact binary value, rounded to nearest with ties to even, as
// printf rounds. False for the values left to printf (infinities, NaN and
// very large ones).
bool fixedPointUnits(double value, int decimals, uint64_t* units) {
  // |value| = mantissa x 2^exponent, read from the bits of the double.
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  if (biased == 0x7FF) return false;  // infinite or NaN
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  int exponent = -1074;  // a subnormal or zero
  if (biased != 0) {
    mantissa |= uint64_t{1} << 52;
    exponent = biased - 1075;
  }
  const uint64_t scale = decimals == 1 ? 10 : decimals == 2 ? 100 : 1000;
  const uint64_t scaled = mantissa * scale;  // below 2^53 x 1000 < 2^63
  if (exponent >= 0) {
    if (exponent > 10 || (scaled >> (63 - exponent)) != 0) return false;
    *units = scaled << exponent;
  } else if (exponent <= -64) {
    *units = 0;  // below half a unit: scaled < 2^63
  } else {
    const int shift = -exponent;
    *units = scaled >> shift;
    const uint64_t rest = scaled - (*units << shift);
    const uint64_t half = uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (*units & 1) != 0)) ++*units;
  }
  return true;
}

// The rightmost `shown` bytes of what "%<width>.<decimals>f" prints for
// `value` (`width` at least `shown`). Worked out here, they are written from
// the last decimal back, as putFigure writes: the decimals, the point, the
// whole part's digits (one at least), the sign whenever the sign bit is set
// ("-0.000" for -0.0, and for small negatives), blanks. A very large value
// (or one the score formula blew up) is printf's own, which may print
// hundreds of digits, all of which fit here.
char* putFloating(char* p, std::size_t width, int decimals, double value, std::size_t shown) {
  uint64_t units;
  if (fixedPointUnits(value, decimals, &units)) {
    putBlanks(p, shown);
    char* q = p + shown;
    // The decimals, the last of an odd count first, then two at a time.
    int d = 0;
    if (decimals % 2 != 0 && q != p) {
      *--q = static_cast<char>('0' + units % 10);
      units /= 10;
      d = 1;
    }
    for (; d < decimals && q - p >= 2; d += 2) {
      q -= 2;
      std::memcpy(q, kDigitPairs.digits + 2 * (units % 100), 2);
      units /= 100;
    }
    for (; d < decimals && q != p; ++d) {
      *--q = static_cast<char>('0' + units % 10);
      units /= 10;
    }
    if (q != p) *--q = '.';
    q = putDigitsBack(p, q, units);
    if (std::signbit(value) && q != p) *--q = '-';
    return p + shown;
  }
  char text[400];
  int written = std::snprintf(text, sizeof text, "%*.*f", static_cast<int>(width), decimals, value);
  std::size_t length = written < 0 ? 0 : static_cast<std::size_t>(written);
  if (length >= sizeof text) length = sizeof text - 1;
  if (length < shown) {
    // Cannot happen with the formats used (their width is at least `shown`),
    // but never read in front of the text.
    std::memset(p, ' ', shown - length);
    p += shown - length;
    shown = length;
  }
  return putRightmost(p, text, length, shown);
}

// True when one of the eight bytes of `word` is a control byte (below 0x20,
// or 0x7F): a byte below 0x20 borrows into its own high bit, and so does the
// 0 that a 0x7F leaves when xored with 0x7F; bytes from 0x80 up never do.
bool hasControlByte(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighs = 0x8080808080808080u;
  const uint64_t below = (word - kOnes * 0x20) & ~word & kHighs;
  const uint64_t del = word ^ (kOnes * 0x7F);
  return (below | ((del - kOnes) & ~del & kHighs)) != 0;
}

// A name column: the name's bytes up to `width` (or its NUL), then blanks.
// Bytes are copied as they are, but for control bytes, which show as '?': a
// line end or an escape from a result file must neither split the row nor
// reach a terminal, and one byte for one keeps every column where it is. A
// lead byte at the column's end is not special, as the fitted names never
// reach it.
//
// A name of 8 to 16 bytes with no control byte (and so no NUL), the usual
// one, is copied as two overlapping eight-byte words.
char* putName(char* p, std::string_view name, std::size_t width) {
  const char* text = name.data();
  const std::size_t length = std::min(name.size(), width);
  // Blanks first, eight at a time (every column is 8 bytes wide or more).
  for (std::size_t at = 0; at + 8 < width; at += 8) std::memcpy(p + at, &kBlanks, 8);
  std::memcpy(p + width - 8, &kBlanks, 8);
  if (length >= 8 && length <= 16) {
    uint64_t first, last;
    std::memcpy(&first, text, 8);
    std::memcpy(&last, text + length - 8, 8);
    if (!hasControlByte(first) && !hasControlByte(last)) {
      std::memcpy(p, &first, 8);
      std::memcpy(p + length - 8, &last, 8);
      return p + width;
    }
  }
  for (std::size_t i = 0; i < length && text[i] != '\0'; ++i) {
    const char c = text[i];
    p[i] = isControlByte(static_cast<unsigned char>(c)) ? '?' : c;
  }
  return p + width;
}

char* putRank(char* p, RankColumn rankColumn, int rank) {
  switch (rankColumn) {
    case RankColumn::kBlank:
      return putBytes(p, "   ", 3);
    case RankColumn::kNumbers:
      break;
    case RankColumn::kPlaces:
      if (rank >= 0 && rank < 9) {
        p = putBytes(p, " ", 1);
        return putBytes(p, kFullWidthPlaces + 2 * rank, 2);
      }
      break;
  }
  // Shown whole: a place of four or more digits widens the rank column.
  const long long place = static_cast<long long>(rank) + 1;
  if (place >= 0 && place < 100000) return putFigure(p, place, place < 1000 ? 3 : place < 10000 ? 4 : 5);
  std::size_t width = place < 0 ? 2 : 1;
  for (long long rest = place / 10; rest != 0; rest /= 10) ++width;
  return putFigure(p, place, std::max<std::size_t>(width, 3));
}

char* putChar(char* p, char ch) {
  *p = ch;
  return p + 1;
}

// The record of bouts, wins, grade and the fourth figure, 10 bytes; layout W
// puts hyphens between its parts.
char* putRecord(char* p, const EntryRecord& entry, bool hyphens) {
  p = putFigure(p, entry.bouts, 3);
  if (hyphens) p = putChar(p, '-');
  p = putFigure(p, entry.wins, 3);
  if (hyphens) p = putChar(p, '-');
  p = putFigure(p, entry.grade, 2);
  if (hyphens) p = putChar(p, '-');
  if (entry.recordExtra == -1) {
    p = putRightmost(p, "-----", 5, 2);
  } else {
    p = putFigure(p, entry.recordExtra, 2);
  }
  return p;
}

// The grade as one character. A grade read from a file can make it any
// byte; a control byte shows as '?', as it does in a name, so that a row
// holds no escape sequence and no line end of its own.
char gradeChar(int grade) {
  const char c = static_cast<char>(grade < 10 ? grade + 48 : grade + 55);
  return isControlByte(static_cast<unsigned char>(c)) ? '?' : c;
}

// The row of `entry` at `p`, newline included; gives the position after it.
// Longest row: layout O (79 bytes) with a six-byte rank text and the
// newline, well inside kMaxRowBytes.
char* putRow(char* p, Layout layout, RankColumn rankColumn, const EntryRecord& entry) {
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
    p = putFigure(p, entry.bouts, 2);
    p = putChar(p, '-');
    p = putFigure(p, entry.wins, 2);
    p = putChar(p, '-');
    p = putChar(p, gradeChar(entry.grade));
    p = putChar(p, '|');
    p = putFigure(p, entry.credits, 5);
    p = putChar(p, '|');
    p = putFigure(p, entry.score, 4);
    p = putChar(p, '|');
  } else if (layout == Layout::kW) {
    p = putName(p, entry.owner, 14);
    p = putChar(p, '|');
    p = putName(p, entry.pilot, 16);
    p = putChar(p, '|');
    p = putRecord(p, entry, true);
    p = putChar(p, '|');
    p = putFigure(p, entry.credits, 5);
    p = putChar(p, '|');
    p = putFigure(p, entry.score, 4);
    p = putChar(p, '|');
    p = putFloating(p, 7, 3, entry.winRate * 100.0, 7);
    p = putChar(p, '|');
    p = putFloating(p, 7, 3, entry.fuguchiri, 7);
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
    p = putFigure(p, entry.credits, 5);
    p = putChar(p, '|');
    switch (layout) {
      case Layout::kA: p = putFloating(p, 5, 1, entry.winRate * 100.0, 5); break;
      case Layout::kB: p = putFigure(p, entry.baseScore, 4); break;
      case Layout::kF: p = putFloating(p, 6, 2, entry.fuguchiri, 5); break;
      case Layout::kN: p = putBytes(p, "    ", 4); break;
      default: p = putFigure(p, entry.score, 4); break;
    }
    p = putChar(p, '|');
  }
  return putChar(p, '\n');
}

}  // namespace

std::size_t formatRankingRow(Layout layout, RankColumn rankColumn, const EntryRecord& entry,
                             char (&row)[kMaxRowBytes]) {
  return static_cast<std::size_t>(putRow(row, layout, rankColumn, entry) - row);
}

void printRankingRow(OutputStream& out, Layout layout, RankColumn rankColumn, const EntryRecord& entry) {
  char row[kMaxRowBytes];
  const std::size_t length = formatRankingRow(layout, rankColumn, entry, row);
  out.write(std::string_view(row, length));
}

namespace {

// The rows of a part built by a thread: parts of fewer would cost more to
// hand over than to build, and below twice as many rows one thread builds
// the table faster than several start.
constexpr std::size_t kRowsPerPart = 1024;

// Rows are built this many at a time into one piece of text, and written
// to the stream as one.
constexpr std::size_t kRowsPerChunk = 128;

// A sorted table reads its records in no order that the cache foresees: a
// record, names and figures, is fetched this many rows ahead of its row.
constexpr std::size_t kFetchAhead = 8;

void fetchAhead(const std::vector<EntryRecord*>& entries, std::size_t i, std::size_t end) {
  if (i + kFetchAhead >= end) return;
  const char* record = reinterpret_cast<const char*>(entries[i + kFetchAhead]);
  for (std::size_t offset = 0; offset < sizeof(EntryRecord); offset += 64) __builtin_prefetch(record + offset);
  __builtin_prefetch(record + sizeof(EntryRecord) - 1);
}

// The rows of entries [i, end), as many as `kRowsPerChunk`, at `p`; gives
// the position after them.
char* putRows(char* p, Layout layout, RankColumn rankColumn, const std::vector<EntryRecord*>& entries,
              std::size_t& i, std::size_t end) {
  for (const std::size_t last = std::min(end, i + kRowsPerChunk); i < last; ++i) {
    fetchAhead(entries, i, end);
    p = putRow(p, layout, rankColumn, *entries[i]);
  }
  return p;
}

// The rows of entries [begin, end) into `text`.
void formatRows(Layout layout, RankColumn rankColumn, const std::vector<EntryRecord*>& entries, std::size_t begin,
                std::size_t end, std::string* text) {
  char chunk[kRowsPerChunk * kMaxRowBytes];
  text->reserve((end - begin) * 96);
  for (std::size_t i = begin; i < end;) {
    char* p = putRows(chunk, layout, rankColumn, entries, i, end);
    text->append(chunk, static_cast<std::size_t>(p - chunk));
  }
}

}  // namespace

void printRankingRows(OutputStream& out, Layout layout, RankColumn rankColumn,
                      const std::vector<EntryRecord*>& entries, int threads, ThreadCrew* crew) {
  const std::size_t n = entries.size();
  const std::size_t parts = n / kRowsPerPart;
  if (threads <= 1 || parts <= 1) {
    char chunk[kRowsPerChunk * kMaxRowBytes];
    for (std::size_t i = 0; i < n;) {
      char* p = putRows(chunk, layout, rankColumn, entries, i, n);
      out.write(std::string_view(chunk, static_cast<std::size_t>(p - chunk)));
      if (out.failed()) break;  // nothing more can arrive; don't format rows for nobody
    }
    return;
  }
  // Every part is built before any is written: a part that fails (out of
  // memory) fails the table before any of it is written.
  std::vector<std::string> texts(parts);
  auto bounds = [&](std::size_t part) { return part * n / parts; };
  runInParts(crew, static_cast<std::size_t>(threads), parts, [&](std::size_t part) {
    formatRows(layout, rankColumn, entries, bounds(part), bounds(part + 1), &texts[part]);
  });
  for (std::size_t part = 0; part < parts; ++part) {
    out.write(texts[part]);
    if (out.failed()) break;
    std::string().swap(texts[part]);
  }
}

}  // namespace piyomaru
