#pragma once

#include "platform/output_stream.h"

namespace piyomaru {

/// Writes the label line of the layout of `displayMode`; the rank label is
/// "順" when the run has a sort-key string.
void printTableHeader(OutputStream& out, char displayMode, bool hasSortKeys);

/// Writes the rule line of the layout of `displayMode`.
void printTableRule(OutputStream& out, char displayMode);

}  // namespace piyomaru
