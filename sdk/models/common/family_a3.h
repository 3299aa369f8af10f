// Family A3: the cooled 3200 x 2200 camera: monochrome and colour on the first board,
// colour on the fourth board revision: three rows of CTecHoldSensor (cooled_hold_sensor.h)
// over this sensor's arithmetic and tables.
//
// Two resolutions: the full frame and 1600 x 1100 binned. The first board writes every
// register singly (register groups through WriteRegisterList), counts the exposure in
// 1/20 us and cuts lines into USB blocks (1024-byte blocks on the colour board from
// FPGA version 0x400); the fourth revision sends its tables as bulk triples, counts in
// 1/50 us, buffers frames in the camera and shares its window and ring writers with the
// monochrome fourth-revision camera of the same sensor. Cooling: the monochrome board
// has the 1600 x 1100 camera's first-generation cooler without a heater, the colour
// board its own switch-on and a heater, the fourth revision the second generation.
#pragma once

#include <array>
#include <cstdint>

#include "base/sensor/cam.h"
#include "models/common/cooled_hold_sensor.h"
#include "models/frame/frame_math.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_a {

// The rows as this family's arithmetic names them.
using A3Board = HoldBoard;
using A3Row = HoldSensorRow;

extern const A3Row kCTecA3Mono;
extern const A3Row kCTecA3Color;
extern const A3Row kCTecA3ColorRev4;

inline constexpr uint32_t kA3StartLineLength = 2000;
inline constexpr uint32_t kA3Width = 3200;
inline constexpr uint32_t kA3Height = 2200;
// The colour board's FPGA version from which lines go in 1024-byte blocks, the binned
// window starts one column and two rows earlier, the frame memory flushes and the
// faster line lengths hold.
inline constexpr uint16_t kA3NewFpga = 0x0400;

// ---- Arithmetic ------------------------------------------------------------------------

// The line length of speed `level` at resolution `index` (every other level or index:
// 2000), doubled in high depth where the board's table does not depend on depth.
uint32_t A3LineLength(const A3Row& row, uint16_t level, uint8_t index, bool usb3, bool deep,
                      uint16_t version);

struct A3Exposure {
  uint32_t lines = 0;  // never 0
  uint64_t frame = 0;
  uint32_t shutter = 0;
  TickWords copy{};  // first board: (t - 5 us) in 1/20 us, saturated
  HwList list;
};
// The exposure of `time_us` at line length `line`, resolution `index` and frame-height
// base `base`. A line length of 0, or an exposure below 5 us, gives one line.
A3Exposure A3ExposureOf(const A3Row& row, uint32_t time_us, uint32_t line, uint8_t index,
                        uint32_t base);

// The region rule: the board's grid (monochrome 8 x 4, colour 16 x 16); at index 0 all
// zero is the whole frame and a rectangle is at least 64 x 64, grown towards the side
// with more room.
RoiRect A3AlignRoi(const A3Row& row, const RoiRect& rect, uint8_t index);

// First board: the window rows at resolution `index` (index 1: the FPGA's crop).
HwList A3WindowList(const A3Row& row, uint16_t version, uint8_t index, uint32_t w, uint32_t h,
                    uint32_t x, uint32_t y);

// First board: the line packing (0x5A00 only from the new FPGA, 0x5C00, 0x5E00).
struct A3Packing {
  bool new_fpga = false;
  std::array<uint16_t, 3> regs{};  // 0x5A00 (new FPGA), 0x5C00, 0x5E00
  friend bool operator==(const A3Packing&, const A3Packing&) = default;
};
A3Packing A3PackingOf(uint32_t w, uint32_t h, bool deep, bool new_fpga);

}  // namespace ostrel::models::cooled_a
