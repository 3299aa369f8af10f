// Cameras 10F6 and 100B: the 3040 x 2048 cameras on the sensor with chip id 0x230B that
// the driver addresses directly by the sensor's 16-bit register addresses (one register
// a request; the group hold is 0x3007), rows over the directly addressed boards' driver
// (direct_sensor_model.h). Index 1 is the 2 x 2 binned frame of 1520 x 1024, without a
// bin/skip choice; a short exposure's shutter counts from the frame's end; the black
// level's scale follows the mode.
//
// Frames: while the frame-marker flag (the byte of request 0x10 at open) is set, the
// camera puts one word in front of the pixels and repeats it as the last word of the
// transfer; a frame whose two words differ is dropped and the grab reads the next.
//
// The two rows differ in data: 100B counts its deep lines at 30.968 clocks a microsecond
// (10F6 at 31.126), pauses once more in its start table, and reads the flag after the
// chip id where 10F6 reads it before.
#pragma once

#include <cstdint>
#include <span>

#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/uncooled_b/direct_sensor_model.h"

namespace ostrel::models::uncooled_b {

extern const DirectSensorRow kCModel10F6;
extern const DirectSensorRow kCModel100B;

inline constexpr double kClock10F6 = 31.126;  // every mode but the full frame at 8 bits
inline constexpr double kDeepClock100B = 30.968;
inline constexpr double kClock8Bit10F6 = 435.764;  // per ten clocks of the full frame at 8 bits
inline constexpr uint32_t kWidth10F6 = 3040, kHeight10F6 = 2048;

// The start tables (87 rows; 100B's 88 with a pause after 0x33B9).
std::span<const uint16_t> StartTable10F6();
std::span<const uint16_t> StartTable100B();

// The mode's readout rows, a refused row ending them (the depth from the hooks'
// step_src::kDepth), and the eight rows after the start table (hold, standby off, the
// readout defaults, black level 0). The later 0x230B board (115A's rows) writes the same.
std::span<const Step> ResolutionSteps10F6(uint8_t mode);
inline constexpr uint16_t kSetupRows10F6[] = {0x3007, 0x01, 0x3004, 0x00, 0x3059, 0x02, 0x3066, 0x06,
                                              0x301B, 0x1E, 0x3015, 0x00, 0x3016, 0x00, 0x3018, 0x00};

// ---- Arithmetic -----------------------------------------------------------------------

// The black level's pairs inside the hold: mode 0 x 4 at 8 bits (deep as it is), other
// modes x 16 at 8 bits and / 4 deep; 0x3015 the low byte, 0x3016 the next four bits.
HwList BlackLevelList10F6(int32_t level, uint8_t mode, bool deep);
// The line length of a speed; USB 2's full frame from the mode-0 width `width`.
uint32_t LineLength10F6(uint16_t level, bool usb3, uint8_t mode, bool deep, uint32_t width);
// The sensor's window pairs (mode 0 only): the enables, x, y, w + 16, h + 16.
HwList SensorWindow10F6(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

}  // namespace ostrel::models::uncooled_b
