#include "platform/processors.h"

#include <sched.h>

#include <thread>

namespace piyomaru {

unsigned usableProcessorCount() {
  // The processors the process is bound to (taskset, a container's share),
  // not merely those the machine has.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
  const unsigned machine = std::thread::hardware_concurrency();
  return machine > 0 ? machine : 1;
}

}  // namespace piyomaru
