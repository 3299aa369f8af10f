#include "device/cpu_policy.h"

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/log/global_options.h"
#include "base/log/trace_log.h"
#include "win/clock.h"
#include "win/no_destructor.h"
#include "win/registry_store.h"

namespace ostrel {
namespace {

enum PowerSource { kAc = 0, kDc = 1 };
enum Setting { kScaling = 0, kDemote = 1, kPromote = 2 };

struct SettingRow {
  const win::GUID* id;
  uint32_t wanted;  // the value the policy writes while cameras run
};
// The processor idle settings the policy changes, with the values it wants.
constexpr SettingRow kSettings[3] = {
    {&win::GUID_PROCESSOR_IDLE_THRESHOLD_SCALING, 0},
    {&win::GUID_PROCESSOR_IDLE_DEMOTE_THRESHOLD, 100},
    {&win::GUID_PROCESSOR_IDLE_PROMOTE_THRESHOLD, 100},
};

constexpr size_t kUsageRing = 50;
constexpr uint32_t kYieldBusyPercent = 20;
// How long unload waits for a usage thread that was told to stop.
constexpr std::chrono::milliseconds kUnloadGrace{200};

struct PolicyState {
  std::mutex lock;                      // the policy lock (leaf)
  std::atomic<uint32_t> running{0};     // cameras taking part; read by the usage thread
  win::PowerSchemeApi* api = nullptr;   // policy 1
  uint64_t frequency = 0;               // policy 2: counter ticks per second
  bool marked[2][3] = {};
  uint32_t saved[2][3] = {};
  win::GUID scheme{};
  std::thread usage;                    // policy 2, under the lock
  // The usage thread's end, so that unload can wait a bounded time for it.
  std::mutex done_mutex;
  std::condition_variable done_cv;
  bool done = true;
};

PolicyState& State() {
  // Never destroyed: unload may leave a detached usage thread that still reads it.
  static win::NoDestructor<PolicyState> state;
  return *state;
}

bool AnyMarked(const PolicyState& s) {
  for (const auto& source : s.marked)
    for (bool m : source)
      if (m) return true;
  return false;
}

uint32_t ReadSetting(win::PowerSchemeApi& api, int source, const win::GUID& scheme,
                     const win::GUID& setting, bool* ok) {
  uint32_t type = 0, size = 4;
  uint8_t buffer[4] = {};
  const uint32_t err = source == kAc
      ? api.PowerReadACValue(scheme, win::GUID_PROCESSOR_SETTINGS_SUBGROUP, setting, &type, buffer, &size)
      : api.PowerReadDCValue(scheme, win::GUID_PROCESSOR_SETTINGS_SUBGROUP, setting, &type, buffer, &size);
  *ok = err == 0 && type == win::REG_DWORD && size == 4;
  return uint32_t(buffer[0]) | uint32_t(buffer[1]) << 8 | uint32_t(buffer[2]) << 16 |
         uint32_t(buffer[3]) << 24;
}

void WriteSetting(win::PowerSchemeApi& api, int source, const win::GUID& scheme,
                  const win::GUID& setting, uint32_t value) {
  if (source == kAc)
    api.PowerWriteACValueIndex(scheme, win::GUID_PROCESSOR_SETTINGS_SUBGROUP, setting, value);
  else
    api.PowerWriteDCValueIndex(scheme, win::GUID_PROCESSOR_SETTINGS_SUBGROUP, setting, value);
}

// Spins for one millisecond of the clock, yielding when asked; ends early when the
// last camera stops so that a stop never waits on a spin.
void BusyWaitOneMs(const PolicyState& s, bool yield) {
  const uint64_t start = win::PerfCounter();
  const uint64_t ticks = s.frequency / 1000;
  while (win::PerfCounter() - start <= ticks) {
    if (s.running.load(std::memory_order_relaxed) == 0) return;
    if (yield) win::SleepNs(0);
  }
}

void StartUsageThreadLocked(PolicyState& s) {
  {
    std::lock_guard done_lock(s.done_mutex);
    s.done = false;
  }
  s.usage = std::thread([] {
    try {
      thread_cpu_usage();
    } catch (...) {
    }
    PolicyState& st = State();
    std::lock_guard done_lock(st.done_mutex);
    st.done = true;
    st.done_cv.notify_all();
  });
}

}  // namespace

uint32_t BusyPercent(const win::SystemTimes& oldest, const win::SystemTimes& newest) {
  const uint64_t kernel = newest.kernel - oldest.kernel;
  const uint64_t user = newest.user - oldest.user;
  const uint64_t idle = newest.idle - oldest.idle;
  const uint64_t total = kernel + user;
  if (total == 0 || idle >= total) return 0;
  return uint32_t((total - idle) * 100 / total);
}

void start_cpu_powrprof() {
  PolicyState& s = State();
  OSTREL_TRACE_REGISTER("%s", "start_cpu_powrprof");
  for (auto& source : s.marked) for (bool& m : source) m = false;
  if (s.api == nullptr) return;
  win::GUID scheme{};
  if (s.api->PowerGetActiveScheme(&scheme) != 0) return;
  for (int source : {kAc, kDc}) {
    for (int i = 0; i < 3; ++i) {
      bool ok = false;
      const uint32_t value = ReadSetting(*s.api, source, scheme, *kSettings[i].id, &ok);
      if (ok && value != kSettings[i].wanted) {
        s.marked[source][i] = true;
        s.saved[source][i] = value;
      }
    }
  }
  if (!AnyMarked(s)) return;
  for (int source : {kAc, kDc})
    for (int i = 0; i < 3; ++i)
      if (s.marked[source][i]) WriteSetting(*s.api, source, scheme, *kSettings[i].id, kSettings[i].wanted);
  s.api->PowerSetActiveScheme(scheme);  // the change takes effect when the scheme is set again
  s.scheme = scheme;
}

void stop_cpu_powrprof() {
  PolicyState& s = State();
  OSTREL_TRACE_REGISTER("%s", "stop_cpu_powrprof");
  if (s.api == nullptr || !AnyMarked(s)) return;
  for (int source : {kAc, kDc})
    for (int i = 0; i < 3; ++i)
      if (s.marked[source][i]) WriteSetting(*s.api, source, s.scheme, *kSettings[i].id, s.saved[source][i]);
  for (auto& source : s.marked) for (bool& m : source) m = false;
  win::GUID active{};
  if (s.api->PowerGetActiveScheme(&active) == 0 && active == s.scheme) s.api->PowerSetActiveScheme(s.scheme);
}

void thread_cpu_usage() {
  PolicyState& s = State();
  OSTREL_TRACE_REGISTER("%s: <--", "thread_cpu_usage");
  // Idle priority: the spin must never take time from real work.
  sched_param param{};
  pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);

