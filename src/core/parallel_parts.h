#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace piyomaru {

/// Runs `work(part)` for every part from 0 to `parts` - 1 on at most
/// `threads` threads, the calling one among them, and returns when all of
/// them are done. Part 0 runs on the calling thread; every thread then takes
/// the next part that none has taken, so a thread that starts late takes
/// fewer parts and none waits for it. The threads start one another, each
/// started thread two more before it takes a part, so that they are all
/// under way after a few thread starts rather than one start after another.
/// A thread that the system does not give (no thread left, no memory for
/// one) leaves its parts to the others. Once every part has ended, the
/// failure of the first part that failed, in part order, is thrown.
template <typename Work>
void runInParts(std::size_t threads, std::size_t parts, const Work& work) {
  if (parts == 0) return;
  if (threads > parts) threads = parts;
  std::vector<std::exception_ptr> failures(parts);
  std::vector<std::thread> workers;
  try {
    workers.resize(threads);
  } catch (...) {
    // No room for the threads' handles: the parts run here.
    threads = 1;
  }
  std::atomic<std::size_t> next{1};
  auto runPart = [&](std::size_t part) {
    try {
      work(part);
    } catch (...) {
      failures[part] = std::current_exception();
    }
  };
  auto takeParts = [&] {
    for (std::size_t part = next++; part < parts; part = next++) runPart(part);
  };
  // Thread `t` (0: the calling one) starts threads 2t + 1 and 2t + 2. Each
  // handle is written by its starter alone, before the starter ends.
  auto startChildren = [&](std::size_t t, auto& self) -> void {
    for (std::size_t child = 2 * t + 1; child <= 2 * t + 2 && child < threads; ++child) {
      try {
        workers[child] = std::thread([&self, &takeParts, child] {
          self(child, self);
          takeParts();
        });
      } catch (...) {
        // This thread and those it would have started are not had.
      }
    }
  };
  startChildren(0, startChildren);
  runPart(0);
  takeParts();
  // A thread's starter is joined before it (its number is lower): the
  // thread's handle has been written by then.
  for (std::size_t t = 1; t < threads; ++t)
    if (workers[t].joinable()) workers[t].join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

/// The same with a thread for every part.
template <typename Work>
void runInParts(std::size_t parts, const Work& work) {
  runInParts(parts, parts, work);
}

}  // namespace piyomaru
