// The image-processor cameras whose FPGA has no trigger and strobe block (CSonyCmos without
// the I/O mix-in): free running and a frame-count trigger through one FPGA register
// (0x0A00: 0xFFFF runs, 0 stops, n sends n frames), no strobe, sequencer or bandwidth
// (those slots keep the base's E_NOTIMPL, the frame-rate bounds its 0 and 1); the frame
// rate follows the speed level. FrameCountCamera carries what CModel11C4 (model_11c4.h),
// the four-resolution one, takes of it; 120D, the 1920 x 1080 member, is a row of COc02.
//
// Camera 120D as a row of COc02 (common/oc02.h): the 0x250A sensor of camera 11C0 behind
// the page bridge on that camera's bodies: the exposure counted back from H + 40 in lines
// of 37.092 clocks, gain, line lengths by speed level, the twelve-pair window (rows
// counted from the bottom edge) and the sensor's set-up table; its own start table, the
// frame count and the processor's set-up by the enable rule (codes 8, 2) close its start.
// Exposure and gain go as one bulk pair list each; the trigger is the frame count; the
// stop is the roster's form. Frames carry a 52-byte trailer with nothing decoded, no
// version word chosen.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "base/sensor/cam.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/uncooled_model.h"
#include "models/common/oc02.h"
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

// ---- 120D -----------------------------------------------------------------------------------

inline constexpr uint32_t kInitialLine120D = 1008;

extern const onboard_isp::RowOc02 kCModel120D;

// The start table after the window: page 2 0x0A = 0x10, 0x0B, 0x0E and 0x00 = 0, then 30 ms.
std::span<const ListTriple> StartTable120D();

}  // namespace ostrel::models::uncooled_c
