#include "win/virtual_clock.h"

#include "win/condition_variable.h"
#include "win/event.h"
#include "win/test_wait_helpers.h"
#include "win/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using win::testing::RealSecondsSince;
using win::testing::SpinUntil;

constexpr uint64_t kMs = 1000000;

TEST(VirtualClock, StartsAtItsConfiguredTimeAndSleepsExactly) {
  win::VirtualClock::Options options;
  options.start_steady_ns = 5 * kMs;
  win::VirtualClockScope clock(options);
  EXPECT_EQ(&win::CurrentClock(), &clock.clock());
  EXPECT_EQ(win::SteadyNs(), 5 * kMs);
  win::SleepMs(2000);
  EXPECT_EQ(win::SteadyNs(), 2005 * kMs);
  win::SleepNs(1);
  EXPECT_EQ(win::SteadyNs(), 2005 * kMs + 1);
}

TEST(VirtualClock, ScopeRestoresThePreviousClock) {
  {
    win::VirtualClockScope clock;
    EXPECT_EQ(win::VirtualClock::Installed(), &clock.clock());
    EXPECT_TRUE(clock->CallerParticipates());
    EXPECT_EQ(clock->Participants(), 1u);
  }
  EXPECT_EQ(&win::CurrentClock(), &win::SteadyClock());
  EXPECT_EQ(win::VirtualClock::Installed(), nullptr);
}

TEST(VirtualClock, TwoSecondPollLoopCostsNoRealTime) {
  win::VirtualClockScope clock;
  const auto real_start = std::chrono::steady_clock::now();
  const uint32_t start = win::TickCount();
  int polls = 0;
  while (win::TickCount() - start < 2000) {
    win::SleepMs(1);
    ++polls;
  }
  EXPECT_EQ(polls, 2000);
  EXPECT_EQ(win::TickCount() - start, 2000u);
  // A clock that slept for real could not be faster than the 2 s it counted.
  EXPECT_LT(RealSecondsSince(real_start), 2.0);
}

TEST(VirtualClock, TimeStandsStillWhileAnyParticipantRuns) {
  win::VirtualClockScope clock;
  const uint64_t start = win::SteadyNs();
  std::atomic<bool> release{false};
  std::atomic<bool> main_woke{false};

  win::Thread worker;  // runnable, busy outside the clock until released
  ASSERT_TRUE(worker.Start([&] {
    while (!release.load()) std::this_thread::yield();
  }));

  // A thread outside the test's world watches: once the main thread sleeps, time
  // must still stand, because the worker is runnable.
  bool time_stood_still = false;
  bool main_was_asleep = false;
  std::thread observer([&] {
    const bool reached = SpinUntil([&] { return clock->BlockedParticipants() == 1; });
    time_stood_still = reached && win::SteadyNs() == start;
    main_was_asleep = !main_woke.load();
    release.store(true);
  });

  EXPECT_EQ(clock->Participants(), 2u);
  win::SleepMs(10);
  main_woke.store(true);
  EXPECT_EQ(win::SteadyNs(), start + 10 * kMs);
  observer.join();
  EXPECT_TRUE(time_stood_still);
  EXPECT_TRUE(main_was_asleep);
  EXPECT_EQ(worker.Join(), WAIT_OBJECT_0);
}

TEST(VirtualClock, WakerThatSleepsCannotLetTimeJumpBeforeTheWokenThreadRuns) {
  win::VirtualClockScope clock;
  constexpr int kRounds = 200;
  win::Event event(win::Event::ResetMode::kAuto);
  std::vector<uint64_t> set_at(kRounds), seen_at(kRounds);

  win::Thread waiter;
  ASSERT_TRUE(waiter.Start([&] {
    for (int i = 0; i < kRounds; ++i) {
      ASSERT_EQ(event.Wait(INFINITE), WAIT_OBJECT_0);
      seen_at[i] = win::SteadyNs();
    }
  }));
  for (int i = 0; i < kRounds; ++i) {
    set_at[i] = win::SteadyNs();
    event.Set();
    win::SleepMs(100);  // must not end before the waiter has run and blocked again
  }
  ASSERT_EQ(waiter.Join(), WAIT_OBJECT_0);
  for (int i = 0; i < kRounds; ++i) EXPECT_EQ(seen_at[i], set_at[i]) << "round " << i;
}

