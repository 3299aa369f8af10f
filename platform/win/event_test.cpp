/*
 * Checks win::Event and win::WaitForMultiple: what each kind of event keeps or gives up when a
 * wait succeeds, which waiter is served, and when time-outs fall. Most tests run on a virtual
 * clock, so a wake-up that should cost no time must show exactly the starting SteadyNs(). Tests
 * about blocked waiters start win::Thread workers, spin until the clock counts them as blocked,
 * and only then call Set, since an earlier Set could satisfy a wait without blocking. Worker
 * results go into locals captured by reference and are read after Join. The last test uses real
 * time.
 */
#include "win/event.h"

#include "win/test_wait_helpers.h"
#include "win/thread.h"
#include "win/virtual_clock.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using win::Event;
using win::testing::SpinUntil;

// Converts the millisecond time-outs of Wait to the nanoseconds of SteadyNs().
constexpr uint64_t kMs = 1000000;
constexpr auto kAuto = Event::ResetMode::kAuto;
constexpr auto kManual = Event::ResetMode::kManual;

class EventTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so each gets its own clock scope. Event waits take
  // their deadlines from the installed clock.
  win::VirtualClockScope clock_;
};

TEST_F(EventTest, InitialStateAndReset) {
  Event manual(kManual, true);
  Event automatic(false, false);  // CreateEvent's order: (manual_reset, initial_state)
  EXPECT_TRUE(manual.IsSet());
  EXPECT_TRUE(manual.IsManualReset());
  EXPECT_FALSE(automatic.IsSet());
  EXPECT_FALSE(automatic.IsManualReset());
  manual.Reset();
  EXPECT_FALSE(manual.IsSet());
  EXPECT_EQ(manual.Wait(0), WAIT_TIMEOUT);
}

TEST_F(EventTest, ManualResetStaysSetAcrossWaits) {
  Event event(kManual);
  event.Set();
  EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);
  // A successful wait clears only auto-reset events, so the second one succeeds as well.
  EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);
  EXPECT_TRUE(event.IsSet());
}

TEST_F(EventTest, AutoResetWithoutWaiterStaysSetUntilOneWaitConsumesIt) {
  Event event(kAuto);
  event.Set();
  event.Set();  // not counted: an event is no semaphore
  EXPECT_TRUE(event.IsSet());
  EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);
  EXPECT_FALSE(event.IsSet());
  EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
}

TEST_F(EventTest, WaitTimesOutAtItsVirtualDeadline) {
  Event event(kAuto);
  const uint64_t start = win::SteadyNs();
  EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
  EXPECT_EQ(win::SteadyNs(), start);  // a zero time-out only tests
  EXPECT_EQ(event.Wait(500), WAIT_TIMEOUT);
  // The clock stands exactly at the deadline: nothing else moved it during the wait.
  EXPECT_EQ(win::SteadyNs(), start + 500 * kMs);
}

TEST_F(EventTest, ManualResetReleasesEveryWaiterWithoutMovingTime) {
  Event event(kManual);
  const uint64_t start = win::SteadyNs();
  std::array<uint32_t, 3> results{};
  std::array<uint64_t, 3> woke_at{};
  std::array<win::Thread, 3> waiters;
  for (size_t i = 0; i < waiters.size(); ++i) {
    // i is captured by value because the loop goes on changing it while the thread runs; the
    // arrays outlive the joins and can be shared by reference.
    ASSERT_TRUE(waiters[i].Start([&, i] {
      results[i] = event.Wait(5000);
      woke_at[i] = win::SteadyNs();
    }));
  }
  ASSERT_TRUE(SpinUntil([&] { return clock_->BlockedParticipants() == 3; }));
  // Set serves the oldest waiter, unlinks it and scans again from the front. A manual event stays
  // signalled throughout, so one call releases all three.
  event.Set();
  for (win::Thread& t : waiters) ASSERT_EQ(t.Join(), WAIT_OBJECT_0);
  for (size_t i = 0; i < waiters.size(); ++i) {
    EXPECT_EQ(results[i], WAIT_OBJECT_0);
    // Equal to start although each wait allowed 5000 ms: the waiters were released by Set, not by
    // time.
    EXPECT_EQ(woke_at[i], start);
  }
  EXPECT_TRUE(event.IsSet());
}

