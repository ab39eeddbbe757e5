#pragma once

#include "platform/output_stream.h"
#include "report/layout.h"

namespace piyomaru {

/// Writes the label line of `layout`; the rank label is "順" when the run
/// has a sort-key string.
void printTableHeader(OutputStream& out, Layout layout, bool hasSortKeys);

/// Writes the rule line of `layout`.
void printTableRule(OutputStream& out, Layout layout);

}  // namespace piyomaru
