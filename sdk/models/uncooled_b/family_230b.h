// What the uncooled cameras of the 0x230B board generation share with the later boards
// built the same way (the 0x230B members 115A, 11CA, 115C and 11CC; 1162 on 0x224A;
// 1176 and 1178 on 0x287A; 115E, 1160 and 117A on 0x290A / 0x385A; 12DE on 0x462A).
// All of them count released frames in FPGA register 0x0A00 (0 stops, 0xFFFF streams,
// n releases n frames), switch the trigger mode through that count and a stream reset,
// and read the board thermometer.
//
// What the skeleton already gives these classes by their roster rows and takes no body
// here: the open (the chip id at 0xFFFF 100 ms after the USB open and every 100 ms,
// 0x8007001F after 2 s, 0 on a match, no further reads), the frame read (the payload,
// the request's own trailer length and four bytes nobody decodes; no time-out in a
// trigger mode, otherwise the longest exposure / 1000 + 3000 ms), the pipeline's first
// step on a resolution change and the ISP defaults. `FollowsFamily230bFrame` checks a
// row for that open and read, so a member's test states it.
//
// A member derives from `Family230bModel<itself>` and keeps its own start-up, readout
// modes, window, line lengths, exposure and gain; the exposure count-back of the family
// (lines = (t x k + L / 2) / L, then the shutter counted back from the frame length) is
// uncooled_a::ShutterCountBack. 115A, 11CA, 115C, 11CC, 1162, 1176, 1178, 115E, 1160, 117A
// and 12DE are rows of one such member, CBoard230bModel (board_230b_model.h).
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
#pragma once

#include <cstdint>
#include <string>

#include "base/usb/cusb.h"
#include "models/frame/frame_row.h"
#include "models/common/uncooled_model.h"
#include "win/hresult.h"

namespace ostrel::models::uncooled_b {

inline constexpr uint16_t kFrameRelease230b = 0x0A00;  // 0 stops, 0xFFFF streams, n frames
inline constexpr uint16_t kFramesContinuous230b = 0xFFFF;

// 0x0A00 = 0 (a failure answered at once, the count then never written), then 0x0A00 =
// n, whose result is the result.
HRESULT TriggerFrames230bFamily(CUsb& usb, uint16_t n);

// The trigger-mode switch: the count for the stored mode (0 in a trigger mode, 0xFFFF in
// video mode), 20 ms, the stream reset, 30 ms; nothing answered.
void SwitchTriggerMode230bFamily(CUsb& usb);

// The board thermometer in tenths of a degree, truncated; a reading at or below -2730.0
// (no thermometer answering) fails with E_FAIL and leaves `out` as it was.
HRESULT GetTemperature230bFamily(CUsb& usb, int16_t* out);

// The stop: the frame count 0, then (for `standby_reg` not 0) the sensor's standby
// register = 1 and `wait_ms`; the standby write's result (the count's without one).
HRESULT StopSensor230bFamily(CUsb& usb, uint16_t standby_reg, uint32_t wait_ms);

// Whether `row` opens and reads frames as the family does (see the top of this file).
bool FollowsFamily230bFrame(const FrameRow& row);

// The order of the two exposure re-applications after a depth change's start-up.
enum class DepthReapply230b : uint8_t { kGainThenTime, kTimeThenGain };

template <class Self>
class Family230bModel : public uncooled_a::UncooledModel<Self> {
 public:
  HRESULT TriggerFrames(uint16_t n) { return TriggerFrames230bFamily(*this, n); }
  HRESULT SoftwareTrigger(uint16_t count) override { return TriggerFrames(count); }
  void SetTriggerMode(uint8_t /*previous*/) override { SwitchTriggerMode230bFamily(*this); }

 protected:
  Family230bModel(const FrameRow& frame, const ModelRecord* model, Implcfg* config, const std::string& path)
      : uncooled_a::UncooledModel<Self>(frame, model, config, path) {}

  // A depth change re-runs the member's start-up inside the legacy stop and start: the
  // legacy stop, `InitSensor`, the exposure and gain again in the member's order, the
  // stream reset; the legacy start answers. The results between are not looked at.
  HRESULT RestartForDepth(DepthReapply230b order) {
    (void)this->bLegacyInit(0);
    (void)static_cast<Self&>(*this).InitSensor();
    if (order == DepthReapply230b::kGainThenTime) {
      (void)this->CallExpoProcGain();
      (void)this->CallExpoProcTime();
    } else {
      (void)this->CallExpoProcTime();
      (void)this->CallExpoProcGain();
    }
    (void)ostrel::StreamReset(*this);
    return this->bLegacyInit(3);
  }
};

}  // namespace ostrel::models::uncooled_b
