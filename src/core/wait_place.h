#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace piyomaru {

/// Where threads sleep until something they wait for holds. A thread looks
/// a few hundred times before it sleeps, and says that it sleeps before it
/// does; whoever makes the thing hold wakes the place, which costs a system
/// call only when a thread sleeps there. A wait that ends within the looks
/// costs nobody the system, and a longer one gives the processor up rather
/// than take it from the threads that work.
struct WaitPlace {
  std::mutex mutex;
  std::condition_variable wake;
  std::atomic<int> sleepers{0};
};

/// Returns once `ready()` holds. `ready()` must turn true only through
/// stores (sequentially consistent) that are followed by a wake of `place`.
template <typename Ready>
void waitUntil(WaitPlace& place, Ready ready) {
  constexpr int kLooks = 256;
  for (int look = 0; look < kLooks; ++look)
    if (ready()) return;
  std::unique_lock<std::mutex> lock(place.mutex);
  ++place.sleepers;
  place.wake.wait(lock, ready);
  --place.sleepers;
}

/// Wakes one thread that sleeps in `place`, if any; others go on sleeping.
inline void wakeOne(WaitPlace& place) {
  if (place.sleepers.load() == 0) return;
  // Taken and let go: a thread between its last look and its sleep holds
  // the lock, and is asleep once the waker has it.
  { std::lock_guard<std::mutex> lock(place.mutex); }
  place.wake.notify_one();
}

/// Wakes every thread that sleeps in `place`.
inline void wakeAll(WaitPlace& place) {
  if (place.sleepers.load() == 0) return;
  { std::lock_guard<std::mutex> lock(place.mutex); }
  place.wake.notify_all();
}

}  // namespace piyomaru
