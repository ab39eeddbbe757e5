#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/entry_record.h"

namespace piyomaru {

/// The 64 KiB hand-off segment image of `entries` in table order (layout in
/// handoff/segment_layout.h), or nothing when the table does not fit in it.
/// Without `ranked` every record's rank is -1.
std::optional<std::string> buildSegmentImage(const std::vector<EntryRecord*>& entries, bool ranked);

}  // namespace piyomaru
