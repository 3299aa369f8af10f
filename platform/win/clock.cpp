#include "win/clock.h"

#include "win/no_destructor.h"
#include "win/wait_core.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>

namespace win {
namespace {

using std::chrono::nanoseconds;
using std::chrono::steady_clock;

// The longest real wait asked of the C++ library at once: far beyond any time-out,
// far below the overflow of steady_clock's 64-bit nanoseconds.
constexpr uint64_t kLongestRealWaitNs = uint64_t(1) << 62;

class RealClock final : public Clock {
 public:
  uint64_t SteadyNs() override {
    return uint64_t(std::chrono::duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
  }

  int64_t SystemTicks() override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t(ts.tv_sec) * 10000000 + ts.tv_nsec / 100;
  }

  // A plain sleep: no dispatcher lock needed when nobody can wake the sleeper.
  void SleepNs(uint64_t ns) override {
    if (ns == 0) {
      std::this_thread::yield();
      return;
    }
    for (;;) {
      const uint64_t step = ns < kLongestRealWaitNs ? ns : kLongestRealWaitNs;
      std::this_thread::sleep_for(nanoseconds(step));
      if (ns == kNoDeadline) continue;  // Sleep(INFINITE)
      ns -= step;
      if (ns == 0) return;
    }
  }
};

std::atomic<Clock*> g_installed{nullptr};

constinit std::mutex g_dispatch;

LocalTime FromTm(const std::tm& tm, int millisecond) {
  LocalTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  t.millisecond = millisecond;
  t.day_of_week = tm.tm_wday;
  return t;
}

// Splits 100-ns ticks into whole seconds (rounded down, also before 1970) and ms.
void SplitTicks(int64_t ticks, time_t& seconds, int& millisecond) {
  int64_t s = ticks / 10000000;
  int64_t rest = ticks % 10000000;
  if (rest < 0) {
    rest += 10000000;
    --s;
  }
  seconds = time_t(s);
  millisecond = int(rest / 10000);
}

}  // namespace

// --- Clock defaults -------------------------------------------------------------

void Clock::SleepNs(uint64_t ns) {
  if (ns == 0) {
    std::this_thread::yield();
    return;
  }
  detail::WaitBlock block;  // linked nowhere: only the clock ends it
  std::unique_lock<std::mutex> lock(detail::WaitCore::DispatchMutex());
  detail::WaitCore::Block(*this, block, lock, DeadlineAfterNs(*this, ns));
}

void Clock::Block(detail::WaitBlock& block, std::unique_lock<std::mutex>& dispatch,
                  uint64_t deadline_ns) {
  using detail::WaitState;
  if (deadline_ns == kNoDeadline) {
    while (block.state == WaitState::kWaiting) block.cv.wait(dispatch);
    return;
  }
  const uint64_t now = SteadyNs();
  if (deadline_ns <= now) {
    detail::WaitCore::TimeOut(block);
    return;
  }
  uint64_t remaining = deadline_ns - now;
  if (remaining > kLongestRealWaitNs) remaining = kLongestRealWaitNs;
  const auto real_deadline = steady_clock::now() + nanoseconds(remaining);
  while (block.state == WaitState::kWaiting) {
    if (block.cv.wait_until(dispatch, real_deadline) == std::cv_status::timeout &&
        block.state == WaitState::kWaiting) {
      detail::WaitCore::TimeOut(block);
    }
  }
}

void Clock::OnWaitEndedLocked(detail::WaitBlock&) {}

// --- The wait core ----------------------------------------------------------------

namespace detail {

std::mutex& WaitCore::DispatchMutex() { return g_dispatch; }

WaitState WaitCore::Block(Clock& clock, WaitBlock& block, std::unique_lock<std::mutex>& lock,
                          uint64_t deadline_ns) {
  block.clock = &clock;
  block.deadline_ns = deadline_ns;
  clock.Block(block, lock, deadline_ns);
  return block.state;
}

bool WaitCore::Wake(WaitBlock& block) {
  if (block.state != WaitState::kWaiting) return false;
  block.state = WaitState::kWoken;
  if (block.clock != nullptr) block.clock->OnWaitEndedLocked(block);
  block.cv.notify_one();
  return true;
}

void WaitCore::TimeOut(WaitBlock& block) {
  if (block.state != WaitState::kWaiting) return;
  block.state = WaitState::kTimedOut;
  if (block.clock != nullptr) block.clock->OnWaitEndedLocked(block);
  block.cv.notify_one();
}

}  // namespace detail

// --- Installed clock and free functions -------------------------------------------

Clock& SteadyClock() {
  // Never destroyed: threads may still read the clock while the process exits.
  static NoDestructor<RealClock> clock;
  return *clock;
}

Clock& CurrentClock() {
  Clock* const installed = g_installed.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : SteadyClock();
}

Clock* InstallClock(Clock* clock) { return g_installed.exchange(clock, std::memory_order_acq_rel); }

uint64_t SteadyNs() { return CurrentClock().SteadyNs(); }

int64_t SystemTicks() { return CurrentClock().SystemTicks(); }

LocalTime ToLocalTime(int64_t ticks) {
  time_t seconds = 0;
  int millisecond = 0;
  SplitTicks(ticks, seconds, millisecond);
  // localtime_r need not look at TZ again; tzset makes a changed TZ count. tzset frees
  // and rebuilds the zone's name under a libc lock the race checker cannot see, so
  // the save threads' calls are ordered by one of ours.
  std::tm tm{};
  {
    static std::mutex zone;
    std::lock_guard<std::mutex> lock(zone);
    tzset();
    if (localtime_r(&seconds, &tm) == nullptr) return LocalTime{};
  }
  return FromTm(tm, millisecond);
}

LocalTime ToUniversalTime(int64_t ticks) {
  time_t seconds = 0;
  int millisecond = 0;
  SplitTicks(ticks, seconds, millisecond);
  std::tm tm{};
  if (gmtime_r(&seconds, &tm) == nullptr) return LocalTime{};
  return FromTm(tm, millisecond);
}

void SleepMs(uint32_t ms) {
  CurrentClock().SleepNs(ms == INFINITE ? kNoDeadline : uint64_t(ms) * 1000000u);
}

void SleepNs(uint64_t ns) { CurrentClock().SleepNs(ns); }

uint64_t DeadlineAfterNs(Clock& clock, uint64_t ns) {
  if (ns == kNoDeadline) return kNoDeadline;
  const uint64_t now = clock.SteadyNs();
  return ns >= kNoDeadline - now ? kNoDeadline : now + ns;
}

uint64_t DeadlineAfterMs(Clock& clock, uint32_t ms) {
  return ms == INFINITE ? kNoDeadline : DeadlineAfterNs(clock, uint64_t(ms) * 1000000u);
}

}  // namespace win
