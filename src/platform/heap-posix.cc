#include "platform/heap.h"

#include <malloc.h>

namespace piyomaru {

void shareHeapAmongThreads() {
#ifdef M_ARENA_MAX
  // glibc gives threads arenas of their own, up to eight per processor.
  mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace piyomaru
