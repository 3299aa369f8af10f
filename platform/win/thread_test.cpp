/*
 * Exercises thread start, suspension, joining, exit codes, ids, priorities and names, with waits
 * running on simulated time. The fixture installs a virtual clock and makes the test thread a
 * participant, so a sleep or timed wait ends by a jump of the clock once all participants wait,
 * and elapsed times can be compared for exact equality. Threads and the variables they write live
 * in the test body, so they are gone before the fixture takes its clock down. Results written by a
 * thread are read after its Join, except where an atomic carries them. The last test uses no
 * fixture and sleeps without a virtual clock of its own.
 */
#include "win/thread.h"

#include "win/test_wait_helpers.h"
#include "win/thread_id.h"
#include "win/virtual_clock.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

using win::Thread;
using win::ThreadPriority;

// SteadyNs counts nanoseconds while SleepMs and Join take milliseconds; 70 * kMs is 70000000 ns.
constexpr uint64_t kMs = 1000000;

// A fresh clock for each test keeps one test's jumps in time from shifting the start of another.
class ThreadTest : public ::testing::Test {
 protected:
  win::VirtualClockScope clock_;
};

TEST_F(ThreadTest, StartRunsTheEntryAndJoinAnswersItsExitCode) {
  Thread thread;
  EXPECT_FALSE(thread.Started());
  EXPECT_EQ(thread.Join(), WAIT_FAILED);
  // The lambda names its return type because a plain 42 would make it return int.
  ASSERT_TRUE(thread.Start([]() -> uint32_t { return 42; }));
  EXPECT_TRUE(thread.Started());
  EXPECT_FALSE(thread.Start([] {}));  // one thread per object
  EXPECT_EQ(thread.Join(), WAIT_OBJECT_0);
  EXPECT_FALSE(thread.Running());
  EXPECT_EQ(thread.ExitCode(), 42u);
  EXPECT_EQ(thread.Join(0), WAIT_OBJECT_0);  // joining again answers at once
}

TEST_F(ThreadTest, VoidEntryEndsWithExitCodeZero) {
  Thread thread;
  ASSERT_TRUE(thread.Start([] {}));
  EXPECT_EQ(thread.Join(), WAIT_OBJECT_0);
  EXPECT_EQ(thread.ExitCode(), 0u);
}

TEST_F(ThreadTest, SuspendedThreadRunsOnlyAfterResume) {
  std::atomic<bool> ran{false};
  uint32_t id_inside = 0;
  Thread thread;
  ASSERT_TRUE(thread.Start(
      [&] {
        id_inside = win::CurrentThreadId();
        ran.store(true);
      },
      win::ThreadOptions::Suspended()));
  EXPECT_NE(thread.Id(), 0u);  // the id exists before the thread runs, as on Windows
  EXPECT_TRUE(thread.Running());
  EXPECT_EQ(thread.ExitCode(), Thread::kStillActive);
  win::SleepMs(100);  // a suspended thread is no participant: time moves
  EXPECT_FALSE(ran.load());
  EXPECT_EQ(thread.Join(50), WAIT_TIMEOUT);
  // Resume reserves the thread's place on the clock before opening the gate, so the untimed Join
  // below cannot let time run past a thread that is about to start.
  EXPECT_TRUE(thread.Resume());
  EXPECT_FALSE(thread.Resume());  // only once
  EXPECT_EQ(thread.Join(), WAIT_OBJECT_0);
  EXPECT_TRUE(ran.load());
  EXPECT_EQ(id_inside, thread.Id());
}

// The answer does not depend on whether the short entry has already ended: the suspended flag was
// false from Start on.
TEST_F(ThreadTest, ResumeOfARunningThreadAnswersFalse) {
  Thread thread;
  ASSERT_TRUE(thread.Start([] {}));
  EXPECT_FALSE(thread.Resume());
  EXPECT_EQ(thread.Join(), WAIT_OBJECT_0);
}

// The destructor opens the start gate with the cancelled flag, so the thread passes it without
// calling the entry, and then joins. The flag is therefore final once the inner scope closes.
TEST_F(ThreadTest, DestroyingANeverResumedThreadSkipsItsEntry) {
  std::atomic<bool> ran{false};
  {
    Thread thread;
    ASSERT_TRUE(thread.Start([&] { ran.store(true); }, win::ThreadOptions::Suspended()));
  }
  EXPECT_FALSE(ran.load());
}

TEST_F(ThreadTest, DestructorJoins) {
  std::atomic<bool> finished{false};
  const uint64_t start = win::SteadyNs();
  {
    Thread thread;
    ASSERT_TRUE(thread.Start([&] {
      win::SleepMs(70);
      finished.store(true);
    }));
  }
  EXPECT_TRUE(finished.load());
  // Equality holds because the destructor's join has no deadline: the sleep's 70 ms is the only
  // one pending, and time jumps exactly there.
  EXPECT_EQ(win::SteadyNs(), start + 70 * kMs);
}

