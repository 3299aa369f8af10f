// Camera 1007: the 1280 x 960 camera on the 0x230A board with Ua04's sensor
// (models/common/sensor_3054.h: its start table, shutter, gain, window and count-back),
// a row over the directly addressed boards' driver (direct_sensor_model.h). Index 1
// (640 x 480) either sums pixels (binned) or skips them, as the pipeline's bin/skip
// setting says, and the exposure clock, the line length and the sensor's mode word
// 0x3009 follow that choice; the black level's scale follows the sensor's conversion bit
// (bit 0 of 0x3044) as read; the depth switch restarts the legacy stream around the
// start-up.
//
// Frames: the frame-marker byte of request 0x10 is read at open before the chip id.
#pragma once

#include <cstdint>

#include "models/common/sensor_3054.h"
#include "models/frame/hw_list.h"
#include "models/uncooled_b/direct_sensor_model.h"

namespace ostrel::models::uncooled_b {

extern const DirectSensorRow kCModel1007;

inline constexpr uint32_t kWidth1007 = kSensor3054.width, kHeight1007 = kSensor3054.height;
// Clocks a microsecond: the full frame at 8 bits, every deep path, the skipping mode at
// 8 bits and the binned mode.
inline constexpr double kClock1007 = 58.89378, kDeepClock1007 = 24.537596, kSkipClock1007 = 29.44196,
                        kBinClock1007 = 6.134399;

// ---- Arithmetic -----------------------------------------------------------------------

// The black level inside the hold: x 16 at 8 bits and as it is deep while the sensor's
// high-depth conversion (bit 0 of 0x3044) is on, x 4 and / 4 while it is off.
HwList BlackLevelList1007(int32_t level, bool deep, bool high_conversion);
// The sensor's mode word 0x3009 for a conversion gain: 0x10 / 0x00 where the mode has no
// conversion bit (the full frame at 8 bits, the skipping mode), 0x11 / 0x01 elsewhere.
uint16_t ConversionGainWord1007(int32_t gain, uint8_t mode, bool deep, bool skip);
// The line length of a speed; USB 2's full frame from the mode-0 width `width`.
uint32_t LineLength1007(uint16_t level, bool usb3, uint8_t mode, bool deep, bool skip, uint32_t width);

}  // namespace ostrel::models::uncooled_b
