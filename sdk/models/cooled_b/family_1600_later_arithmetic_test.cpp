// The 1600 x 1100 later board without the I/O block against the camera's numbers:
// start-up writes, line length by speed level, exposure, line packing, region.
#include <gtest/gtest.h>

#include <vector>

#include "models/common/family_a1.h"
#include "models/cooled_b/family_1600_later.h"
#include "models/frame/testing/hw_rows.h"

namespace ostrel::models::cooled_b {
namespace {

// The same shape as the driver's own A1FirstBoard, which is local to its source file; the two have
// to change together for these numbers to describe the driver.
const cooled_a::A1Row kFirstBoardShape{.frame = {}, .board = cooled_a::A1Board::kFirst};

TEST(Sensor1600LaterNoIoArithmetic, StartupWritesWithTheExtraShutterModeWrite) {
  const std::vector<uint16_t> pairs = StartupPairsLater1600();
  // Fatal on a mismatch, because the checks below index up to the last of the 332 words.
  ASSERT_EQ(pairs.size(), 2u * 166);
  EXPECT_EQ(pairs[2 * 48], 0x1004);  // the 49th write: sensor 04:30 = 0x31
  EXPECT_EQ(pairs[2 * 48 + 1], 0x3031);
  EXPECT_EQ(pairs[0], 0x1004);  // 04:00 = 0x05 first, as in the family's table
  EXPECT_EQ(pairs[1], 0x0005);
  EXPECT_EQ(pairs[2 * 165], 0xFFFF);  // the 5 ms pause last, a host sleep
  EXPECT_EQ(pairs[2 * 165 + 1], 5);
}

TEST(Sensor1600LaterNoIoArithmetic, LineLengthBySpeed) {
  struct Case {
    const Sensor1600LaterRow* row;
    uint16_t level;
    bool usb3, deep;
    int32_t line;
  };
  // Depth counts on USB 2 only: kTB28 at level 2 stays at 180 when deep on USB 3, while kTB30 at
  // level 0 goes from 1800 to 3600. Levels 3 and 7 give 2000, which is not doubled.
  for (const Case& c : {Case{&kTB28, 0, true, false, 360}, Case{&kTB28, 2, true, true, 180},
                        Case{&kTB30, 0, true, false, 1040}, Case{&kTB30, 1, true, false, 720},
                        Case{&kTB30, 2, true, false, 520}, Case{&kTB28, 0, false, false, 1800},
                        Case{&kTB30, 0, false, true, 3600}, Case{&kTB28, 2, false, false, 900},
                        Case{&kTB28, 3, true, false, 2000}, Case{&kTB30, 7, false, true, 2000}}) {
    EXPECT_EQ(LineLengthLaterNoIo1600(*c.row, c.level, c.usb3, c.deep), c.line)
        << c.row->frame.label << " " << c.level << " " << c.usb3 << c.deep;
  }
}

TEST(Sensor1600LaterNoIoArithmetic, ExposureOnThe20MHzClock) {
  struct Case {
    uint32_t time_us;
    int32_t line;
    uint32_t lines, vmax, shs;
    uint16_t high, low;  // 0xEC05, 0xEC06
  };
  // First case: 10000 us x 20 = 200000 ticks, / 360 = 555 whole lines. The frame is the longer of
  // 1100 + 76 = 1176 and 555 + 12, and the shutter is 1176 - 555 = 621. The tick copy is 100 less,
  // 199900 = 3 x 65536 + 3292. In the second case 5555 + 12 = 5567 wins, which leaves the shutter
  // at 12.
  const Case cases[] = {
      {10000, 360, 555, 1176, 621, 3, 3292},
      {100000, 360, 5555, 5567, 12, 30, 33820},
      {1000, 2000, 10, 1176, 1166, 0, 19900},
      {10000, 0, 1, 1176, 1175, 3, 3292},  // a line length of 0 counts one line
      // 1000 s at 20 ticks a microsecond: past 32 bits, the copy saturates instead of
      // wrapping to a short exposure.
      {1000000000, 2000, 10000000, 10000012, 12, 0xFFFF, 0xFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.time_us << " L " << c.line);
    const cooled_a::A1Exposure e = cooled_a::A1ExposureOf(kFirstBoardShape, c.time_us, c.line, 1100);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.vmax, c.vmax);
    EXPECT_EQ(e.shs, c.shs);
    const testing::Rows rows = testing::RowsOf(e.list);
    // The order of the rows is part of the check: the frame length goes high half first, then the
    // tick copy, also high half first.
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[5], (std::pair<uint16_t, uint16_t>{0x4000, uint16_t(c.vmax >> 16)}));
    EXPECT_EQ(rows[6], (std::pair<uint16_t, uint16_t>{0x5000, uint16_t(c.vmax)}));
    EXPECT_EQ(rows[7], (std::pair<uint16_t, uint16_t>{0xEC05, c.high}));
    EXPECT_EQ(rows[8], (std::pair<uint16_t, uint16_t>{0xEC06, c.low}));
  }
}

TEST(Sensor1600LaterNoIoArithmetic, PackingWindowAndRegion) {
  // The second number is a multiple of the height: 4 x 1100 in 8 bits, 7 x 1100 deep, 2 x 600 for
  // the smaller window.
  EXPECT_EQ(cooled_a::A1LinePackingOf(1600, 1100, false), (cooled_a::A1LinePacking{0x0803, 4400}));
  EXPECT_EQ(cooled_a::A1LinePackingOf(1600, 1100, true), (cooled_a::A1LinePacking{0x1006, 7700}));
  EXPECT_EQ(cooled_a::A1LinePackingOf(800, 600, false), (cooled_a::A1LinePacking{0x2401, 1200}));
  // The output width is counted in fours, so 800 columns give 200.
  const testing::Rows window = testing::RowsOf(cooled_a::A1WindowList(kFirstBoardShape, 800, 600, 0, 0));
  ASSERT_EQ(window.size(), 13u);
  EXPECT_EQ(window[9], (std::pair<uint16_t, uint16_t>{0xA200, 200}));
  EXPECT_EQ(window[12], (std::pair<uint16_t, uint16_t>{0xA800, 0x23}));
  struct Case {
    RoiRect in, out;
  };
  // Edges move outwards and each side is at least 64: 10 to 100 becomes 8 to 104, and rows 3 to 20
  // become 0 to 64. At the far corner the region grows back towards the origin, 1590 to 1536. An
  // all-zero rectangle means the full frame.
  for (const Case& c : {Case{{10, 3, 100, 20}, {8, 0, 104, 64}}, Case{{1590, 1090, 1600, 1100}, {1536, 1036, 1600, 1100}},
                        Case{{0, 100, 0, 500}, {0, 100, 64, 500}}, Case{{0, 0, 0, 0}, {0, 0, 1600, 1100}}}) {
    EXPECT_EQ(cooled_a::A1AlignRoi(kFirstBoardShape, c.in, 1600, 1100), c.out) << c.in.left << "," << c.in.top;
  }
}

}  // namespace
}  // namespace ostrel::models::cooled_b
