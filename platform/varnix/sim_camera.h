// A simulated Varnix camera. Threads: the caller's (any, for the settings) and the
// camera's own thread, started by Start, which paces frames by the installed clock
// at the model's rate and delivers frames, events and stills - the only thread that
// calls back. Lock: mu_ guards every field below it; callbacks run without it.
#pragma once

#include "sim_models.h"
#include "sim_pattern.h"
#include "varnix_handle.h"
#include "win/condition_variable.h"
#include "win/thread.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace varnix {

class SimCamera final : public Source {
 public:
  explicit SimCamera(SimEntry entry);
  ~SimCamera() override;

  const VarnixDeviceInfo& Device() const override { return info_; }
  int32_t Start(VARNIX_FRAME_CALLBACK on_frame, VARNIX_EVENT_CALLBACK on_event, void* ctx) override;
  int32_t Stop() override;
  int32_t Size(int32_t* width, int32_t* height) const override;
  int32_t CaptureSize(int32_t* width, int32_t* height) const override;
  int32_t GetPara(int32_t id, int32_t* value) const override;
  int32_t PutPara(int32_t id, int32_t value) override;
  int32_t GetSwitch(Switch which, int32_t* on) const override;
  int32_t PutSwitch(Switch which, int32_t on) override;
  int32_t Capture(VARNIX_STILL_CALLBACK on_still, void* ctx) override;

  // The camera is pulled out: event -1 goes out, frames end, calls answer
  // VARNIX_E_UNPLUGGED (Stop still works).
  void Unplug();
  const std::string& Id() const { return entry_.id; }

 private:
  struct Still {
    VARNIX_STILL_CALLBACK callback = nullptr;
    void* ctx = nullptr;
  };
  struct Settings {
    int32_t exposure = 0, gain = 0;
    bool hflip = false, vflip = false, grey = false, negative = false;
  };

  void Run();
  void PostLocked(int32_t id, int32_t value);
  void DeliverStill(const Still& still, const Settings& now, int64_t frame);
  void AdjustExposure(const std::vector<uint8_t>& pixels);
  Settings SnapshotLocked() const;
  bool Known(int32_t id) const { return id >= 0 && id < VARNIX_PARAM_COUNT && ((known_ >> id) & 1) != 0; }

  const SimEntry entry_;
  uint64_t known_ = 0;
  VarnixDeviceInfo info_{};
  std::atomic<bool> unplugged_{false};
  SourceThread thread_;

  mutable std::mutex mu_;
  win::ConditionVariable wake_;
  int32_t values_[VARNIX_PARAM_COUNT] = {};
  bool hflip_ = false, vflip_ = false, grey_ = false, negative_ = false;
  bool started_ = false, stop_ = false;
  bool af_pending_ = false;
  VARNIX_FRAME_CALLBACK on_frame_ = nullptr;
  VARNIX_EVENT_CALLBACK on_event_ = nullptr;
  void* ctx_ = nullptr;
  std::deque<std::pair<int32_t, int32_t>> events_;
  std::deque<Still> stills_;
};

// Whether a dark field of this still size is held (the raw still sizes of the models).
bool HoldsDarkField(int width, int height);

}  // namespace varnix
