// Camera 12DE as a row of CBoard230bModel (board_230b_model.h): the full-HD colour camera
// on the 0x462A sensor, one readout mode of 1920 x 1080, on the 0x230B cameras' board
// generation (family_230b.h). It belongs to the register family of 115E (model_115e.h):
// regions, black level and the depth restart are that row's; gain code and conversion
// gain are the 0x462C frame-memory camera's (model_14c2.h). One line of the exposure
// counts L / 48 microseconds, the shutter one line short of the count-back. Every
// start-up first stops the frames (0x0A00 = 0), so a stream running before a depth
// change stops until the start-up releases it again or the next trigger.
//
// What the row holds that 115E's does not: the depth word (0x3005) after the camera's
// window, the window's column 1, a line length of the stored speed, the shutter's trim,
// the frame length's early saturation and the hold released once more after the frame
// length.
#pragma once

#include <cstdint>
#include <span>

#include "models/frame/hw_list.h"
#include "models/uncooled_b/board_230b_model.h"

namespace ostrel::models::uncooled_b {

inline constexpr uint32_t kLineClock12DE = 48;  // line-length units per microsecond

extern const Board230bRow kCModel12DE;

// ---- Arithmetic -----------------------------------------------------------------------

// The line length of speed `level` (past 2 as 2), nine times on USB 2.
uint32_t LineLength12DE(uint16_t level, bool deep, bool usb3);
// The sensor window: 0x303A = 0x0A; y, h + 16, x, w + 20 as 11-bit pairs from 0x303C.
HwList SensorWindow12DE(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// The sensor's start-up table: 115E's with the 0x462A sensor's further rows.
std::span<const uint16_t> StartTable12DE();

}  // namespace ostrel::models::uncooled_b
