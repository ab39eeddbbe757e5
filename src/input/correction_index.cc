#include "input/correction_index.h"

namespace piyomaru {

CorrectionIndex::CorrectionIndex(const BonusTable& bonusTable)
    : table(&bonusTable), next(bonusTable.size(), -1), ownerMarks(bonusTable.empty() ? 0 : 65536 / 64, 0) {
  // The records of one owner and pilot are chained in table order: each is
  // linked behind the last one seen so far.
  std::vector<int32_t> lastOfName(bonusTable.size(), -1);  // per first record: the last of its chain
  for (std::size_t i = 0; i < bonusTable.size(); ++i) {
    const BonusRecord& record = bonusTable[i];
    const uint32_t ownerHash = hashName(record.owner);
    const uint32_t mark = ownerMark(ownerHash);
    ownerMarks[mark / 64] |= uint64_t{1} << (mark % 64);
    const uint32_t hash = hashName(record.pilot, ownerHash);
    const int32_t first = findName(firstOfName, hash, [&](int32_t candidate) {
      return bonusTable[candidate].owner == record.owner && bonusTable[candidate].pilot == record.pilot;
    });
    const auto self = static_cast<int32_t>(i);
    if (first < 0) {
      insertName(firstOfName, hash, self);
      lastOfName[i] = self;
    } else {
      next[lastOfName[first]] = self;
      lastOfName[first] = self;
    }
  }
}

}  // namespace piyomaru
