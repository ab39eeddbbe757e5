#include "platform/processors.h"

#include <windows.h>

#include <bit>
#include <thread>

namespace piyomaru {

unsigned usableProcessorCount() {
  // The processors of the process's affinity mask (within its processor
  // group), not merely those the machine has.
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
    return static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(process)));
  const unsigned machine = std::thread::hardware_concurrency();
  return machine > 0 ? machine : 1;
}

}  // namespace piyomaru
