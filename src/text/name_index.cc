#include "text/name_index.h"

#include <utility>

namespace piyomaru {
namespace {

constexpr std::size_t kFirstCells = 64;

// Places a number in the first free cell from its home; the cells have room.
void place(LargePageVector<NameIndex::Cell>& cells, NameIndex::Cell cell) {
  const std::size_t mask = cells.size() - 1;
  std::size_t i = cell.hash & mask;
  while (cells[i].number >= 0) i = (i + 1) & mask;
  cells[i] = cell;
}

}  // namespace

void insertName(NameIndex& index, uint32_t hash, int32_t number) {
  // At most half full: a miss ends at an empty cell after a probe or two.
  if ((index.count + 1) * 2 > index.cells.size()) {
    LargePageVector<NameIndex::Cell> grown(index.cells.empty() ? kFirstCells : index.cells.size() * 2);
    for (const NameIndex::Cell& cell : index.cells)
      if (cell.number >= 0) place(grown, cell);
    index.cells = std::move(grown);
  }
  place(index.cells, NameIndex::Cell{hash, number});
  ++index.count;
}

void eraseName(NameIndex& index, uint32_t hash, int32_t number) {
  if (index.count == 0) return;
  const std::size_t mask = index.cells.size() - 1;
  std::size_t hole = hash & mask;
  for (;; hole = (hole + 1) & mask) {
    const NameIndex::Cell& cell = index.cells[hole];
    if (cell.number < 0) return;  // not kept
    if (cell.hash == hash && cell.number == number) break;
  }
  // Linear probing without tombstones: every later cell of the run that may
  // not stand past the hole (its home lies at or before it, cyclically)
  // moves into it, and the hole moves on to where that cell was.
  for (std::size_t i = (hole + 1) & mask; index.cells[i].number >= 0; i = (i + 1) & mask) {
    const std::size_t home = index.cells[i].hash & mask;
    const bool mayStay = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
    if (mayStay) continue;
    index.cells[hole] = index.cells[i];
    hole = i;
  }
  index.cells[hole] = NameIndex::Cell{};
  --index.count;
}

void clearNames(NameIndex& index) {
  index.cells.assign(index.cells.size(), NameIndex::Cell{});
  index.count = 0;
}

}  // namespace piyomaru