// Two participants wait with deadlines at 100 and 500 ms, so the clock stops at 100 first and the
// join times out. The second join has no deadline, which leaves 500 as the next stop. Were the new
// thread not counted before it runs, time could reach 100 before its sleep began, and the sleep
// would end at 600.
TEST_F(ThreadTest, JoinWithTimeOutWaitsOnTheVirtualClock) {
  const uint64_t start = win::SteadyNs();
  Thread thread;
  ASSERT_TRUE(thread.Start([] { win::SleepMs(500); }));
  EXPECT_EQ(thread.Join(100), WAIT_TIMEOUT);
  EXPECT_EQ(win::SteadyNs(), start + 100 * kMs);
  EXPECT_TRUE(thread.Running());
  EXPECT_EQ(thread.Join(), WAIT_OBJECT_0);
  EXPECT_EQ(win::SteadyNs(), start + 500 * kMs);
}

// The entry may use the object because Start stores the shared state before creating the thread.
// Join compares ids before it waits; without that check the thread would wait for its own exit
// event.
TEST_F(ThreadTest, JoinFromTheThreadItselfFails) {
  Thread thread;
  uint32_t self_join = 0;
  ASSERT_TRUE(thread.Start([&] { self_join = thread.Join(); }));
  EXPECT_EQ(thread.Join(), WAIT_OBJECT_0);
  EXPECT_EQ(self_join, WAIT_FAILED);
}

TEST_F(ThreadTest, ExceptionsNeverLeaveTheEntry) {
  Thread thread;
  ASSERT_TRUE(thread.Start([]() -> uint32_t { throw std::runtime_error("entry failed on purpose"); }));
  EXPECT_EQ(thread.Join(), WAIT_OBJECT_0);
  EXPECT_EQ(thread.ExitCode(), Thread::kExitCodeException);
  Thread other;
  // An int is no std::exception, so this takes the wrapper's catch-all branch, while the
  // runtime_error above takes the one that prints what().
  ASSERT_TRUE(other.Start([] { throw 7; }));
  EXPECT_EQ(other.Join(), WAIT_OBJECT_0);
  EXPECT_EQ(other.ExitCode(), Thread::kExitCodeException);
}

TEST_F(ThreadTest, ThreadIdsAreDistinct32BitKernelIds) {
  static_assert(std::is_same_v<decltype(win::CurrentThreadId()), uint32_t>);
  // On Linux the main thread's kernel id equals the process id, so this fails if the tests run on
  // another thread.
  EXPECT_EQ(win::CurrentThreadId(), uint32_t(getpid()));  // GoogleTest runs on the main thread
  constexpr int kThreads = 8;
  std::array<uint32_t, kThreads> inside{}, kernel{};
  std::array<Thread, kThreads> threads;
  win::Event release(win::Event::ResetMode::kManual);
  for (int i = 0; i < kThreads; ++i) {
    ASSERT_TRUE(threads[i].Start([&, i] {
      inside[i] = win::CurrentThreadId();
      kernel[i] = uint32_t(::syscall(SYS_gettid));
      release.Wait(INFINITE);  // all alive at once: ids cannot be reused
    }));
  }
  // Set comes after the last Start has returned, so all eight threads exist together up to here.
  // The event is manual-reset, so a thread that reaches its Wait late still passes.
  release.Set();
  std::set<uint32_t> ids{win::CurrentThreadId()};
  for (int i = 0; i < kThreads; ++i) {
    ASSERT_EQ(threads[i].Join(), WAIT_OBJECT_0);
    EXPECT_EQ(inside[i], kernel[i]);
    EXPECT_EQ(inside[i], threads[i].Id());
    EXPECT_NE(inside[i], 0u);
    ids.insert(inside[i]);
  }
  // Eight helpers and the test thread make nine ids; a duplicate would shrink the set.
  EXPECT_EQ(ids.size(), size_t(kThreads + 1));
}

TEST_F(ThreadTest, ThreadsStartedHereParticipateAndPlainThreadsDoNot) {
  // Both flags start at the opposite of the expected value, so a thread that never wrote its flag
  // fails the test.
  bool helper_participates = false;
  bool plain_participates = true;
  Thread thread;
  ASSERT_TRUE(thread.Start([&] { helper_participates = clock_->CallerParticipates(); }));
  ASSERT_EQ(thread.Join(), WAIT_OBJECT_0);
  std::thread plain([&] { plain_participates = clock_->CallerParticipates(); });
  plain.join();
  EXPECT_TRUE(helper_participates);
  EXPECT_FALSE(plain_participates);
}

TEST_F(ThreadTest, ThreadStartedByAParticipantThreadParticipatesToo) {
  // The camera's grab thread starting the pipeline thread.
  const uint64_t start = win::SteadyNs();
  // Three participants wait at once: the test thread and the outer one in joins without deadline,
  // the inner one until 33 ms. Had the inner thread not been counted, its wait would not drive the
  // clock.
  uint64_t inner_woke = 0;
  Thread outer;
  ASSERT_TRUE(outer.Start([&] {
    Thread inner;
    ASSERT_TRUE(inner.Start([&] {
      win::SleepMs(33);
      inner_woke = win::SteadyNs();
    }));
    ASSERT_EQ(inner.Join(), WAIT_OBJECT_0);
  }));
  ASSERT_EQ(outer.Join(), WAIT_OBJECT_0);
  EXPECT_EQ(inner_woke, start + 33 * kMs);
}

