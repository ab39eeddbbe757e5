#pragma once

#include <cstddef>

#include "core/entry_record.h"
#include "platform/output_stream.h"
#include "report/layout.h"

namespace piyomaru {

/// The longest row any layout builds, with room for a wide rank number.
inline constexpr std::size_t kMaxRowBytes = 160;

/// Builds the table row of `entry` in `layout` with the rank text of
/// `rankColumn`, newline included, into `row`; returns its length.
std::size_t formatRankingRow(Layout layout, RankColumn rankColumn, const EntryRecord& entry,
                             char (&row)[kMaxRowBytes]);

/// Writes the row of `entry` to `out`.
void printRankingRow(OutputStream& out, Layout layout, RankColumn rankColumn, const EntryRecord& entry);

}  // namespace piyomaru
