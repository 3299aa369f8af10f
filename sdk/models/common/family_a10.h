// Family A10: the cooled 6224 x 4168 camera, monochrome and colour, on the first board
// and on the fourth board revision: four rows of CTecThreeReadout (cooled_three_readout.h)
// over this sensor's arithmetic and tables.
//
// The board is family A5's: the same FPGA register maps (A5Map), the same per-line
// transfer (first board) and frame memory (fourth revision), the same cooler bodies and
// open forms. What the sensor differs in is its own: the line lengths of the three
// readouts, a frame of window height + 56 lines with the shutter in sensor 0x0018, the
// gain bands of the 4095 - 409500 / g code, the window rows, and 125-row configuration
// tables. A single triggered frame runs one of three sequences by its exposure: the
// ordinary count up to 200 ms, the flushed single frame up to 5 s, and the long
// sequence above that.
#pragma once

#include <array>
#include <cstdint>

#include "base/sensor/cam.h"
#include "models/common/cooled_three_readout.h"
#include "models/common/family_a5.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/roi_align.h"

namespace ostrel::models::cooled_a {

extern const ThreeReadoutRow kCTecA10Mono;
extern const ThreeReadoutRow kCTecA10MonoRev4;
extern const ThreeReadoutRow kCTecA10Color;
extern const ThreeReadoutRow kCTecA10ColorRev4;

inline constexpr uint32_t kA10StartLineLength = 1200;
// Frames of 300 ms and longer run on the long-exposure count: 300 ms in clock periods.
inline constexpr int64_t kA10LongBase = 21600000;
// A single triggered frame longer than this runs the flushed single-frame sequence,
inline constexpr uint32_t kA10MediumSingleUs = 200000;
// and longer than this the long sequence.
inline constexpr uint32_t kA10LongSingleUs = 5000000;

// ---- Arithmetic ------------------------------------------------------------------------

// The line length of speed `level`: the readout's base x 12 / (level + 3). Kept to the
// register's 16 bits by saturating at 0xFFFE, so a slower level never wraps round to a
// shorter line.
uint32_t A10LineLength(bool usb3, uint8_t mode, bool deep, bool low_noise, uint16_t level);

struct A10Exposure {
  uint32_t lines = 0;    // n, raised to the step
  uint32_t frame = 0;    // VMAX
  uint32_t shutter = 0;  // SHR
  int64_t long_count = 0;  // frame time less 300 ms in clock periods; the 48 bits written as they fall
  HwList list;
};
// Whether the shutter counts in line pairs: the 3 x 3 readout and the full readout
// without low noise.
bool A10TwoLineStep(uint8_t mode, bool low_noise);
// The exposure of `time_us` at line length `line` in a window `height` rows high. A line
// length of 0 counts as no lines (the step's minimum).
A10Exposure A10ExposureOf(const A5Map& map, uint32_t time_us, uint32_t line, uint32_t height, bool two_line_step);

// The six gain rows: code 4095 - 409500 / g twice, the conversion-gain byte and band.
HwList A10GainList(uint16_t gain_percent, bool high_conversion_gain);
// Sensor 0x002F alone, for the conversion-gain switch: the band's high bit and the
// conversion gain. A pipeline gain of 0 (no pipeline yet) counts as 100 %.
uint8_t A10ConversionGainByte(uint32_t gain_percent, int32_t conversion_gain);
// The 16-bit black level (b, or b x 256 + 128 at 8 bits) written twice.
HwList A10BlackLevelList(uint16_t level, bool deep);

// The region rule: a 16-pixel, 4-line grid, all zero the whole readout, at least 96 x 32,
// grown towards the side with more room. `width`, `height`: the readout's frame.
RoiRect A10AlignRoi(const RoiRect& rect, uint32_t width, uint32_t height);

// The window rows of readout `mode` for a w x h window at (x, y): the sensor's rows (and
// on the fourth revision at full resolution its columns) and the FPGA's output window.
HwList A10WindowList(const A5Map& map, A5Board board, uint8_t mode, bool low_noise, uint32_t w, uint32_t h,
                     uint32_t x, uint32_t y);

// The sensor configuration tables: the full readout deep or 8-bit, normal or low noise,
// and the two binned readouts; 125 sensor rows each.
enum class A10Table : uint8_t { kFullDeep, kFull8, kFullDeepLowNoise, kFull8LowNoise, kBin2, kBin3 };
inline constexpr size_t kA10TableRows = 125;
A10Table A10TableOf(uint8_t mode, bool deep, bool low_noise);
HwList A10TableList(A10Table table);

// The sequence a trigger of `count` frames runs at exposure `time_us` on the cameras of
// this sensor family with three single-frame paths: the ordinary count, a flushed single
// frame above `single_us`, the long sequence above `long_us`.
enum class SingleFramePath : uint8_t { kCount, kSingle, kLong };
SingleFramePath SingleFramePathOf(uint16_t count, uint32_t time_us, uint32_t single_us, uint32_t long_us);

// The FPGA version word read at the time of the query (boards that keep none); `version`
// changes only when the read succeeds.
HRESULT ReadFpgaVersionNow(CUsb& usb, uint16_t* version);
// The first boards' per-line transfer registers 0x5A00, 0x5C00, 0x5E00; the last write's
// result.
HRESULT WriteLineTransfer(CUsb& usb, const std::array<uint16_t, 3>& words);

}  // namespace ostrel::models::cooled_a
