// The cooled mono/colour pair with the full 3200 x 2200 readout (2 x 2 binned: 1600 x
// 1100) of the sensor family behind the write ports 0x1002-0x1019 (chip id 0x428A):
// CCooledC06 (monochrome), CCooledC07 (colour). The sensor times its lines and frames in
// periods of its 74.25 MHz clock and takes both lengths into its own registers; the
// trigger block counts 50 ticks a microsecond. In a trigger mode an exposure above 5 s
// takes the sensor's long-exposure set; above 100 s the exposure is computed on a line of
// 20000 periods. FPGAs from version word 1035 on count a continuous trigger and bound the
// frame rate in a trigger mode by their own rule.
//
// The arithmetic and the lists the driver sends, as register lists; the driver class is
// not built yet.
#pragma once

#include <cstdint>

#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_c {

inline constexpr double kClock3200 = 50.0;        // trigger-block ticks per microsecond
inline constexpr double kSensorMhz3200 = 74.25;    // sensor periods per microsecond
inline constexpr uint64_t kPreciseTicks3200 = 742500000;  // frame x line x precise
inline constexpr uint32_t kLongLine3200 = 20000;   // the line of exposures above 100 s
inline constexpr uint32_t kLongLineFrom3200 = 100000000;
inline constexpr uint32_t kLongSetFrom3200 = 5000000;
inline constexpr uint16_t kTriggerRateFpga3200 = 1035;  // the first trigger-rate FPGA

// ---- Exposure ------------------------------------------------------------------------

struct Exposure3200Inputs {
  uint32_t line_length = 0;  // the stored line length
  uint32_t precise = 0;      // tenths of a frame per second; 0 before the first rate
  uint32_t min_frame = 0;
  uint32_t window_height = 0;
  uint8_t index = 0;         // resolution index (1: binned)
  bool trigger = false;      // a trigger mode
};
struct Exposure3200 {
  uint64_t ticks = 0;        // (t - 5) x 50, no ticks for 5 us or less
  uint32_t period = 0;       // the frame period at the precise rate in ticks
  uint32_t line = 0;         // L the exposure is counted on: 20000 above 100 s
  uint32_t lines = 1;
  uint32_t rate_frame = 0;   // the frame length the rate asks for (the log's vmax)
  uint32_t frame = 0;        // the frame length written
  uint32_t shutter = 12;     // the shutter lines written
  uint64_t readout = 0;      // the readout in ticks
  uint32_t shutter_ticks = 0;  // video mode: (shutter + 4) lines of the stored length
  bool long_set = false;     // the sensor's long-exposure set
};
// u = t - 5 (0 at or below 5 us); lines = floor(u x 74.25 / L + 0.5) (1 past 32 bits, for
// 0 or for L 0); frame = 742,500,000 / (P x L), at least the minimum (the minimum while P
// or L is 0); margin 12 with H + 60 readout lines, binned 14 and 1200; a count of lines
// reaching the frame less the margin stretches the frame to lines + margin (0xFFFFFF
// from 0xFFFFEF lines) with the margin as shutter, else the shutter is frame - lines.
Exposure3200 ExposureOf3200(uint32_t time_us, const Exposure3200Inputs& in);
// The 35 triples: the exposure-mode set through port 0x1007, the shutter and frame length
// in a bracket, the ticks (48 bits), 5 us, the readout (48 bits), the period, the
// shutter in lines, the shutter ticks and 0xEC20 twice 0.
HwList ExposureList3200(const Exposure3200& e);
// A sequencer step's exposure (t - 5) x 50: bits 31-16 and 15-0 below version word 1035,
// bits 47-32, 31-16 and 15-0 from it (saturated at the width).
HwList SequencerExposureList3200(uint16_t step, uint32_t time_us, uint16_t version);

// ---- Line length, frame-rate bounds ------------------------------------------------------

// The fewest frame lines: H + 56, binned 1156.
uint32_t MinFrame3200(uint8_t index, uint32_t window_height);
// USB 3: 640 (1280 deep), binned 480 (632 deep); USB 2: 6580, binned 3568, doubled deep.
uint32_t LineLengthBase3200(uint8_t index, bool usb3, bool deep);
// (base, or 20000 for an exposure above 100 s) x 100 / b, at most 0xFFFE, odd raised by
// one; a bandwidth outside 1-100 counts as its nearest bound.
uint32_t LineLength3200(uint32_t base, uint8_t percent, uint32_t exposure_us);
// The line length through the sensor's 0xD8 / 0xD9 in a bracket.
HwList LineLengthList3200(uint32_t line_length);

struct Bounds3200Inputs {
  uint32_t line_length = 0;
  uint32_t min_frame = 0;
  uint32_t min_line = 0;
  uint32_t window_height = 0;
  bool trigger_rate = false;  // an FPGA from version word 1035 in a trigger mode
};
// 742,500,000 / (fewest lines x L); in a trigger mode of a trigger-rate FPGA
// trunc(10,000,000 / ((H + 100) x L / 74.25 + 1)). 0 while a length is 0.
uint32_t MaxPrecise3200(const Bounds3200Inputs& in);
// 742,500,000 / (fewest line x 0xFFFFFE) + 1; in a trigger mode of a trigger-rate FPGA
// trunc(10,000,000 / (L x 65535 / 74.25 + 15,000,000)).
uint32_t MinPrecise3200(const Bounds3200Inputs& in);

// ---- Window, readout, trigger switch, start-up -------------------------------------------

// SetSensorWindow4 (monochrome) and SetSensorWindow5 (colour): full readout the sensor's
// crop through port 0x1003 and the camera's window with x 2 and y 0x14 / 0x13 (13 rows);
// binned the crop reset and the camera's cut with x / 4 + 1 and y + 16 / y + 17 (6 rows).
HwList SensorWindowList4(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y);
HwList SensorWindowList5(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// The region's vertical start for the window writer: counted from the frame's bottom edge
// at the full readout (2200 - bottom), the top otherwise.
uint32_t RegionStartY3200(uint8_t index, int32_t top, int32_t bottom);
// The readout's sensor mode in a bracket and 0x0400 = index (6 rows).
HwList ResolutionList3200(uint8_t index);
// The sensor's trigger input on or off in a bracket and a 10 ms pause (8 rows).
HwList TriggerEnableList3200(bool on);
// The start-up's first table: 154 rows from a 10 ms pause to a 5 ms pause.
HwList SensorTable3200();
// The start-up's set-up after the depth (11 rows) and its closing table (4 rows and a
// 25 ms pause).
HwList SetupList3200();
HwList ClosingList3200();

}  // namespace ostrel::models::cooled_c
