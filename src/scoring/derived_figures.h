#pragma once

#include <cstdint>

#include "core/entry_record.h"
#include "scoring/score_formula.h"

namespace piyomaru {

/// Sets `score`, `baseScore`, `winRate` and `fuguchiri` of a freshly read entry.
void fillDerivedFigures(EntryRecord& entry, const CompiledFormula& formula, int32_t baseCredits);

}  // namespace piyomaru
