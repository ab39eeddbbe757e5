#pragma once

namespace piyomaru {

/// How many processors this process may run on (its affinity, where the
/// system has one); at least 1.
unsigned usableProcessorCount();

}  // namespace piyomaru
