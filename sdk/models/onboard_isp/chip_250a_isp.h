// The colour cameras with on-camera processing on the 0x250A sensor, rows of CUa250a with a
// processor board row: Oc06 (2448 x 2048, binned 1216 x 1024) on Ua15's sensor
// programming, Oc19 (4096 x 2160, binned 2048 x 1080) and Oc24 (4096 x 3000, binned
// 2048 x 1500) on Ua21's. Their exposure, gain, region alignment and readout words are
// those programmings'; the boards bring their start tables, line lengths, binned sizes,
// camera window offsets, the processor set-up at the end of the start and the trailer.
// Oc06 reads no version word at open (the query reads 0xFEFF each time) and always sends a
// 52-byte trailer that is never decoded; Oc19 and Oc24 keep the word of their open:
// 0x0500-0x0FFF give the readout register 0x2000 and the camera window in units of 4
// pixels, 0x0202-0x0FFF the 0xEE00 write and the 60-byte trailer with time stamp
// (86.401 MHz) and sequence number; they alone write the black level.
#pragma once

#include "models/common/chip_250a.h"

namespace ostrel::models::onboard_isp {

extern const uncooled_a::Row250a kOc06;
extern const uncooled_a::Row250a kOc19;
extern const uncooled_a::Row250a kOc24;

}  // namespace ostrel::models::onboard_isp
