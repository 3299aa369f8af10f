// The blocking calls that program threads make into one camera (pipe reads, flash
// block writes) and the stops and closes from other threads that must be able to end
// them. Such a call holds the camera's control gate while it waits; a stop or close
// queues for that gate. So each blocking call waits on a cancel event of its own as
// well, and a stop or close sets every one of them before it queues: the call ends
// and hands the gate over. A call that begins while a stop or close is still pending
// finds its event already set and ends at once.
//
// Lock order: `mutex_` before the events' dispatcher lock (Set is called under it).
#pragma once

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#include "win/event.h"

namespace ostrel {

class CallerWaits {
 public:
  // One blocking call, registered for its lifetime; `cancel` is what it waits on.
  class Scope {
   public:
    explicit Scope(CallerWaits& waits) : waits_(waits) {
      std::lock_guard lock(waits_.mutex_);
      waits_.waiting_.push_back(this);
      if (waits_.pending_ != 0) cancel_.Set();
    }
    ~Scope() {
      std::lock_guard lock(waits_.mutex_);
      std::erase(waits_.waiting_, this);
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    win::Event& cancel() { return cancel_; }
    bool cancelled() const { return cancel_.IsSet(); }

   private:
    CallerWaits& waits_;
    win::Event cancel_{win::Event::ResetMode::kManual};
  };

  // A stop or close is about to queue for the gate: every blocking call ends, and
  // those that begin before the matching Release end at once.
  void Interrupt() {
    std::lock_guard lock(mutex_);
    ++pending_;
    for (Scope* s : waiting_) s->cancel().Set();
  }
  void Release() {
    std::lock_guard lock(mutex_);
    if (pending_ != 0) --pending_;
  }
  // The camera stopped on its own (a failed device, a restart): the calls waiting now
  // end, later ones wait as usual.
  void CancelCurrent() {
    std::lock_guard lock(mutex_);
    for (Scope* s : waiting_) s->cancel().Set();
  }

 private:
  std::mutex mutex_;
  std::vector<Scope*> waiting_;  // under mutex_
  uint32_t pending_ = 0;         // stops and closes between Interrupt and Release
};

}  // namespace ostrel