TEST_F(ThreadTest, ExitEventsServeWaitForMultiple) {
  const uint64_t start = win::SteadyNs();
  std::array<Thread, 3> threads;
  const std::array<uint32_t, 3> sleeps{30, 10, 20};
  for (size_t i = 0; i < threads.size(); ++i) {
    ASSERT_TRUE(threads[i].Start([ms = sleeps[i]] { win::SleepMs(ms); }));
  }
  std::array<win::Event*, 3> exits{threads[0].ExitEvent(), threads[1].ExitEvent(),
                                   threads[2].ExitEvent()};
  // The second thread sleeps least, 10 ms, so index 1 ends the wait-any.
  EXPECT_EQ(win::WaitForMultiple(exits, false, INFINITE), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(win::SteadyNs(), start + 10 * kMs);
  // Exit events are manual-reset: the wait above did not consume the second one, so wait-all needs
  // only the other two, the later at 30 ms. The joins below rely on the same events staying set.
  EXPECT_EQ(win::WaitForMultiple(exits, true, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(win::SteadyNs(), start + 30 * kMs);
  for (Thread& t : threads) EXPECT_EQ(t.Join(), WAIT_OBJECT_0);
}

TEST_F(ThreadTest, PrioritiesAreBestEffort) {
  win::Event release(win::Event::ResetMode::kManual);
  Thread thread;
  // Suspended, the thread already has a kernel id whose scheduling can be changed from here, and
  // it cannot end in the middle of the checks.
  ASSERT_TRUE(thread.Start([&] { release.Wait(INFINITE); }, win::ThreadOptions::Suspended()));
  const pid_t tid = pid_t(thread.Id());
  // getpriority may return -1 as a valid nice value, so only errno tells a failure apart.
  errno = 0;
  const int nice_before = getpriority(PRIO_PROCESS, id_t(tid));
  ASSERT_EQ(errno, 0);

  // Lowering is always allowed.
  EXPECT_TRUE(thread.SetPriority(ThreadPriority::kBelowNormal));
  EXPECT_EQ(thread.Priority(), ThreadPriority::kBelowNormal);
  // If the process started with a nice value above 5, going to 5 would be a raise, which the
  // system may refuse.
  if (nice_before <= 5) {
    EXPECT_EQ(getpriority(PRIO_PROCESS, id_t(tid)), 5);
  }
  EXPECT_TRUE(thread.SetPriority(ThreadPriority::kIdle));
  EXPECT_EQ(sched_getscheduler(tid), SCHED_IDLE);
  // Raising may be refused; the call goes on regardless.
  for (ThreadPriority p : {ThreadPriority::kLowest, ThreadPriority::kNormal, ThreadPriority::kAboveNormal,
                           ThreadPriority::kHighest, ThreadPriority::kTimeCritical}) {
    EXPECT_TRUE(thread.SetPriority(p));
    // Priority reports the value asked for, so it matches even where the kernel kept the old one.
    EXPECT_EQ(thread.Priority(), p);
  }
  EXPECT_TRUE(thread.SetPriority(ThreadPriority::kNormal));
  ASSERT_TRUE(thread.Resume());
  release.Set();
  EXPECT_EQ(thread.Join(), WAIT_OBJECT_0);
  Thread never_started;
  EXPECT_FALSE(never_started.SetPriority(ThreadPriority::kHighest));
}

TEST_F(ThreadTest, StartOptionsNameAndPriorityApply) {
  win::Event release(win::Event::ResetMode::kManual);
  Thread thread;
  ASSERT_TRUE(thread.Start([&] { release.Wait(INFINITE); },
                           win::ThreadOptions().WithPriority(ThreadPriority::kLowest).WithName("ostrel-grab-thread-0")));
  const pid_t tid = pid_t(thread.Id());
  EXPECT_EQ(thread.Priority(), ThreadPriority::kLowest);
  // The name is set by the thread itself once it runs.
  std::string comm;
  // Start returns once the id is published, which is before the thread names itself, hence the
  // polling. The entry's wait on the event keeps the thread, and with it its /proc entry, alive
  // meanwhile. The 20-byte name is cut to its first 15 bytes.
  ASSERT_TRUE(win::testing::SpinUntil([&] {
    std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/comm");
    std::getline(file, comm);
    return comm == "ostrel-grab-thr";
  }));
  release.Set();
  EXPECT_EQ(thread.Join(), WAIT_OBJECT_0);
}

// With no virtual clock installed, Reserve hands out an empty place, and Bind and Leave on it do
// nothing; this covers that path.
TEST(ThreadOnTheSteadyClock, StartsAndJoinsInRealTime) {
  Thread thread;
  ASSERT_TRUE(thread.Start([] { win::SleepMs(1); }));
  EXPECT_EQ(thread.Join(), WAIT_OBJECT_0);
}

}  // namespace
