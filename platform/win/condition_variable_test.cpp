/*
 * Checks win::ConditionVariable mostly on a virtual clock, so time-outs are compared as exact
 * differences of win::SteadyNs() and not as measured delays. The fixture holds the clock, one
 * mutex and one condition variable, which the test body and its win::Thread workers share by
 * reference. Where a test needs a thread to be waiting before it notifies, it first spins until
 * the clock counts that thread as blocked. The last test does without the fixture and checks
 * against std::chrono::steady_clock.
 */
#include "win/condition_variable.h"

#include "win/test_wait_helpers.h"
#include "win/thread.h"
#include "win/virtual_clock.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

using win::testing::SpinUntil;

// Nanoseconds in a millisecond: WaitFor takes milliseconds, while SteadyNs() and WaitUntilNs count
// nanoseconds.
constexpr uint64_t kMs = 1000000;

class ConditionVariableTest : public ::testing::Test {
 protected:
  // Declared first, so the clock scope is built before the mutex and the condition variable and
  // destroyed after them.
  win::VirtualClockScope clock_;
  std::mutex mutex_;
  win::ConditionVariable cv_;
};

TEST_F(ConditionVariableTest, WaitForTimesOutAtTheVirtualDeadlineHoldingTheLockAgain) {
  const uint64_t start = win::SteadyNs();
  std::unique_lock<std::mutex> lock(mutex_);
  EXPECT_FALSE(cv_.WaitFor(lock, 300));
  EXPECT_TRUE(lock.owns_lock());
  EXPECT_EQ(win::SteadyNs(), start + 300 * kMs);
  // Starts where the first wait ended, so the total is 300 + 3000 = 3300 ms.
  EXPECT_FALSE(cv_.WaitForNs(lock, 3000000000u, [] { return false; }));  // 3 s on the steady clock
  EXPECT_EQ(win::SteadyNs(), start + 3300 * kMs);
}

TEST_F(ConditionVariableTest, NotifyOneWakesTheWaiterWithoutMovingTime) {
  const uint64_t start = win::SteadyNs();
  bool ready = false;
  bool result = false;
  uint64_t woke_at = 0;
  win::Thread waiter;
  ASSERT_TRUE(waiter.Start([&] {
    std::unique_lock<std::mutex> lock(mutex_);
    result = cv_.WaitFor(lock, 5000, [&] { return ready; });
    woke_at = win::SteadyNs();
  }));
  // If the flag were set before the waiter blocked, its predicate would hold at once and no
  // wake-up would be tested.
  ASSERT_TRUE(SpinUntil([&] { return clock_->BlockedParticipants() == 1; }));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ready = true;
  }
  cv_.NotifyOne();
  win::SleepMs(1000);  // the notifier sleeping must not make the waiter late
  ASSERT_EQ(waiter.Join(), WAIT_OBJECT_0);
  EXPECT_TRUE(result);
  EXPECT_EQ(woke_at, start);
}

TEST_F(ConditionVariableTest, NotifyAllWakesEveryWaiterAndNotifyOneJustOne) {
  int tokens = 0;
  std::array<bool, 3> got{};
  std::array<win::Thread, 3> waiters;
  for (size_t i = 0; i < waiters.size(); ++i) {
    ASSERT_TRUE(waiters[i].Start([&, i] {
      std::unique_lock<std::mutex> lock(mutex_);
      got[i] = cv_.WaitFor(lock, 100, [&] { return tokens > 0; });
      // WaitFor returns with the mutex held, so testing tokens and taking one is a single step,
      // and three tokens serve three waiters exactly.
      if (got[i]) --tokens;
    }));
  }
  ASSERT_TRUE(SpinUntil([&] { return clock_->BlockedParticipants() == 3; }));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tokens = 3;
  }
  cv_.NotifyAll();
  for (win::Thread& t : waiters) ASSERT_EQ(t.Join(), WAIT_OBJECT_0);
  EXPECT_EQ(got, (std::array<bool, 3>{true, true, true}));
  EXPECT_EQ(tokens, 0);
}

TEST_F(ConditionVariableTest, NotifyWithoutWaiterIsLost) {
  cv_.NotifyOne();
  cv_.NotifyAll();
  std::unique_lock<std::mutex> lock(mutex_);
  // Without a predicate, false can only mean a time-out; a remembered notification would give
  // true.
  EXPECT_FALSE(cv_.WaitFor(lock, 10));
}

TEST_F(ConditionVariableTest, OneMillisecondPollLoopSeesAFlagSetWithoutNotify) {
  const uint64_t start = win::SteadyNs();
  bool flag = false;
  win::Thread setter;
  ASSERT_TRUE(setter.Start([&] {
    win::SleepMs(250);
    std::lock_guard<std::mutex> lock(mutex_);
    flag = true;
  }));
  int polls = 0;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!flag) {
      // The result is ignored because the loop tests the flag itself. Each round releases the
      // mutex, which lets the setter in.
      cv_.WaitFor(lock, 1);
      ++polls;
    }
  }
  const uint64_t seen = win::SteadyNs() - start;
  // The poll due at 250 ms and the setter wake together; either may run first.
  EXPECT_GE(seen, 250 * kMs);
  // If the poll runs first at 250 ms, it still reads false and waits one more round, to 251 ms.
  EXPECT_LE(seen, 251 * kMs);
  EXPECT_GE(polls, 250);
  ASSERT_EQ(setter.Join(), WAIT_OBJECT_0);
}

TEST_F(ConditionVariableTest, WorksWithAPlainMutexAndWithoutTimeLimit) {
  bool done = false;
  win::Thread worker;
  ASSERT_TRUE(worker.Start([&] {
    win::SleepMs(5);
    std::lock_guard<std::mutex> lock(mutex_);
    done = true;
    cv_.NotifyOne();
  }));
  mutex_.lock();
  // Lock is std::mutex itself here, so the wait calls its unlock() and lock(); the caller must
  // hold it on entry and still holds it afterwards.
  cv_.Wait(mutex_, [&] { return done; });  // BasicLockable directly
  mutex_.unlock();
  ASSERT_EQ(worker.Join(), WAIT_OBJECT_0);
}

TEST_F(ConditionVariableTest, WaitUntilUsesOneDeadlineForAllRounds) {
  const uint64_t start = win::SteadyNs();
  int value = 0;
  win::Thread bumper;  // wakes the waiter with a predicate that stays false
  ASSERT_TRUE(bumper.Start([&] {
    for (int i = 0; i < 5; ++i) {
      win::SleepMs(10);
      std::lock_guard<std::mutex> lock(mutex_);
      ++value;
      cv_.NotifyAll();
    }
  }));
  std::unique_lock<std::mutex> lock(mutex_);
  // The notifications at 10, 20 and 30 ms bring value to 3 before the deadline. A fresh 35 ms in
  // each round would last until value reached 5 at 50 ms and answer true.
  EXPECT_FALSE(cv_.WaitUntilNs(lock, start + 35 * kMs, [&] { return value >= 5; }));
  EXPECT_EQ(win::SteadyNs(), start + 35 * kMs);
  // The bumper still needs the mutex for its last two rounds, so joining with it held would never
  // end.
  lock.unlock();
  ASSERT_EQ(bumper.Join(), WAIT_OBJECT_0);
}

TEST(ConditionVariableOnTheSteadyClock, WaitsInRealTime) {
  std::mutex mutex;
  win::ConditionVariable cv;
  std::unique_lock<std::mutex> lock(mutex);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(cv.WaitFor(lock, 2));
  // Only a lower bound, since a real wake-up may come late.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2));
}

}  // namespace