TEST(VirtualClock, FrameDueEvery33MsIsNeverSeenEarlyNorLate) {
  win::VirtualClock::Options options;
  options.stall_real_ns = 0;  // no real-time rescue: a real wait here would hang, not pass
  win::VirtualClockScope clock(options);
  constexpr int kFrames = 100;
  constexpr uint64_t kPeriod = 33 * kMs;

  struct Frame {
    int number;
    uint64_t due;
  };
  std::mutex mutex;
  win::ConditionVariable frame_ready;
  std::deque<Frame> queue;

  const auto real_start = std::chrono::steady_clock::now();
  const uint64_t start = win::SteadyNs();
  win::Thread source;  // the simulator's frame source
  ASSERT_TRUE(source.Start([&] {
    for (int i = 1; i <= kFrames; ++i) {
      const uint64_t due = start + uint64_t(i) * kPeriod;
      win::SleepNs(due - win::SteadyNs());
      std::lock_guard<std::mutex> lock(mutex);
      queue.push_back({i, due});
      frame_ready.NotifyOne();
    }
  }));

  for (int i = 1; i <= kFrames; ++i) {
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(frame_ready.WaitFor(lock, 1000, [&] { return !queue.empty(); }));
    const Frame frame = queue.front();
    queue.pop_front();
    EXPECT_EQ(frame.number, i);
    EXPECT_EQ(win::SteadyNs(), frame.due);  // not before its time, and not later either
  }
  ASSERT_EQ(source.Join(), WAIT_OBJECT_0);
  EXPECT_EQ(win::SteadyNs() - start, kFrames * kPeriod);
  EXPECT_LT(RealSecondsSince(real_start), 3.3);  // 3.3 s of frames without waiting for them
}

TEST(VirtualClock, ManyParticipantsWakeInDeadlineOrderAtExactTimes) {
  win::VirtualClockScope clock;
  const uint64_t start = win::SteadyNs();
  constexpr int kThreads = 8;
  std::vector<std::vector<uint64_t>> wakes(kThreads);
  std::vector<win::Thread> threads(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_TRUE(threads[t].Start([&, t] {
      for (int step = 0; step < 50; ++step) {
        win::SleepMs(uint32_t(3 + t * 2 + step % 5));
        wakes[t].push_back(win::SteadyNs());
      }
    }));
  }
  for (win::Thread& thread : threads) ASSERT_EQ(thread.Join(), WAIT_OBJECT_0);
  for (int t = 0; t < kThreads; ++t) {
    uint64_t expected = start;
    for (int step = 0; step < 50; ++step) {
      expected += uint64_t(3 + t * 2 + step % 5) * kMs;
      ASSERT_EQ(wakes[t][step], expected) << "thread " << t << " step " << step;
    }
  }
}

TEST(VirtualClock, ThreadsCountAsParticipantsFromStartUntilTheirEnd) {
  win::VirtualClockScope clock;
  EXPECT_EQ(clock->Participants(), 1u);
  win::Event go(win::Event::ResetMode::kManual);
  bool participated = false;
  win::Thread worker;
  ASSERT_TRUE(worker.Start(
      [&] {
        participated = clock->CallerParticipates();
        go.Wait(INFINITE);
      },
      win::ThreadOptions::Suspended()));
  EXPECT_EQ(clock->Participants(), 1u);  // suspended: not yet
  ASSERT_TRUE(worker.Resume());
  EXPECT_EQ(clock->Participants(), 2u);  // counted by the resumer, before it runs
  go.Set();
  ASSERT_EQ(worker.Join(), WAIT_OBJECT_0);
  EXPECT_TRUE(participated);
  EXPECT_EQ(clock->Participants(), 1u);
}

TEST(VirtualClock, NestedParticipantScopeOnAParticipantChangesNothing) {
  win::VirtualClockScope clock;
  {
    win::ParticipantScope again;
    EXPECT_EQ(clock->Participants(), 1u);
    EXPECT_TRUE(clock->CallerParticipates());
  }
  EXPECT_EQ(clock->Participants(), 1u);
  EXPECT_TRUE(clock->CallerParticipates());
}

