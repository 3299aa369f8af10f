// The 4128 x 2808 later-board (I/O block) arithmetic against the camera's numbers: line
// length by level, link, mode and depth, the sensor's line value, exposure into lines,
// frame length, shutter and I/O timing, gain code, the window tables and the region
// rule.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "models/common/family_4128_io.h"
#include "models/frame/testing/hw_rows.h"

namespace ostrel::models::cooled_b {
namespace {

using ostrel::testing::Rows;
using ostrel::testing::RowsOf;

// The cases mix links, depths and levels so that a swapped table axis shows up, and the last two
// go past the ends of the table. Mode 7 must read mode 3's column, and level 5 must read level 2's
// row rather than run outside the array.
TEST(Sensor4128IoArithmetic, LineLengthByLevelLinkModeAndDepth) {
  struct Case {
    uint16_t level;
    uint8_t mode;
    bool deep, usb3;
    uint32_t line;
  };
  for (const Case& c : {Case{0, 0, false, true, 3600}, Case{0, 0, true, true, 7200}, Case{0, 0, true, false, 63000},
                        Case{0, 1, false, false, 25500}, Case{1, 1, true, false, 33600}, Case{1, 2, true, true, 1100},
                        Case{2, 2, true, false, 6600}, Case{2, 3, true, true, 458}, Case{2, 3, false, false, 1500},
                        Case{0, 7, true, false, 6400},   // above mode 3: mode 3's column
                        Case{5, 0, false, true, 1080}}) {  // above level 2: the fastest
    EXPECT_EQ(LineLength4128(c.level, c.mode, c.deep, c.usb3), c.line)
        << c.level << " " << int(c.mode) << " " << c.deep << " " << c.usb3;
  }
  // The line length passed in must not matter in modes 0, 1 and 3, where the value is fixed: 458
  // goes in and 1080 or 540 comes out, by depth. Mode 2 hands its argument back unchanged.
  EXPECT_EQ(SensorLine4128(0, true, 7200), 2500u);
  EXPECT_EQ(SensorLine4128(1, false, 3600), 1280u);
  EXPECT_EQ(SensorLine4128(3, true, 458), 1080u);
  EXPECT_EQ(SensorLine4128(3, false, 458), 540u);
  EXPECT_EQ(SensorLine4128(2, false, 2200), 2200u);
  // 1280 is 0x0500, so each register pair takes 0x00 and then 0x05, low byte first. The camera's
  // own line length goes out before the hold opens and stays one 16-bit value.
  const Rows rows = RowsOf(SpeedList4128(3600, 1280));
  EXPECT_EQ(rows, (Rows{{0x0700, 3600}, {0x302B, 1}, {0x3084, 0x00}, {0x3085, 0x05}, {0x3086, 0x00}, {0x3087, 0x05},
                        {0x30AC, 0x00}, {0x30AD, 0x05}, {0x302B, 0}}));
}

// Checks the numbers of each exposure first, then rebuilds the whole register list from them, so a
// wrong split into words fails apart from wrong arithmetic.
TEST(Sensor4128IoArithmetic, ExposureToLinesFrameLengthAndIoTiming) {
  struct Case {
    uint32_t time_us, line_length;
    uint8_t mode;
    uint32_t height;
    uint32_t lines, frame, shutter, rows;
  };
  // 10000 us is 480000 ticks; over 3600 that is 133.3, so 133 lines, while 368000 us gives 4906.7
  // and rounds up to 4907. The mode 0 frame is 1404 rows + 75 = 1479 and the shutter is 1479 - 133
  // = 1346. Once the lines no longer fit, the frame stretches to lines plus the margin: 4907 + 5 =
  // 4912.
  const Case cases[] = {
      {10000, 3600, 0, 2808, 133, 1479, 1346, 1404},
      {10000, 0, 0, 2808, 4, 1479, 1475, 1404},        // no line length yet: the minimum
      {10, 3600, 0, 2808, 4, 1479, 1475, 1404},        // shorter than 4 lines
      {368000, 3600, 0, 2808, 4907, 4912, 5, 1404},    // longer than the frame
      {10000, 2200, 2, 1080, 218, 1252, 1034, 1080},
      {10000, 1400, 3, 720, 343, 1200, 857, 1200},
      {200000, 1400, 3, 720, 6857, 6864, 7, 1200},     // mode 3's margin of 7
      {10000, 3600, 1, 2160, 133, 1155, 1022, 1080},
      // 1000 s: the 48-bit tick count holds it whole.
      {1000000000, 3600, 0, 2808, 13333333, 13333338, 5, 1404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.time_us << " L " << c.line_length << " mode " << int(c.mode));
    const Exposure4128 x = ExposureOf4128(c.time_us, c.line_length, c.mode, c.height);
    // The 1000 s case makes 48000000000 ticks, which needs more than 32 bits: its top word,
    // expected in 0xEC05, is 11.
    EXPECT_EQ(x.ticks, uint64_t(c.time_us) * 48);
    EXPECT_EQ(x.lines, c.lines);
    EXPECT_EQ(x.frame, c.frame);
    EXPECT_EQ(x.shutter, c.shutter);
    EXPECT_EQ(x.rows, c.rows);
    const Rows rows = RowsOf(x.list);
    // An assertion, not an expectation: a list of another length ends the test before its rows are
    // compared.
    ASSERT_EQ(rows.size(), 19u);
    // Both products are taken in 64 bits because the readout is shifted right by 32 below, which
    // is undefined on a 32-bit value. For the first case they are 3600 x 1346 = 4845600 and 3600 x
    // 1404 = 5054400.
    const uint64_t shutter_ticks = uint64_t(c.line_length) * c.shutter;
    const uint64_t readout = uint64_t(c.line_length) * c.rows;
    // Order counts here as well as content. The sensor takes its shutter in bytes, low first,
    // inside the 0x302B hold, while the camera takes 16-bit words, high first. With a line length
    // of 0 both products, and so their five words, are 0.
    EXPECT_EQ(rows, (Rows{{0x302B, 1},
                          {0x302C, c.shutter & 0xFF},
                          {0x302D, (c.shutter >> 8) & 0xFF},
                          {0x302B, 0},
                          {0x0500, c.frame >> 16},
                          {0x0600, c.frame & 0xFFFF},
                          {0xEC05, uint16_t(x.ticks >> 32)},
                          {0xEC06, uint16_t(x.ticks >> 16)},
                          {0xEC10, uint16_t(x.ticks)},
                          {0xEC30, uint16_t(shutter_ticks >> 16)},
                          {0xEC31, uint16_t(shutter_ticks)},
                          {0xEC24, uint16_t(readout >> 32)},
                          {0xEC0C, uint16_t(readout >> 16)},
                          {0xEC25, uint16_t(readout)},
                          {0xEC62, c.lines >> 16},
                          {0xEC63, c.lines & 0xFFFF},
                          {0xEC64, c.shutter >> 16},
                          {0xEC65, c.shutter & 0xFFFF},
                          {0xEC66, c.rows}}));
    // The sensor rows go to the sensor, the rest to the camera.
    for (size_t i = 0; i < x.list.triples().size(); ++i)
      EXPECT_EQ(x.list.triples()[i].target, i < 4 ? kTargetSensor20 : kTargetFpga) << i;
  }
  // Lines past 32 bits count as none: the minimum, never a wrapped short exposure.
  const Exposure4128 past = ExposureOf4128(4000000000u, 1, 0, 2808);
  // 4000000000 us is 192000000000 ticks, and with one tick per line that many lines do not fit in
  // 32 bits.
  EXPECT_EQ(past.lines, 4u);
}

// At 200 % the code is (1 - 0.5) x 2048 = 1024; at 5000 % it is 0.98 x 2048 = 2007.04, cut to
// 2007. The code approaches 2048 without reaching it, so large gains lie close together.
TEST(Sensor4128IoArithmetic, GainCodeInsideTheHold) {
  for (const auto& [gain, code] : {std::pair<uint32_t, uint16_t>{100, 0}, {200, 1024}, {5000, 2007}, {16000, 2035},
                                   {50, 0}, {0, 0}}) {  // below unity as unity, never a negative code
    SCOPED_TRACE(gain);
    // 2007 is 0x07D7, so 0x300A gets 0xD7 and 0x300B gets 0x07 while the hold is set.
    EXPECT_EQ(RowsOf(GainList4128(gain), kTargetSensor20),
              (Rows{{0x302B, 1}, {0x300A, code & 0xFF}, {0x300B, code >> 8}, {0x302B, 0}}));
  }
}

// Mode 0 is compared as a whole table; modes 1 and 2 are sampled at the rows that depend on the
// window, with offsets that are not zero so that a dropped term is noticed.
TEST(Sensor4128IoArithmetic, WindowTablesByMode) {
  // Mode 0, full frame, the monochrome row.
  EXPECT_EQ(RowsOf(WindowList4128(4128, 2808, 0, 0, 0, 10)),
            (Rows{{0x3034, 0},    {0x3035, 1},    {0x3036, 0x30},  {0x3037, 0x00}, {0x3038, 0xA8}, {0x3039, 0x10},
                  {0x30DD, 1},    {0x30E0, 1},    {0x30E1, 0},     {0x30DE, 0},    {0x30DF, 0},    {0x30E2, 0},
                  {0x312F, 8},    {0x3130, 0x2E}, {0x3131, 0x0B},  {0x3132, 0x26}, {0x3133, 0x0B}, {0x0800, 1032},
                  {0x0900, 2808}, {0x0A00, 2},    {0x0B00, 14}}));
  // Mode 1, a window 200 columns from the right and 40 rows down, the colour row.
  const Rows mode1 = RowsOf(WindowList4128(1024, 512, 200, 40, 1, 11));
  // The size is asserted first because the lines below index into the list.
  ASSERT_EQ(mode1.size(), 21u);
  EXPECT_EQ(mode1[2], (std::pair<uint16_t, uint16_t>{0x3036, 248}));
  // 1024 + 200 + 128 is 1352, or 0x0548: low byte 0x48 here and high byte 0x05 in the next row.
  EXPECT_EQ(mode1[4], (std::pair<uint16_t, uint16_t>{0x3038, (1024 + 200 + 128) & 0xFF}));
  EXPECT_EQ(mode1[5], (std::pair<uint16_t, uint16_t>{0x3039, (1024 + 200 + 128) >> 8}));
  EXPECT_EQ(mode1[7], (std::pair<uint16_t, uint16_t>{0x30E0, 10}));
  // The division binds tighter than the mask: (2160 - 512) / 4 is 412, or 0x019C, so this row
  // holds 0x9C and the next one 0x01.
  EXPECT_EQ(mode1[9], (std::pair<uint16_t, uint16_t>{0x30DE, (2160 - 512) / 4 & 0xFF}));
  EXPECT_EQ(mode1[10], (std::pair<uint16_t, uint16_t>{0x30DF, ((2160 - 512) / 4) >> 8}));
  EXPECT_EQ(mode1[13], (std::pair<uint16_t, uint16_t>{0x3130, (512 + 24) & 0xFF}));
  EXPECT_EQ(mode1[15], (std::pair<uint16_t, uint16_t>{0x3132, (512 + 16) & 0xFF}));
  // In mode 1 the last row is the plain base 11: neither the 4 of mode 0 nor the 40 rows of the
  // window's top are added.
  EXPECT_EQ((Rows{mode1.end() - 2, mode1.end()}), (Rows{{0x0A00, 7}, {0x0B00, 11}}));
  // Mode 2: 20 triples, only the low byte of h + 16.
  const Rows mode2 = RowsOf(WindowList4128(2048, 1080, 64, 20, 2, 10));
  ASSERT_EQ(mode2.size(), 20u);
  EXPECT_EQ(mode2[1], (std::pair<uint16_t, uint16_t>{0x3035, 0}));
  EXPECT_EQ(mode2[2], (std::pair<uint16_t, uint16_t>{0x3036, 64}));
  // The same 10 comes from a top of 20 here and from a top of 40 in mode 1, so the divisor depends
  // on the mode.
  EXPECT_EQ(mode2[7], (std::pair<uint16_t, uint16_t>{0x30E0, 10}));
  EXPECT_EQ(mode2[11], (std::pair<uint16_t, uint16_t>{0x30E2, 3}));
  EXPECT_EQ(mode2[12], (std::pair<uint16_t, uint16_t>{0x312F, 4}));
  // 1096 is 0x0448 and only 0x48 is sent, with no row for the high byte; that is why this table is
  // one triple shorter than mode 1's.
  EXPECT_EQ(mode2[15], (std::pair<uint16_t, uint16_t>{0x3132, (1080 + 16) & 0xFF}));
  EXPECT_EQ((Rows{mode2.end() - 2, mode2.end()}), (Rows{{0x0A00, 64 / 4 + 8}, {0x0B00, 10}}));
  // Mode 3 programs only the camera's window; above mode 3 nothing.
  EXPECT_EQ(RowsOf(WindowList4128(1360, 720, 0, 0, 3, 10)), (Rows{{0x0800, 340}, {0x0900, 720}, {0x0A00, 4}, {0x0B00, 10}}));
  // Here the window's position reaches the camera: 32 / 4 + 4 = 12 for the columns, and base 11
  // plus top 8 = 19 for the rows.
  EXPECT_EQ(RowsOf(WindowList4128(1360, 720, 32, 8, 3, 11)), (Rows{{0x0800, 340}, {0x0900, 720}, {0x0A00, 12}, {0x0B00, 19}}));
  EXPECT_TRUE(WindowList4128(1360, 720, 0, 0, 4, 10).triples().empty());
}

// The 10 x 10 region starts at 100, 10, snaps down to 96, 8 and grows to 128 x 64, ending at 224,
// 72. At the lower right corner there is no room to grow that way, so the right and bottom edges
// stay and the start moves back to 4128 - 128 = 4000 and 2808 - 64 = 2744. The last case is
// already on the grid and must come back unchanged.
TEST(Sensor4128IoArithmetic, RegionRule) {
  struct Case {
    RoiRect in;
    uint8_t mode;
    RoiRect out;
  };
  for (const Case& c : {Case{{100, 10, 110, 20}, 0, {96, 8, 224, 72}},
                        Case{{0, 0, 0, 0}, 0, {0, 0, 4128, 2808}},
                        Case{{0, 0, 0, 0}, 3, {0, 0, 1360, 720}},
                        Case{{4100, 2800, 4128, 2808}, 0, {4000, 2744, 4128, 2808}},  // grown to the left and up
                        Case{{16, 4, 1040, 516}, 1, {16, 4, 1040, 516}}}) {
    // The edges are compared as vectors, so a failure prints all four at once.
    const RoiRect r = AlignRoi4128(c.in, c.mode);
    EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}),
              (std::vector<int32_t>{c.out.left, c.out.top, c.out.right, c.out.bottom}))
        << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom;
  }
}

}  // namespace
}  // namespace ostrel::models::cooled_b
