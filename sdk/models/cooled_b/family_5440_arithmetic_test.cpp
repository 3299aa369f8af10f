// The 5440 x 3648 arithmetic of the later board without the I/O block against the
// camera's numbers: both rows' start-up pairs, the settings list and release, the mode
// lists, line lengths by level, link, mode, depth and width (TB43's own USB 3 bases),
// exposure with line length 0 and the mode-3 floor, gain codes and the region rule.
#include <gtest/gtest.h>

#include "models/common/family_5440_io.h"
#include "models/common/family_a8.h"
#include "models/cooled_b/family_5440.h"
#include "models/frame/gain_codes.h"
#include "models/frame/testing/hw_rows.h"

namespace ostrel::models::cooled_b {
namespace {

using ostrel::testing::Rows;
using ostrel::testing::RowsOf;
constexpr auto S = ostrel::testing::SensorRow;
using Row = std::pair<uint16_t, uint16_t>;

TEST(Sensor5440LaterArithmetic, StartupPairsOfBothRows) {
  const Rows tb41 = RowsOf(Startup5440Later(kTB41));
  ASSERT_EQ(tb41.size(), 43u);
  EXPECT_EQ(Rows(tb41.begin(), tb41.begin() + 3), (Rows{{0xFFFF, 100}, S(0x0000, 0x03), {0xFFFF, 10}}));
  // The 27 writes of the boards with the I/O block, the black level as the row sets it.
  HwList shared;
  Rows writes = RowsOf(SensorStartup5440(shared));
  ASSERT_EQ(writes.size(), 27u);
  EXPECT_EQ(writes[14].first, 0x1005);
  EXPECT_EQ(writes[14].second >> 8, 0x45);
  writes[14] = S(0x0545, 0x01);
  EXPECT_EQ(Rows(tb41.begin() + 3, tb41.begin() + 30), writes);
  EXPECT_EQ(Rows(tb41.begin() + 30, tb41.end()),
            (Rows{S(0x0002, 0), S(0x0008, 0), S(0x000D, 0), S(0x000E, 0), S(0x000F, 0), S(0x0010, 0), S(0x0011, 0),
                  S(0x001A, 0), S(0x0045, 0x01), S(0x006F, 0), S(0x0070, 0), S(0x0071, 0), S(0x0072, 0)}));

  const Rows tb43 = RowsOf(Startup5440Later(kTB43));
  ASSERT_EQ(tb43.size(), 30u);
  writes[14] = S(0x0545, 0x00);
  EXPECT_EQ(Rows(tb43.begin() + 3, tb43.end()), writes);
  EXPECT_EQ(RowsOf(Settings5440Later(true)),
            (Rows{{0x0200, 1}, S(0x0002, 0), S(0x0008, 0), S(0x001A, 0), S(0x0045, 0)}));
  EXPECT_EQ(RowsOf(Settings5440Later(false)).front(), (Row{0x0200, 0}));
  EXPECT_EQ(RowsOf(Release5440Later()),
            (Rows{S(0x0000, 0x02), {0xFFFF, 10}, S(0x0000, 0x00), {0xFFFF, 30}, S(0x0001, 0x11)}));
}

TEST(Sensor5440LaterArithmetic, ModeLists) {
  EXPECT_EQ(RowsOf(ModeList5440Later(0, true)), (Rows{S(0x0003, 0x00), S(0x0004, 0x00), S(0x0005, 0x03),
                                                     S(0x0006, 0x30), S(0x0007, 0x50), {0x2000, 0}, {0x0200, 1}}));
  EXPECT_EQ(RowsOf(ModeList5440Later(0, false)), (Rows{S(0x0003, 0x00), S(0x0004, 0x00), S(0x0005, 0x01),
                                                      S(0x0006, 0x20), S(0x0007, 0x50), {0x2000, 0}, {0x0200, 0}}));
  // The binned modes are those of the boards with the I/O block.
  for (const uint8_t mode : {uint8_t(2), uint8_t(3)}) {
    SCOPED_TRACE(int(mode));
    const Rows l = RowsOf(ModeList5440Later(mode, true));
    ASSERT_EQ(l.size(), 7u);
    for (uint16_t k = 0; k < 5; ++k) EXPECT_EQ(l[k], S(uint16_t(0x0003 + k), kModeValues5440[mode - 1][k]));
    EXPECT_EQ(l[5], (Row{0x2000, mode}));
    EXPECT_EQ(l[6], (Row{0x0200, 1}));
  }
  EXPECT_EQ(RowsOf(ModeList5440Later(1, false))[5], (Row{0x2000, 1}));
  EXPECT_TRUE(ModeList5440Later(4, false).triples().empty());
}

TEST(Sensor5440LaterArithmetic, LineLengths) {
  struct Case {
    const Sensor5440LaterRow* row;
    uint16_t level;
    uint8_t mode;
    bool usb3, deep;
    uint32_t width;
    int32_t line;
  };
  for (const Case& c : {
           Case{&kTB41, 0, 0, true, false, 5440, 2192},    // 32 + 2160
           Case{&kTB41, 0, 0, true, false, 1024, 720},     // 32 + 406 raised to the USB 3 floor
           Case{&kTB41, 0, 0, true, true, 5440, 4352},     // 32 + 4320
           Case{&kTB41, 0, 0, false, false, 1024, 7200},   // the USB 2 floor
           Case{&kTB41, 3, 0, false, true, 5440, 14432},   // 32 + 14400
           Case{&kTB41, 1, 1, true, true, 4096, 2100},     // other modes take the base
           Case{&kTB41, 2, 2, true, false, 2736, 380},
           Case{&kTB41, 3, 3, true, true, 1824, 200},      // mode 3: one value at both depths
           Case{&kTB41, 0, 3, false, true, 1824, 4800},
           Case{&kTB41, 4, 0, true, true, 5440, 2192},     // level 4 and above: 2160 everywhere
           Case{&kTB41, 9, 2, false, false, 2736, 2160},
           Case{&kTB43, 0, 0, true, false, 5440, 6432},    // TB43's own USB 3 bases
           Case{&kTB43, 0, 0, true, true, 5440, 6432},     // at both depths
           Case{&kTB43, 1, 1, true, true, 4096, 3530},
           Case{&kTB43, 2, 2, true, false, 2736, 1068},
           Case{&kTB43, 3, 3, true, true, 1824, 420},
           Case{&kTB43, 3, 0, true, false, 1024, 720},     // 32 + 481, raised
           Case{&kTB43, 0, 1, false, true, 4096, 31500},   // USB 2 as TB41
           Case{&kTB43, 4, 1, true, false, 4096, 2160},
       }) {
    SCOPED_TRACE(::testing::Message() << (c.row == &kTB41 ? "TB41" : "TB43") << " level " << c.level << " mode "
                                      << int(c.mode) << " usb3 " << c.usb3 << " deep " << c.deep << " w " << c.width);
    EXPECT_EQ(LineLength5440Later(*c.row, c.level, c.mode, c.usb3, c.deep, c.width), c.line);
  }
}

TEST(Sensor5440LaterArithmetic, ExposureGainAndRegion) {
  using cooled_a::A8Board;
  struct Case {
    uint32_t time_us;
    int32_t line;
    uint8_t mode;
    uint32_t lines, shutter, frame;
  };
  for (const Case& c : {
           Case{10000, 2192, 0, 219, 3509, 3728},
           Case{1000000, 2192, 0, 21898, 15, 21913},
           Case{1, 2192, 3, 8, 3736, 3744},      // the mode-3 floor
           Case{1, 2192, 2, 4, 3709, 3713},      // at least 4 lines elsewhere
           Case{10000, 0, 0, 4, 3724, 3728},     // line length 0: 4 lines
           Case{10000, 2100, 1, 229, 2011, 2240},
           Case{0xFFFFFFFF, 1, 1, 4, 2236, 2240},  // a count past 32 bits: 4 lines
       }) {
    SCOPED_TRACE(::testing::Message() << c.time_us << " us, L " << c.line << ", mode " << int(c.mode));
    const cooled_a::A8Exposure e = cooled_a::A8ExposureOf(A8Board::kFirst, c.time_us, c.line, c.mode, 3648);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.shutter, c.shutter);
    EXPECT_EQ(e.frame, c.frame);
    EXPECT_EQ(RowsOf(e.list), (Rows{S(0x000B, uint8_t(c.shutter & 0xFF)), S(0x000C, uint8_t(c.shutter >> 8)),
                                    {0x4000, uint16_t(c.frame >> 16)}, {0x5000, uint16_t(c.frame & 0xFFFF)}}));
  }
  // 2048 - 204800 / g in 11 bits.
  EXPECT_EQ(GainCodeOf(kInverse11BitGain, 100), 0u);
  EXPECT_EQ(GainCodeOf(kInverse11BitGain, 200), 1024u);
  EXPECT_EQ(GainCodeOf(kInverse11BitGain, 1000), 1844u);
  EXPECT_EQ(GainCodeOf(kInverse11BitGain, 0), 0u);  // below unity as unity

  struct Roi {
    RoiRect in;
    uint8_t mode;
    RoiRect out;
  };
  for (const Roi& r : {
           Roi{{0, 0, 0, 0}, 0, {0, 0, 5440, 3648}},
           Roi{{10, 3, 100, 20}, 0, {8, 0, 248, 240}},          // grown right and down
           Roi{{5300, 3600, 5430, 3640}, 0, {5192, 3400, 5432, 3640}},  // grown left and up
           Roi{{10, 3, 100, 21}, 1, {8, 0, 104, 24}},           // only the grid in mode 1
       }) {
    SCOPED_TRACE(int(r.mode));
    const uint32_t w = r.mode == 0 ? 5440 : 4096, h = r.mode == 0 ? 3648 : 2160;
    EXPECT_EQ(cooled_a::A8AlignRoi(A8Board::kFirst, r.in, r.mode, w, h), r.out);
  }
}

}  // namespace
}  // namespace ostrel::models::cooled_b
