// The 5440 x 3648 arithmetic of the boards with the I/O block against the camera's
// numbers: start-up tables of both boards, line length by mode, link, depth and
// bandwidth, frame-rate bounds, exposure at 49.005 ticks a microsecond (ticks saturating
// at 32 bits, precise 0 and line length 0), gain, window, frame ring and both boards'
// packing, and the region rule.
#include <gtest/gtest.h>

#include "models/common/family_5440_io.h"
#include "models/frame/gain_codes.h"
#include "models/frame/testing/hw_rows.h"

namespace ostrel::models::cooled_b {
namespace {

using ostrel::testing::Rows;
using ostrel::testing::RowsOf;
constexpr auto S = ostrel::testing::SensorRow;
using Row = std::pair<uint16_t, uint16_t>;

// The tables are compared row by row, because the order of the writes is part of what a board's
// start-up needs, not just the set of registers.
TEST(Sensor5440Arithmetic, StartupTablesOfBothBoards) {
  const Rows s1 = RowsOf(StartupS1_5440(), 0x02BA);
  ASSERT_EQ(s1.size(), 29u);
  EXPECT_EQ(s1.front(), (Row{0x0100, 0}));
  // A sensor register is reached through 0x1000 plus its high byte, and its low byte fills the
  // upper half of the value. Only the addresses are checked on these rows; the data bytes are left
  // open.
  EXPECT_EQ(s1[1].first, 0x1000);  // sensor 0:58
  EXPECT_EQ(s1[1].second >> 8, 0x58);
  EXPECT_EQ(s1[3].first, 0x1003);  // sensor 3:12
  EXPECT_EQ(s1[26].first, 0x1006);  // sensor 6:5C
  EXPECT_EQ(s1.back(), S(0x0002, 0x00));
  const Rows s2 = RowsOf(StartupS2_5440());
  ASSERT_EQ(s2.size(), 18u);
  EXPECT_EQ(s2[7], S(0x0045, 0x04));
  EXPECT_EQ(Rows(s2.end() - 6, s2.end()), (Rows{S(0x0000, 0x02), {0xFFFF, 5}, S(0x0000, 0x00), {0xFFFF, 25},
                                                S(0x0001, 0x11), {0x0100, 0xFFFF}}));
  // The later board gets one table instead of two: 2 opening rows, the 28 sensor rows of S1
  // without its first row, the 0x0200 depth row and 17 more make the 48.
  const Rows later = RowsOf(StartupLater5440(true));
  ASSERT_EQ(later.size(), 48u);
  EXPECT_EQ(Rows(later.begin(), later.begin() + 2), (Rows{{0x0400, 3}, {0x0100, 0}}));
  EXPECT_EQ(Rows(later.begin() + 2, later.begin() + 30), Rows(s1.begin() + 1, s1.end()));  // S1's sensor writes
  EXPECT_EQ(later[30], (Row{0x0200, 1}));
  EXPECT_EQ(later[31 + 7], S(0x0045, 0x01));
  EXPECT_EQ(later.back(), S(0x0001, 0x11));  // no frames released inside the table
  EXPECT_EQ(RowsOf(StartupLater5440(false))[30], (Row{0x0200, 0}));
  const Rows mode = RowsOf(ModeList5440(2));
  ASSERT_EQ(mode.size(), 6u);
  EXPECT_EQ(mode.front().first, 0x1000);
  EXPECT_EQ(mode.front().second >> 8, 0x03);
  EXPECT_EQ(mode.back(), (Row{0x0400, 2}));
  // Mode 7 has no sensor rows of its own and takes those of mode 0, but the last row still passes
  // on the 7 as it came, so that row is left out of the comparison.
  const Rows other = RowsOf(ModeList5440(7)), zero = RowsOf(ModeList5440(0));
  EXPECT_EQ(Rows(other.begin(), other.end() - 1), Rows(zero.begin(), zero.end() - 1));  // other modes as mode 0
  EXPECT_EQ(other.back(), (Row{0x0400, 7}));
}

TEST(Sensor5440Arithmetic, LineLengthAndFrameRateBounds) {
  // base is the line length at full bandwidth and line the same stretched by 100 / percent: 367 at
  // 33 % is 36700 / 33 = 1112.
  struct Case {
    uint8_t mode;
    bool usb3, deep;
    uint8_t percent;
    uint32_t base, line;
  };
  // The stretched length is capped at 0xFFFE: 16386 at 1 % would be 1638600, far past a 16-bit
  // register.
  for (const Case& c : {Case{0, true, false, 100, 690, 690}, Case{0, true, false, 50, 690, 1380},
                        Case{0, true, true, 100, 1380, 1380}, Case{1, true, false, 100, 270, 270},
                        Case{1, true, true, 33, 367, 1112}, Case{2, true, true, 100, 220, 220},
                        Case{0, false, true, 1, 16386, 0xFFFE}, Case{1, false, false, 100, 2066, 2066},
                        Case{2, false, true, 100, 1818, 1818}, Case{5, true, false, 100, 690, 690},
                        Case{0, true, false, 0, 690, 0xFFFE}}) {  // 0 % as 1 %
    SCOPED_TRACE(::testing::Message() << int(c.mode) << " " << c.usb3 << c.deep << " " << int(c.percent));
    EXPECT_EQ(LineLengthBase5440(c.mode, c.usb3, c.deep), c.base);
    EXPECT_EQ(LineLength5440(c.base, c.percent), c.line);
  }
  EXPECT_EQ(LineLength5440(0, 100), 2u);
  // The bounds count tenths of a frame a second: 49005000 / (3728 x 690) is 19.05 frames, so the
  // upper bound is 190.
  EXPECT_EQ(PreciseMax5440(3728, 690), 190u);
  EXPECT_EQ(PreciseMin5440(690), 11u);
  EXPECT_EQ(PreciseMax5440(3728, 0), 0u);  // no line length yet
  // A zero frame or line length would put a zero in the divisor, so the upper bound answers 0 and
  // the lower bound 1.
  EXPECT_EQ(PreciseMax5440(0, 690), 0u);
  EXPECT_EQ(PreciseMin5440(0), 1u);
}

TEST(Sensor5440Arithmetic, ExposureCases) {
  const Timing5440 t{.line_length = 690, .frame_min = 3728, .precise = 190, .mode = 0};
  struct Case {
    const char* what;
    uint32_t time_us;
    Timing5440 t;
    uint32_t ticks, lines, frame, shutter;
  };
  // The first case in steps: 10000 us x 49.005 = 490050 ticks, or 710.2 lines of 690, and 709 once
  // the start offset is off. The frame is 490050000 / (690 x 190) = 3737 lines, and the shutter is
  // the rest, 3737 - 709 = 3028. When the exposure outgrows the frame, the frame becomes lines +
  // 15 and the shutter stays at 15.
  const Case cases[] = {
      {"10 ms", 10000, t, 490050, 709, 3737, 3028},
      {"1 s: longer than the frame", 1000000, t, 49005000, 71021, 71036, 15},
      {"4 us: below the start offset", 4, t, 196, 1, 3737, 3736},
      {"precise 0: the minimum frame", 10000, {.line_length = 690, .frame_min = 3728}, 490050, 709, 3728, 3019},
      {"line length 0: one line", 10000, {.frame_min = 3728, .precise = 190}, 490050, 1, 3728, 3727},
      // 49.005 ticks a microsecond pass 32 bits above 87.6 s: they saturate, never wrap.
      {"an hour", 3600000000u, t, 0xFFFFFFFFu, 255678260, 255678275, 15},
      {"binned mode 1 start offset", 10000, {.line_length = 270, .frame_min = 3713, .precise = 190, .mode = 1},
       490050, 1814, 9552, 7738},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Exposure5440 x = ExposureOf5440(c.time_us, c.t);
    EXPECT_EQ(x.ticks, c.ticks);
    // The lines come from the full tick count, not the saturated one: an hour is 176418000000
    // ticks, which is 255678260 lines of 690, while 0xFFFFFFFF / 690 would give only about 6.2
    // million.
    EXPECT_EQ(x.lines, c.lines);
    EXPECT_EQ(x.frame, c.frame);
    EXPECT_EQ(x.shutter, c.shutter);
    EXPECT_EQ(x.list.triples().size(), 11u);
  }
  // The shutter offset follows the stretched frame (3028 lines), but the readout time is taken
  // from the minimum frame of 3728 lines, not from 3737.
  const uint32_t offset = 690 * 3028;
  const uint64_t readout = 3728ull * 690;
  EXPECT_EQ(RowsOf(ExposureOf5440(10000, t).list),
            (Rows{S(0x000B, 3028 & 0xFF), S(0x000C, 3028 >> 8), {0x0500, 0}, {0x0600, 3737}, {0xEC06, 490050 >> 16},
                  {0xEC10, 490050 & 0xFFFF}, {0xEC30, offset >> 16}, {0xEC31, offset & 0xFFFF}, {0xEC24, 0},
                  {0xEC0C, uint16_t(readout >> 16)}, {0xEC25, uint16_t(readout)}}));
}

TEST(Sensor5440Arithmetic, GainCodes) {
  EXPECT_EQ(GainCodeOf(kInverse11BitGain, 100), 0u);
  // The code is 2048 - 2048 x 100 / gain: 200 % gives 2048 - 1024 = 1024, and 1600 % gives 2048 -
  // 128 = 1920, so it nears 2048 without reaching it.
  EXPECT_EQ(GainCodeOf(kInverse11BitGain, 200), 1024u);
  EXPECT_EQ(GainCodeOf(kInverse11BitGain, 0), 0u);  // below unity counts as unity: no division by zero
  EXPECT_EQ(GainCodeOf(kInverse11BitGain, 1600), 1920u);
  EXPECT_EQ(RowsOf(GainList5440(200)), (Rows{S(0x0009, 0x00), S(0x000A, 0x04)}));
}

TEST(Sensor5440Arithmetic, WindowFrameRingAndPacking) {
  // The width is written in groups of four pixels, 5440 / 4 = 1360, and the height in lines. The
  // last two rows are not zero even for a window at 0,0: they carry the start offsets of the
  // sensor row and mode.
  EXPECT_EQ(RowsOf(WindowList5440(0, 5440, 3648, 0, 0, kTB07)),
            (Rows{{0x0800, 1360}, {0x0900, 3648}, {0x0A00, 23}, {0x0B00, 41}}));
  EXPECT_EQ(RowsOf(WindowList5440(1, 2736, 1824, 16, 8, kTB08)),
            (Rows{{0x0800, 684}, {0x0900, 1824}, {0x0A00, 16}, {0x0B00, 24}}));
  EXPECT_EQ(RowsOf(WindowList5440(2, 1824, 1216, 0, 0, kTB44)).back(), (Row{0x0B00, 14}));
  struct Case {
    bool deep, later;
    uint16_t frames;
    uint32_t slot;
    Rows packing;
  };
  // A slot is the frame's bytes plus 4096: 5440 x 3648 = 19845120 gives 19849216, and two bytes a
  // pixel give 39694336. On the first board the packing is 0x0400 bytes times a count: 0x4BB4 is
  // 19380, and 19380 x 1024 is the 8-bit frame again.
  for (const Case& c : {Case{false, false, 24, 19849216, {{0x5A00, 0x0400}, {0x5C00, 0x4BB4}, {0x5E00, 0}}},
                        Case{true, false, 11, 39694336, {{0x5A00, 0x0400}, {0x5C00, 0x9768}, {0x5E00, 0}}},
                        Case{false, true, 24, 19849216, {{0x5A00, 0x1405}, {0x5C00, 0x5580}}},
                        Case{true, true, 11, 39694336, {{0x5A00, 0x280A}, {0x5C00, 0x9CC0}}}}) {
    SCOPED_TRACE(::testing::Message() << c.deep << c.later);
    const Ddr5440 ddr = ConfigDdrOf5440(5440, 3648, c.deep, false, c.later);
    EXPECT_EQ(ddr.frames, c.frames);
    const uint32_t total = c.frames * c.slot;
    EXPECT_EQ(RowsOf(ddr.ring), (Rows{{0xB600, c.frames},
                                      {0xB800, uint16_t(c.slot & 0xFFF8)},
                                      {0xBA00, uint16_t(c.slot >> 16)},
                                      {0xBC00, uint16_t(total)},
                                      {0xBE00, uint16_t(total >> 16)}}));
    EXPECT_EQ(RowsOf(ddr.packing), c.packing);
  }
  EXPECT_EQ(RowsOf(ConfigDdrOf5440(5440, 3648, false, true, false).ring).front(), (Row{0xB600, 0}));  // real time
}

TEST(Sensor5440Arithmetic, RegionRule) {
  struct Case {
    RoiRect in;
    uint8_t mode;
    RoiRect out;
  };
  // An empty rectangle means the full frame of the mode. A region that is too small grows to 256 x
  // 32: at the right edge it can only grow to the left, 5440 - 256 = 5184, and at the top it grows
  // downwards.
  for (const Case& c : {Case{{0, 0, 0, 0}, 0, {0, 0, 5440, 3648}}, Case{{0, 0, 0, 0}, 2, {0, 0, 1824, 1216}},
                        Case{{5340, 100, 5440, 200}, 0, {5184, 100, 5440, 200}},  // 100 wide at the right edge
                        Case{{16, 0, 400, 10}, 1, {16, 0, 400, 32}}}) {          // 10 high at the top
    EXPECT_EQ(AlignRoi5440(c.in, c.mode), c.out) << c.in.left << " mode " << int(c.mode);
  }
}

}  // namespace
}  // namespace ostrel::models::cooled_b
