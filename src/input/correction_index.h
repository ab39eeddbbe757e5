#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/bonus_record.h"
#include "text/name_index.h"

namespace piyomaru {

/// The overflow corrections of a `BonusTable` found by owner and pilot, so
/// that a wide line looks up its own instead of comparing every record. It
/// refers to the table, which must outlive it and stay unchanged.
struct CorrectionIndex {
  CorrectionIndex() = default;
  /// Indexes `table` (implicitly, so that a table can be passed where its index is asked for).
  CorrectionIndex(const BonusTable& table);

  const BonusTable* table = nullptr;
  NameIndex firstOfName;      ///< owner and pilot -> the first of their records
  std::vector<int32_t> next;  ///< per record: the next record of the same names, or -1
};

/// Calls `apply(record)` for every correction whose owner and pilot are
/// `owner` and `pilot` (the same bytes), in table order.
template <typename Apply>
void forEachCorrection(const CorrectionIndex& index, std::string_view owner, std::string_view pilot, Apply apply) {
  if (index.firstOfName.count == 0) return;
  const BonusTable& table = *index.table;
  int32_t i = findName(index.firstOfName, hashName(pilot, hashName(owner)), [&](int32_t candidate) {
    return table[candidate].owner == owner && table[candidate].pilot == pilot;
  });
  for (; i >= 0; i = index.next[i]) apply(table[i]);
}

}  // namespace piyomaru
