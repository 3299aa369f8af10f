// Family A5: the cooled 3008 x 3008 camera, monochrome and colour, on the first board
// and on the fourth board revision: four rows of CTecThreeReadout (cooled_three_readout.h)
// over this sensor's arithmetic and tables.
//
// The sensor reads in three modes (the resolution index: full, 2 x 2 and 3 x 3 binned),
// each with an 8-bit and a deep sample path; the full mode also has a low-noise
// readout. Both boards write the same sensor rows through the FPGA sensor window (sensor
// 0xPPAA = D is FPGA 0x10PP = 0xAA << 8 | D); the first board sends register lists as
// one bulk pair request and keeps a per-line transfer layout and the first cooler
// generation (switch 0x4700, target 0x4800, fan 0xB100, heater 0x2500/0x2700,
// thermometer 0x8800); the fourth revision sends lists as bulk triples, moved most FPGA
// registers, buffers frames in the camera and has the second cooler generation.
// Time counts in periods of a 72 MHz clock; a frame of 300 ms or more runs on a 48-bit
// long-exposure count.
#pragma once

#include <array>
#include <cstdint>

#include "base/sensor/cam.h"
#include "models/common/cooled_three_readout.h"
#include "models/frame/frame_math.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_a {

extern const ThreeReadoutRow kCTecA5Mono;
extern const ThreeReadoutRow kCTecA5MonoRev4;
extern const ThreeReadoutRow kCTecA5Color;
extern const ThreeReadoutRow kCTecA5ColorRev4;

inline constexpr uint32_t kA5StartLineLength = 1000;
// Frames of 300 ms and longer run on the long-exposure count: 300 ms in clock periods.
inline constexpr int64_t kA5LongBase = 21600000;
// A single triggered frame longer than this runs the long single-frame sequence.
inline constexpr uint32_t kA5LongSingleUs = 5000000;

// ---- Arithmetic ------------------------------------------------------------------------

// The line length of speed `level` (every level above 1 as 2).
uint32_t A5LineLength(bool usb3, uint8_t mode, bool deep, bool low_noise, uint16_t level);

struct A5Exposure {
  uint32_t lines = 0;  // never 0
  uint64_t frame = 0;  // frame length V
  uint32_t shutter = 0;
  int64_t long_count =
      0;  // frame time less 300 ms in clock periods; the 48 bits written as they fall
  HwList list;
};
// The exposure of `time_us` at line length `line` in a window `height` rows high. A
// line length of 0 gives one line.
A5Exposure A5ExposureOf(const A5Map& map, uint32_t time_us, uint32_t line, uint32_t height,
                        uint8_t mode, bool low_noise);

// The 12-bit inverse gain code in sensor 0x0030/0x0031.
HwList A5GainList(uint16_t gain_percent);
// The 14-bit black level (b, or b x 64 + 32 at 8 bits), written twice.
HwList A5BlackLevelList(uint16_t level, bool deep);

// The region rule: a 16-pixel, 12-line grid, all zero the whole mode, at least 96 x 24,
// grown towards the side with more room. `width`, `height`: the mode's frame.
RoiRect A5AlignRoi(const RoiRect& rect, uint32_t width, uint32_t height);

// The window rows of mode `mode`: the sensor's crop and the FPGA's output window.
HwList A5WindowList(const A5Map& map, uint8_t mode, bool low_noise, uint32_t w, uint32_t h,
                    uint32_t x, uint32_t y);

// First board: the per-line transfer layout (0x5A00, 0x5C00, 0x5E00).
std::array<uint16_t, 3> A5LineTransfer(uint32_t w, uint32_t h, bool deep);

// Fourth revision: the frame memory and the per-frame transfer layout, eight rows.
struct A5FrameBuffering {
  RingLayout ring{};
  HwList rows;
};
A5FrameBuffering A5FrameBufferingOf(uint32_t w, uint32_t h, bool deep, bool realtime);

// The sensor configuration tables: the full mode deep or 8-bit, normal or low noise,
// and the two binned modes.
enum class A5Table : uint8_t { kFullDeep, kFullDeepLowNoise, kFull8, kFull8LowNoise, kBin2, kBin3 };
A5Table A5TableOf(uint8_t mode, bool deep, bool low_noise);
HwList A5TableList(A5Table table);

}  // namespace ostrel::models::cooled_a
