// The 5280 x 3956 arithmetic of both boards against the cameras' numbers: mode tables
// (row counts, the telling rows, placeholder rows clear of every register the driver
// writes), line periods by level, link, mode and depth, and on the board without the
// I/O block the exposure, gain code, region and the choice of the long single frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "models/cooled_b/family_5280.h"
#include "models/frame/testing/hw_rows.h"

namespace ostrel::models::cooled_b {
namespace {

using ostrel::testing::Rows;
using ostrel::testing::RowsOf;
using ostrel::testing::SensorRow;

// The sensor register a window row writes, or 0xFFFF for a camera row.
uint16_t SensorRegisterOf(const std::pair<uint16_t, uint16_t>& row) {
  if (row.first < 0x1000 || row.first > 0x10FF) return 0xFFFF;
  return uint16_t((row.first - 0x1000) << 8 | row.second >> 8);
}
uint8_t SensorValueOf(const Rows& rows, uint16_t reg) {
  for (const auto& r : rows)
    if (SensorRegisterOf(r) == reg) return uint8_t(r.second & 0xFF);
  ADD_FAILURE() << "no row of sensor register " << reg;
  return 0;
}

TEST(Sensor5280Arithmetic, ModeTablesHaveTheirRowCountsAndTellingRows) {
  struct Case {
    uint8_t mode;
    bool io_board;
    size_t rows;
    uint8_t mode_value, r0234, r023c, r0256, r0257, r0258, r025a, r0260, r0263, r03de;
  };
  for (const Case& c : {Case{0, false, 55, 0x01, 0xF9, 0x03, 0x00, 0x00, 0x00, 0x42, 0x0A, 0x04, 0x84},
                        Case{1, false, 55, 0x01, 0xF9, 0x03, 0x00, 0x00, 0x00, 0x42, 0x0A, 0x04, 0x84},
                        Case{2, true, 55, 0x01, 0xF9, 0x03, 0x00, 0x00, 0x00, 0x42, 0x0A, 0x04, 0x84},
                        Case{3, false, 51, 0x0B, 0xF3, 0x00, 0x05, 0x01, 0x15, 0x12, 0x04, 0x00, 0x81},
                        Case{4, false, 51, 0x0F, 0xF3, 0x00, 0x05, 0x01, 0x15, 0x12, 0x04, 0x00, 0x81},
                        Case{3, true, 53, 0x0B, 0xF3, 0x00, 0x05, 0x01, 0x15, 0x12, 0x04, 0x00, 0x81},
                        Case{4, true, 53, 0x0F, 0xF3, 0x00, 0x05, 0x01, 0x15, 0x12, 0x04, 0x00, 0x81}}) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << " I/O board " << c.io_board);
    const Rows rows = RowsOf(ModeTable5280(c.mode, c.io_board));
    ASSERT_EQ(rows.size(), c.rows);
    EXPECT_EQ(rows.front(), SensorRow(0x0201, c.mode_value));
    EXPECT_EQ(SensorValueOf(rows, 0x0234), c.r0234);
    EXPECT_EQ(SensorValueOf(rows, 0x023C), c.r023c);
    EXPECT_EQ(SensorValueOf(rows, 0x0256), c.r0256);
    EXPECT_EQ(SensorValueOf(rows, 0x0257), c.r0257);
    EXPECT_EQ(SensorValueOf(rows, 0x0258), c.r0258);
    EXPECT_EQ(SensorValueOf(rows, 0x025A), c.r025a);
    EXPECT_EQ(SensorValueOf(rows, 0x0260), c.r0260);
    EXPECT_EQ(SensorValueOf(rows, 0x0263), c.r0263);
    // The conversion-gain group closes the table at its low values.
    const Rows tail(rows.end() - 8, rows.end());
    EXPECT_EQ(tail, (Rows{SensorRow(0x03DE, c.r03de), SensorRow(0x03DF, 0x01), SensorRow(0x0500, 0),
                          SensorRow(0x0502, 0), SensorRow(0x050A, 0), SensorRow(0x050B, 0), SensorRow(0x050C, 0),
                          SensorRow(0x050D, 0)}));
    if (c.io_board && c.mode >= 3) {
      EXPECT_EQ(SensorValueOf(rows, 0x023B), 0u);
      EXPECT_EQ(SensorValueOf(rows, 0x0266), 0u);
    }
    // Each register once; none of them one the driver programs elsewhere.
    std::set<uint16_t> seen;
    for (const auto& r : rows) {
      const uint16_t reg = SensorRegisterOf(r);
      ASSERT_NE(reg, 0xFFFF);
      EXPECT_TRUE(seen.insert(reg).second) << reg;
      for (const uint16_t own : {0x0200, 0x0202, 0x0207, 0x0208, 0x020E, 0x020F, 0x0210, 0x0211, 0x0275, 0x0276,
                                 0x0277, 0x0278, 0x024A, 0x024B})
        EXPECT_NE(reg, own);
    }
  }
}

