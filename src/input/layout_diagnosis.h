#pragma once

#include <cstddef>
#include <string_view>

#include "input/table_layouts.h"

namespace piyomaru {

/// How close a line that no layout took came to a layout: the layout whose
/// tests it passes most often (the first in the order tried, on a tie) and
/// its failing test at the lowest column.
struct LayoutMiss {
  TableLayout layout;
  std::size_t column;    ///< counted from 0
  ColumnClass expected;  ///< what the layout wants there
  int found;             ///< the byte there, or -1 when the line is too short
};

/// True when the bytes of a line before its line end look like a table
/// line: they begin with '|' and are at least 60 bytes long, or hold a bar
/// at two or more of the bar columns of one layout.
bool resemblesTableLine(std::string_view text);

/// True for a rule: '-', '+', '=', bars and blanks alone.
bool isRuleLine(std::string_view text);

/// The nearest layout of a line's bytes before its line end, which pass the
/// tests of no layout.
LayoutMiss closestLayout(std::string_view text);

}  // namespace piyomaru
