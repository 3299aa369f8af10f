// Threads as the Windows design uses them: started running or suspended (and resumed
// later), joined with or without a time-out through the installed clock, given a
// best-effort priority, and known by a 32-bit thread id.
//
// - Under the virtual clock (virtual_clock.h) a thread started here is a participant
//   from within Start, before it can run (suspended: from within Resume), until its
//   entry has returned; the ones it starts in turn are participants too. Install the
//   virtual clock before starting the threads of a test.
// - Exceptions never leave the entry: the wrapper catches them, writes one line to
//   stderr and ends the thread with exit code kExitCodeException.
// - The destructor joins (a never-resumed thread is released without running its
//   entry). Join on the thread itself answers WAIT_FAILED; destroying the object on
//   its own thread detaches the thread.
// - Priorities map to Linux scheduling where the process may change it: kIdle to
//   SCHED_IDLE, the others to nice values (time critical -20 ... lowest +10); a
//   change the system refuses (raising without CAP_SYS_NICE) is silently skipped.
//
// Ownership: the Thread object owns the OS thread (neither copied nor moved: hold it
// in its owner or by unique_ptr); the entry's captures are destroyed on the thread
// before it reports its end, so a joiner may free what they referred to.
#pragma once

#include "win/clock.h"
#include "win/event.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>

namespace win {

// THREAD_PRIORITY_* values.
enum class ThreadPriority : int {
  kIdle = -15,
  kLowest = -2,
  kBelowNormal = -1,
  kNormal = 0,
  kAboveNormal = 1,
  kHighest = 2,
  kTimeCritical = 15,
};

struct ThreadOptions {
  bool suspended = false;  // CREATE_SUSPENDED: the entry runs after Resume
  ThreadPriority priority = ThreadPriority::kNormal;
  std::string name;        // shown by debuggers and top (first 15 bytes)

  // Builders (GCC 12 warns on designated initializers that leave a member out):
  //   thread.Start(entry, win::ThreadOptions::Suspended().WithName("grab"));
  static ThreadOptions Suspended() {
    ThreadOptions options;
    options.suspended = true;
    return options;
  }
  ThreadOptions WithPriority(ThreadPriority value) const {
    ThreadOptions options = *this;
    options.priority = value;
    return options;
  }
  ThreadOptions WithName(std::string value) const {
    ThreadOptions options = *this;
    options.name = std::move(value);
    return options;
  }
};

class Thread {
 public:
  // GetExitCodeThread while the thread runs.
  static constexpr uint32_t kStillActive = 259;
  // Exit code of a thread whose entry threw (the code of a C++ exception on Windows).
  static constexpr uint32_t kExitCodeException = 0xE06D7363u;

  Thread() = default;
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts `entry` (returning uint32_t, the exit code, or void: exit code 0) on a new
  // thread. False when a thread was already started here or none could be created.
  template <class Entry>
  bool Start(Entry&& entry, const ThreadOptions& options = {}) {
    if constexpr (std::is_void_v<std::invoke_result_t<Entry&>>) {
      return StartEntry(
          [f = std::forward<Entry>(entry)]() mutable -> uint32_t {
            f();
            return 0;
          },
          options);
    } else {
      return StartEntry(std::function<uint32_t()>(std::forward<Entry>(entry)), options);
    }
  }

  // Lets a suspended thread run. False when it was not suspended.
  bool Resume();
  // Waits for the thread's end: WAIT_OBJECT_0, WAIT_TIMEOUT, or WAIT_FAILED (never
  // started, or called on the thread itself).
  uint32_t Join(uint32_t timeout_ms = INFINITE);

  bool Started() const { return state_ != nullptr; }
  // Started and its entry has not returned yet.
  bool Running() const;
  // The thread's id (valid from Start on, also while suspended); 0 when not started.
  uint32_t Id() const;
  // The entry's result; kStillActive until it has returned.
  uint32_t ExitCode() const;
  // Set when the entry has returned, for WaitForMultiple over threads.
  Event* ExitEvent();

  // SetThreadPriority, best effort: true when started (even where the system kept
  // the old priority), false otherwise.
  bool SetPriority(ThreadPriority priority);
  // GetThreadPriority: the last priority asked for.
  ThreadPriority Priority() const;

 private:
  struct State;
  bool StartEntry(std::function<uint32_t()> entry, const ThreadOptions& options);

  std::shared_ptr<State> state_;
  std::mutex join_mutex_;  // guards thread_ against two joiners
  std::thread thread_;
};

// Applies `priority` to the calling thread (best effort, as Thread::SetPriority).
void SetCurrentThreadPriority(ThreadPriority priority);
// Names the calling thread (first 15 bytes).
void SetCurrentThreadName(std::string_view name);

}  // namespace win
