#include "platform/heap.h"

namespace piyomaru {

// The process heap is one heap for every thread, and keeps the blocks
// that it gives.
void shareHeapAmongThreads() {}

}  // namespace piyomaru
