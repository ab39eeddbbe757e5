#include "core/thread_crew.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "core/parallel_parts.h"
#include "core/wait_place.h"

namespace piyomaru {
namespace {

// Job after job, each thread number runs once per job, on a thread of its
// own that is not the caller's; the crew grows only to the most threads a
// job asked for, and its threads are the same ones from job to job (a
// thread started again would have counted no jobs).
TEST(ThreadCrew, KeepsItsThreadsFromJobToJob) {
  thread_local int jobsRun = 0;
  ThreadCrew crew;
  const std::size_t counts[] = {3, 1, 5, 2, 5};
  std::vector<int> expected(5, 0);
  for (std::size_t count : counts) {
    std::vector<std::atomic<int>> runs(count);
    std::vector<int> jobsBefore(count);
    std::vector<std::thread::id> ranOn(count);
    auto job = [&](std::size_t t) {
      ++runs[t];
      jobsBefore[t] = jobsRun++;
      ranOn[t] = std::this_thread::get_id();
    };
    ASSERT_EQ(crew.start(count, job), count);
    crew.finish();
    for (std::size_t t = 0; t < count; ++t) {
      EXPECT_EQ(runs[t], 1) << count << " threads, thread " << t;
      EXPECT_EQ(jobsBefore[t], expected[t]++) << count << " threads, thread " << t;
    }
    const std::set<std::thread::id> distinct(ranOn.begin(), ranOn.end());
    EXPECT_EQ(distinct.size(), count);
    EXPECT_EQ(distinct.count(std::this_thread::get_id()), 0u);
  }
  EXPECT_EQ(jobsRun, 0);  // the caller ran none
  EXPECT_EQ(crew.size(), 5u);
}

// While a job runs, the thread that started it goes on; finish returns only
// once every thread is back, and a crew ends with none at work.
TEST(ThreadCrew, FinishWaitsForEveryThread) {
  std::atomic<bool> release{false};
  std::atomic<int> back{0};
  {
    ThreadCrew crew;
    auto job = [&](std::size_t) {
      while (!release.load()) std::this_thread::yield();
      ++back;
    };
    ASSERT_EQ(crew.start(4, job), 4u);
    EXPECT_EQ(back.load(), 0);
    release = true;
    crew.finish();
    EXPECT_EQ(back.load(), 4);
    crew.start(4, job);
  }
  EXPECT_EQ(back.load(), 8);
}

// Parts run on the crew's threads: a second run in parts takes the threads
// of the first, which are marked, and starts none.
TEST(ThreadCrew, RunsPartsOnItsThreads) {
  thread_local int runsSeen = 0;
  ThreadCrew crew;
  std::atomic<int> unmarked{0};
  std::atomic<int> crewParts{0};
  const std::thread::id caller = std::this_thread::get_id();
  for (int run = 0; run < 2; ++run) {
    runInParts(&crew, 4, 40, [&](std::size_t) {
      // Long enough parts that every thread takes some.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (std::this_thread::get_id() == caller) return;
      if (run == 0) runsSeen = 1;
      if (run == 1) {
        ++crewParts;
        if (runsSeen != 1) ++unmarked;
      }
    });
  }
  EXPECT_EQ(crew.size(), 3u);
  EXPECT_GT(crewParts.load(), 0);
  EXPECT_EQ(unmarked.load(), 0);
}

// A dismissed crew finishes the job under way first; then its threads end
// by themselves while the caller goes on, one after another in their order,
// and the crew's end waits for the last. A crew that never started a thread
// and a second dismissal are no trouble.
//
// (A thread's end is seen by a thread-local object's destruction; the object
// stands outside the test, where no lambda can capture the test thread's.)
struct ThreadExit {
  std::mutex* mutex = nullptr;
  std::vector<std::size_t>* order = nullptr;
  std::size_t index = 0;
  ~ThreadExit() {
    if (!order) return;
    std::lock_guard<std::mutex> lock(*mutex);
    order->push_back(index);
  }
};
thread_local ThreadExit threadExit;

TEST(ThreadCrew, DismissedThreadsEndOneAfterAnother) {
  std::mutex mutex;
  std::vector<std::size_t> order;
  std::atomic<int> done{0};
  auto exitsSoFar = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    return order.size();
  };
  constexpr std::size_t kThreads = 6;
  {
    ThreadCrew crew;
    auto job = [&](std::size_t t) {
      threadExit.mutex = &mutex;
      threadExit.order = &order;
      threadExit.index = t;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      ++done;
    };
    ASSERT_EQ(crew.start(kThreads, job), kThreads);
    crew.dismiss();
    EXPECT_EQ(done.load(), static_cast<int>(kThreads));
    // The threads end without the crew's end.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (exitsSoFar() < kThreads && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(exitsSoFar(), kThreads);
    crew.dismiss();
  }
  const std::vector<std::size_t> expected = {0, 1, 2, 3, 4, 5};
  EXPECT_EQ(order, expected);
  ThreadCrew idle;
  idle.dismiss();
}

// Two threads hand a turn to and fro many times, each waiting for its turn
// and waking the other: a wake-up lost between a thread's last look and its
// sleep would leave both asleep for good.
TEST(WaitPlace, NoWakeUpIsLost) {
  constexpr int kTurns = 20000;
  std::atomic<int> turn{0};
  WaitPlace places[2];
  auto play = [&](int side) {
    for (int t = side; t < kTurns; t += 2) {
      waitUntil(places[side], [&] { return turn.load() == t; });
      turn.store(t + 1);
      wakeOne(places[1 - side]);
    }
  };
  std::thread other(play, 1);
  play(0);
  other.join();
  EXPECT_EQ(turn.load(), kTurns);
}

}  // namespace
}  // namespace piyomaru
