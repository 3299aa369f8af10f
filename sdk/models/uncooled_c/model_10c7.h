// Camera 10C7 (and its USB 2 twin 10D4): the 2048 x 1536 sensor written one register at
// a time over its own I2C bus, the sensor Ua12 drives. Index 1, 1920 x 1080, is a crop
// of the sensor with its own readout pairs and exposure factor, not a binned frame. No
// I/O part: no trigger, strobe, sequencer, frame-rate limit or region of interest.
//
// The open checks nothing of the sensor; every start waits up to 2 s for its
// identification (0x3484 = 0x23, 0x3485 = 0x01) and writes the whole set-up again; the
// stop puts the sensor in standby (0x3003 = 1).
//
// A row of CUa12 (common/ua12.h): its own exposure factor, line lengths, readout pairs and
// list C, and every region the whole frame of the resolution.
//
// Threads: as Ua12's driver, which runs this row.
#pragma once

#include <array>
#include <cstdint>

#include "models/common/ua12.h"

namespace ostrel::models::uncooled_c {

inline constexpr double kFullFrameFactor10C7 = 27.0;
inline constexpr std::array<uint32_t, 3> kLineBases10C7{4200, 2800, 1400};

extern const uncooled_a::RowUa12 kCModel10C7;

// The exposure of camera 10C7 at line length `line_length` and readout index `index`.
uncooled_a::ShutterTiming Exposure10C7(uint32_t time_us, uint32_t line_length, uint8_t index);
// Its line length at speed level `level`.
uint32_t LineLength10C7(uint16_t level, bool usb3, bool deep);

}  // namespace ostrel::models::uncooled_c