TEST(Sensor5280Arithmetic, LinePeriodByLevelLinkModeAndDepth) {
  struct Case {
    uint16_t level;
    uint8_t mode;
    bool deep, usb3;
    uint32_t period;
  };
  for (const Case& c : {Case{0, 0, false, true, 4510}, Case{0, 1, false, true, 4510}, Case{1, 2, false, true, 900},
                        Case{2, 3, false, true, 1024}, Case{3, 4, false, true, 352},
                        // Level 3 or more reads the last row.
                        Case{9, 0, false, true, 1804}, Case{0, 0, false, false, 16000},
                        Case{3, 4, false, false, 584},
                        // High depth doubles the period over USB 2 only.
                        Case{0, 0, true, true, 4510}, Case{0, 0, true, false, 32000}, Case{2, 2, true, false, 7168},
                        Case{3, 3, true, false, 3688}}) {
    EXPECT_EQ(LinePeriod5280(c.level, c.mode, c.deep, c.usb3), c.period)
        << c.level << " " << int(c.mode) << " " << c.deep << " " << c.usb3;
  }
}

// The board without the I/O block counts 36 clocks a microsecond and takes the exposure
// and gain forms of the group-A board of this sensor.
TEST(Sensor5280Arithmetic, ExposureToShutterAndFrameLength) {
  struct Case {
    const char* name;
    uint32_t time_us, line_period, height;
    uint8_t mode;
    uint32_t lines, frame, shutter;
  };
  const Case cases[] = {
      {"exposure 0: two lines", 0, 1804, 3956, 0, 2, 3990, 3988},
      {"mode 2 base 2H + 40", 0, 600, 1978, 2, 2, 3996, 3994},
      {"ordinary", 100000, 1804, 3956, 0, 1996, 3990, 1994},
      {"longer than the frame", 1000000, 1804, 3956, 0, 19956, 19958, 2},
      {"line length 0", 100000, 0, 3956, 0, 2, 3990, 3988},
      {"a quotient past 32 bits", 4000000000u, 1, 3956, 0, 2, 3990, 3988},
      {"stretched to the top", 0xFFFFFFFEu, 36, 3956, 0, 0xFFFFFFFEu, 0xFFFFFFFFu, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const cooled_a::A9Exposure x =
        cooled_a::A9ExposureOf(cooled_a::A9Board::kFirst, c.time_us, c.line_period, c.height, c.mode);
    EXPECT_EQ(x.lines, c.lines);
    EXPECT_EQ(x.frame, c.frame);
    EXPECT_EQ(x.shutter, c.shutter);
    EXPECT_EQ(RowsOf(x.list), (Rows{SensorRow(0x0207, c.shutter & 0xFF), SensorRow(0x0208, (c.shutter >> 8) & 0x0F),
                                    {0x4000, c.frame >> 16}, {0x5000, c.frame & 0xFFFF}}));
  }
}

TEST(Sensor5280Arithmetic, GainCodeRegionAndTheLongSingleFrame) {
  for (const auto& [gain, code] : {std::pair<uint16_t, uint16_t>{200, 2048}, {100, 0}, {0, 0}, {50, 0}, {2000, 3891}})
    EXPECT_EQ(cooled_a::A9GainCode(cooled_a::A9Board::kFirst, gain), code) << gain;
  struct Case {
    RoiRect in;
    uint8_t mode;
    RoiRect out;
  };
  for (const Case& c : {Case{{1, 1, 5, 5}, 0, {0, 0, 32, 32}}, Case{{0, 0, 0, 0}, 0, {0, 0, 5280, 3956}},
                        Case{{0, 0, 0, 0}, 4, {0, 0, 584, 440}}, Case{{13, 7, 100, 91}, 0, {8, 6, 104, 92}},
                        // Grown toward the side with room.
                        Case{{5270, 100, 5275, 200}, 0, {5248, 100, 5280, 200}}}) {
    const Size5280 full = FullFrame5280(c.mode, false);
    const RoiRect r = cooled_a::A9AlignRoi(cooled_a::A9Board::kFirst, c.in, full.width, full.height);
    EXPECT_EQ((std::array<int32_t, 4>{r.left, r.top, r.right, r.bottom}),
              (std::array<int32_t, 4>{c.out.left, c.out.top, c.out.right, c.out.bottom}))
        << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom;
  }
  EXPECT_FALSE(LongSingle5280(1, 5000000));
  EXPECT_TRUE(LongSingle5280(1, 5000001));
  EXPECT_FALSE(LongSingle5280(3, 9000000));
}

}  // namespace
}  // namespace ostrel::models::cooled_b
