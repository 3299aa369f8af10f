// Family A1: the cooled 1600 x 1100 camera, monochrome and colour, on the first board
// and on the fourth board revision: four rows of CTecHoldSensor (cooled_hold_sensor.h)
// over this sensor's arithmetic and tables.
//
// The first board plays every register group host-side, one WriteRegister per row
// (WriteRegisterList for the exposure, gain and window groups), counts the exposure in
// 1/20 us, keeps no frame memory and has the first cooler generation (switch 0x2700,
// target 0x2600, fan 0xB000, thermometer 0x6000, no heater). The fourth revision sends
// every group as one bulk triple request, counts in 1/70 us, buffers frames in the
// camera and has the second cooler generation with a heater; its monochrome class
// reads a position (GPS) block from a 132-byte trailer when a receiver is fitted.
// The sensor rows are the same on both boards; sensor registers go through the FPGA
// sensor window (sensor 0xPPAA = D is FPGA 0x10PP = 0xAA << 8 | D).
#pragma once

#include <array>
#include <cstdint>

#include "base/sensor/cam.h"
#include "models/common/cooled_hold_sensor.h"
#include "models/frame/frame_math.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"

namespace ostrel::models::cooled_a {

// The rows as this family's arithmetic (and the later 1600 x 1100 board's) names them.
using A1Board = HoldBoard;
using A1DepthStop = HoldDepthStop;
using A1Row = HoldSensorRow;

extern const A1Row kCTecA1Mono;
extern const A1Row kCTecA1MonoRev4;
extern const A1Row kCTecA1Color;
extern const A1Row kCTecA1ColorRev4;

inline constexpr uint32_t kA1Width = 1600;
inline constexpr uint32_t kA1Height = 1100;
inline constexpr int32_t kA1StartLineLength = 2000;

// ---- Arithmetic ------------------------------------------------------------------------

struct A1Exposure {
  uint32_t lines = 0;  // exposure in lines, never 0
  uint32_t vmax = 0;   // frame length
  uint32_t shs = 0;    // shutter start line
  TickWords copy{};    // first board: the FPGA's exposure copy, (t - 5 us) in 1/20 us
  HwList list;         // the rows, in the order they are sent
};
// The exposure of `time_us` at `line_length` ticks over `frame_rows` rows. A line length
// of 0 gives one line; the tick count is 64-bit, 0 below 5 us, and the copy saturates.
A1Exposure A1ExposureOf(const A1Row& row, uint32_t time_us, int32_t line_length,
                        uint32_t frame_rows);

HwList A1GainList(uint16_t gain_percent);

// The line length of speed `level`.
int32_t A1LineLength(const A1Row& row, uint16_t level, bool usb3, bool deep);
// The register the line length goes to.
uint16_t A1LineLengthRegister(const A1Row& row);

// The sensor's window rows of this sensor family (the 1600 x 1100 and 3200 x 2200
// cameras): window mode, x, y, width + 16 and height + 8, appended to `l`.
HwList& SensorWindowRows(HwList& l, uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// The window rows: the sensor window and the FPGA output window.
HwList A1WindowList(const A1Row& row, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// First board: the line transfer layout in 512-byte blocks (0x5C00, 0x5E00).
struct A1LinePacking {
  uint16_t word = 0;  // rest << 8 | whole blocks
  uint16_t rows = 0;  // blocks per line (a started one counts) x height, low 16 bits
  friend bool operator==(const A1LinePacking&, const A1LinePacking&) = default;
};
A1LinePacking A1LinePackingOf(uint32_t w, uint32_t h, bool deep);

// Fourth revision: the frame memory for a window and the transfer length in 16-byte
// units (the trailer's units added: 4, or 8 with the position block).
struct A1FrameMemory {
  RingLayout ring{};
  HwList ring_rows;                    // 0xB600-0xBE00
  std::array<uint16_t, 3> transfer{};  // 0x5A00, 0x5C00, 0x5E00
};
A1FrameMemory A1FrameMemoryOf(uint32_t w, uint32_t h, bool deep, bool realtime, bool gps);

// The region rule: rounded to the board's grid, all zero the whole frame, at least 64
// wide and high, grown towards the side with more room. `width`, `height`: the frame.
RoiRect A1AlignRoi(const A1Row& row, const RoiRect& rect, uint32_t width, uint32_t height);

// Black level `v` (x 16 at 8 bits) as 12 bits in sensor 0x07C0/0x07C1.
HwList A1BlackLevelList(int32_t v, bool deep);

// The line period in ns of a fourth-revision line length (1/70 us ticks).
uint32_t A1LineTimeNs(int32_t line_length);

}  // namespace ostrel::models::cooled_a
