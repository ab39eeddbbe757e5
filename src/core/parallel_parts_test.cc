#include "core/parallel_parts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace piyomaru {
namespace {

// Every part runs once, whatever the numbers of parts and of threads; part 0
// on the calling thread, and every part there when one thread is allowed.
// No more threads run the parts than allowed.
TEST(RunInParts, EveryPartRunsOnce) {
  struct Case {
    std::size_t threads, parts;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {7, 7}, {1, 9}, {3, 40}, {15, 200}, {16, 3}};
  for (const Case& c : cases) {
    std::vector<std::atomic<int>> runs(c.parts);
    std::vector<std::thread::id> ranOn(c.parts);
    runInParts(c.threads, c.parts, [&](std::size_t part) {
      ++runs[part];
      ranOn[part] = std::this_thread::get_id();
    });
    std::set<std::thread::id> threads(ranOn.begin(), ranOn.end());
    for (std::size_t part = 0; part < c.parts; ++part)
      EXPECT_EQ(runs[part], 1) << c.threads << " threads, " << c.parts << " parts, part " << part;
    if (c.parts > 0) {
      EXPECT_EQ(ranOn[0], std::this_thread::get_id()) << c.threads << " threads, " << c.parts << " parts";
      EXPECT_LE(threads.size(), std::max<std::size_t>(c.threads, 1)) << c.threads << " threads, " << c.parts << " parts";
    }
    if (c.threads == 1) {
      EXPECT_EQ(threads.size(), 1u) << c.parts << " parts";
    }
  }
}

// The threads start one another: parts that wait until every allowed thread
// is running one end, so that all of them run at once.
TEST(RunInParts, AllThreadsRunAtOnce) {
  constexpr std::size_t kThreads = 9;
  std::atomic<std::size_t> running{0};
  std::atomic<std::size_t> sawAll{0};
  runInParts(kThreads, kThreads, [&](std::size_t) {
    ++running;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (running.load() < kThreads && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
    if (running.load() == kThreads) ++sawAll;
  });
  EXPECT_EQ(sawAll.load(), kThreads);
}

// A failure is thrown once every part has ended, and it is the failure of
// the first part that failed, in part order, not in time.
TEST(RunInParts, FirstFailureThrownAfterAllEnded) {
  std::atomic<int> ended{0};
  try {
    runInParts(3, 5, [&](std::size_t part) {
      ++ended;
      if (part == 3) throw std::runtime_error("three");
      if (part == 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        throw std::runtime_error("one");
      }
    });
    ADD_FAILURE() << "nothing thrown";
  } catch (const std::runtime_error& failure) {
    EXPECT_STREQ(failure.what(), "one");
  }
  EXPECT_EQ(ended, 5);
}

}  // namespace
}  // namespace piyomaru
