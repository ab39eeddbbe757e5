#include "platform/large_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace piyomaru {

#ifdef MADV_HUGEPAGE

// Linux's transparent huge pages: 2 MiB on x86-64. Where the system backs
// memory with them only when asked, an madvise asks.
std::size_t largePageSize() { return std::size_t{2} << 20; }

void adviseLargePages(void* data, std::size_t bytes) {
  const std::size_t page = largePageSize();
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + page - 1) / page * page;
  const std::uintptr_t end = (begin + bytes) / page * page;
  // A refusal leaves the memory as it was: small pages.
  if (first < end) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

#else

std::size_t largePageSize() { return 0; }

void adviseLargePages(void*, std::size_t) {}

#endif

}  // namespace piyomaru
