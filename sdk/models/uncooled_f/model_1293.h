// Camera 1293 (CPid1293, USB 2 twin 0x1294): the 6224 x 4168 sensor (chip id 0x1291 at
// 0xFFFF) in three readouts (full, reduced by 2 to 3104 x 2084, by 3 to 2064 x 1386)
// behind the register-pair FPGA at 72 MHz: tables and windows row by row, the exposure's
// eleven pairs in one 0xDA burst, the camera-side image processor set up at every start.
//
// The sensor and FPGA are those of the group-2 pair-register driver, whose bodies (gain
// code and range words, window rows, line packing, frame timing, trigger, reload) serve
// here unchanged; what is this model's own: its readout tables (group_f_shared_1293.h),
// its 68-byte footer stamped at 104.727 MHz, a burst time that counts the burst counter as
// it stands (0 until a trigger count is set), a video start that always ends with the
// stream enable, the frame's stop and still forms, and a bandwidth that answers the first
// write the camera refused (the frame rate then left as it was).
//
// Threads: as the group-2 driver (not locked; the camera object serialises open, start,
// stop and settings; the timing members the exposure reads are relaxed atomics).
#pragma once

#include <cstdint>
#include <string>

#include "models/frame/hw_list.h"
#include "models/common/cm2811_driver.h"
#include "models/uncooled_f/group_f_shared_1293.h"

namespace ostrel::models::uncooled_f {

const group2::Cm2811Row& RowCPid1293();  // records 942-943

// The eleven exposure pairs at readout `index`: the burst time counts `t.burst` frames as
// given (0 leaves the shortest frame alone).
group2::Cm2811Exposure ExposureOf1293(uint8_t index, uint32_t time_us,
                                      const group2::Cm2811Timing& t);

class CPid1293 : public group2::Cm2811Driver {
 public:
  using Cm2811Driver::Cm2811Driver;
  ~CPid1293() override;

  HRESULT StopCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t flag);

  HRESULT SetExpoTimeInternal(uint32_t time) override;
  // Trigger mode: the sensor trigger and the kept source, each failure answered; video: the
  // flush, the gate and 0xEC00 each after the one before went through. Then 0xEE00 = 1,
  // whose result is the answer.
  HRESULT StartSensor() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;

  HRESULT FrameTimingStep(uint8_t percent, bool still);

 private:
  friend class FrameFormHooks6224<CPid1293>;
};

}  // namespace ostrel::models::uncooled_f
