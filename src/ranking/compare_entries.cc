#include "ranking/compare_entries.h"

#include <algorithm>
#include <cstring>

namespace piyomaru {

namespace {

// Keys ordered larger first: positive when y's value is the greater, so that
// x (the first entry, unless the key is reversed) goes after it. Comparing
// instead of subtracting keeps 30000 against -30000 and the whole 32-bit
// credits range from wrapping.
template <typename T>
int largerFirst(T x, T y) {
  return (y > x) - (y < x);
}

// Names are Shift-JIS bytes compared as stored: unsigned byte order, so an
// ASCII name comes before one that starts with a lead byte, and a name that
// is a prefix of another is the smaller.
int byteOrder(const std::string& x, const std::string& y) {
  const std::size_t common = std::min(x.size(), y.size());
  if (common > 0) {
    // memcmp compares as unsigned char whatever the signedness of char.
    const int order = std::memcmp(x.data(), y.data(), common);
    if (order != 0) return order < 0 ? -1 : 1;
  }
  return (x.size() > y.size()) - (x.size() < y.size());
}

char upperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

int compareEntries(const EntryRecord& first, const EntryRecord& second, SortKey key) {
  // A reversed key compares the two the other way round; that reverses every
  // key alike, the ascending ones (F, N, P) included.
  const EntryRecord& x = key.reversed ? second : first;
  const EntryRecord& y = key.reversed ? first : second;
  switch (upperAscii(key.letter)) {
    case 'A': return largerFirst(x.winRate, y.winRate);
    case 'B': return largerFirst(x.baseScore, y.baseScore);
    case 'C': return largerFirst(x.bouts, y.bouts);
    case 'D': return largerFirst(x.grade, y.grade);
    case 'E': return largerFirst(x.recordExtra, y.recordExtra);  // absent (-1) after 0
    case 'F': return -largerFirst(x.fuguchiri, y.fuguchiri);     // smaller first
    case 'K': return largerFirst(x.score, y.score);
    case 'M': return largerFirst(x.credits, y.credits);
    case 'N': return byteOrder(x.owner, y.owner);
    case 'P': return byteOrder(x.pilot, y.pilot);
    case 'W': return largerFirst(x.wins, y.wins);
    default: return 0;  // a character that names no field separates nothing
  }
}

SortKey sortKeyAt(std::string_view sortKeys, std::size_t position) {
  if (position >= sortKeys.size()) return SortKey{'\0', false};
  const bool reversed = position + 1 < sortKeys.size() && sortKeys[position + 1] == '-';
  return SortKey{sortKeys[position], reversed};
}

}  // namespace piyomaru
