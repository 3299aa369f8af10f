// The image-processor cameras whose FPGA has no trigger and strobe block (CSonyCmos without
// the I/O mix-in): free running and a frame-count trigger through one FPGA register
// (0x0A00: 0xFFFF runs, 0 stops, n sends n frames), no strobe, sequencer or bandwidth
// (those slots keep the base's E_NOTIMPL, the frame-rate bounds its 0 and 1); the frame
// rate follows the speed level. FrameCountCamera carries what they share; CModel120D is
// the 1920 x 1080 member, CModel11C4 (model_11c4.h) the four-resolution one.
//
// CModel120D runs the 0x250A sensor of camera 11C0 (onboard_isp/oc02.h) behind the page
// bridge on that camera's bodies: the exposure counted back from H + 40 in lines of 37.092
// clocks, gain, line lengths by speed level, the twelve-pair window (rows counted from the
// bottom edge) and the sensor's set-up table; its own start table, the frame count and the
// processor's set-up (codes 8, 2) close its start. Exposure and gain go as one bulk pair
// list each. Frames carry a 52-byte trailer with nothing decoded.
//
// CModel120D is not yet a row of COc02 (common/oc02.h), whose sensor bodies it runs: that
// row would need FrameCountCamera's frame-count trigger, exposure and gain as bulk pair
// lists, its start-up steps and stop form, and no version-chosen trailer or 0xEE00.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// members the exposure reads (line length, window height) are relaxed atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "base/sensor/cam.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/uncooled_model.h"
#include "models/common/uncooled_c_stop_still_forms.h"

namespace ostrel::models::uncooled_c {

inline constexpr uint16_t kFrameCountRegister = 0x0A00;

// ---- What the two frame-count cameras share ----------------------------------------------

template <class D>
class FrameCountCamera : public uncooled_a::UncooledModel<D>, public StepHooks {
 public:
  // 0x0A00 = 0, then, once that went through, 0x0A00 = n: the first write's failure or
  // the second's result.
  HRESULT WriteTriggerCount(uint16_t n) {
    NoStepHooks none;
    return TriggerFrames(*this, none, kFrameCountRegister, n);
  }
  HRESULT SoftwareTrigger(uint16_t count) override { return WriteTriggerCount(count); }
  // The count for the stored mode (0xFFFF in video, 0 in a trigger mode), 20 ms, a stream
  // reset, 30 ms; nothing answered. The stream is not stopped for a trigger change.
  void SetTriggerMode(uint8_t /*previous*/) override { (void)RunSteps(*this, *this, uncooled_a::kTriggerModeSwitch); }
  // The roster's stop form: the frame count stopped, then the sensor's standby.
  void ShutdownCamera() { (void)RunSteps(*this, *this, StopForm(this->m_frame.stop_form)); }

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override { return src == step_src::kDepth && this->PlbIsHighDepth() ? 1 : 0; }
  HRESULT Body(const Step& step) override {
    if (step.id == step_body::kTriggerCount) return WriteTriggerCount(step.value);
    return static_cast<D&>(*this).OwnBody(step);
  }

 protected:
  using uncooled_a::UncooledModel<D>::UncooledModel;
};

// ---- CModel120D -------------------------------------------------------------------------------

inline constexpr uint32_t kWidth120D = 1920;
inline constexpr uint32_t kHeight120D = 1080;
inline constexpr uint32_t kInitialLine120D = 1008;

struct Row120D {
  FrameRow frame{};  // the roster's row
};
extern const Row120D kCModel120D;

// The start table after the window: page 2 0x0A = 0x10, 0x0B, 0x0E and 0x00 = 0, then 30 ms.
std::span<const ListTriple> StartTable120D();

class CModel120D : public FrameCountCamera<CModel120D> {
 public:
  CModel120D(const Row120D& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel120D() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT GetTemperature(int16_t* temperature) override;

  // ---- What the anatomy calls --------------------------------------------------------
  // Out of standby, the sensor's set-up, the depth, the window of the resolution, the
  // start table, the frame count running, the processor; the first refused table row,
  // the refused count or the processor's failure ends it with its code.
  HRESULT InitSensor();
  // H kept, the twelve pairs (their result not looked at), then the speed again with
  // force, whose result is answered.
  HRESULT WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT OwnBody(const Step& step);

  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }

 private:
  std::atomic<uint32_t> m_line_length{kInitialLine120D};
  std::atomic<uint32_t> m_window_h{kHeight120D};
};

}  // namespace ostrel::models::uncooled_c
