#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace piyomaru {

/// One overflow correction from the environment file: hundreds of bouts and
/// wins and hundred-thousands of credits that a wide line's columns lost.
struct BonusRecord {
  std::string owner;  ///< trailing blanks removed
  std::string pilot;  ///< trailing blanks removed
  int16_t boutsWraps = 0;
  int16_t winsWraps = 0;
  int16_t creditsWraps = 0;
};

/// The corrections in file order.
using BonusTable = std::vector<BonusRecord>;

}  // namespace piyomaru
