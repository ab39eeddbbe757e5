#pragma once

#include "core/ascii.h"

namespace piyomaru {

/// The column layouts of the ranking table.
enum class Layout { kDefault, kA, kB, kF, kN, kO, kW };

/// The layout a display-mode character selects, for the rows and the frame
/// alike: only the layout letters, in either case, select one; every other
/// byte (the NUL of an unset option, digits, lead bytes) the default.
constexpr Layout layoutOf(char displayMode) {
  switch (asciiUpper(displayMode)) {
    case 'A': return Layout::kA;
    case 'B': return Layout::kB;
    case 'F': return Layout::kF;
    case 'N': return Layout::kN;
    case 'O': return Layout::kO;
    case 'W': return Layout::kW;
    default: return Layout::kDefault;
  }
}

/// What the rank column shows: the place, the first nine as full-width
/// digits (the default); the place as a number alone (H); nothing (N).
enum class RankColumn { kPlaces, kNumbers, kBlank };

/// The rank column a rank-column character selects: H and N in either case;
/// every other byte the default.
constexpr RankColumn rankColumnOf(char rankColumn) {
  switch (asciiUpper(rankColumn)) {
    case 'H': return RankColumn::kNumbers;
    case 'N': return RankColumn::kBlank;
    default: return RankColumn::kPlaces;
  }
}

}  // namespace piyomaru