TEST_F(EventTest, AutoResetReleasesOneWaiterPerSet) {
  Event event(kAuto);
  const uint64_t start = win::SteadyNs();
  std::array<uint32_t, 3> results{};
  std::array<uint64_t, 3> woke_at{};
  std::array<win::Thread, 3> waiters;
  for (size_t i = 0; i < waiters.size(); ++i) {
    ASSERT_TRUE(waiters[i].Start([&, i] {
      results[i] = event.Wait(1000);
      woke_at[i] = win::SteadyNs();
    }));
  }
  ASSERT_TRUE(SpinUntil([&] { return clock_->BlockedParticipants() == 3; }));
  // The first waiter served consumes the signal, which ends the scan in Set; the other two stay in
  // the list until their time-out.
  event.Set();
  for (win::Thread& t : waiters) ASSERT_EQ(t.Join(), WAIT_OBJECT_0);
  // Counts the releases without naming the thread, because the three may have begun to wait in any
  // order.
  int released = 0;
  for (size_t i = 0; i < waiters.size(); ++i) {
    if (results[i] == WAIT_OBJECT_0) {
      ++released;
      EXPECT_EQ(woke_at[i], start);
    } else {
      EXPECT_EQ(results[i], WAIT_TIMEOUT);
      EXPECT_EQ(woke_at[i], start + 1000 * kMs);
    }
  }
  EXPECT_EQ(released, 1);
  EXPECT_FALSE(event.IsSet());
}