TEST(VirtualClock, WithoutAVirtualClockParticipationIsEmpty) {
  win::ClockParticipant place = win::ClockParticipant::Reserve();
  EXPECT_FALSE(place);
  place.Bind();
  place.Leave();
  win::ParticipantScope scope;
  win::ForeignWaitScope foreign;
  EXPECT_EQ(win::VirtualClock::Installed(), nullptr);
}

TEST(VirtualClock, ForeignWaitScopeOfANonParticipantChangesNothing) {
  win::VirtualClockScope clock;
  uint32_t blocked_inside = 99;
  std::thread outsider([&] {
    win::ForeignWaitScope foreign;
    blocked_inside = clock->BlockedParticipants();
  });
  outsider.join();
  EXPECT_EQ(blocked_inside, 0u);
  EXPECT_EQ(clock->BlockedParticipants(), 0u);
}

TEST(VirtualClock, ReservedPlaceMakesAPlainStdThreadAParticipant) {
  win::VirtualClockScope clock;
  const uint64_t start = win::SteadyNs();
  win::ClockParticipant place = win::ClockParticipant::Reserve();
  EXPECT_EQ(clock->Participants(), 2u);
  uint64_t woke_at = 0;
  std::thread plain([&, place = std::move(place)]() mutable {
    place.Bind();
    win::SleepMs(40);
    woke_at = win::SteadyNs();
    place.Leave();
  });
  {
    win::ForeignWaitScope joining;  // std::thread::join is invisible to the clock
    plain.join();
  }
  EXPECT_EQ(woke_at, start + 40 * kMs);
  EXPECT_EQ(win::SteadyNs(), start + 40 * kMs);
  EXPECT_EQ(clock->Participants(), 1u);
}

TEST(VirtualClock, ForeignWaitScopeLetsTimeMoveWhileBlockedOutsideTheClock) {
  win::VirtualClock::Options options;
  options.stall_real_ns = 0;  // without the scope this test would hang
  win::VirtualClockScope clock(options);
  const uint64_t start = win::SteadyNs();
  std::atomic<bool> done{false};
  win::Thread worker;
  ASSERT_TRUE(worker.Start([&] {
    win::SleepMs(250);
    done.store(true);
  }));
  {
    win::ForeignWaitScope outside;
    ASSERT_TRUE(SpinUntil([&] { return done.load(); }));
  }
  ASSERT_EQ(worker.Join(), WAIT_OBJECT_0);
  EXPECT_EQ(win::SteadyNs(), start + 250 * kMs);
}

TEST(VirtualClock, NonParticipantTimedWaitEndsInRealTimeWhenNobodyMovesTime) {
  win::VirtualClockScope clock;
  const uint64_t start = win::SteadyNs();
  win::Event finished(win::Event::ResetMode::kManual);
  double real_seconds = 0;
  std::thread outsider([&] {
    const auto real_start = std::chrono::steady_clock::now();
    win::SleepMs(20);  // the only participant waits without deadline: time stands
    real_seconds = RealSecondsSince(real_start);
    finished.Set();
  });
  EXPECT_EQ(finished.Wait(INFINITE), WAIT_OBJECT_0);
  outsider.join();
  EXPECT_EQ(win::SteadyNs(), start);  // an outsider never moves time
  EXPECT_GE(real_seconds, 0.020);
}

TEST(VirtualClock, NonParticipantTimedWaitEndsWhenVirtualTimePassesIt) {
  win::VirtualClockScope clock;
  const uint64_t start = win::SteadyNs();
  win::Event never(win::Event::ResetMode::kManual);
  uint32_t result = 0;
  uint64_t ended_at = 0;
  std::thread outsider([&] {
    result = never.Wait(1000 * 1000);  // 1000 s: its real-time fallback is out of reach
    ended_at = win::SteadyNs();
  });
  ASSERT_TRUE(SpinUntil([&] { return clock->PendingTimedWaits() == 1; }));
  win::SleepMs(2000 * 1000);  // the participant's jump passes the outsider's deadline
  {
    win::ForeignWaitScope joining;
    outsider.join();
  }
  EXPECT_EQ(result, WAIT_TIMEOUT);
  EXPECT_GE(ended_at, start + 1000 * 1000 * kMs);
}

