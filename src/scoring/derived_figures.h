#pragma once

#include <cstddef>
#include <cstdint>

#include "core/entry_record.h"
#include "scoring/score_formula.h"

namespace piyomaru {

/// Sets `score`, `baseScore`, `winRate` and `fuguchiri` of a freshly read entry.
void fillDerivedFigures(EntryRecord& entry, const CompiledFormula& formula, int32_t baseCredits);

/// `fillDerivedFigures` for each of `count` entries in turn, several of
/// them side by side where none fails.
void fillDerivedFigures(EntryRecord* const* entries, std::size_t count, const CompiledFormula& formula,
                        int32_t baseCredits);

/// Sets `winRate` and `fuguchiri` of an entry whose `score` is set: the part
/// of `fillDerivedFigures` after the formula.
void fillRateFigures(EntryRecord& entry);

}  // namespace piyomaru
