// Cameras 115E, 1160 (the 0x290A sensor) and 117A (the related 0x385A sensor) as rows
// of CBoard230bModel (board_230b_model.h): 1920 x 1080 cameras with one readout mode and
// a switchable conversion gain on the board generation of the 0x230B cameras. The board
// paces the frames (frame length 0x4000 / 0x5000 in lines of the 0x8000 line length);
// one line of the exposure counts L / 36.923 microseconds; the FPGA's window counts
// columns in eights.
//
// 1160 is 115E under other product ids. 117A writes its gain inside the sensor's hold,
// has its own start-up, its window on 0x3038-0x303F with 0xA800 = 17 and regions of at
// least 400 x 304.
//
// Black level and gain step are the 0x462C frame-memory camera's (model_14c2.h). Camera
// 12DE of the same register family is a row of the same class (model_12de.h).
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed or window:
// line length and window height are relaxed atomics, each read once per call.
#pragma once

#include <cstdint>
#include <iterator>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/roi_align.h"
#include "models/uncooled_b/board_230b_model.h"

namespace ostrel::models::uncooled_b {

inline constexpr uint32_t kWidth115E = 1920;
inline constexpr uint32_t kHeight115E = 1080;
inline constexpr double kLineClock115E = 36.923;  // line-length units per microsecond

// The sensor's start-up table, {address, value} rows written one by one (every row given).
inline constexpr uint16_t kStartTable115E[] = {
    0x300F, 0x00, 0x3010, 0x21, 0x3012, 0x64, 0x3016, 0x09, 0x3070, 0x02, 0x3071, 0x11,
    0x309B, 0x10, 0x309C, 0x22, 0x30A2, 0x02, 0x30A6, 0x20, 0x30A8, 0x20, 0x30AA, 0x20,
    0x30AC, 0x20, 0x30B0, 0x43, 0x3119, 0x9E, 0x311C, 0x1E, 0x311E, 0x08, 0x3128, 0x05,
    0x313D, 0x83, 0x3150, 0x03, 0x317E, 0x00, 0x32B8, 0x50, 0x32B9, 0x10, 0x32BA, 0x00,
    0x32BB, 0x04, 0x32C8, 0x50, 0x32C9, 0x10, 0x32CA, 0x00, 0x32CB, 0x04, 0x332C, 0xD3,
    0x332D, 0x10, 0x332E, 0x0D, 0x3358, 0x06, 0x3359, 0xE1, 0x335A, 0x11, 0x3360, 0x1E,
    0x3361, 0x61, 0x3362, 0x10, 0x33B0, 0x50, 0x33B2, 0x1A, 0x33B3, 0x04};
static_assert(std::size(kStartTable115E) == 2 * 41);

extern const Board230bRow kCModel115E;
extern const Board230bRow kCModel1160;
extern const Board230bRow kCModel117A;

// 115E's and 1160's region grid (12DE's too): rows on 2, columns on 8, at least 320 x 120.
inline constexpr RoiGrid kGrid115E{.column_step = 8, .row_step = 2, .min_width = 320, .min_height = 120,
                                   .snap_only = false};

// ---- Arithmetic -----------------------------------------------------------------------

// trunc(log10(g / 100) x 200 / 3), the gain floored at 100 %: at 0x3014 alone, or (117A)
// its bits 0-7 and 8-9 at 0x3014 / 0x3015 between the hold.
HwList GainList115E(uint32_t gain_percent);
HwList GainList117A(uint32_t gain_percent);
// The line length of speed `level` (past 2: 1080 at either depth), eight times on USB 2.
uint32_t LineLength115E(uint16_t level, bool deep, bool usb3);
// The sensor window: y + 8, h + 8, x, w + 32 as 11-bit pairs from 0x303C (117A: 0x3038).
HwList SensorWindow115E(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
HwList SensorWindow117A(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// 0x3009 = 0x11 / 0x01 in high depth, 0x10 / 0x00 at 8 bits, by the conversion gain.
uint16_t ConversionGainWord115E(int32_t cg, bool deep);
// Rows on 2, columns on 8; all zero the whole frame; at least the row's minimum, grown
// toward the side with room.
RoiRect AlignRoi115E(const RoiGrid& grid, const RoiRect& rect);

}  // namespace ostrel::models::uncooled_b
