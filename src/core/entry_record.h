#pragma once

#include <cstdint>
#include "core/entry_name.h"

namespace piyomaru {

/// One entry of the ranking: an armor knight with its owner and pilot, its
/// battle record, its credits and the figures derived from them.
struct EntryRecord {
  EntryName owner;   ///< at most 14 bytes (padded to 14 when fitted)
  EntryName knight;  ///< at most 16 bytes
  EntryName pilot;   ///< at most 16 bytes; may be empty
  double winRate = 0.0;
  double fuguchiri = 0.0;
  int32_t credits = 0;
  int16_t bouts = 0;
  int16_t wins = 0;
  int16_t grade = 0;         ///< 0 to 35 for sound data
  int16_t score = 0;
  int16_t recordExtra = -1;  ///< the fourth record figure; -1 when absent
  int16_t baseScore = 0;
  int16_t rank = -1;         ///< 0-based; set only by the sort
};

}  // namespace piyomaru
