// Family A12: the cooled 9568 x 6380 camera, colour and monochrome, on the first board
// revision and on the fourth: four rows of CTecThreeReadout (common/cooled_three_readout.h)
// over this sensor's arithmetic and tables.
//
// The sensor reads in three modes (the resolution index: full, 2 x 2 and 3 x 3
// binned); the full mode has an 8-bit and a deep sample path, each with a low-noise
// readout. Both revisions write the same sensor rows through the FPGA sensor window
// (sensor 0xPPAA = D is FPGA 0x10PP = 0xAA << 8 | D) and count time in periods of a
// 72 MHz clock; a frame of 300 ms or more runs on a 48-bit long-exposure count. The
// first revision shares family A5's first-board registers and first cooler
// generation, opens on the 0x1291 boards' common open and writes its lists as bulk
// pairs; the fourth revision sends them as bulk triples, buffers frames in the camera,
// runs its trigger at the stream start and has the second cooler generation with the
// group-3 cooler pacing.
#pragma once

#include <array>
#include <cstdint>

#include "base/sensor/cam.h"
#include "models/common/cooled_three_readout.h"
#include "models/common/family_a5.h"
#include "models/frame/frame_math.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_a {

extern const ThreeReadoutRow kCTecA12Color;
extern const ThreeReadoutRow kCTecA12Mono;
extern const ThreeReadoutRow kCTecA12ColorRev4;
extern const ThreeReadoutRow kCTecA12MonoRev4;

inline constexpr uint32_t kA12StartLineLength = 1200;
// The longest line length either register and the exposure law take (the fourth
// revision's slow USB 2 levels would pass 16 bits).
inline constexpr uint32_t kA12LineLimit = 0xFFFE;
// Single frames above these run the medium and the long trigger paths.
inline constexpr uint32_t kA12MediumFirstUs = 150000;
inline constexpr uint32_t kA12MediumRev4Us = 200000;
inline constexpr uint32_t kA12LongUs = 5000000;

// ---- Arithmetic ------------------------------------------------------------------------

// The line length of speed `level` in mode `mode` (the fourth revision scales the
// level-2 value by 10 / (level + 1) and saturates at kA12LineLimit).
uint32_t A12LineLength(A5Board board, uint8_t mode, bool usb3, bool deep, bool low_noise, uint16_t level,
                       uint32_t width);

struct A12Exposure {
  uint32_t lines = 0;
  uint32_t frame = 0;  // frame length V
  uint32_t shutter = 0;
  int64_t long_count = 0;  // L x V less 300 ms of clock periods; the 48 bits written as they fall
  HwList list;
};
// The exposure of `time_us` at line length `line` over a window `height` rows high. A
// line length of 0 counts no lines (then the shutter rule's minimum).
A12Exposure A12ExposureOf(const A5Map& map, uint32_t time_us, uint32_t line, uint32_t height, uint8_t mode,
                          bool low_noise);

// 4095 - 409500 / g in sensor 0x002E/0x002F and 0x0030/0x0031, with the band in sensor
// 0x002D and 0x004D.
HwList A12GainList(uint16_t gain_percent);
// The 16-bit black level (b deep, b x 256 + 0x80 at 8 bits) in sensor 0x0040-0x0043.
HwList A12BlackLevelList(uint16_t level, bool deep);

// The region rule: a 16-pixel, 4-line grid, all zero the whole mode, at least 96 x 32.
RoiRect A12AlignRoi(const RoiRect& rect, uint32_t width, uint32_t height);

// The window rows of mode `mode`: the sensor's crop and the FPGA output window.
HwList A12WindowList(const A5Map& map, uint8_t mode, bool low_noise, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// The sensor configuration tables.
enum class A12Table : uint8_t { kFullDeep, kFullDeepLowNoise, kFull8, kFull8LowNoise, kBin2, kBin3 };
A12Table A12TableOf(uint8_t mode, bool deep, bool low_noise);
HwList A12TableList(A12Table table);

}  // namespace ostrel::models::cooled_a
