#include "driver/deferred_lines.h"

#include <algorithm>
#include <cstring>

namespace piyomaru {

bool deferLine(DeferredLines& deferred, int32_t slot, std::size_t slots, std::string_view line, TableLayout layout) {
  if (deferred.lineOf.size() < slots) deferred.lineOf.resize(std::max(slots, deferred.lineOf.size() * 2), -1);
  int32_t& lineOf = deferred.lineOf[static_cast<std::size_t>(slot)];
  if (lineOf < 0) {
    // Left uninitialised: each line is written before it is read.
    if (!deferred.lines) deferred.lines.reset(new DeferredLines::Line[DeferredLines::kMostLines]);
    lineOf = static_cast<int32_t>(deferred.count++);
  }
  DeferredLines::Line& kept = deferred.lines[static_cast<std::size_t>(lineOf)];
  const std::size_t length = std::min(line.size(), DeferredLines::kLineBytes);
  std::memcpy(kept.bytes, line.data(), length);
  kept.length = static_cast<uint8_t>(length);
  kept.slot = slot;
  kept.layout = layout;
  return deferred.count >= DeferredLines::kMostLines;
}

}  // namespace piyomaru
