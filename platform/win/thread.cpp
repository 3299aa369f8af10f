#include "win/thread.h"

#include "win/thread_id.h"
#include "win/virtual_clock.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <system_error>

namespace win {
namespace {

int NiceOf(ThreadPriority priority) {
  switch (priority) {
    case ThreadPriority::kIdle: return 19;
    case ThreadPriority::kLowest: return 10;
    case ThreadPriority::kBelowNormal: return 5;
    case ThreadPriority::kNormal: return 0;
    case ThreadPriority::kAboveNormal: return -5;
    case ThreadPriority::kHighest: return -10;
    case ThreadPriority::kTimeCritical: return -20;
  }
  return 0;
}

// Best effort: every refusal (EPERM, EACCES) is ignored, as the design asks.
void ApplyPriority(uint32_t tid, ThreadPriority priority) {
  if (tid == 0) return;
  sched_param param{};
  param.sched_priority = 0;
  if (priority == ThreadPriority::kIdle) {
    (void)sched_setscheduler(pid_t(tid), SCHED_IDLE, &param);
  } else if (sched_getscheduler(pid_t(tid)) == SCHED_IDLE) {
    (void)sched_setscheduler(pid_t(tid), SCHED_OTHER, &param);
  }
  (void)setpriority(PRIO_PROCESS, id_t(tid), NiceOf(priority));
}

}  // namespace

// Shared by the Thread object and the running thread.
struct Thread::State {
  std::function<uint32_t()> entry;
  std::string name;

  // The start handshake and the resume gate: short real waits, not through the
  // clock (the new thread only publishes its id; a suspended one is no participant).
  std::mutex mutex;
  std::condition_variable cv;
  uint32_t tid = 0;          // guarded by mutex until published, then constant
  bool tid_published = false;
  bool released = false;     // resumed, or never suspended
  bool cancelled = false;    // destroyed while suspended: do not run the entry
  bool suspended = false;    // still waiting for Resume (guarded by mutex)
  ClockParticipant participant;  // written before `released`, used on the thread

  Event exited{Event::ResetMode::kManual};
  std::atomic<uint32_t> exit_code{Thread::kStillActive};
  std::atomic<int> priority{int(ThreadPriority::kNormal)};
};

namespace {

uint32_t RunEntry(std::function<uint32_t()>& entry, uint32_t tid) {
  try {
    return entry();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "win::Thread %u: exception left the thread entry: %s\n", tid, e.what());
  } catch (...) {
    std::fprintf(stderr, "win::Thread %u: exception left the thread entry\n", tid);
  }
  return Thread::kExitCodeException;
}

}  // namespace

bool Thread::StartEntry(std::function<uint32_t()> entry, const ThreadOptions& options) {
  if (state_ != nullptr) return false;
  auto state = std::make_shared<State>();
  state->entry = std::move(entry);
  state->name = options.name;
  state->priority.store(int(options.priority), std::memory_order_relaxed);
  state->suspended = options.suspended;
  state->released = !options.suspended;
  // Counted before the thread exists, so that time cannot jump before it has run.
  if (!options.suspended) state->participant = ClockParticipant::Reserve();
  // Published before the thread runs: its entry may already use this object.
  state_ = state;

  try {
    thread_ = std::thread([state] {
      uint32_t tid = 0;
      bool run = false;
      {
        std::unique_lock<std::mutex> lock(state->mutex);
        tid = CurrentThreadId();
        state->tid = tid;
        state->tid_published = true;
        state->cv.notify_all();
        state->cv.wait(lock, [&] { return state->released || state->cancelled; });
        run = !state->cancelled;
      }
      uint32_t code = 0;
      if (run) {
        state->participant.Bind();
        if (!state->name.empty()) SetCurrentThreadName(state->name);
        code = RunEntry(state->entry, tid);
      }
      state->entry = nullptr;  // the captures die on this thread, before the end is reported
      state->exit_code.store(code, std::memory_order_release);
      // Joiners are woken (and counted runnable) before this thread stops counting.
      state->exited.Set();
      state->participant.Leave();
    });
  } catch (const std::system_error&) {
    state->participant.Leave();
    state_.reset();
    return false;
  }

  {
    std::unique_lock<std::mutex> lock(state->mutex);
    state->cv.wait(lock, [&] { return state->tid_published; });
  }
  if (options.priority != ThreadPriority::kNormal) ApplyPriority(state_->tid, options.priority);
  return true;
}

bool Thread::Resume() {
  if (state_ == nullptr) return false;
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (!state_->suspended) return false;
  state_->suspended = false;
  state_->participant = ClockParticipant::Reserve();
  state_->released = true;
  state_->cv.notify_all();
  return true;
}

uint32_t Thread::Join(uint32_t timeout_ms) {
  if (state_ == nullptr) return WAIT_FAILED;
  if (state_->tid == CurrentThreadId()) return WAIT_FAILED;
  const uint32_t result = state_->exited.Wait(timeout_ms);
  if (result != WAIT_OBJECT_0) return result;
  std::lock_guard<std::mutex> lock(join_mutex_);
  // The thread has reported its end; what is left of it is a few instructions.
  if (thread_.joinable()) thread_.join();
  return WAIT_OBJECT_0;
}

Thread::~Thread() {
  if (state_ == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->suspended) {
      state_->suspended = false;
      state_->cancelled = true;
      state_->cv.notify_all();
    }
  }
  Join(INFINITE);
  std::lock_guard<std::mutex> lock(join_mutex_);
  if (thread_.joinable()) thread_.detach();  // only when destroyed on its own thread
}

bool Thread::Running() const { return state_ != nullptr && !state_->exited.IsSet(); }

uint32_t Thread::Id() const { return state_ != nullptr ? state_->tid : 0; }

uint32_t Thread::ExitCode() const {
  if (state_ == nullptr || !state_->exited.IsSet()) return kStillActive;
  return state_->exit_code.load(std::memory_order_acquire);
}

Event* Thread::ExitEvent() { return state_ != nullptr ? &state_->exited : nullptr; }

bool Thread::SetPriority(ThreadPriority priority) {
  if (state_ == nullptr) return false;
  state_->priority.store(int(priority), std::memory_order_relaxed);
  // An ended thread's id may already name another thread.
  if (!state_->exited.IsSet()) ApplyPriority(state_->tid, priority);
  return true;
}

ThreadPriority Thread::Priority() const {
  return state_ != nullptr ? ThreadPriority(state_->priority.load(std::memory_order_relaxed))
                           : ThreadPriority::kNormal;
}

void SetCurrentThreadPriority(ThreadPriority priority) { ApplyPriority(CurrentThreadId(), priority); }

void SetCurrentThreadName(std::string_view name) {
  char buffer[16] = {};
  const size_t n = name.size() < 15 ? name.size() : 15;
  name.copy(buffer, n);
  (void)pthread_setname_np(pthread_self(), buffer);
}

}  // namespace win
