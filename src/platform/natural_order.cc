#include "platform/natural_order.h"

#include "core/ascii.h"

namespace piyomaru {
namespace {

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

unsigned char folded(char c) { return static_cast<unsigned char>(asciiLower(c)); }

// Compares the digit runs that start at a[i] and b[j], moving both past
// them. Numbers of any length compare without conversion: leading zeros
// set aside, the longer run of significant digits is the larger number,
// and runs of one length compare digit by digit.
int compareDigitRuns(std::string_view a, std::size_t& i, std::string_view b, std::size_t& j) {
  const std::size_t startA = i, startB = j;
  while (i < a.size() && isDigit(static_cast<unsigned char>(a[i]))) ++i;
  while (j < b.size() && isDigit(static_cast<unsigned char>(b[j]))) ++j;
  std::size_t significantA = startA, significantB = startB;
  while (significantA < i && a[significantA] == '0') ++significantA;
  while (significantB < j && b[significantB] == '0') ++significantB;
  const std::size_t lengthA = i - significantA, lengthB = j - significantB;
  if (lengthA != lengthB) return lengthA < lengthB ? -1 : 1;
  for (std::size_t k = 0; k < lengthA; ++k)
    if (a[significantA + k] != b[significantB + k]) return a[significantA + k] < b[significantB + k] ? -1 : 1;
  // The same number: fewer leading zeros first.
  const std::size_t runA = i - startA, runB = j - startB;
  if (runA != runB) return runA < runB ? -1 : 1;
  return 0;
}

int compareNaturally(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(static_cast<unsigned char>(a[i])) && isDigit(static_cast<unsigned char>(b[j]))) {
      if (const int order = compareDigitRuns(a, i, b, j)) return order;
      continue;
    }
    const unsigned char x = folded(a[i]), y = folded(b[j]);
    if (x != y) return x < y ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace

bool naturalOrderLess(std::string_view a, std::string_view b) {
  if (const int order = compareNaturally(a, b)) return order < 0;
  // Unsigned byte order of the names as they are.
  return a.compare(b) < 0;
}

}  // namespace piyomaru
