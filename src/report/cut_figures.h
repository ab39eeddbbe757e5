#pragma once

#include <string>
#include <vector>

#include "core/entry_record.h"
#include "report/layout.h"

namespace piyomaru {

/// A figure of a table row wider than its column: the row shows only its
/// rightmost characters.
struct CutFigure {
  std::string label;  ///< the figure's name as the table's labels say it
  std::string full;   ///< the whole figure
  std::string shown;  ///< what the row shows of it
};

/// The figures of `entry` that the row of `layout` cuts short, in the order
/// of the row.
std::vector<CutFigure> cutFigures(Layout layout, const EntryRecord& entry);

}  // namespace piyomaru
