// CCooledC18: the cooled 1280 x 1024 short-wave infrared camera whose FPGA times the
// sensor itself. The driver never writes a sensor register: it hands the FPGA the
// exposure in microseconds and the frame-rate value, picks the sample mode by pixel
// format (8 bits, 14 bits, packed 12 bits, the other depths alike) and switches the
// camera-side functions: fixed-pattern correction in hardware, correlated double
// sampling, conversion gain, denoise, defect correction, a mechanical shutter, cooler
// and fan. One resolution, no gain of its own, no multi-region readout.
//
// The FPGA design is the small short-wave infrared five's of group 3 (their 1280 x 1024
// member's frame-rate bound, window, ring, trigger block, sequencer and cooler), so the
// class is that driver over its own row: the group-C frame row (its open, trailer with
// the frame flag from byte 24, start written inline) and the differences as row data
// (capabilities with CDS and the shutter, the sequencer switched off by two writes)
// plus the two operations the group-3 boards lack or do otherwise.
#pragma once

#include <cstdint>
#include <string>

#include "models/frame/hw_list.h"
#include "models/common/cm2909_driver.h"

namespace ostrel::models::cooled_c {

extern const group3::Cm2909Row kC18;

// Fixed-pattern correction in hardware: -4, -3, -2 (off) and -1 are modes whose
// meaning is the camera's; any other value is a level. The writes in order.
HwList SwirFpgaFpncList(int32_t mode);

class CCooledC18 : public group3::Cm2909Driver {
 public:
  static constexpr uint32_t kCaps = 0x3211A163;

  CCooledC18(const group3::Cm2909Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CCooledC18() override;

  // ---- Cam slots ---------------------------------------------------------------------
  // The list's writes one at a time; the last one's result.
  HRESULT SetFpncHw(int32_t mode) override;
  HRESULT SetMechanicalShutter(uint8_t state) override;
};

}  // namespace ostrel::models::cooled_c
