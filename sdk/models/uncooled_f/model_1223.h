// Cameras 1223 (monochrome, USB 2 twin 0x1224) and 1221 (colour, twin 0x1222): the 3072 x
// 2048 sensor of chip id 0x178B written register by register over its I2C port (16-bit
// addresses, 8-bit values, 0x3007 holding its timing registers), with frame and line
// length in FPGA registers counted in clocks of 27 MHz, which are also the I/O block's
// ticks. Two readouts: the full frame, cut by the sensor with columns counted from the
// right edge, and 1536 x 1024 binned, cut by the FPGA.
//
// The FPGA changes its register map at version 0x0700: from there it keeps frame slots in
// its memory, takes the mixed trigger at 0xEC30, the shutter line at 0xEC2B / 0xEC2A
// (below: 0xEC42) and counts its frame-timing word without the burst count; its trailer's
// tick count runs at 100 MHz instead of 103.846 MHz.
//
// Both are rows of uncooled_e's CPid1408 (common/model_1408.h: the same sensor, 27 MHz
// frame timing and map change at version 0x0700): 1223 starts with the sensor's clock set-up and the readout select 3,
// 1221 without them, writing the kept black level in its start table and through
// SetBlackLevel and starting the camera-side Bayer processing; both write their sensor
// rows step by step and their full-frame readout rows one by one, and crop and time their
// lines as their rows say (1221 one row higher, a longer line at the full frame).
//
// Rules kept here as there: no division by a precise value or a line length of 0 (the
// frame is then the minimum frame, the exposure one line); a gain below 100 % counts as
// 100 %; a sequence that holds the stream releases it on every exit.
//
// Threads: as CPid1408's.
#pragma once

#include <cstdint>

#include "models/frame/hw_list.h"
#include "models/common/model_1408.h"

namespace ostrel::models::uncooled_f {

inline constexpr uint32_t kWidth1223 = 3072;
inline constexpr uint32_t kHeight1223 = 2048;
inline constexpr uint16_t kMapChange1223 = 0x0700;  // frame slots, 0xEC30, 0xEC2B / 0xEC2A, the 100 MHz stamps
inline constexpr uint32_t kTableARows1223 = 41;
inline constexpr uint32_t kTableBRows1223 = 48;
inline constexpr uint32_t kTableCRows1223 = 7;

const uncooled_e::Row1408& RowCPid1223();  // records 926-927
const uncooled_e::Row1408& RowCPid1221();  // records 928-929

}  // namespace ostrel::models::uncooled_f
