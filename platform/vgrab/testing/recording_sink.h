// A SourceSink for tests of one source without an engine: keeps what the source
// hands over and lets the test wait for it (through the platform clock, so a test on
// the virtual clock waits without real time passing).
#pragma once

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "source.h"
#include "win/condition_variable.h"

namespace vgrab::testing {

class RecordingSink final : public SourceSink {
 public:
  struct Event {
    int32_t code;
    int64_t value;
  };
  struct Still {
    SourceFrame frame;
    int32_t type;
  };

  bool Deliver(SourceFrame&& frame) override {
    std::lock_guard lock(mu_);
    frames_.push_back(std::move(frame));
    changed_.NotifyAll();
    return accepting_;
  }
  void CameraEvent(int32_t code, int64_t value) override {
    std::lock_guard lock(mu_);
    events_.push_back({code, value});
    changed_.NotifyAll();
  }
  void Ended(bool lost) override {
    std::lock_guard lock(mu_);
    ended_ = true;
    lost_ = lost;
    changed_.NotifyAll();
  }
  void StillTaken(SourceFrame&& still, int32_t type) override {
    std::lock_guard lock(mu_);
    stills_.push_back({std::move(still), type});
    changed_.NotifyAll();
  }
  void SizeChanged() override {
    std::lock_guard lock(mu_);
    ++size_changes_;
    changed_.NotifyAll();
  }

  // Waits (up to `ms` on the platform clock) until `ready` holds; `ready` runs under
  // the sink's lock, so it reads the members directly (not through Frames() and the like).
  template <class Predicate>
  bool WaitFor(uint32_t ms, Predicate ready) {
    std::unique_lock lock(mu_);
    return changed_.WaitFor(lock, ms, [&] { return ready(*this); });
  }
  bool WaitFrames(size_t n, uint32_t ms = 60000) {
    return WaitFor(ms, [n](const RecordingSink& s) { return s.frames_.size() >= n; });
  }
  bool WaitEnded(uint32_t ms = 60000) {
    return WaitFor(ms, [](const RecordingSink& s) { return s.ended_; });
  }
  bool WaitStills(size_t n, uint32_t ms = 60000) {
    return WaitFor(ms, [n](const RecordingSink& s) { return s.stills_.size() >= n; });
  }

  // Copies, taken under the lock.
  std::vector<SourceFrame> Frames() {
    std::lock_guard lock(mu_);
    return frames_;
  }
  std::vector<Event> Events() {
    std::lock_guard lock(mu_);
    return events_;
  }
  std::vector<Still> Stills() {
    std::lock_guard lock(mu_);
    return stills_;
  }
  bool Ended() {
    std::lock_guard lock(mu_);
    return ended_;
  }
  bool Lost() {
    std::lock_guard lock(mu_);
    return lost_;
  }
  int SizeChanges() {
    std::lock_guard lock(mu_);
    return size_changes_;
  }
  // From now on Deliver answers false (the engine stopping).
  void StopAccepting() {
    std::lock_guard lock(mu_);
    accepting_ = false;
  }

 private:
  std::mutex mu_;
  win::ConditionVariable changed_;
  std::vector<SourceFrame> frames_;
  std::vector<Event> events_;
  std::vector<Still> stills_;
  bool ended_ = false, lost_ = false, accepting_ = true;
  int size_changes_ = 0;
};

}  // namespace vgrab::testing
