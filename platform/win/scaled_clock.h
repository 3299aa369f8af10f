// A clock that runs a fixed factor faster (or slower) than real time, for threaded
// tests that cannot register every thread with the virtual clock (threads of outside
// libraries, busy-wait loops): clock time = start + real time elapsed x factor.
// Every thread sees the same clock; nothing is counted, so there is no causality
// guarantee beyond real time's own, and a test on it must not depend on how fast
// the machine is - only on order (a wait never ends before its clock deadline).
#pragma once

#include "win/clock.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace win {

class ScaledClock final : public Clock {
 public:
  // `factor` > 0: 100 turns a 33 ms frame period into 0.33 ms of real time.
  explicit ScaledClock(double factor, uint64_t start_steady_ns = 1000000000u,
                       int64_t start_system_ticks = 17040672000000000);

  uint64_t SteadyNs() override;
  int64_t SystemTicks() override;
  void SleepNs(uint64_t ns) override;
  double factor() const { return factor_; }

 protected:
  void Block(detail::WaitBlock& block, std::unique_lock<std::mutex>& dispatch,
             uint64_t deadline_ns) override;

 private:
  // Real nanoseconds for `clock_ns` of this clock (rounded up, capped).
  uint64_t RealSpan(uint64_t clock_ns) const;

  const double factor_;
  const uint64_t start_steady_ns_;
  const int64_t start_system_ticks_;
  const std::chrono::steady_clock::time_point real_start_;
};

// Installs a ScaledClock process-wide for the scope's life.
class ScaledClockScope {
 public:
  explicit ScaledClockScope(double factor);
  ~ScaledClockScope();
  ScaledClockScope(const ScaledClockScope&) = delete;
  ScaledClockScope& operator=(const ScaledClockScope&) = delete;

  ScaledClock& clock() { return *clock_; }

 private:
  std::shared_ptr<ScaledClock> clock_;
  Clock* previous_ = nullptr;
};

}  // namespace win
