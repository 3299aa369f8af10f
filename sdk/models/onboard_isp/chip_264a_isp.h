// The two colour cameras with on-camera processing on the 0x264A sensor (or its 0x264B
// revision), rows of CUa264a: Oc04 on Ua11's sensor programming (2048 x 1536, binned
// 1024 x 768) and Oc07 on Ua14's (2448 x 2048, binned 1224 x 1024, every index past 0
// read out binned). Both write the binned camera window as one list. Their processor
// row: FPGA version words 0x0200-0x0FFF are the processor's current firmware, codes 2 / 4,
// 0xEE00 and the 60-byte trailer with time stamp (91.201 MHz) and sequence number; other
// words get codes 4 / 2, no 0xEE00 and the 52-byte trailer. 0x0500-0x0FFF add the
// readout-mode register 0x2000, as on the monochrome cameras.
#pragma once

#include "models/common/chip_264a.h"

namespace ostrel::models::onboard_isp {

extern const uncooled_a::Row264a kOc04;
extern const uncooled_a::Row264a kOc07;

}  // namespace ostrel::models::onboard_isp
