#include "win/scaled_clock.h"

#include "win/virtual_clock.h"
#include "win/wait_core.h"

#include <cmath>
#include <thread>

namespace win {
namespace {

constexpr uint64_t kLongestRealWaitNs = uint64_t(1) << 62;

}  // namespace

ScaledClock::ScaledClock(double factor, uint64_t start_steady_ns, int64_t start_system_ticks)
    : factor_(factor > 0 ? factor : 1.0),
      start_steady_ns_(start_steady_ns),
      start_system_ticks_(start_system_ticks),
      real_start_(std::chrono::steady_clock::now()) {}

uint64_t ScaledClock::SteadyNs() {
  const auto real = std::chrono::steady_clock::now() - real_start_;
  const double real_ns = double(std::chrono::duration_cast<std::chrono::nanoseconds>(real).count());
  return start_steady_ns_ + uint64_t(real_ns * factor_);
}

int64_t ScaledClock::SystemTicks() {
  return start_system_ticks_ + int64_t((SteadyNs() - start_steady_ns_) / 100u);
}

uint64_t ScaledClock::RealSpan(uint64_t clock_ns) const {
  const double real = std::ceil(double(clock_ns) / factor_);
  return real >= double(kLongestRealWaitNs) ? kLongestRealWaitNs : uint64_t(real);
}

void ScaledClock::SleepNs(uint64_t ns) {
  if (ns == 0) {
    std::this_thread::yield();
    return;
  }
  const uint64_t deadline = DeadlineAfterNs(*this, ns);
  // Sleeps until this clock has reached the deadline, whatever rounding did.
  for (;;) {
    const uint64_t now = SteadyNs();
    if (deadline != kNoDeadline && now >= deadline) return;
    std::this_thread::sleep_for(std::chrono::nanoseconds(RealSpan(deadline - now)));
  }
}

void ScaledClock::Block(detail::WaitBlock& block, std::unique_lock<std::mutex>& dispatch,
                        uint64_t deadline_ns) {
  using detail::WaitState;
  while (block.state == WaitState::kWaiting) {
    if (deadline_ns == kNoDeadline) {
      block.cv.wait(dispatch);
      continue;
    }
    const uint64_t now = SteadyNs();
    if (now >= deadline_ns) {
      detail::WaitCore::TimeOut(block);
      return;
    }
    block.cv.wait_for(dispatch, std::chrono::nanoseconds(RealSpan(deadline_ns - now)));
  }
}

ScaledClockScope::ScaledClockScope(double factor) : clock_(std::make_shared<ScaledClock>(factor)) {
  previous_ = InstallClock(clock_.get());
}

ScaledClockScope::~ScaledClockScope() {
  InstallClock(previous_);
  RetireClock(std::move(clock_));
}

}  // namespace win
