// The 1920 x 1200 sensor (chip id 0x2110) on the later cooled board with the I/O block:
// the monochrome TB11 and the colour TB12, two readout modes (1920 x 1200, 960 x 600).
// The sensor counts in periods of a 324 MHz clock, takes its line length in units of two
// periods and its frame length in 16 bits; its registers travel as bulk triples on
// target 0x0160. The camera's I/O engine counts 27 ticks a microsecond. Speed is a
// bandwidth percentage that sets the line length; exposures longer than the 16-bit frame
// allows stretch the line instead.
//
// The arithmetic as register lists, which the sensor's driver bodies (common/
// driver_1920.h) send.
#pragma once

#include <cstdint>

#include "base/sensor/cam.h"
#include "models/frame/gain_codes.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_b {

inline constexpr uint16_t kTargetSensor60 = 0x0160;
inline constexpr double kIoClock1920 = 27.0;  // I/O ticks per microsecond
inline constexpr uint32_t kSensorClock1920 = 324000000;

// The complete sensor table of a mode and conversion gain (on: 1 or 2): mode 0 70
// triples on, 80 off; mode 1 (and any other) 80 on, 75 off. Each begins with the reset
// 0x0103 = 1 and the stream stop 0x0100 = 0 (5 ms apart in the tables with the gain
// off) and ends at 0x5901.
HwList ModeTable1920(uint8_t mode, bool cg_on);

// What the line length depends on: the link, conversion gain on (1 or 2), depth, mode.
struct Link1920 {
  bool usb3 = true;
  bool cg_on = false;
  bool deep = false;
  uint8_t mode = 0;
};

// The line length at 100 % bandwidth: USB 3 3162 with the conversion gain on, 3011 in
// mode 0 deep with it off, else 2108; without USB 3 21080, doubled when deep.
uint32_t LineLengthBase1920(const Link1920& link);
// B x 100 / b, at most 0xFFFE, even, at least 2. A bandwidth outside 1-100 counts as its
// nearest bound (0 would divide by zero).
uint32_t LineLength1920(uint32_t base, uint32_t bandwidth);

// The frame's fewest rows: mode 0 2556 with the high conversion gain, else 1256; mode 1
// 1276 / 636; other modes 636. Sequencer entries take 1255 in mode 0 and 636 otherwise.
uint32_t MinRows1920(uint8_t mode, bool cg_high);
uint32_t SequencerMinRows1920(uint8_t mode);

// One exposure: the line length m it needs, the exposure rows E (16 bits), frame rows R
// and VTS = R + 4, the frame time F, the shutter's A and the delay D in I/O ticks.
struct Exposure1920 {
  uint32_t line = 0;    // m, even, at least the base line length
  uint16_t rows = 0;    // E
  uint32_t frame = 0;   // R
  uint32_t vts = 0;
  uint64_t frame_ticks = 0;  // F
  uint32_t shutter_ticks = 0;  // A
  uint64_t ticks = 0;   // the exposure in I/O ticks, unsaturated
  uint64_t delay = 0;   // D = F - ticks; 0 when the exposure outlasts the frame
};
// The rows of the precise value P (frames per second x 10) at line length L:
// trunc(3,240,000,000 / P / L - 30 / (L x 10,000,000 / 3,240,000,000) - 4), at most
// 0xFFFF; 0 (no bound beyond the fewest rows) while P or L is 0.
uint32_t PreciseRows1920(uint32_t precise, uint32_t line_length);
// `rounded`: the line stretch by ExpoTimeToLines3 (the group-C colour camera's), else 2.
Exposure1920 Exposure1920Of(uint32_t time_us, uint32_t line_length, uint32_t precise, uint32_t min_rows,
                            bool rounded = false);

// The exposure table of 22 triples: line length, rows, frame length, exposure rows on
// the sensor and its start; frame time, shutter, exposure ticks and delay on the camera.
// The live exposure's tick pair is 32 bits wide and saturates (2^32 ticks are 159 s, the
// records allow 300 s).
HwList ExposureList1920(const Exposure1920& e);
// A sequencer entry's 12 camera rows, bits 32-47 of the frame time and ticks included.
HwList SequencerExpoList1920(uint16_t index, const Exposure1920& e);

// Gain codes: s = (g - 100) / 40 with g floored to 100 %; coarse by s / 63 (0x03 0x07
// 0x0F 0x1F 0x23 0x27 0x2F, 0x3F from 7), fine s mod 63 + 0x40.
using GainCodes1920 = CoarseFineCode;
// The gain's single sensor writes in order: the fixed pair, the analogue set for the
// range (below 950, 950-1899, from 1900), then 0x3E08 and 0x3E09.
HwList GainList1920(uint32_t gain_percent);
HwList SequencerGainList1920(uint16_t index, uint32_t gain_percent);

// Camera register 0x0C00 for a conversion gain: TB11 0, 1 or 2 (any other gain); TB12 1
// for any gain but 0.
uint16_t ConversionGainWord1920(bool colour, int32_t gain);

// The output window: 0x0800 = w / 4, 0x0900 = h, 0x0A00 = x / 4, 0x0B00 = y.
HwList WindowList1920(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// The frame ring and transfer of a window (8 camera rows) and the ring's frame count.
struct Ddr1920 {
  uint16_t frames = 0;
  HwList rows;
};
Ddr1920 Ddr1920Of(uint32_t w, uint32_t h, bool deep, bool realtime);

// The full frame of a mode and its region rule: rows by 4, columns by 16, at least
// 256 x 32.
void ModeFrame1920(uint8_t mode, int32_t& width, int32_t& height);
RoiRect AlignRoi1920(const RoiRect& rect, uint8_t mode);

}  // namespace ostrel::models::cooled_b
