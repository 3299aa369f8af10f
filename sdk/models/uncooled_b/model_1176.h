// Cameras 1176 (colour) and 1178 (monochrome) as rows of CBoard230bModel
// (board_230b_model.h): the 720 x 540 cameras on the sensor with chip id 0x287A (the group
// hold is 0x3008), with one readout mode. They read the sensor's own thermometer rather
// than the board's; the line length counts clocks of 72 MHz; a depth change rewrites the
// depth rows without starting the sensor again. The two differ only in the window's
// constant 0xA800.
//
// The region grid is the 0x287A sensor's of the uncooled group A (chip_287a.h).
#pragma once

#include <cstdint>

#include "models/frame/hw_list.h"
#include "models/uncooled_b/board_230b_model.h"

namespace ostrel::models::uncooled_b {

extern const Board230bRow kCModel1176;
extern const Board230bRow kCModel1178;

inline constexpr uint32_t kInitialLine1176 = 246;
inline constexpr uint32_t kWidth1176 = 720, kHeight1176 = 540;

// 0.1 dB steps (unity's code below 100 %) at 0x3204 and 0x3205 (bit 8) inside the hold.
HwList GainList1176(uint32_t gain_percent);
// The 12-bit black level at 0x3254 / 0x3255 inside the hold, as it is on either path.
HwList BlackLevelList1176(int32_t level);
// The line length of a speed on a USB 3 or USB 2 record at 8 bits or high depth; levels
// past 2 take 234.
uint32_t LineLength1176(uint16_t level, bool usb3, bool deep);
// The sensor's window: x and w + 16 in 13 bits, y and h + 8 in 12.
HwList SensorWindow1176(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

}  // namespace ostrel::models::uncooled_b
