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
  /// told so by one bit instead of a hash of both names and a lookup.
  std::vector<uint64_t> ownerMarks;
};

/// A 16-bit mark of an owner name from its length and three of its bytes:
/// cheap enough for every wide line, and the same for the same name.
inline uint32_t ownerMark(std::string_view owner) {
  if (owner.empty()) return 0;
  const auto byte = [&](std::size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(owner[i])); };
  const uint32_t x = static_cast<uint32_t>(owner.size()) ^ (byte(0) << 8) ^ (byte(owner.size() / 2) << 16) ^
                     (byte(owner.size() - 1) << 24);
  return (x * 0x9E3779B1u) >> 16;
}

/// False when no correction names `owner`: most owners have none, and are
/// told so by one bit.
inline bool mayHaveCorrections(const CorrectionIndex& index, std::string_view owner) {
  if (index.firstOfName.count == 0) return false;
  const uint32_t mark = ownerMark(owner);
  return (index.ownerMarks[mark / 64] >> (mark % 64) & 1) != 0;
}

/// Calls `apply(record)` for every correction whose owner and pilot are
/// `owner` and `pilot` (the same bytes), in table order.
template <typename Apply>
void forEachCorrection(const CorrectionIndex& index, std::string_view owner, std::string_view pilot, Apply apply) {
  if (!mayHaveCorrections(index, owner)) return;
  const BonusTable& table = *index.table;
  int32_t i = findName(index.firstOfName, hashName(pilot, hashName(owner)), [&](int32_t candidate) {
    return table[candidate].owner == owner && table[candidate].pilot == pilot;
  });
  for (; i >= 0; i = index.next[i]) apply(table[i]);
}

}  // namespace piyomaru
