#pragma once

#include <string_view>

namespace piyomaru {

/// The order in which the matches of a wildcard are read, so that numbered
/// files come in their numbers' order: names compare from their first bytes
/// with ASCII letters folded to lower case; where both go on with a digit,
/// the whole runs of digits compare as numbers (the smaller first, then the
/// shorter run: "7" before "07"); anywhere else the smaller byte comes
/// first, and a name that ends first comes first. Names equal under these
/// rules come in the byte order of their unfolded names.
/// week2.txt < week10.txt, r7.txt < r07.txt, r1.txt < R2.TXT, A.txt < a.txt.
bool naturalOrderLess(std::string_view a, std::string_view b);

}  // namespace piyomaru
