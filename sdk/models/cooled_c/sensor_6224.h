// The cooled 6224 x 4168 mono/colour pair of group C (chip id 0x1291): CCooledC15
// (monochrome) and CCooledC16 (colour). Three readouts (full, 2 x 2 and 3 x 3 binned),
// the full one normal or low-noise; the sensor's 8-bit registers behind the camera's
// window registers 0x1000 + bank; line length in cycles of the 72 MHz line clock, the
// trigger block at 50 MHz; exposures of 5 s or more in a trigger mode run the sensor's
// long-exposure drive, where a count n is sent as 2n - 1.
//
// The sensor is the one of the cooled group-B board with the I/O block
// (cooled_b/family_6224_io.h): its tables, exposure, long-exposure switch, gain, region and
// window serve here. What this board adds is here: the line length by bandwidth, the
// frame rate's bounds, the sequencer steps and the black level.
#pragma once

#include <cstdint>

#include "models/cooled_b/family_6224_io.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_c {

inline constexpr uint32_t kPreciseTicks6224 = 720000000;  // 72 MHz x 10

// The line length at 100 % bandwidth: by link, mode, depth and low noise; the 8-bit full
// readout on USB 3 by the window's width (width / 6224 x 1200, at least 450).
uint32_t BaseLine6224(bool usb3, uint8_t mode, bool deep, bool low_noise, uint32_t width);

// The gain code 4095 - 409500 / g over the floored gain.
uint16_t GainCode6224(uint32_t gain_percent);
// The sequencer's range word of a gain: 0x410 from code 3580, 0x200 from 2043, else 0;
// + 1 with `conversion_bit` and a high conversion gain.
uint16_t RangeWord6224(uint32_t gain_percent, bool high_conversion_gain, bool conversion_bit);

// Black level b = level at high depth, level x 256 (16 bits) at 8 bits, into both copies
// 0:42 / 0:43 and 0:44 / 0:45.
HwList BlackLevelList6224C(uint16_t level, bool deep);

// How a class writes its sequencer step: the monochrome camera's frame length from the
// precise value and its shutter time in 50 / 72 of the line, the colour camera's frame at
// the minimum and a plain line x shutter-value product.
enum class Step6224 : uint8_t { kMonochrome, kColour };
// The nine rows of step `step`: 0xEC52, ticks 0xEC44-0xEC46, shutter value 0xEC48, frame
// 0xEC49 / 0xEC4A, shutter time 0xEC40 / 0xEC41 (32 bits, saturated).
HwList SequencerRows6224(uint32_t step, uint32_t time_us, const cooled_b::Exposure6224Inputs& in, Step6224 form);

}  // namespace ostrel::models::cooled_c
