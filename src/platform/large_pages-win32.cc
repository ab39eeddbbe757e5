#include "platform/large_pages.h"

namespace piyomaru {

// Large pages on Windows need a privilege that a user's process seldom has
// and are never given to memory already allocated: none are asked for.
std::size_t largePageSize() { return 0; }

void adviseLargePages(void*, std::size_t) {}

}  // namespace piyomaru
