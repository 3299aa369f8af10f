// The 1600 x 1100 later-board (I/O block) arithmetic against the camera's numbers:
// line length by bandwidth, frame-rate bound, exposure (the frame memory and transfer
// are the 3200 x 2200 later board's, tested with that body).
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "models/cooled_b/family_1600_later_io.h"
#include "models/frame/testing/hw_rows.h"

namespace ostrel::models::cooled_b {
namespace {

using ostrel::testing::Rows;
using ostrel::testing::RowsOf;

// Covers the base of both USB speeds, the cap, the rounding to even and the zero inputs.
TEST(Sensor1600LaterArithmetic, LineLengthAndFrameRate) {
  struct Line {
    uint8_t percent;
    bool usb3, deep;
    uint32_t line;
  };
  // 1 % on USB 2 would be 332000 ticks and is cut to 0xFFFE; 0 % counts as 1 %, so 436 becomes
  // 43600.
  for (const Line& c : {Line{100, true, false, 436}, Line{100, false, true, 6640}, Line{1, false, false, 0xFFFE},
                        Line{3, true, false, 14534},  // 14533 made even
                        Line{0, true, false, 43600}}) {
    EXPECT_EQ(LineLengthLater1600(c.percent, c.usb3, c.deep), c.line) << int(c.percent);
  }
  EXPECT_EQ(PreciseMaxLater1600({.line_length = 436, .frame_min = 1176}), 975u);
  // A zero in either factor must answer 0 rather than divide by it.
  EXPECT_EQ(PreciseMaxLater1600({.line_length = 0, .frame_min = 1176}), 0u);
  EXPECT_EQ(PreciseMaxLater1600({.line_length = 436, .frame_min = 0}), 0u);
}

// The minimum frame of 1176 is the window height of 1100 plus 76 lines.
TEST(Sensor1600LaterArithmetic, ExposureToShutterAndTheCamerasFrameLength) {
  const Timing1600 base{.line_length = 436, .frame_min = 1176, .window_height = 1100, .precise = 100};
  struct Case {
    uint32_t time_us;
    Timing1600 t;
    uint32_t lines, frame, shutter;
    uint64_t ticks;
  };
  // In the first case the requested rate sets the frame; with precise 0 the minimum of 1176 does,
  // leaving a shutter of 1176 - 1146 = 30. With no line length the exposure is 1 line and the
  // shutter 1175.
  const Case cases[] = {
      {10000, base, 1146, 11467, 10321, 9995 * 50},
      {2000000, base, 229357, 229373, 16, 1999995ull * 50},  // longer than the frame
      {10000, {.line_length = 436, .frame_min = 1176, .window_height = 1100, .precise = 0}, 1146, 1176, 30, 499750},
      {10000, {.line_length = 0, .frame_min = 1176, .window_height = 1100, .precise = 100}, 1, 1176, 1175, 499750},
      // 1000 s: the 48-bit tick count holds it whole.
      {1000000000, base, 114678899, 114678915, 16, 999999995ull * 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.time_us << " L " << c.t.line_length << " P " << c.t.precise);
    const ExposureLater1600 x = ExposureLaterOf1600(c.time_us, c.t);
    EXPECT_EQ(x.lines, c.lines);
    EXPECT_EQ(x.frame, c.frame);
    EXPECT_EQ(x.shutter, c.shutter);
    EXPECT_EQ(x.ticks, c.ticks);
    const Rows rows = RowsOf(x.list);
    // Five sensor writes and thirteen camera writes; the checks below go by position, so a new
    // write shifts their indexes.
    ASSERT_EQ(rows.size(), 18u);
    std::vector<uint16_t> regs;
    for (const auto& [reg, value] : rows) regs.push_back(reg);
    // The first five are hold, three shutter bytes and release. A sensor write goes to 0x1000 plus
    // the high byte of its address.
    EXPECT_EQ(regs, (std::vector<uint16_t>{0x1002, 0x1004, 0x1004, 0x1004, 0x1002, 0x0500, 0x0600, 0xEC30, 0xEC31,
                                           0xEC05, 0xEC06, 0xEC10, 0xEC24, 0xEC0C, 0xEC25, 0xEC62, 0xEC63, 0xEC66}));
    // The low address byte 0x40 sits above the data byte: shutter 10321 is 0x2851, so the value is
    // 0x4051.
    EXPECT_EQ(rows[1].second, uint16_t(0x4000 | (c.shutter & 0xFF)));
    EXPECT_EQ(rows[5].second, uint16_t(c.frame >> 16));
    EXPECT_EQ(rows[6].second, uint16_t(c.frame));
    const uint64_t shutter_ticks = uint64_t(c.shutter) * c.t.line_length;
    EXPECT_EQ(rows[7].second, uint16_t(shutter_ticks >> 16));
    EXPECT_EQ(rows[8].second, uint16_t(shutter_ticks));
    EXPECT_EQ(rows[9].second, uint16_t(c.ticks >> 32));
    EXPECT_EQ(rows[10].second, uint16_t(c.ticks >> 16));
    EXPECT_EQ(rows[11].second, uint16_t(c.ticks));
    // For 436 ticks a line this is 512736, sent as 7 and 53984.
    const uint64_t readout = uint64_t(1176) * c.t.line_length;
    EXPECT_EQ(rows[13].second, uint16_t(readout >> 16));
    EXPECT_EQ(rows[14].second, uint16_t(readout));
    // The register takes one line more than the exposure, here its low 16 bits.
    EXPECT_EQ(rows[16].second, uint16_t(c.lines + 1));
    EXPECT_EQ(rows[17].second, 1176);
  }
}

}  // namespace
}  // namespace ostrel::models::cooled_b
