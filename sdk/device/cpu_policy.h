// The processor policy that keeps the machine responsive while any camera streams.
//
// Policy 1 changes the power scheme's processor idle settings while at least one
// camera runs and restores them when the last one stops; policy 2 runs a usage
// thread that keeps one logical processor busy at idle priority. Policy 0 (the
// default here) does nothing.
//
// All state is process-wide and owned here. The policy lock serialises the running-
// camera count transitions and the start and end of the scheme change and of the
// usage thread; it is a leaf lock (nothing else is locked while it is held). The
// count itself is atomic because the usage thread reads it, without the lock, as its
// loop condition. The usage thread is owned here: started by the first camera's
// start and joined by the last camera's stop.
#pragma once

#include <array>
#include <cstdint>

#include "win/guid.h"
#include "win/power_policy.h"

namespace ostrel {

// Model flags the policy reads.
inline constexpr uint64_t kModelFlagNoCpuPolicy = 0x2000000;
inline constexpr uint64_t kModelFlagNoUsageThread = 0x1000000;

// Called with start = true by every camera's start and with false by its stop.
// Cameras whose model has kModelFlagNoCpuPolicy or whose latency is negative take
// no part.
void UpdateCpuPolicy(bool start, uint64_t model_flags, int32_t latency);

// Load step: picks up the power-scheme functions for policy 1 (falling back to
// policy 2 when they are missing) and the counter frequency for policy 2.
void InitCpuPolicy();
// Unload step: tells a usage thread still running to stop and lets it go without
// waiting on it for long (unload must not block on a thread).
void FiniCpuPolicy();

// The steps, named as the traces name them.
void start_cpu_powrprof();
void stop_cpu_powrprof();
void thread_cpu_usage();
void cleanup_cpu_usage();

// How busy the machine was between two samples, in percent: (kernel + user - idle)
// / (kernel + user), kernel time including idle time. 0 when no time passed.
uint32_t BusyPercent(const win::SystemTimes& oldest, const win::SystemTimes& newest);

// What tests look at.
struct CpuPolicySnapshot {
  uint32_t running = 0;
  bool usage_thread = false;
  std::array<std::array<bool, 3>, 2> marked{};     // [AC, DC][scaling, demote, promote]
  std::array<std::array<uint32_t, 3>, 2> saved{};  // previous values of marked settings
  win::GUID scheme{};                              // the scheme that was changed
};
CpuPolicySnapshot CpuPolicyStateForTesting();
// Stops a usage thread (joining it) and clears the state. Tests only.
void ResetCpuPolicyForTesting();

}  // namespace ostrel