  win::SystemTimes ring[kUsageRing];
  uint64_t passes = 0;
  while (s.running.load(std::memory_order_relaxed) != 0) {
    win::SystemTimes& sample = ring[passes % kUsageRing];
    win::QuerySystemTimes(&sample.kernel, &sample.user, &sample.idle);
    ++passes;
    bool yield = false;
    if (passes >= kUsageRing) {
      const win::SystemTimes& oldest = ring[passes % kUsageRing];  // the next slot to write
      yield = BusyPercent(oldest, sample) >= kYieldBusyPercent;
    }
    BusyWaitOneMs(s, yield);
  }
  OSTREL_TRACE_REGISTER("%s: -->", "thread_cpu_usage");
}

void cleanup_cpu_usage() {
  PolicyState& s = State();
  OSTREL_TRACE_REGISTER("%s", "cleanup_cpu_usage");
  if (s.usage.joinable()) s.usage.join();
}

void UpdateCpuPolicy(bool start, uint64_t model_flags, int32_t latency) {
  if ((model_flags & kModelFlagNoCpuPolicy) != 0 || latency < 0) return;
  PolicyState& s = State();
  const uint32_t policy = g_options.cpu_policy;
  if (policy == 1) {
    std::lock_guard lock(s.lock);
    if (start) {
      if (s.running.fetch_add(1, std::memory_order_relaxed) == 0) start_cpu_powrprof();
    } else if (s.running.load(std::memory_order_relaxed) != 0) {  // an unmatched stop changes nothing
      if (s.running.fetch_sub(1, std::memory_order_relaxed) == 1) stop_cpu_powrprof();
    }
  } else if (policy == 2) {
    if (g_logical_processors < 2 || (model_flags & kModelFlagNoUsageThread) != 0) return;
    std::lock_guard lock(s.lock);
    if (start) {
      if (s.running.fetch_add(1, std::memory_order_relaxed) == 0) StartUsageThreadLocked(s);
    } else if (s.running.load(std::memory_order_relaxed) != 0) {
      if (s.running.fetch_sub(1, std::memory_order_relaxed) == 1) cleanup_cpu_usage();
    }
  }
}

void InitCpuPolicy() {
  PolicyState& s = State();
  std::lock_guard lock(s.lock);
  if (g_options.cpu_policy == 1) {
    s.api = win::SystemPowerSchemeApi();
    if (s.api == nullptr) {
      OSTREL_TRACE_ERROR("%s: failed to init powrprof, force cpu policy to usage", "InitDll");
      g_options.cpu_policy = 2;
    }
  }
  if (g_options.cpu_policy == 2) s.frequency = win::PerfFrequency();
}

void FiniCpuPolicy() {
  if (g_options.cpu_policy != 2) return;
  PolicyState& s = State();
  std::lock_guard lock(s.lock);
  s.running.store(0, std::memory_order_relaxed);
  if (!s.usage.joinable()) return;
  // The thread sees the count at its next check; give it a short while, then let it
  // go rather than block the unload on it.
  std::unique_lock done_lock(s.done_mutex);
  s.done_cv.wait_for(done_lock, kUnloadGrace, [&] { return s.done; });
  done_lock.unlock();
  s.usage.detach();
}

CpuPolicySnapshot CpuPolicyStateForTesting() {
  PolicyState& s = State();
  std::lock_guard lock(s.lock);
  CpuPolicySnapshot out;
  out.running = s.running.load(std::memory_order_relaxed);
  out.usage_thread = s.usage.joinable();
  for (int source = 0; source < 2; ++source)
    for (int i = 0; i < 3; ++i) {
      out.marked[size_t(source)][size_t(i)] = s.marked[source][i];
      out.saved[size_t(source)][size_t(i)] = s.saved[source][i];
    }
  out.scheme = s.scheme;
  return out;
}

void ResetCpuPolicyForTesting() {
  PolicyState& s = State();
  std::lock_guard lock(s.lock);
  s.running.store(0, std::memory_order_relaxed);
  if (s.usage.joinable()) s.usage.join();
  // A usage thread that unload let go may still be reading the state: wait for its end
  // before the next test changes what it reads.
  {
    std::unique_lock done_lock(s.done_mutex);
    s.done_cv.wait(done_lock, [&] { return s.done; });
  }
  s.api = nullptr;
  s.frequency = 0;
  for (auto& source : s.marked) for (bool& m : source) m = false;
  s.scheme = {};
}

}  // namespace ostrel
