// Family A11: the cooled 6064 x 4040 colour camera on one board, a row of CTecThreeReadout
// (common/cooled_three_readout.h) over this sensor's arithmetic and tables.
//
// The board is family A5's first board (the same cooler, line transfer and trailer) with
// the 0x1291 open of the cooled group-B boards. Its own: a pixel clock of 72 MHz that low
// noise halves, line lengths of a base x 10 / (level + 1), a shutter counted in line
// pairs, two copies of the 12-bit gain code with a high-gain switch pair, 153-row sensor
// tables per readout led by the mode and sample path in one list, a depth switch that
// leaves the tables alone, low noise by re-running the whole start-up (the restart form),
// and single triggered frames on three sequences (the ordinary count up to 200 ms, a
// flushed single frame up to 1 s, the camera's frame hold with an externally timed
// exposure above that).
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/sensor/cam.h"
#include "models/common/cooled_three_readout.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_a {

extern const ThreeReadoutRow kCTecA11Color;

inline constexpr uint32_t kA11StartLineLength = 1000;
// A single triggered frame longer than this is flushed and counted again,
inline constexpr uint32_t kA11MediumSingleUs = 200000;
// and longer than this held by the camera and timed by the sensor's external exposure.
inline constexpr uint32_t kA11LongSingleUs = 1000000;

// ---- Arithmetic ------------------------------------------------------------------------

// The line length of speed `level`: the table's base x 10 / (level + 1). Beyond the
// register's 16 bits it is held at 0xFFFE, the value written and the one the exposure
// divides by, so camera and exposure agree.
uint32_t A11LineLength(bool usb3, uint8_t mode, bool deep, uint16_t level);

struct A11Exposure {
  uint32_t lines = 0;     // n, at least 1
  uint32_t frame = 0;     // V
  uint32_t shutter = 0;   // s, in line pairs
  int64_t long_count = 0;  // frame time less 300 ms in pixel-clock periods; the 48 bits written as they fall
  HwList list;            // seven rows
};
// The exposure of `time_us` at line length `line` in a window `height` rows high in
// readout `mode`. Low noise halves the pixel clock. A line length of 0 counts as no lines.
A11Exposure A11ExposureOf(uint32_t time_us, uint32_t line, uint32_t height, uint8_t mode, bool low_noise);

// Code 4095 - 409500 / g twice; from code 3580 on the high-gain pair (0x041F by the
// conversion gain, 0x05E2 = 1).
HwList A11GainList(uint16_t gain_percent, bool high_conversion_gain);
// The three conversion-gain rows: sensor 0x05E1, 0x05A6, 0x05A8.
HwList A11ConversionGainList(int32_t conversion_gain);
// The 14-bit black level (b, or b x 64 + 32 at 8 bits).
HwList A11BlackLevelList(uint16_t level, bool deep);

// The window rows of readout `mode`: the sensor's rows in line pairs and the FPGA's
// output window.
HwList A11WindowList(uint8_t mode, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// The sensor configuration of a readout: 153 rows.
inline constexpr size_t kA11TableRows = 153;
HwList A11TableList(uint8_t mode);
// The start-up rows: 11 sensor writes.
HwList A11StartList();

// The trigger of `count` frames on the three sequences above.
HRESULT A11Trigger(CTecThreeReadout& d, uint16_t count);

}  // namespace ostrel::models::cooled_a
