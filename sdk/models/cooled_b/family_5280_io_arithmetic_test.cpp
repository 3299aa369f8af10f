// The 5280 x 3956 arithmetic of the board with the I/O block: line periods by level,
// link, mode and depth (doubled at high depth on both links), the exposure into
// shutter, frame length and the I/O block's 48-bit exposure, shutter and frame ticks,
// the mode table closed by the readout register, and the gain code in double precision.
#include <gtest/gtest.h>

#include <cstdint>

#include "models/cooled_b/family_5280_io.h"
#include "models/frame/testing/hw_rows.h"

namespace ostrel::models::cooled_b {
namespace {

using ostrel::testing::Rows;
using ostrel::testing::RowsOf;
using ostrel::testing::SensorRow;

TEST(Sensor5280IoArithmetic, LinePeriodByLevelLinkModeAndDepth) {
  struct Case {
    uint16_t level;
    uint8_t mode;
    bool deep, usb3;
    uint32_t period;
  };
  for (const Case& c : {Case{0, 0, false, true, 1462}, Case{0, 1, false, true, 1462}, Case{1, 2, false, true, 888},
                        Case{2, 3, false, true, 736}, Case{3, 4, false, true, 554}, Case{7, 0, false, true, 736},
                        Case{0, 0, false, false, 22080}, Case{3, 4, false, false, 806},
                        Case{0, 0, true, true, 2924}, Case{3, 2, true, true, 1360}, Case{0, 0, true, false, 44160},
                        Case{2, 4, true, false, 1976}}) {
    EXPECT_EQ(LinePeriod5280Io(c.level, c.mode, c.deep, c.usb3), c.period)
        << c.level << " " << int(c.mode) << " " << c.deep << " " << c.usb3;
  }
}

TEST(Sensor5280IoArithmetic, ExposureIntoShutterFrameLengthAndTicks) {
  struct Case {
    const char* name;
    uint32_t time_us, line_period, height;
    uint8_t mode;
    uint32_t lines, base, frame, shutter;
    uint64_t ticks;
  };
  const Case cases[] = {
      {"exposure 0: two lines", 0, 736, 3954, 0, 2, 3988, 3988, 3986, 0},
      {"mode 2 base 2H + 40", 0, 680, 1976, 2, 2, 3992, 3992, 3990, 0},
      {"ordinary", 10000, 736, 3954, 0, 679, 3988, 3988, 3309, 500000},
      {"longer than the frame", 1000000, 736, 3954, 0, 67935, 3988, 67937, 2, 50000000},
      {"line length 0", 100000, 0, 3954, 0, 2, 3988, 3988, 3986, 5000000},
      // The exposure ticks carry bits 32-47 of the 48-bit count.
      {"the longest exposure: ticks past 32 bits", 0xFFFFFFFFu, 736, 3954, 0, 291777669, 3988, 291777671, 2, 0x31FFFFFFCEull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Exposure5280Io x = ExposureOf5280Io(c.time_us, c.line_period, c.height, c.mode);
    EXPECT_EQ(x.lines, c.lines);
    EXPECT_EQ(x.base, c.base);
    EXPECT_EQ(x.frame, c.frame);
    EXPECT_EQ(x.shutter, c.shutter);
    EXPECT_EQ(x.ticks, c.ticks);
    const uint32_t shutter_ticks = c.line_period * c.shutter;
    const uint64_t frame_ticks = uint64_t(c.base) * c.line_period;
    EXPECT_EQ(RowsOf(x.list),
              (Rows{SensorRow(0x0207, c.shutter & 0xFF), SensorRow(0x0208, (c.shutter >> 8) & 0xFF),
                    {0x0500, c.frame >> 16}, {0x0600, c.frame & 0xFFFF},
                    {0xEC05, uint16_t(c.ticks >> 32)}, {0xEC06, uint16_t(c.ticks >> 16)}, {0xEC10, uint16_t(c.ticks)},
                    {0xEC30, shutter_ticks >> 16}, {0xEC31, shutter_ticks & 0xFFFF},
                    {0xEC24, uint16_t(frame_ticks >> 32)}, {0xEC0C, uint16_t(frame_ticks >> 16)},
                    {0xEC25, uint16_t(frame_ticks)}, {0xEC62, (c.lines + 1) >> 16}, {0xEC63, (c.lines + 1) & 0xFFFF},
                    {0xEC66, c.base}}));
  }
}

TEST(Sensor5280IoArithmetic, ModeTablesEndWithTheReadoutRegisterAndGainIsInDoublePrecision) {
  for (uint8_t mode = 0; mode < 5; ++mode) {
    const Rows rows = RowsOf(ModeList5280Io(mode));
    EXPECT_EQ(rows.size(), mode <= 2 ? 56u : 54u);
    EXPECT_EQ(rows.back(), (std::pair<uint16_t, uint16_t>{0x0400, mode}));
  }
  for (const auto& [gain, code] : {std::pair<uint16_t, uint16_t>{200, 2047}, {100, 0}, {0, 0}, {300, 2730}})
    EXPECT_EQ(cooled_a::A9GainCode(cooled_a::A9Board::kRev4, gain), code) << gain;
  // Narrow rectangles widen to 256 columns on this board.
  const RoiRect r = cooled_a::A9AlignRoi(cooled_a::A9Board::kRev4, {1, 1, 5, 5}, 5280, 3954);
  EXPECT_EQ((std::array<int32_t, 4>{r.left, r.top, r.right, r.bottom}), (std::array<int32_t, 4>{0, 0, 256, 32}));
}

}  // namespace
}  // namespace ostrel::models::cooled_b
