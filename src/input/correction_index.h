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
  /// One bit per owner mark (below), set for the marks of the owners that
  /// have corrections: most wide lines are of owners without any, and are
  /// told so by one bit instead of a hash of the pilot too and a lookup.
  std::vector<uint64_t> ownerMarks;
};

/// A 16-bit mark of an owner name from its hash (`hashName` of the owner),
/// the same for the same name.
inline uint32_t ownerMark(uint32_t ownerHash) { return ownerHash >> 16; }

/// False when no correction names the owner of `ownerHash`: most owners
/// have none, and are told so by one bit.
inline bool mayHaveCorrections(const CorrectionIndex& index, uint32_t ownerHash) {
  if (index.firstOfName.count == 0) return false;
  const uint32_t mark = ownerMark(ownerHash);
  return (index.ownerMarks[mark / 64] >> (mark % 64) & 1) != 0;
}

/// Calls `apply(record)` for every correction whose owner and pilot are
/// `owner` (of hash `ownerHash`) and `pilot` (the same bytes), in table order.
template <typename Apply>
void forEachCorrection(const CorrectionIndex& index, std::string_view owner, uint32_t ownerHash,
                       std::string_view pilot, Apply apply) {
  if (!mayHaveCorrections(index, ownerHash)) return;
  const BonusTable& table = *index.table;
  int32_t i = findName(index.firstOfName, hashName(pilot, ownerHash), [&](int32_t candidate) {
    return table[candidate].owner == owner && table[candidate].pilot == pilot;
  });
  for (; i >= 0; i = index.next[i]) apply(table[i]);
}

/// The same, the owner's hash worked out.
template <typename Apply>
void forEachCorrection(const CorrectionIndex& index, std::string_view owner, std::string_view pilot, Apply apply) {
  if (index.firstOfName.count == 0) return;
  forEachCorrection(index, owner, hashName(owner), pilot, apply);
}

}  // namespace piyomaru
