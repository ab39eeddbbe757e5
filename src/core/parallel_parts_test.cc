#include "core/parallel_parts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace piyomaru {
namespace {

// Every part runs once, whatever the number of parts; part 0 on the calling
// thread.
TEST(RunInParts, EveryPartRunsOnce) {
  for (const std::size_t parts : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{7}}) {
    std::vector<std::atomic<int>> runs(parts);
    std::thread::id firstThread;
    runInParts(parts, [&](std::size_t part) {
      ++runs[part];
      if (part == 0) firstThread = std::this_thread::get_id();
    });
    for (std::size_t part = 0; part < parts; ++part) EXPECT_EQ(runs[part], 1) << parts << " parts, part " << part;
    if (parts > 0) {
      EXPECT_EQ(firstThread, std::this_thread::get_id());
    }
  }
}

// A failure is thrown once every part has ended, and it is the failure of
// the first part that failed, in part order, not in time.
TEST(RunInParts, FirstFailureThrownAfterAllEnded) {
  std::atomic<int> ended{0};
  try {
    runInParts(5, [&](std::size_t part) {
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
