#pragma once

#include <cstddef>
#include <vector>

#include "core/entry_record.h"
#include "core/thread_crew.h"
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

/// Writes the rows of `entries` to `out`, in order, stopping once `out`
/// fails. With `threads` above 1 a long table's rows are built in parts by
/// up to that many threads (the calling one and threads of `crew`, when
/// there is one), all of them before the first is written; the bytes are
/// the same.
void printRankingRows(OutputStream& out, Layout layout, RankColumn rankColumn,
                      const std::vector<EntryRecord*>& entries, int threads, ThreadCrew* crew = nullptr);

}  // namespace piyomaru
