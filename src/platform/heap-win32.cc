#include "platform/heap.h"

namespace piyomaru {

// The process heap is one heap for every thread.
void shareHeapAmongThreads() {}

}  // namespace piyomaru
