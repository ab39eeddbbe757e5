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

}  // namespace piyomaru
