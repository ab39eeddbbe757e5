#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "core/wait_place.h"

namespace piyomaru {

/// Threads kept for a whole run, asleep between the jobs they are given: the
/// phases of a run that work on several threads take them from here rather
/// than start threads of their own. A thread that ends gives its stack back
/// to the system, and while the run's other threads work on other processors
/// the system has to interrupt each of those processors to make them forget
/// the stack's pages; the crew's threads end once, with the crew.
class ThreadCrew {
 public:
  ThreadCrew() = default;
  /// Ends the threads (a job under way is finished first).
  ~ThreadCrew();
  ThreadCrew(const ThreadCrew&) = delete;
  ThreadCrew& operator=(const ThreadCrew&) = delete;

  /// Has `job(t)` run on `count` of the crew's threads, t from 0 to
  /// `count` - 1, starting the threads that the crew lacks, and returns at
  /// once with how many threads took the job: fewer when the system gives no
  /// more threads (none when it gives none). `job` must outlive the job's
  /// `finish` and must not throw. One job at a time: `finish` ends it.
  template <typename Job>
  std::size_t start(std::size_t count, Job& job) {
    return startJob(count, &job, [](void* context, std::size_t t) { (*static_cast<Job*>(context))(t); });
  }

  /// Returns once every thread has returned from the job last started.
  void finish();

  /// Lets the threads go once the job last started is finished, and returns
  /// without waiting for their end: each thread ends once the one before it
  /// has ended, as at the crew's end, while the caller goes on with work of
  /// its own; the crew's end then waits for the last. No job may be started
  /// after.
  void dismiss();

  /// How many threads the crew holds.
  std::size_t size() const { return members_.size(); }

 private:
  using Call = void (*)(void*, std::size_t);

  struct Member {
    std::atomic<uint32_t> jobNumber{0};  ///< the job last given to this thread
    WaitPlace bed;                       ///< where it sleeps between jobs
    std::thread thread;
  };

  std::size_t startJob(std::size_t count, void* context, Call call);
  /// The life of member `self`, the crew's `index`th.
  void serve(Member& self, std::size_t index);
  /// Gives member `index` the job under way, waking it if it sleeps.
  void give(std::size_t index);

  std::vector<std::unique_ptr<Member>> members_;
  // The job under way: written before any member is given it, read by the
  // members given it.
  void* context_ = nullptr;
  Call call_ = nullptr;
  std::size_t count_ = 0;
  uint32_t jobNumber_ = 0;
  bool ending_ = false;
  bool dismissed_ = false;  ///< the threads are ending, or have ended, each joined by the next
  std::atomic<std::size_t> busy_{0};  ///< members not back from the job yet
  WaitPlace finished_;                ///< where `finish` sleeps
};

inline ThreadCrew::~ThreadCrew() {
  finish();
  if (dismissed_) {
    // Each of the others was joined by the one after it.
    if (!members_.empty()) members_.back()->thread.join();
    return;
  }
  // One after another, each once the one before it has ended: a thread that
  // ends gives the unused part of its stack back to the system, which
  // interrupts every processor that runs one of the process's threads at
  // that moment; with the others asleep, there are none to interrupt.
  ending_ = true;
  ++jobNumber_;
  count_ = 0;  // a member that ends wakes no other
  for (std::size_t i = 0; i < members_.size(); ++i) {
    give(i);
    members_[i]->thread.join();
  }
}

inline void ThreadCrew::dismiss() {
  finish();
  if (dismissed_) return;
  dismissed_ = true;
  ending_ = true;
  ++jobNumber_;
  count_ = 0;  // a member that ends wakes no other by the job's rule
  // Member 0 alone is woken here: each member then joins the one before it
  // and wakes the one after it, so that no two end at once (see the
  // destructor) and the caller makes one wake-up.
  if (!members_.empty()) give(0);
}

inline void ThreadCrew::give(std::size_t index) {
  Member& member = *members_[index];
  member.jobNumber.store(jobNumber_);
  wakeOne(member.bed);
}

inline std::size_t ThreadCrew::startJob(std::size_t count, void* context, Call call) {
  if (count == 0) return 0;
  context_ = context;
  call_ = call;
  ++jobNumber_;
  // Threads started now wait for the job number, which no member has yet.
  try {
    members_.reserve(count);
    while (members_.size() < count) {
      auto member = std::make_unique<Member>();
      Member* self = member.get();
      const std::size_t index = members_.size();
      member->thread = std::thread([this, self, index] { serve(*self, index); });
      members_.push_back(std::move(member));
    }
  } catch (const std::system_error&) {
    // The system gives no more threads: those there are take the job.
  } catch (const std::bad_alloc&) {
  }
  count_ = std::min(count, members_.size());
  busy_.store(count_);
  // Members 0 and 1 are woken here, and each member woken wakes the two
  // after it in the same way (member t wakes 2t + 2 and 2t + 3) before its
  // work, so that all are under way after a few wake-ups, not one after
  // another.
  for (std::size_t i = 0; i < 2 && i < count_; ++i) give(i);
  return count_;
}

inline void ThreadCrew::serve(Member& self, std::size_t index) {
  uint32_t done = 0;
  for (;;) {
    waitUntil(self.bed, [&] { return self.jobNumber.load() != done; });
    done = self.jobNumber.load();
    for (std::size_t next = 2 * index + 2; next <= 2 * index + 3 && next < count_; ++next) give(next);
    if (ending_) {
      if (dismissed_) {
        if (index > 0) members_[index - 1]->thread.join();
        if (index + 1 < members_.size()) give(index + 1);
      }
      return;
    }
    call_(context_, index);
    if (busy_.fetch_sub(1) == 1) wakeOne(finished_);
  }
}

inline void ThreadCrew::finish() {
  waitUntil(finished_, [&] { return busy_.load() == 0; });
}

}  // namespace piyomaru
