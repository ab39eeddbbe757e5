#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <vector>

#include "core/thread_crew.h"

namespace piyomaru {

/// Runs `work(part)` for every part from 0 to `parts` - 1 on at most
/// `threads` threads, the calling one and threads of `crew` (without one,
/// threads started for these parts alone), and returns when all of them
/// are done. Part 0 runs on the calling thread; every
/// thread then takes the next part that none has taken, so a thread that
/// starts late takes fewer parts and none waits for it. A thread that the
/// system does not give (no thread left, no memory for one) leaves its parts
/// to the others. Once every part has ended, the failure of the first part
/// that failed, in part order, is thrown.
template <typename Work>
void runInParts(ThreadCrew* crew, std::size_t threads, std::size_t parts, const Work& work) {
  if (parts == 0) return;
  ThreadCrew own;
  ThreadCrew& helpers = crew ? *crew : own;
  if (threads > parts) threads = parts;
  std::vector<std::exception_ptr> failures(parts);
  std::atomic<std::size_t> next{1};
  auto runPart = [&](std::size_t part) {
    try {
      work(part);
    } catch (...) {
      failures[part] = std::current_exception();
    }
  };
  auto takeParts = [&](std::size_t = 0) {
    for (std::size_t part = next++; part < parts; part = next++) runPart(part);
  };
  if (threads > 1) helpers.start(threads - 1, takeParts);
  runPart(0);
  takeParts();
  helpers.finish();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

/// The same on threads started for these parts alone.
template <typename Work>
void runInParts(std::size_t threads, std::size_t parts, const Work& work) {
  runInParts(nullptr, threads, parts, work);
}

/// The same with a thread for every part.
template <typename Work>
void runInParts(std::size_t parts, const Work& work) {
  runInParts(parts, parts, work);
}

}  // namespace piyomaru