TEST_F(EventTest, WaitersOfOneEventAreServedFirstComeFirstServed) {
  Event event(kAuto);
  std::vector<int> order;
  std::mutex order_mutex;
  std::array<win::Thread, 3> waiters;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(waiters[i].Start([&, i] {
      // A failed ASSERT returns from this lambda only; the test body goes on.
      ASSERT_EQ(event.Wait(INFINITE), WAIT_OBJECT_0);
      std::lock_guard<std::mutex> lock(order_mutex);
      order.push_back(i);
    }));
    // Each one waits before the next starts.
    ASSERT_TRUE(SpinUntil([&] { return clock_->BlockedParticipants() == uint32_t(i + 1); }));
  }
  for (int i = 0; i < 3; ++i) {
    event.Set();
    // Joining before the next Set makes sure this waiter has recorded its number before another is
    // released, so the vector shows the order of service.
    ASSERT_EQ(waiters[i].Join(), WAIT_OBJECT_0);
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST_F(EventTest, WaitAnyAnswersTheLowestSignalledIndexAndConsumesOnlyIt) {
  std::vector<std::unique_ptr<Event>> owned;
  std::vector<Event*> events;
  for (uint32_t i = 0; i < MAXIMUM_WAIT_OBJECTS; ++i) {
    owned.push_back(std::make_unique<Event>(kAuto));
    events.push_back(owned.back().get());
  }
  // Set out of index order, so the answers 7, 40, 63 below can only come from the position in the
  // array.
  events[40]->Set();
  events[7]->Set();
  events[63]->Set();
  EXPECT_EQ(win::WaitForMultiple(events, false, 0), WAIT_OBJECT_0 + 7);
  EXPECT_TRUE(events[40]->IsSet());
  EXPECT_TRUE(events[63]->IsSet());
  EXPECT_EQ(win::WaitForMultiple(events, false, 0), WAIT_OBJECT_0 + 40);
  EXPECT_EQ(win::WaitForMultiple(events, false, 0), WAIT_OBJECT_0 + 63);
  EXPECT_EQ(win::WaitForMultiple(events, false, 0), WAIT_TIMEOUT);
  const uint64_t start = win::SteadyNs();
  // With all the signals used up, this wait joins the lists of all 64 events and must leave each
  // of them on time-out, or the events would be destroyed with a waiter still linked.
  EXPECT_EQ(win::WaitForMultiple(events, false, 250), WAIT_TIMEOUT);
  EXPECT_EQ(win::SteadyNs(), start + 250 * kMs);
}

TEST_F(EventTest, WaitAnyOnManualEventsConsumesNothing) {
  Event a(kManual), b(kManual);
  b.Set();
  EXPECT_EQ(win::WaitForMultiple({&a, &b}, false, 0), WAIT_OBJECT_0 + 1);
  // Same answer again: b is manual-reset, so the first wait left it signalled.
  EXPECT_EQ(win::WaitForMultiple({&a, &b}, false, 0), WAIT_OBJECT_0 + 1);
  a.Set();
  // Both are set now, and the lower index wins although b was signalled first.
  EXPECT_EQ(win::WaitForMultiple({&a, &b}, false, 0), WAIT_OBJECT_0);
}

TEST_F(EventTest, WaitAnyIsWokenByTheEventAnotherThreadSets) {
  Event cancel(kManual), buffer(kAuto);
  const uint64_t start = win::SteadyNs();
  win::Thread completer;  // the transfer completes on another thread after 12 ms
  ASSERT_TRUE(completer.Start([&] {
    win::SleepMs(12);
    buffer.Set();
  }));
  // The waiter is listed on both events; the Set on buffer takes it off both lists, so cancel
  // keeps no entry for a finished wait.
  EXPECT_EQ(win::WaitForMultiple({&cancel, &buffer}, false, 1000), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(win::SteadyNs(), start + 12 * kMs);
  // The signal was consumed on the waiter's behalf inside Set, before the waiter ran again.
  EXPECT_FALSE(buffer.IsSet());
  ASSERT_EQ(completer.Join(), WAIT_OBJECT_0);
}

TEST_F(EventTest, WaitAllNeedsEveryEventAndConsumesTheAutoOnesTogether) {
  Event a(kAuto), b(kAuto), c(kManual);
  a.Set();
  c.Set();
  // b is missing, and every event is tested before one is cleared, so a keeps its signal.
  EXPECT_EQ(win::WaitForMultiple({&a, &b, &c}, true, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(a.IsSet());  // nothing consumed by a wait-all that was not satisfied
  EXPECT_TRUE(c.IsSet());
  b.Set();
  EXPECT_EQ(win::WaitForMultiple({&a, &b, &c}, true, 0), WAIT_OBJECT_0);
  EXPECT_FALSE(a.IsSet());
  EXPECT_FALSE(b.IsSet());
  EXPECT_TRUE(c.IsSet());
}

TEST_F(EventTest, WaitAllLeavesAnEventToOthersUntilAllAreSignalled) {
  Event a(kAuto), b(kAuto);
  const uint64_t start = win::SteadyNs();
  uint32_t result = 0;
  uint64_t woke_at = 0;
  win::Thread waiter;
  ASSERT_TRUE(waiter.Start([&] {
    result = win::WaitForMultiple({&a, &b}, true, 10000);
    woke_at = win::SteadyNs();
  }));
  ASSERT_TRUE(SpinUntil([&] { return clock_->BlockedParticipants() == 1; }));
  // Set offers the signal to the blocked wait-all, which cannot use it while b is unset, so a
  // stays signalled.
  a.Set();
  EXPECT_EQ(a.Wait(0), WAIT_OBJECT_0);  // the waiting wait-all did not take it
  // Signals a again after the line above consumed it; from here only b is missing.
  a.Set();
  win::SleepMs(30);
  EXPECT_TRUE(a.IsSet());
  b.Set();  // now both at once: the wait-all takes both
  ASSERT_EQ(waiter.Join(), WAIT_OBJECT_0);
  EXPECT_EQ(result, WAIT_OBJECT_0);
  // The wait-all ends when b is set, 30 ms after the start, and not when a was first signalled.
  EXPECT_EQ(woke_at, start + 30 * kMs);
  EXPECT_FALSE(a.IsSet());
  EXPECT_FALSE(b.IsSet());
}

TEST_F(EventTest, WaitAllTimesOutWhenOneEventStaysUnset) {
  Event a(kManual, true), b(kAuto);
  const uint64_t start = win::SteadyNs();
  // a is signalled the whole time, which alone must neither satisfy nor shorten the wait.
  EXPECT_EQ(win::WaitForMultiple({&a, &b}, true, 75), WAIT_TIMEOUT);
  EXPECT_EQ(win::SteadyNs(), start + 75 * kMs);
}

TEST_F(EventTest, CountsBeyondTheLimitOrNoneAreErrors) {
  std::vector<std::unique_ptr<Event>> owned;
  std::vector<Event*> events;
  // The <= makes 65 events, one above the limit. All are set and manual-reset, so a failure can
  // come only from the argument checks and no wait uses up a signal.
  for (uint32_t i = 0; i <= MAXIMUM_WAIT_OBJECTS; ++i) {
    owned.push_back(std::make_unique<Event>(kManual, true));
    events.push_back(owned.back().get());
  }
  EXPECT_EQ(win::WaitForMultiple(events, false, 0), WAIT_FAILED);  // 65
  EXPECT_EQ(win::WaitForMultiple(events, true, 0), WAIT_FAILED);
  const std::span<Event* const> sixty_four(events.data(), MAXIMUM_WAIT_OBJECTS);
  EXPECT_EQ(win::WaitForMultiple(sixty_four, false, 0), WAIT_OBJECT_0);
  EXPECT_EQ(win::WaitForMultiple(sixty_four, true, 0), WAIT_OBJECT_0);
  EXPECT_EQ(win::WaitForMultiple(std::span<Event* const>(), false, 0), WAIT_FAILED);
  // Refused although events[0] is signalled, because the entries are checked before any state is
  // looked at.
  EXPECT_EQ(win::WaitForMultiple({events[0], nullptr}, false, 0), WAIT_FAILED);
  // The same event twice: allowed in a wait-any, refused in a wait-all.
  EXPECT_EQ(win::WaitForMultiple({events[1], events[1]}, false, 0), WAIT_OBJECT_0);
  EXPECT_EQ(win::WaitForMultiple({events[1], events[1]}, true, 0), WAIT_FAILED);
}

TEST_F(EventTest, PingPongBetweenThreadsMovesNoTime) {
  Event ping(kAuto), pong(kAuto);
  const uint64_t start = win::SteadyNs();
  win::Thread partner;
  ASSERT_TRUE(partner.Start([&] {
    // The two threads strictly alternate, so there is never more than one signal pending on an
    // event. A Set that comes before the partner waits is kept by the auto-reset event, and a lost
    // one would show as WAIT_TIMEOUT after 1000 ms.
    for (int i = 0; i < 1000; ++i) {
      ASSERT_EQ(ping.Wait(1000), WAIT_OBJECT_0);
      pong.Set();
    }
  }));
  for (int i = 0; i < 1000; ++i) {
    ping.Set();
    ASSERT_EQ(pong.Wait(1000), WAIT_OBJECT_0);
  }
  ASSERT_EQ(partner.Join(), WAIT_OBJECT_0);
  EXPECT_EQ(win::SteadyNs(), start);
}

TEST_F(EventTest, TimedOutWaiterDoesNotSwallowALaterSet) {
  // A waiter the clock timed out must not consume the next Set of an auto event.
  Event event(kAuto);
  // Which thread runs first at 10 ms is not fixed, so either outcome may occur in a round; both
  // are accepted, each with its own check.
  for (int round = 0; round < 50; ++round) {
    win::Thread waiter;
    uint32_t result = 0;
    ASSERT_TRUE(waiter.Start([&] { result = event.Wait(10); }));
    win::SleepMs(10);  // both deadlines fall together
    event.Set();
    ASSERT_EQ(waiter.Join(), WAIT_OBJECT_0);
    if (result == WAIT_TIMEOUT) {
      // Set passes over a waiter that has already timed out, so the signal must still be there.
      // This wait also consumes it, so the next round starts with the event unset.
      EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0) << "round " << round;
    } else {
      // The waiter got the signal, so nothing may be left over for a later wait.
      EXPECT_FALSE(event.IsSet());
    }
  }
}

TEST(EventOnTheSteadyClock, WaitsInRealTime) {
  Event event(kAuto);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(event.Wait(3), WAIT_TIMEOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3));
  // The setter may run before or after the wait begins; an auto-reset event keeps its signal until
  // a wait takes it, so both orders end the wait.
  std::thread setter([&] { event.Set(); });
  EXPECT_EQ(event.Wait(INFINITE), WAIT_OBJECT_0);
  // The event is a local that the setter uses, so the thread must have ended before the test
  // returns.
  setter.join();
}

}  // namespace
