// What a Varnix handle is: a simulated camera or a file player behind one interface.
// The exports keep every open handle in a table and call these through a shared
// owner, so a call racing Varnix_Stop never touches a freed object.
#pragma once

#include "varnix.h"
#include "win/condition_variable.h"
#include "win/thread.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace varnix {

// The one thread of a handle that calls back. Stop joins it, so no callback runs
// after Stop returns; Stop from the thread itself (inside a callback) is refused
// rather than waiting for itself.
class SourceThread {
 public:
  template <class Body>
  bool Start(Body body, std::string name) {
    return thread_.Start(
        [this, body = std::move(body)]() mutable {
          id_ = std::this_thread::get_id();
          body();
        },
        win::ThreadOptions{}.WithName(std::move(name)));
  }
  // Sets `stop` under `mu`, wakes the thread and waits for its end.
  int32_t Stop(std::mutex& mu, win::ConditionVariable& wake, bool& stop) {
    if (id_.load() == std::this_thread::get_id()) return VARNIX_E_WRONGTHREAD;
    {
      std::lock_guard lock(mu);
      stop = true;
      wake.NotifyAll();
    }
    if (thread_.Started()) thread_.Join();
    return 0;
  }

 private:
  std::atomic<std::thread::id> id_{};
  win::Thread thread_;
};

enum class Switch : uint8_t { kHFlip, kVFlip, kChrome, kNegative };

class Source {
 public:
  virtual ~Source() = default;
  virtual const VarnixDeviceInfo& Device() const = 0;
  virtual int32_t Start(VARNIX_FRAME_CALLBACK on_frame, VARNIX_EVENT_CALLBACK on_event, void* ctx) = 0;
  // Ends the library's thread and waits for it; after it no callback runs.
  virtual int32_t Stop() = 0;
  virtual int32_t Size(int32_t* width, int32_t* height) const = 0;

  virtual int32_t Step() { return VARNIX_E_NOTSUPPORTED; }
  virtual int32_t Duration(int32_t*) const { return VARNIX_E_NOTSUPPORTED; }
  virtual int32_t Position(int32_t*) const { return VARNIX_E_NOTSUPPORTED; }
  virtual int32_t CaptureSize(int32_t*, int32_t*) const { return VARNIX_E_NOTSUPPORTED; }
  virtual int32_t GetPara(int32_t, int32_t*) const { return VARNIX_E_NOTSUPPORTED; }
  virtual int32_t PutPara(int32_t, int32_t) { return VARNIX_E_NOTSUPPORTED; }
  virtual int32_t GetSwitch(Switch, int32_t*) const { return VARNIX_E_NOTSUPPORTED; }
  virtual int32_t PutSwitch(Switch, int32_t) { return VARNIX_E_NOTSUPPORTED; }
  virtual int32_t Capture(VARNIX_STILL_CALLBACK, void*) { return VARNIX_E_NOTSUPPORTED; }
};

}  // namespace varnix