TEST(VirtualClock, AdvanceMovesTimeAtOnceAndServesDueWaits) {
  win::VirtualClockScope clock;
  const uint64_t start = win::SteadyNs();
  uint32_t result = 0;
  uint64_t ended_at = 0;
  win::Event never(win::Event::ResetMode::kAuto);
  win::Thread worker;
  ASSERT_TRUE(worker.Start([&] {
    result = never.Wait(100);
    ended_at = win::SteadyNs();
  }));
  ASSERT_TRUE(SpinUntil([&] { return clock->PendingTimedWaits() == 1; }));
  clock->Advance(60 * kMs);
  EXPECT_EQ(clock->PendingTimedWaits(), 1u);
  clock->Advance(40 * kMs);
  ASSERT_EQ(worker.Join(), WAIT_OBJECT_0);
  EXPECT_EQ(result, WAIT_TIMEOUT);
  EXPECT_EQ(ended_at, start + 100 * kMs);
}

// The main thread waits outside the clock, spinning (using CPU) or sleeping (idle):
// it looks runnable, so only the safeguard can move time.
TEST(VirtualClock, StallSafeguardServesAWaitWhenAParticipantIsStuckOutsideTheClock) {
  for (const bool spin : {true, false}) {
    SCOPED_TRACE(spin ? "spinning" : "sleeping");
    win::VirtualClock::Options options;
    options.stall_real_ns = 20 * kMs;
    win::VirtualClockScope clock(options);
    const uint64_t start = win::SteadyNs();
    std::atomic<bool> done{false};
    win::Thread worker;
    ASSERT_TRUE(worker.Start([&] {
      win::SleepMs(500);
      done.store(true);
    }));
    if (spin) {
      ASSERT_TRUE(SpinUntil([&] { return done.load(); }));
    } else {
      while (!done.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(worker.Join(), WAIT_OBJECT_0);
    EXPECT_EQ(clock->StallAdvances(), 1u);
    EXPECT_EQ(win::SteadyNs(), start + 500 * kMs);
  }
}

// A participant that computes while the machine gives it only part of a CPU (here it
// yields half of its time away) is no stall: the other participant's wait must not be
// served before the computation ends, however long that takes in real time.
TEST(VirtualClock, AParticipantComputingOnALoadedMachineKeepsItsTime) {
  win::VirtualClock::Options options;
  options.stall_real_ns = 100 * kMs;
  win::VirtualClockScope clock(options);
  const uint64_t start = win::SteadyNs();
  std::atomic<uint64_t> woke_at{0};
  win::Thread waiter;
  ASSERT_TRUE(waiter.Start([&] {
    win::SleepMs(100);
    woke_at.store(win::SteadyNs());
  }));
  ASSERT_TRUE(SpinUntil([&] { return clock->PendingTimedWaits() == 1; }));
  // 50 ms of CPU time spread over at least 100 ms of real time: longer than a stall
  // span, yet half a span of CPU time short of one (room for the sanitizer's own
  // threads) and far from idle.
  const auto cpu_now = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
  };
  const uint64_t cpu_start = cpu_now();
  while (cpu_now() - cpu_start < 50 * kMs) {
    const uint64_t slice = cpu_now();
    while (cpu_now() - slice < kMs / 2) {
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  EXPECT_EQ(woke_at.load(), 0u);
  EXPECT_EQ(clock->StallAdvances(), 0u);
  ASSERT_EQ(waiter.Join(), WAIT_OBJECT_0);  // the join blocks the main thread: time moves
  EXPECT_EQ(woke_at.load(), start + 100 * kMs);
}

TEST(VirtualClock, EndOfScopeTimesOutWaitsStillPending) {
  win::Event never(win::Event::ResetMode::kManual);  // outlives the wait
  std::atomic<uint32_t> result{0};
  std::thread outsider;
  {
    win::VirtualClockScope clock;
    outsider = std::thread([&] { result.store(never.Wait(1000 * 1000)); });
    EXPECT_TRUE(SpinUntil([&] { return clock->PendingTimedWaits() == 1; }));
  }  // the scope's end serves the pending 1000 s wait at once
  outsider.join();
  EXPECT_EQ(result.load(), WAIT_TIMEOUT);
  EXPECT_EQ(&win::CurrentClock(), &win::SteadyClock());
}

}  // namespace
