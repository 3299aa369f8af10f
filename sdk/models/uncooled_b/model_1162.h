// Camera 1162 as a row of CBoard230bModel (board_230b_model.h): the colour 1280 x 960
// camera on the sensor with chip id 0x224A (the group hold is 0x3001). Index 0 reads the
// full frame; index 1 (640 x 480) bins or skips, as the pipeline's bin/skip setting says,
// and only under a USB 3 record does the line length follow that choice. The conversion
// gain is the sensor's (0x3009 bit 0, in the full frame at high depth only). The FPGA's
// window counts columns in fours.
//
// Gain, black level, the half modes' conversion word and the region grid are camera
// 1007's (the same sensor family on another board): model_1007.h.
#pragma once

#include <cstdint>
#include <span>

#include "models/frame/hw_list.h"
#include "models/uncooled_b/board_230b_model.h"

namespace ostrel::models::uncooled_b {

extern const Board230bRow kCModel1162;

inline constexpr uint32_t kInitialLine1162 = 1008;
inline constexpr uint32_t kWidth1162 = 1280, kHeight1162 = 960;

// The start table's first rows as written (0xFFFF waits); the 36 after them are the head
// of the 0x3054 sensor's start table (camera 1007's).
std::span<const uint16_t> StartHead1162();

// The line length of a speed: the USB 3 half mode by bin or skip, USB 2 by depth.
uint32_t LineLength1162(uint16_t level, bool usb3, uint8_t mode, bool deep, bool skip);
// 0x3009 for a conversion gain: its bit 0 only in the full frame at high depth.
uint16_t ConversionGainWord1162(int32_t gain, uint8_t mode, bool deep);
// The full frame's sensor window (y + 8, h + 8, x, w + 32 after 0x3036 = 0x10).
HwList SensorWindow1162(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

}  // namespace ostrel::models::uncooled_b
