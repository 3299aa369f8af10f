// Camera 12A3 (CPid12A3, product ids 0x12A3 and its USB 2 twin 0x12A4): a monochrome
// 1920 x 1200 sensor whose line and frame timing the FPGA keeps in periods of its 50 MHz
// I/O clock. The driver writes the frame length to 0x4000 / 0x5000 with every exposure
// and the line length to 0x8000; the sensor takes only its shutter line, gain, black
// level, window and modes, through the FPGA's page window (0x1000 + page,
// offset << 8 | data) inside the page 2 0x0C hold.
//
// It is the sensor of the FPGA-timed 1920 x 1200 drivers of group C (model_14e5) at one
// resolution, and the owner of the frame-memory, bandwidth, exposure and depth bodies
// the colour member 14D7 takes over (cud17_bodies): this file holds the camera's row, its
// start-up as a table, the output window and the run list. Its driver CPid12A3, of which
// camera 12A1 is a row too, is in common/model_12a7.h.
//
// Every tick count saturates at its 32-bit registers; no formula divides by a precise
// value or a line length of 0 (the frame runs at its shortest, vmaxMin lines, until both
// are known); an exposure at or below the 14 us offset is 0 ticks and one line.
//
// What it shares with camera 12A7 (start, exposure, gain, window, region, trigger and
// sequencer) is fpga_timed_1920's.
//
// Not a row of CPid12A7 (common/model_12a7.h, over which 1335 and 12A5 are rows): it keeps
// the base's open, bandwidth, realtime and frame memory where 12A7 has its own, and takes
// 14E5's start table and black level with its own depth switch.
#pragma once

#include <cstdint>

#include "models/frame/hw_list.h"
#include "models/common/model_12a7.h"

namespace ostrel::models::uncooled_d {

inline constexpr uint32_t kCaps12A3 = 0x30000003;
inline constexpr uint32_t kWidth12A3 = 1920;
inline constexpr uint32_t kHeight12A3 = 1200;
inline constexpr uint32_t kFrameNumerator12A3 = 500000000;  // 50 MHz x 10,000,000

// The output window: page 3 0x00 = 3, the sensor window (w + 16, h + 8), then the FPGA's
// width / 4, height and the constants 2 and 0x0A (13 pairs).
HwList SensorWindowList12A3(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// The end of the start-up: the black level's start value (0x10 deep, else 0x04), standby
// off, 10 ms on the host, 0x0A00 = 0xFFFF (five host pairs).
HwList RunList12A3(bool deep);

// ---- Row -----------------------------------------------------------------------------------

const Row12A3& RowCPid12A3();  // records 556-557

}  // namespace ostrel::models::uncooled_d
