#pragma once

namespace piyomaru {

/// Lets the threads that the process starts from now on allocate from one
/// shared heap, where the system's allocator would give each its own: the
/// memory one thread frees is then there for the others, and a run on many
/// threads holds about as much as a run on few. Call it before the threads
/// start. Nothing where the allocator keeps no heaps per thread.
///
/// The shared heap also keeps large blocks among its own (up to tens of
/// megabytes), where the allocator would map each from the system and unmap
/// it once freed: a vector that grows step by step would take fresh pages,
/// and fault them in, at every step, and each unmapping, with the threads
/// at work on other processors, interrupts every one of them to forget the
/// block's pages. A block freed stays for the next one.
///
/// Both hold for the rest of the process: they change where blocks come
/// from and when memory goes back to the system, never what an allocation
/// gives, so a process that runs many runs keeps them without harm.
void shareHeapAmongThreads();

}  // namespace piyomaru
