#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "driver/entry_table.h"
#include "input/correction_index.h"
#include "input/parse_result_line.h"

namespace piyomaru {

/// Table lines that the merge has placed by their key alone, kept as they
/// stand until the rest of each is read into its slot. A later line of the
/// same slot takes the earlier one's place, so a line that a later one
/// replaces is never read further. At most one line is kept per slot of
/// the table, and at most `kMostLines` in all: the memory follows the
/// table, never the input.
struct DeferredLines {
  static constexpr std::size_t kLineBytes = 80;  ///< every column that a layout reads lies within them
  static constexpr std::size_t kMostLines = 8192;
  struct Line {
    char bytes[kLineBytes];
    int32_t slot;
    TableLayout layout;
    uint8_t length;
  };
  std::unique_ptr<Line[]> lines;  ///< room for `kMostLines`, made on first use
  std::size_t count = 0;           ///< of `lines` in use
  std::vector<int32_t> lineOf;     ///< per table slot: its line in `lines`, or -1
};

/// Makes room for the lines of a table of `slots` slots.
void growDeferredLines(DeferredLines& deferred, std::size_t slots);

/// Keeps `line`, a table line of `layout`, as the value of table slot `slot`
/// (of a table of `slots` slots), in place of any line kept for it. True
/// when the lines kept have reached their most and must be settled.
inline bool deferLine(DeferredLines& deferred, int32_t slot, std::size_t slots, std::string_view line,
                      TableLayout layout) {
  if (deferred.lineOf.size() < slots) growDeferredLines(deferred, slots);
  int32_t& lineOf = deferred.lineOf[static_cast<std::size_t>(slot)];
  if (lineOf < 0) lineOf = static_cast<int32_t>(deferred.count++);
  DeferredLines::Line& kept = deferred.lines[static_cast<std::size_t>(lineOf)];
  // A table line has more than 70 bytes: its first 64 and the 16 that end
  // what is kept of it cover it all, in two copies of a fixed size.
  const std::size_t length = line.size() < DeferredLines::kLineBytes ? line.size() : DeferredLines::kLineBytes;
  std::memcpy(kept.bytes, line.data(), 64);
  std::memcpy(kept.bytes + length - 16, line.data() + length - 16, 16);
  kept.length = static_cast<uint8_t>(length);
  kept.slot = slot;
  kept.layout = layout;
  return deferred.count >= DeferredLines::kMostLines;
}

/// Forgets the line kept for `slot`, if any: the slot has been given another
/// value, or removed.
inline void forgetLine(DeferredLines& deferred, int32_t slot) {
  if (static_cast<std::size_t>(slot) < deferred.lineOf.size()) deferred.lineOf[static_cast<std::size_t>(slot)] = -1;
}

/// Reads every line kept into its slot, each through `finish(entry)` after;
/// none is kept after it.
template <typename Finish>
void settleLines(DeferredLines& deferred, EntryTable& table, const CorrectionIndex& corrections, Finish finish) {
  for (std::size_t i = 0; i < deferred.count; ++i) {
    const DeferredLines::Line& line = deferred.lines[i];
    int32_t& lineOf = deferred.lineOf[static_cast<std::size_t>(line.slot)];
    if (lineOf != static_cast<int32_t>(i)) continue;
    lineOf = -1;
    EntryRecord& entry = table.slots[static_cast<std::size_t>(line.slot)];
    // The merge gave the slot its owner (the same bytes for every line of its key).
    readTableLineBesidesOwner(std::string_view(line.bytes, line.length), line.layout, corrections, &entry);
    finish(entry);
  }
  deferred.count = 0;
}

}  // namespace piyomaru
