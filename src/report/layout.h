#pragma once

namespace piyomaru {

/// The column layouts of the ranking table.
enum class Layout { kDefault, kA, kB, kF, kN, kO, kW };

/// The layout a display-mode character selects, for the rows and the frame
/// alike: only the layout letters, in either case, select one; every other
/// byte (the NUL of an unset option, digits, lead bytes) the default.
constexpr Layout layoutOf(char displayMode) {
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

}  // namespace piyomaru
