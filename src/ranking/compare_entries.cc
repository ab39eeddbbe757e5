#include "ranking/compare_entries.h"

#include <algorithm>
#include <cstring>

#include "core/ascii.h"

namespace piyomaru {

namespace {

// Ascending three-way order of two values. Comparing instead of subtracting
// keeps 30000 against -30000 and the whole 32-bit credits range from
// wrapping; a NaN is equal to everything.
template <typename T>
int ascendingOrder(T x, T y) {
  return (x > y) - (x < y);
}

// Names are Shift-JIS bytes compared as stored: unsigned byte order, so an
// ASCII name comes before one that starts with a lead byte, and a name that
// is a prefix of another is the smaller.
int byteOrder(std::string_view x, std::string_view y) {
  const std::size_t common = std::min(x.size(), y.size());
  if (common > 0) {
    // memcmp compares as unsigned char whatever the signedness of char.
    const int order = std::memcmp(x.data(), y.data(), common);
    if (order != 0) return order < 0 ? -1 : 1;
  }
  return (x.size() > y.size()) - (x.size() < y.size());
}

template <auto member>
int ascendingBy(const EntryRecord& x, const EntryRecord& y) {
  return ascendingOrder(x.*member, y.*member);
}

int ownerOrder(const EntryRecord& x, const EntryRecord& y) { return byteOrder(x.owner, y.owner); }
int pilotOrder(const EntryRecord& x, const EntryRecord& y) { return byteOrder(x.pilot, y.pilot); }

}  // namespace

const SortField kSortFields[11] = {
    {'A', ascendingBy<&EntryRecord::winRate>, true},
    {'B', ascendingBy<&EntryRecord::baseScore>, true},
    {'C', ascendingBy<&EntryRecord::bouts>, true},
    {'D', ascendingBy<&EntryRecord::grade>, true},
    {'E', ascendingBy<&EntryRecord::recordExtra>, true},  // absent (-1) after 0
    {'F', ascendingBy<&EntryRecord::fuguchiri>, false},   // smaller first
    {'K', ascendingBy<&EntryRecord::score>, true},
    {'M', ascendingBy<&EntryRecord::credits>, true},
    {'N', ownerOrder, false},
    {'P', pilotOrder, false},
    {'W', ascendingBy<&EntryRecord::wins>, true},
};

const SortField* sortFieldOf(char letter) {
  const char upper = asciiUpper(letter);
  for (const SortField& field : kSortFields)
    if (field.letter == upper) return &field;
  return nullptr;
}

int compareEntries(const EntryRecord& first, const EntryRecord& second, SortKey key) {
  // A reversed key compares the two the other way round; that reverses every
  // key alike, the ascending ones (F, N, P) included.
  // A character that names no field separates nothing.
  const SortField* field = sortFieldOf(key.letter);
  return field ? compareByField(first, second, *field, key.reversed) : 0;
}

SortKey sortKeyAt(std::string_view sortKeys, std::size_t position) {
  if (position >= sortKeys.size()) return SortKey{'\0', false};
  const bool reversed = position + 1 < sortKeys.size() && sortKeys[position + 1] == '-';
  return SortKey{sortKeys[position], reversed};
}

}  // namespace piyomaru
