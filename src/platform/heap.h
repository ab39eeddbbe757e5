#pragma once

namespace piyomaru {

/// Lets the threads that the process starts from now on allocate from one
/// shared heap, where the system's allocator would give each its own: the
/// memory one thread frees is then there for the others, and a run on many
/// threads holds about as much as a run on few. Call it before the threads
/// start. Nothing where the allocator keeps no heaps per thread.
void shareHeapAmongThreads();

}  // namespace piyomaru
