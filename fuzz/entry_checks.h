#pragma once

// Checks shared by the targets that build entries.

#include <cstring>
#include <string>

#include "core/entry_record.h"
#include "fuzz_check.h"
#include "input/parse_result_line.h"

namespace piyomaru::fuzz {

inline bool sameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

/// The quoted-entry state as a number (0 to 2, or another value set on purpose).
inline int stage(const EntryParserState& state) { return static_cast<int>(state.quotedState); }

/// Every field alike, the figures bit for bit.
inline bool sameEntry(const EntryRecord& a, const EntryRecord& b) {
  return a.owner == b.owner && a.knight == b.knight && a.pilot == b.pilot && sameDouble(a.winRate, b.winRate) &&
         sameDouble(a.fuguchiri, b.fuguchiri) && a.credits == b.credits && a.bouts == b.bouts && a.wins == b.wins &&
         a.grade == b.grade && a.score == b.score && a.recordExtra == b.recordExtra && a.baseScore == b.baseScore &&
         a.rank == b.rank;
}

/// What every entry the parser hands over holds: names within their columns
/// and without a NUL (the merge key and the hand-off rely on it), no rank and
/// no derived figures yet.
inline void checkParsedEntry(const EntryRecord& entry) {
  FUZZ_CHECK(entry.owner.size() <= 14);
  FUZZ_CHECK(entry.pilot.size() <= 16);
  FUZZ_CHECK(entry.knight.size() <= 16);
  FUZZ_CHECK(entry.owner.view().find('\0') == std::string_view::npos);
  FUZZ_CHECK(entry.pilot.view().find('\0') == std::string_view::npos);
  FUZZ_CHECK(entry.knight.view().find('\0') == std::string_view::npos);
  FUZZ_CHECK(entry.rank == -1);
  // The derived figures are left to the scoring.
  FUZZ_CHECK(entry.score == 0 && entry.baseScore == 0);
  FUZZ_CHECK(sameDouble(entry.winRate, 0.0) && sameDouble(entry.fuguchiri, 0.0));
}

}  // namespace piyomaru::fuzz
