// The arithmetic of the 16 MP cameras 1168 (also 1169) and 11C8 (11C9) on the CSonyCmos
// base: a 4640 x 3506 sensor of 16-bit registers written as register pairs through the
// FPGA's window, five readout modes (full frame, a 3840 x 2160 crop, 2x binning, its
// 1920 x 1080 crop, 3x binning). Free functions answering register lists (HwList:
// sensor rows are register pairs, FPGA rows camera registers written by request 0x0B).
//
// Rules kept: a gain below 100 % counts as 100 % (the decibel law has no value at 0 and
// falls below the code range under 100 %); a line length of 0 counts one line.
//
// Threads: pure functions.
#pragma once

#include <cstdint>

#include "base/sensor/cam.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cmos_b {

enum class Kind1168 : uint8_t {
  k1168,  // the line length of the deep full-resolution modes follows the window height
  k11C8,  // fixed deep line lengths and frame length; the FPGA cuts the deep rows
};

inline constexpr uint32_t kStartLine1168 = 6440;     // the line length before any speed
inline constexpr uint16_t kStartHeight1168 = 3506;   // the window height before any window
inline constexpr uint16_t kCameraId1168 = 0x1200;    // camera register 0xFFFF
inline constexpr uint16_t kFrameOutput1168 = 0x0A00;  // 0: stop, 0xFFFF: continuous
inline constexpr uint16_t kDepthReg1168 = 0x0200;

struct Resolution1168 {
  uint16_t width, height;
};
// The resolution entry of `index`; past the table the last one.
Resolution1168 ResolutionOf1168(uint8_t index);

// ---- Exposure ----------------------------------------------------------------------------

struct Exposure1168 {
  uint32_t lines = 0;    // n, at least 1
  uint32_t frame = 0;    // F, camera 0x4000 / 0x5000
  uint32_t shutter = 0;  // S, sensor 0x0057 (13 bits)
  friend bool operator==(const Exposure1168&, const Exposure1168&) = default;
};

// The sensor's frame length before an exposure stretches it.
uint32_t FrameLength1168(Kind1168 kind, uint8_t index, bool deep, uint32_t window_height);
// `time_us` at `line` clocks a line (`clocks_per_us` the pixel clock): lines to nearest,
// a count past 32 bits or a line length of 0 taken as 1; a frame of `frame` lines gives
// the shutter F - n, an exposure that does not fit with the 10-line margin stretches it.
Exposure1168 ExposureOf1168(uint32_t time_us, uint32_t line, uint32_t frame, double clocks_per_us = 53.539);
// Sensor 0x0056 = 0, 0x0057 = S; camera 0x4000 / 0x5000 = F's high and low words.
HwList ExposureList1168(const Exposure1168& e);

// ---- Gain --------------------------------------------------------------------------------

// 0.09375 dB a step over 256, `offset_db` added to the gain's decibels, kept within
// 160..576.
uint16_t GainCode1168(uint32_t gain_percent, double offset_db);
// +3 dB in the full-resolution modes at high depth, -9 dB otherwise.
double GainOffset1168(uint8_t index, bool deep);
// Sensor 0x0052 = code, then 0x0054 = 0x0100.
HwList GainList1168(uint16_t code);

// ---- Line length -------------------------------------------------------------------------

// The line length of speed `level`, mode `index`, depth and link; the window height feeds
// 1168's deep full-resolution column. Doubled at high depth on USB 2 (16 bits).
uint32_t LineLength1168(Kind1168 kind, bool usb3, uint16_t level, uint8_t index, bool deep,
                        uint16_t window_height);

// ---- Modes and window --------------------------------------------------------------------

// Camera 0x2000 / 0x1200 for `index` (nothing past the table).
HwList ReadoutMode1168(uint8_t index, bool deep);
// The sensor's wake and mode-finish lists and the depth change of the full modes.
HwList WakeList1168();
HwList ModeFinishList1168();
HwList DepthChangeList1168();
// The sensor rows (full modes) and the FPGA window of (w, h) at (x, y), 16-bit arithmetic.
HwList WindowList1168(Kind1168 kind, uint8_t index, bool deep, uint16_t w, uint16_t h, uint16_t x, uint16_t y);

// The region rule: top down and bottom up to even rows, left down and right up to 24
// columns; in the full frame (index 0) all zero is the whole frame and a region is at
// least 240 x 240.
RoiRect AlignRoi1168(const RoiRect& rect, uint8_t index);

}  // namespace ostrel::models::cmos_b
