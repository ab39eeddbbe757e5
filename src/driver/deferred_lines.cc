#include "driver/deferred_lines.h"

#include <algorithm>

namespace piyomaru {

void growDeferredLines(DeferredLines& deferred, std::size_t slots) {
  // Left uninitialised: each line is written before it is read.
  if (!deferred.lines) deferred.lines.reset(new DeferredLines::Line[DeferredLines::kMostLines]);
  deferred.lineOf.resize(std::max(slots, deferred.lineOf.size() * 2), -1);
}

}  // namespace piyomaru
