// Camera 10C1 (and its USB 2 twin 10CE): the colour 1280 x 960 sensor that reads 0x67 at
// its own register 0x3054, on the same board as Ua04, whose driver it runs over its own
// frame row. No I/O part: no trigger, strobe or sequencer. Index 1 (640 x 480) is binned
// or, with the bin/skip choice, skipped by the sensor and cropped by the FPGA.
//
// The open reads nothing of the camera; the version word is read at 0xFEFF on every
// call; the trailer is always four bytes, never decoded. Every start waits up to 2 s for
// the sensor's identification.
//
// Threads: as Ua04's driver.
#pragma once

#include <cstdint>

#include "models/uncooled_a/chip_3054.h"

namespace ostrel::models::uncooled_c {

extern const uncooled_a::Row3054 kCModel10C1;

class CModel10C1 : public uncooled_a::CUa3054 {
 public:
  using uncooled_a::CUa3054::CUa3054;

  HRESULT ReadFpgaVersion(uint16_t* version) override;
};

}  // namespace ostrel::models::uncooled_c
