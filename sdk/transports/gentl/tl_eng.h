// The stream engine of one GenTL camera: opens the device's data stream, announces
// the camera object's front buffers (their addresses as user pointers), starts the
// acquisition and runs the stream-event thread that hands every filled buffer on.
// Destruction stops it: the thread is joined before the stream closes.
//
// Threads: the event thread is the only caller of the frame sink; `running_` is the
// only field it shares with the owner.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "gentl/tl_module.h"
#include "win/thread.h"

namespace ostrel {

struct FrontBuffer;

inline constexpr uint32_t kEventWaitMs = 100;
inline constexpr uint32_t kStreamFailureEvent = 0x81;

struct TLEngSinks {
  std::function<void(FrontBuffer*)> frame;   // a filled buffer (event thread)
  std::function<void(uint32_t)> event;       // the stream failed (event thread)
};

class TLEng {
 public:
  TLEng(const GenTLFunctions& f, std::shared_ptr<TLCam> cam, DEV_HANDLE device, FrontBuffer* buffers,
        uint32_t count, TLEngSinks sinks);
  ~TLEng();
  TLEng(const TLEng&) = delete;
  TLEng& operator=(const TLEng&) = delete;

  // 0 after a complete start, else the mapped code of the call that failed.
  HRESULT status() const { return status_; }
  bool has_thread() const { return thread_.Started(); }
  bool thread_running() const { return thread_.Started() && thread_.Running(); }
  // Queues the buffers again by their stored producer handles.
  HRESULT Requeue(FrontBuffer* const* buffers, uint32_t count);

 private:
  void Loop();
  bool Announced(const FrontBuffer* buffer) const;
  HRESULT Fail(const char* call, GC_ERROR code);

  const GenTLFunctions f_;
  std::shared_ptr<TLCam> cam_;
  TLEngSinks sinks_;
  HRESULT status_ = S_OK;
  DS_HANDLE stream_ = nullptr;
  EVENT_HANDLE event_ = nullptr;
  std::vector<FrontBuffer*> announced_;  // written before the thread starts
  std::atomic<bool> running_{true};
  win::Thread thread_;
};

}  // namespace ostrel
