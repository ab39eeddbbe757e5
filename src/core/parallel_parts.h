#pragma once

#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace piyomaru {

/// Runs `work(part)` for every part from 0 to `parts` - 1 and returns when
/// all of them are done. Part 0 runs on the calling thread and every other
/// part on a thread of its own; a part whose thread the system does not give
/// (no thread left, no memory for one) runs on the calling thread after
/// all. Once every part has ended, the failure of the first part that failed
/// is thrown.
template <typename Work>
void runInParts(std::size_t parts, const Work& work) {
  std::vector<std::exception_ptr> failures(parts);
  auto run = [&](std::size_t part) {
    try {
      work(part);
    } catch (...) {
      failures[part] = std::current_exception();
    }
  };
  std::vector<std::thread> workers;
  std::size_t started = 1;
  try {
    workers.reserve(parts > 0 ? parts - 1 : 0);
    for (; started < parts; ++started) workers.emplace_back(run, started);
  } catch (...) {
    // The parts from `started` on run here.
  }
  if (parts > 0) run(0);
  for (std::size_t part = started; part < parts; ++part) run(part);
  for (std::thread& worker : workers) worker.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

}  // namespace piyomaru
