// The thread of a live engine and the input it takes its frames from, shared by live
// focus stacking and live frame stacking.
//
// - Start runs once per engine: it opens the input and starts the entry on a thread of
//   its own; a stopped engine stays stopped.
// - Stop closes the input (queued frames are dropped, producers are ignored from then
//   on) and joins the thread, so that when it returns the entry has returned and no
//   callback of the engine runs. On the engine's own thread (a callback that stops)
//   the join answers at once and the thread ends after that callback.
// - The entry runs TakeEach, which hands it frame after frame until Stop; the entry
//   checks Stopping() after its work and calls nobody back once it is set.
//
// Threads: Start, Stop and the destructor on the owner's thread, Accepting on the
// producers', TakeEach and Stopping on the engine's thread. The state is an atomic;
// the input has its own lock (frame_slot.h).
#pragma once

#include "pixwork/live/frame_slot.h"
#include "win/thread.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <utility>

namespace pixwork::live {

class EngineThread {
 public:
  explicit EngineThread(size_t capacity) : input_(capacity) {}
  ~EngineThread() { Stop(); }
  EngineThread(const EngineThread&) = delete;
  EngineThread& operator=(const EngineThread&) = delete;

  template <class Entry>
  void Start(Entry&& entry, std::string name) {
    int expected = kNew;
    if (!state_.compare_exchange_strong(expected, kRunning)) return;
    input_.Open();
    if (!thread_.Start(std::forward<Entry>(entry), win::ThreadOptions().WithName(std::move(name)))) input_.Close();
  }

  void Stop() {
    state_.store(kStopped);
    input_.Close();
    thread_.Join();
  }

  // Started and not stopped: frames are taken in.
  bool Accepting() const { return state_.load() == kRunning; }
  bool Stopping() const { return state_.load() == kStopped; }
  FrameInput& Input() { return input_; }
  const FrameInput& Input() const { return input_; }

  // Calls `step` (FrameCopy&) -> bool with each frame taken until Stop, or until it
  // answers false.
  template <class Step>
  void TakeEach(Step&& step) {
    FrameCopy frame;
    while (input_.Take(frame) && !Stopping()) {
      if (!step(frame)) return;
    }
  }

 private:
  enum : int { kNew, kRunning, kStopped };

  std::atomic<int> state_{kNew};
  FrameInput input_;
  win::Thread thread_;
};

}  // namespace pixwork::live
