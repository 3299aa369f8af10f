// Bodies of the cooled group-C classes that group-B classes call: the exposure-to-lines
// form of the two-register trigger board, the frame-rate bounds of the 1920 x 1200
// camera on the board with I/O lines and of the 1600 x 1100 later board, the 3200 x 2200
// later board's window and frame memory, the high-conversion-gain test, and the trigger
// switch of the boards with I/O lines that arm long exposures on 0x1F03.
#pragma once

#include <cstdint>

#include "models/frame/hw_list.h"

namespace ostrel {
class CUsb;
struct ModelRecord;
}  // namespace ostrel

namespace ostrel::models::cooled_c {

// ExpoTimeToLines2: with x = (65531 - Vmin) x 1,000,000 (Vmin as 16 bits), the step
// s = trunc(x / 324,000,000) and the offset d = trunc(L x x / 324,000,000): above d,
// (t - d) / s + 1; at or below it -((d - t) / s) - 1. A Vmin so close to 65531 that s
// is 0 counts a step of 1 (no division by zero).
int64_t ExpoTimeToLines2(uint32_t time_us, uint32_t line_length, uint32_t vmin);
// ExpoTimeToLines3: the same with the step and the offset rounded to nearest, each taken
// as 0 past 32 bits (a step of 0 again counting 1).
int64_t ExpoTimeToLines3(uint32_t time_us, uint32_t line_length, uint32_t vmin);

// GetPreciseMax of the 1920 x 1200 camera on the board with I/O lines: q = (L + 1620) x
// 1,000,000 / 3,240,000,000 in integers (at least 1), n = 30 / q, rows n + 1259 in mode 0
// and n + 640 otherwise, trunc(3,240,000,000 / (L x rows)). GetPreciseMin: trunc(
// 3,240,000,000 / (L x 65535)). A line length of 0 answers 0 (no rate is known yet).
uint32_t PreciseMax1920(uint32_t line_length, uint8_t mode);
uint32_t PreciseMin1920(uint32_t line_length);
// GetPreciseMin of the 1600 x 1100 later board with I/O lines: 500,000,000 / (base x
// 0xFFFFFE as a 32-bit product) + 1; a product of 0 answers 1.
uint32_t PreciseMinLater1600(uint32_t line_length_base);

// The output window of a 3200 x 2200 board: its four registers (width / 4, height, x, y)
// and the offsets it adds: y in the cropped mode 0, x / 4 and y in the binned modes.
struct Window3200Board {
  uint16_t width_reg = 0x0800, height_reg = 0x0900, x_reg = 0x0A00, y_reg = 0x0B00;
  uint32_t crop_y = 19;  // mode 0: x = 2, y = this
  uint32_t bin_x = 1;    // other modes: x / 4 + this
  uint32_t bin_y = 17;   // other modes: y + this
};
inline constexpr Window3200Board kWindow3200Later{};

// SetWindow3200's rows: mode 0 the sensor crop (page 0x03: mode, x, y, width + 16,
// height + 8) and the output window with x = 2, y = the board's (13 rows); other modes
// the crop off and the output window offset by the board's binned offsets (6 rows). The
// later board's window is the default.
HwList Window3200List(uint8_t mode, uint32_t w, uint32_t h, uint32_t x, uint32_t y,
                      const Window3200Board& board = kWindow3200Later);

// ConfigDdrFrames3200's frame memory: slot F = frame bytes + 4096, ring = 512,000,000 /
// F - 1, rows 0xB600-0xBE00 (0xB600 = 0 in real time), and the transfer over the whole
// frame q = pixels / 16 (/ 8 deep) + 4: 0x5A00 = (q mod 64) x 256, 0x5C00 / 0x5E00 the
// low and high words of q / 64.
struct DdrFrames3200 {
  uint16_t frames = 0;
  HwList ring;       // 0xB600-0xBE00
  HwList transfer;   // 0x5A00, 0x5C00, 0x5E00
};
DdrFrames3200 DdrFrames3200Of(uint32_t w, uint32_t h, bool deep, bool realtime);

// PlbIsHcg: the conversion gain is exactly the high gain (pipeline flag 0x40 set, 0x200
// clear, on a model with flag 0x4000000); without a pipeline the model's default is 1.
bool PlbIsHcg(const ModelRecord& model, const uint32_t* pipeline_flags);

// ApplyTriggerMode2: on: 0x0100 = 0, then the driver's DdrFlush; off: the sensor back to
// ordinary exposures in one triple table (0x1F03 = 0, sensor 0x0202 = 0xA1, sensor
// 0x0200 = 4, through the window), DdrFlush, 0x0100 = 0xFFFF. Each step runs only after
// the one before succeeded, whose failure is answered; then 0xEC00 = `on`, answered.
HRESULT ApplyTriggerMode2(CUsb& usb, uint8_t on);

}  // namespace ostrel::models::cooled_c
