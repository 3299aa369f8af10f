#include "win/scaled_clock.h"

#include "win/condition_variable.h"
#include "win/event.h"
#include "win/test_wait_helpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

namespace {

using win::testing::RealSecondsSince;

constexpr uint64_t kMs = 1000000;

TEST(ScaledClock, InstallsAndRestores) {
  {
    win::ScaledClockScope scaled(50);
    EXPECT_EQ(&win::CurrentClock(), &scaled.clock());
    EXPECT_EQ(scaled.clock().factor(), 50.0);
  }
  EXPECT_EQ(&win::CurrentClock(), &win::SteadyClock());
}

TEST(ScaledClock, SleepEndsAtItsClockDeadlineAfterTheScaledRealSpan) {
  win::ScaledClockScope scaled(10000);
  const auto real_start = std::chrono::steady_clock::now();
  const uint64_t start = win::SteadyNs();
  win::SleepMs(100 * 1000);  // 100 s of clock time = 10 ms of real time
  EXPECT_GE(win::SteadyNs() - start, 100000 * kMs);
  const double real = RealSecondsSince(real_start);
  EXPECT_GE(real, 0.010);
  EXPECT_LT(real, 100.0);  // far below what an unscaled sleep would take
}

TEST(ScaledClock, SystemTimeMovesWithSteadyTime) {
  win::ScaledClockScope scaled(1000);
  constexpr uint64_t kSteadyStart = 1000000000u;        // the scope's defaults
  constexpr int64_t kSystemStart = 17040672000000000;
  win::SleepMs(5000);
  // System time is steady time / 100 since the start: bracket one by two reads of the other.
  const uint64_t steady_before = win::SteadyNs() - kSteadyStart;
  const int64_t system = win::SystemTicks() - kSystemStart;
  const uint64_t steady_after = win::SteadyNs() - kSteadyStart;
  EXPECT_GE(steady_before, 5000 * kMs);
  EXPECT_GE(system, int64_t(steady_before / 100));
  EXPECT_LE(system, int64_t(steady_after / 100));
}

TEST(ScaledClock, EventTimeOutsEndAtTheirClockDeadline) {
  win::ScaledClockScope scaled(1000);
  win::Event event(win::Event::ResetMode::kAuto);
  const uint64_t start = win::SteadyNs();
  EXPECT_EQ(event.Wait(2000), WAIT_TIMEOUT);
  EXPECT_GE(win::SteadyNs() - start, 2000 * kMs);
}

TEST(ScaledClock, UnregisteredThreadsShareItAndFramesAreNeverEarly) {
  win::ScaledClockScope scaled(100);
  constexpr int kFrames = 20;
  constexpr uint64_t kPeriod = 33 * kMs;
  std::mutex mutex;
  win::ConditionVariable ready;
  std::deque<uint64_t> due_times;
  const uint64_t start = win::SteadyNs();
  std::thread source([&] {  // a plain thread: nothing is registered on this clock
    for (int i = 1; i <= kFrames; ++i) {
      const uint64_t due = start + uint64_t(i) * kPeriod;
      const uint64_t now = win::SteadyNs();
      if (due > now) win::SleepNs(due - now);
      std::lock_guard<std::mutex> lock(mutex);
      due_times.push_back(due);
      ready.NotifyOne();
    }
  });
  for (int i = 0; i < kFrames; ++i) {
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(ready.WaitFor(lock, INFINITE, [&] { return !due_times.empty(); }));
    EXPECT_GE(win::SteadyNs(), due_times.front());
    due_times.pop_front();
  }
  source.join();
}

}  // namespace
