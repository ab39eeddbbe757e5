#include "platform/heap.h"

#include <malloc.h>

namespace piyomaru {

void shareHeapAmongThreads() {
#ifdef M_ARENA_MAX
  // glibc gives threads arenas of their own, up to eight per processor.
  mallopt(M_ARENA_MAX, 1);
#endif
  // The most glibc allows: 32 MiB on 64-bit systems.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

}  // namespace piyomaru
