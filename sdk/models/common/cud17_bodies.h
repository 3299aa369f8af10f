// Bodies of the 1920 x 1200 FPGA-timed camera of this group that a colour member of the
// uncooled group C takes over unchanged: the exposure counted back from t - 14 us at the
// I/O clock, the frame-memory ring with its line-block geometry, the line length by link
// and depth, and the depth switch that re-sends the sensor's depth rows.
//
// The exposure is the one the other 1920 x 1200 FPGA-timed drivers compute (model_14e5):
// lines from t - 14 us, the frame length from trunc(clock x 10,000,000 / (precise x L)),
// the 10-line shutter margin and saturated ticks; an exposure at or below the offset is
// 0 ticks and one line, and precise 0 or a line length of 0 give the shortest frame.
#pragma once

#include <cstdint>
#include <functional>

#include "base/sensor/register_port.h"
#include "models/frame/hw_list.h"
#include "models/common/model_14e5.h"
#include "models/common/ddr_frames.h"
#include "win/hresult.h"

namespace ostrel::models::uncooled_d {

struct Exposure17Inputs {
  uint32_t time_us = 0;
  uint32_t line_length = 0;  // L, I/O clock periods
  uint32_t precise = 0;      // frames per second x 10; 0 before the first frame-rate set
  uint32_t vmax_min = 0;     // the shortest frame, lines
  double io_clock = 50.0;    // MHz
};

// The exposure of t microseconds; the frame numerator is trunc(clock x 10,000,000).
uncooled_c::Exposure14E5 ExposureOf17(const Exposure17Inputs& in);
// The 11 pairs: shutter line and frame length (0x4000 / 0x5000) inside the hold, then the
// exposure ticks (0xEC05 / 0xEC06), the 14 us offset (0xEC26) and L x 1254 (0xEC24 / 0xEC25).
HwList ExposureList17(const uncooled_c::Exposure14E5& e, double io_clock);

struct Bandwidth17 {
  uint32_t vmax_min = 0;     // window height + 54
  uint32_t base = 0;         // the line length at 100 %
  uint32_t line_length = 0;  // even, 2 to 0xFFFE
};
// USB 3: 242, deep 484; USB 2: 2852, deep 5704; the line length base x 100 / percent.
Bandwidth17 BandwidthOf17(uint32_t window_height, bool usb3, bool deep, uint8_t percent);

// The thirteen set-up rows that follow the sample depth (the last the black level).
HwList DepthRows17(bool deep);
// In standby: 0x0200 = deep and the thirteen depth rows (16 pairs).
HwList DepthSwitchList17(bool deep);
// The stream held (0xB200) and reset, the depth rows in one bulk list, then `bandwidth`
// (the driver's line length for the new depth) and the stream released. Nothing is
// reported: a refused step leaves the next ones to run.
void SwitchDepth17(RegisterPort& port, bool deep, const std::function<void()>& bandwidth);

}  // namespace ostrel::models::uncooled_d
