// The 3200 x 2200 arithmetic of the later board without the I/O block against the
// camera's numbers: start-up pairs, line length by speed level, exposure in 20 MHz
// ticks by mode (the frame length the camera holds, ticks saturating at 32 bits), the
// mode tables of both rows, the output window, the region rule by mode and the still
// switch's exposure.
#include <gtest/gtest.h>

#include <vector>

#include "models/common/family_3200_io.h"
#include "models/common/group_c_bodies.h"
#include "models/cooled_b/family_3200.h"
#include "models/frame/testing/hw_rows.h"

namespace ostrel::models::cooled_b {
namespace {

using ostrel::testing::Rows;
using ostrel::testing::RowsOf;
constexpr auto S = ostrel::testing::SensorRow;

TEST(Sensor3200LaterArithmetic, StartupPairsEndWithThePauseAndTheTriggerSetting) {
  const std::vector<uint16_t> pairs = StartupPairs3200Later();
  ASSERT_EQ(pairs.size(), 154u * 2);
  EXPECT_EQ((std::pair<uint16_t, uint16_t>{pairs[0], pairs[1]}), S(0x0400, 0x05));
  EXPECT_EQ((std::pair<uint16_t, uint16_t>{pairs[4], pairs[5]}), S(0x0205, 0x55));
  EXPECT_EQ(pairs[152 * 2], 0xFFFF);  // the 5 ms sleep
  EXPECT_EQ(pairs[152 * 2 + 1], 5);
  EXPECT_EQ((std::pair<uint16_t, uint16_t>{pairs[306], pairs[307]}), S(0x0430, 0x21));
  // The 152 writes are those of the boards with the I/O block.
  for (size_t i = 0; i < 152; ++i) {
    const Write3200 w = StartupWrites3200()[i];
    ASSERT_EQ((std::pair<uint16_t, uint16_t>{pairs[2 * i], pairs[2 * i + 1]}), S(w.page_address, w.data)) << i;
  }
}

TEST(Sensor3200LaterArithmetic, LineLengthBySpeedLevelModeLinkAndDepth) {
  struct Case {
    const Sensor3200LaterRow* row;
    uint16_t level;
    uint8_t mode;
    bool usb3, deep;
    uint32_t line;
  };
  for (const Case& c : {Case{&kTB31, 0, 0, true, true, 688}, Case{&kTB31, 0, 1, true, true, 360},
                        Case{&kTB31, 1, 0, true, false, 240}, Case{&kTB31, 2, 1, true, false, 130},
                        Case{&kTB33, 1, 0, true, false, 960}, Case{&kTB33, 2, 1, true, true, 520},
                        Case{&kTB31, 0, 1, false, false, 1560}, Case{&kTB33, 2, 0, false, true, 3096},
                        Case{&kTB31, 3, 0, true, true, 2000},   // any other level
                        Case{&kTB33, 3, 0, false, true, 4000},  // doubled over USB 2 at high depth
                        Case{&kTB31, 1, 2, true, false, 2000}}) {  // any other mode
    EXPECT_EQ(LineLength3200Later(*c.row, c.level, c.mode, c.usb3, c.deep), c.line)
        << c.row->frame.label << " level " << c.level << " mode " << int(c.mode) << " " << c.usb3 << c.deep;
  }
}

TEST(Sensor3200LaterArithmetic, ExposureByMode) {
  struct Case {
    const char* what;
    uint32_t time_us, line;
    uint8_t mode;
    uint32_t ticks, lines, frame, shutter;
  };
  const Case cases[] = {
      {"1000 us in the full frame", 1000, 2000, 0, 19900, 10, 2256, 2246},
      {"longer than the full frame", 500005, 2000, 0, 10000000, 5000, 5012, 12},
      {"binned, 1141 lines", 114105, 2000, 1, 2282000, 1141, 1156, 15},
      {"binned, 1142 lines", 114205, 2000, 1, 2284000, 1142, 1156, 14},
      {"binned, longer than the frame", 500005, 2000, 1, 10000000, 5000, 5014, 14},
      {"line length 0: one line", 1000, 0, 0, 19900, 1, 2256, 2255},
      // 20 x (t - 5) no longer wraps above 214.7 s: the ticks saturate.
      {"saturated ticks", 4000000000u, 2000, 0, 0xFFFFFFFFu, 2147484, 2147496, 12},
      {"below 5 us", 3, 2000, 0, 0, 1, 2256, 2255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Exposure3200Later x = ExposureOf3200Later(c.time_us, c.line, 2200, c.mode);
    EXPECT_EQ(x.ticks, c.ticks);
    EXPECT_EQ(x.lines, c.lines);
    EXPECT_EQ(x.frame, c.frame);
    EXPECT_EQ(x.shutter, c.shutter);
  }
  EXPECT_EQ(RowsOf(ExposureOf3200Later(1000, 2000, 2200, 0).list),
            (Rows{S(0x0234, 1), S(0x0440, 0xC6), S(0x0441, 0x08), S(0x0442, 0), S(0x0234, 0), {0x4000, 0},
                  {0x5000, 2256}, {0xEC05, 0}, {0xEC06, 19900}}));
}

TEST(Sensor3200LaterArithmetic, ModeTablesOfBothRows) {
  EXPECT_EQ(RowsOf(ModeList3200Later(kTB31, 1)), (Rows{S(0x0234, 1), S(0x023C, 0x02), S(0x0400, 0x0D),
                                                       S(0x02E2, 0x0E), S(0x02E3, 0x0A), S(0x0234, 0)}));
  EXPECT_EQ(RowsOf(ModeList3200Later(kTB31, 0)), (Rows{S(0x0234, 1), S(0x023C, 0x00), S(0x0400, 0x05),
                                                       S(0x02E2, 0x0C), S(0x02E3, 0x08), S(0x0234, 0)}));
  EXPECT_EQ(RowsOf(ModeList3200Later(kTB33, 1)),
            (Rows{S(0x0234, 1), S(0x023C, 0x11), S(0x02E2, 0x0E), S(0x02E3, 0x0A), S(0x0234, 0)}));
}

TEST(Sensor3200LaterArithmetic, OutputWindowAtA200) {
  const cooled_c::Window3200Board board{
      .width_reg = 0xA200, .height_reg = 0xA400, .x_reg = 0xA600, .y_reg = 0xA800, .crop_y = 20, .bin_x = 2, .bin_y = 18};
  const Rows full = RowsOf(cooled_c::Window3200List(0, 3200, 2200, 0, 0, board));
  ASSERT_EQ(full.size(), 13u);
  EXPECT_EQ(Rows(full.end() - 4, full.end()), (Rows{{0xA200, 800}, {0xA400, 2200}, {0xA600, 2}, {0xA800, 20}}));
  EXPECT_EQ(RowsOf(cooled_c::Window3200List(1, 1600, 1100, 400, 200, board)),
            (Rows{S(0x0304, 0), S(0x0305, 0), {0xA200, 400}, {0xA400, 1100}, {0xA600, 102}, {0xA800, 218}}));
}

TEST(Sensor3200LaterArithmetic, RegionRuleByMode) {
  struct Case {
    RoiRect in;
    uint8_t mode;
    RoiRect out;
  };
  for (const Case& c : {Case{{3, 5, 10, 9}, 0, {0, 4, 64, 68}}, Case{{3, 5, 10, 9}, 1, {0, 4, 16, 12}},
                        Case{{0, 0, 0, 0}, 0, {0, 0, 3200, 2200}}, Case{{0, 0, 0, 0}, 1, {0, 0, 0, 0}},
                        Case{{3190, 2190, 3200, 2200}, 0, {3136, 2136, 3200, 2200}}}) {
    EXPECT_EQ(AlignRoi3200Later(c.in, c.mode), c.out) << c.in.left << " mode " << int(c.mode);
  }
}

TEST(Sensor3200LaterArithmetic, StillExposureAcrossModes) {
  EXPECT_EQ(StillExposure3200(1000, 1, 0), 4000u);
  EXPECT_EQ(StillExposure3200(4000, 0, 1), 1000u);
  EXPECT_EQ(StillExposure3200(1000, 0, 0), 1000u);
  EXPECT_EQ(StillExposure3200(1000, 1, 1), 1000u);
  EXPECT_EQ(StillExposure3200(0xFFFFFFFFu, 1, 0), 0xFFFFFFFFu);  // held, not wrapped
}

}  // namespace
}  // namespace ostrel::models::cooled_b
