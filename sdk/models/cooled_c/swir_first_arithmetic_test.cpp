// The first-generation short-wave infrared camera's arithmetic on both boards: line
// lengths by speed level, link, depth and resolution; exposure lines at 50 MHz over
// L + 4 (old board) or of t - 8 at 74.25 MHz (new board), the frame of the window + 46
// and its stretch; the exposure lists of both boards; the window without the register
// hold; the region rule with its 32 lines; the depth rows with the board's 0x193C.
#include "models/cooled_c/swir_first.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "models/cooled_c/hw_rows_test_support.h"

namespace ostrel::models::cooled_c {
namespace {

using testing::Rows;
using testing::RowsOf;

// A sensor register write goes to the camera as one pair: S is 0x1000 plus the register's high
// byte, V packs the low byte above the data byte. Sensor address 0x0441 with data 0x02 becomes
// {0x1004, 0x4102}, so values wider than a byte need one row per byte.
constexpr uint16_t S(uint16_t address) { return uint16_t(0x1000 + (address >> 8)); }
constexpr uint16_t V(uint16_t address, uint8_t data) { return uint16_t((address & 0xFF) << 8 | data); }

TEST(SwirFirstArithmetic, LineLengthsBySpeedLevelBoardLinkDepthAndResolution) {
  struct Case {
    uint16_t level;
    bool new_board, usb3, deep, binned;
    uint32_t line;
  };
  // The new board over USB 3 in 8 bits halves its length with each level: 2064, 1032, 516. The old
  // board does not follow that rule, going from 938 at level 0 to 350 at level 2, so its lengths
  // cannot be derived by shifting. Level 5 must give the same 516 as level 2.
  const Case cases[] = {
      {0, true, true, false, false, 2064},   {0, true, true, true, false, 3880},
      {0, true, false, false, false, 11144}, {0, true, false, false, true, 2800},
      {0, false, true, false, false, 938},   {0, false, true, true, false, 1552},
      {0, false, false, false, false, 3880}, {0, false, false, false, true, 2230},
      {1, true, true, false, false, 1032},   {1, true, false, false, true, 1400},
      {1, false, true, true, false, 932},    {1, false, false, false, false, 2586},
      {2, true, true, false, false, 516},    {2, true, true, true, false, 970},
      {2, false, true, false, false, 350},   {2, false, false, false, true, 1026},
      // USB 2 doubles in high depth; USB 3 has its own column.
      {2, true, false, true, false, 5572},   {0, false, false, true, true, 4460},
      {1, true, true, true, true, 1940},
      // Past level 2 the level-2 row.
      {5, true, true, false, false, 516},    {0xFFFF, false, false, true, false, 3880},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << (c.new_board ? " new" : " old") << (c.usb3 ? " usb3" : " usb2")
                                      << (c.deep ? " deep" : " 8 bits") << (c.binned ? " binned" : ""));
    EXPECT_EQ(SwirFirstLineLength(c.level, c.new_board, c.usb3, c.deep, c.binned), c.line);
  }
}

TEST(SwirFirstArithmetic, ExposureLinesFrameAndShutterOnBothBoards) {
  // Times are in microseconds. The height is the window as it is read, so a binned case passes 512
  // and not 1024.
  struct Case {
    const char* name;
    uint32_t time, line, height;
    bool binned, new_board;
    uint32_t lines, vmax, shutter, readout;
    bool fits;
  };
  // Old board: 1000 * 50 / (938 + 4) gives 53 whole lines, the frame is 1024 + 46 = 1070 and the
  // shutter 1070 - 53 = 1017. New board: 9992 * 74.25 / 2064 gives 359, shutter 711. Binned, the
  // frame is 512 + 46 = 558 while the readout still counts 2 * 512 + 46. At 1055 lines the
  // stretched frame equals the plain 1070, yet the exposure already counts as not fitting, so the
  // limit is strict.
  const Case cases[] = {
      {"old board, 1000 us at 938", 1000, 938, 1024, false, false, 53, 1070, 1017, 1070, true},
      {"new board, 10 ms at 2064", 10000, 2064, 1024, false, true, 359, 1070, 711, 1070, true},
      {"new board binned: the readout counts 1070", 10000, 2064, 512, true, true, 359, 558, 199, 1070, true},
      {"longer than the frame: lines + 15", 100000, 516, 1024, false, true, 14388, 14403, 15, 1070, false},
      {"reaching the frame less 15", 7340, 516, 1024, false, true, 1055, 1070, 15, 1070, false},
      {"no lines: shutter 15, fitting", 0, 938, 1024, false, false, 0, 1070, 15, 1070, true},
      {"8 us or less on the new board: none, never a wrapped t - 8", 5, 516, 1024, false, true, 0, 1070, 15, 1070,
       true},
      {"line length 0 on the new board: no lines", 10000, 0, 1024, false, true, 0, 1070, 15, 1070, true},
      {"line length 0 on the old board: over 4", 1000, 0, 1024, false, false, 12500, 12515, 15, 1070, false},
      {"past 32 bits: none", 0xFFFFFFFFu, 0, 1024, false, false, 0, 1070, 15, 1070, true},
      {"from 0xFFFFFFF0 lines the frame is 0xFFFFFFFF", 0xFFFFFFFFu, 46, 1024, false, false, 0xFFFFFFFFu,
       0xFFFFFFFFu, 15, 1070, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SwirFirstExposure e = SwirFirstExposureOf(c.time, c.line, c.height, c.binned, c.new_board);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.vmax, c.vmax);
    EXPECT_EQ(e.shutter, c.shutter);
    EXPECT_EQ(e.readout, c.readout);
    EXPECT_EQ(e.fits, c.fits);
  }
  // The trigger block's ticks of t - 8 and of the readout at 50 a microsecond.
  const SwirFirstExposure e = SwirFirstExposureOf(10000, 2064, 1024, false, true);
  // (10000 - 8) us * 50 ticks = 499600.
  EXPECT_EQ(e.expo_ticks, 499600u);
  // 1070 readout lines of 2064 clocks at 74.25 MHz, turned into ticks of 50 MHz: 1070 * 2064 * 50
  // / 74.25 = 1487191.9, cut to the whole tick.
  EXPECT_EQ(e.readout_ticks, 1487191u);
  // A time under the 8 us offset must give zero ticks; an unsigned 5 - 8 would wrap to a huge
  // count.
  EXPECT_EQ(SwirFirstExposureOf(5, 516, 1024, false, true).expo_ticks, 0u);
}

TEST(SwirFirstArithmetic, ExposureListsOfBothBoards) {
  // The fields are filled by hand, so the list is checked apart from the arithmetic. The bytes
  // differ from one another, so a swapped byte or half-word shows: the old board splits 0x012345
  // into 0x0001 and 0x2345, the new one into 0x45, 0x23, 0x01, low byte first.
  SwirFirstExposure e;
  e.vmax = 0x012345;
  e.shutter = 0x0203;
  e.fits = true;
  e.expo_ticks = 0x00123456;
  e.readout_ticks = 0x00020001;
  // The old board: shutter in the hold, the frame in 0xAE00 / 0xAC00, fits whatever the
  // anti-shutter switch.
  EXPECT_EQ(RowsOf(SwirFirstExposureList(e, false, false)),
            (Rows{{S(0x0234), V(0x0234, 1)}, {S(0x0440), V(0x0440, 0x03)}, {S(0x0441), V(0x0441, 0x02)},
                  {S(0x0442), V(0x0442, 0)}, {0xAE00, 0x0001}, {0xAC00, 0x2345}, {S(0x0234), V(0x0234, 0)},
                  {0x7E00, 1}}));
  // The new board: the sensor's frame length, fits only with anti-shutter, the ticks, no
  // frame period.
  const Rows new_board{{S(0x0234), V(0x0234, 1)}, {S(0x0440), V(0x0440, 0x03)}, {S(0x0441), V(0x0441, 0x02)},
                       {S(0x0442), V(0x0442, 0)},  {S(0x02D4), V(0x02D4, 0x45)}, {S(0x02D5), V(0x02D5, 0x23)},
                       {S(0x02D6), V(0x02D6, 0x01)}, {S(0x0234), V(0x0234, 0)},  {0x7E00, 0},
                       {0xEC05, 0x0012},            {0xEC06, 0x3456},            {0xEC26, 400},
                       {0xEC24, 0x0002},            {0xEC25, 0x0001}};
  EXPECT_EQ(RowsOf(SwirFirstExposureList(e, true, false)), new_board);
  Rows anti = new_board;
  // Row 8 is the 0x7E00 row, the only one the anti-shutter switch may change; a row added before
  // it would shift this index.
  anti[8] = {0x7E00, 1};
  EXPECT_EQ(RowsOf(SwirFirstExposureList(e, true, true)), anti);
  // On the new board 0x7E00 needs both the switch and a fitting exposure, so with fits cleared the
  // list is again the one without anti-shutter.
  e.fits = false;
  EXPECT_EQ(RowsOf(SwirFirstExposureList(e, true, true)), new_board);
  // The old board follows fits alone: the switch is on here and 0x7E00 is still 0.
  EXPECT_EQ(RowsOf(SwirFirstExposureList(e, false, true)).back(), (std::pair<uint16_t, uint16_t>{0x7E00, 0}));
}

TEST(SwirFirstArithmetic, WindowWithoutTheRegisterHoldAndTheBinnedCameraWindow) {
  EXPECT_EQ(RowsOf(SwirFirstWindowList(256, 128, 64, 0x123, false)),
            (Rows{{S(0x0320), V(0x0320, 0)},
                  {S(0x0321), V(0x0321, 0)},
                  {S(0x0322), V(0x0322, 0x23)},
                  {S(0x0323), V(0x0323, 0x01)},
                  {S(0x0324), V(0x0324, 0x66)},
                  {S(0x0325), V(0x0325, 0x05)},
                  {S(0x0326), V(0x0326, 136)},
                  {S(0x0327), V(0x0327, 0)},
                  {0xA200, 64},
                  {0xA400, 128},
                  {0xA600, 16 + 24},
                  {0xA800, 22}}));
  // Binned, no sensor row is sent, so the camera applies the top itself: 4 + 18 = 22 in 0xA800.
  // The left edge is 8 / 4 + 14 = 16.
  EXPECT_EQ(RowsOf(SwirFirstWindowList(640, 512, 8, 4, true)),
            (Rows{{0xA200, 160}, {0xA400, 512}, {0xA600, 2 + 14}, {0xA800, 4 + 18}}));
}

TEST(SwirFirstArithmetic, RegionsAreAtLeast32Lines) {
  struct Case {
    RoiRect in;
    SwirSize size;
    RoiRect out;
  };
  // A short region keeps its top and grows downwards: 5 to 9 becomes 5 to 37. From 1000 that would
  // end at 1032, past the 1024 lines, so the bottom 1010 is kept and the top becomes 1010 - 32 =
  // 978. Width has a minimum too, 3 to 20 becoming 0 to 128, and an all-zero region means the full
  // frame.
  const Case cases[] = {
      {{0, 0, 200, 10}, {1280, 1024}, {0, 0, 200, 32}},
      {{3, 5, 20, 9}, {1280, 1024}, {0, 5, 128, 37}},
      // Near the bottom edge the top moves up.
      {{0, 1000, 128, 1010}, {1280, 1024}, {0, 978, 128, 1010}},
      {{0, 0, 0, 0}, {1280, 1024}, {0, 0, 1280, 1024}},
      {{0, 0, 0, 0}, {640, 512}, {0, 0, 640, 512}},
      // Edges outside the frame are taken at its border.
      {{-40, -8, 5000, 9000}, {640, 512}, {0, 0, 640, 512}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom);
    EXPECT_EQ(SwirAlignRoi(c.in, c.size, 8, 32), c.out);
  }
}

TEST(SwirFirstArithmetic, DepthRowsAndTheClosingTable) {
  // The first argument is the depth and picks the first five rows; the second is the board and
  // picks 0x193C alone, 0xF0 on the old board and 0xC0 on the new.
  EXPECT_EQ(RowsOf(SwirFirstDepthRows(true, false)),
            (Rows{{S(0x0400), V(0x0400, 0x25)}, {S(0x0630), V(0x0630, 0x01)}, {S(0x126A), V(0x126A, 0x40)},
                  {S(0x126C), V(0x126C, 0x82)}, {S(0x1978), V(0x1978, 0x26)}, {S(0x193C), V(0x193C, 0xF0)}}));
  EXPECT_EQ(RowsOf(SwirFirstDepthRows(false, true)),
            (Rows{{S(0x0400), V(0x0400, 0x45)}, {S(0x0630), V(0x0630, 0x02)}, {S(0x126A), V(0x126A, 0x70)},
                  {S(0x126C), V(0x126C, 0xBA)}, {S(0x1978), V(0x1978, 0x3E)}, {S(0x193C), V(0x193C, 0xC0)}}));
  const Rows closing = RowsOf(SwirFirstClosingList());
  // An assertion that ends the test, because the fixed indexes below would read past a shorter
  // list.
  ASSERT_EQ(closing.size(), 17u);
  EXPECT_EQ(closing.front(), (std::pair<uint16_t, uint16_t>{S(0x02DC), V(0x02DC, 0)}));
  EXPECT_EQ(closing[10], (std::pair<uint16_t, uint16_t>{S(0x07C0), V(0x07C0, 0)}));
  EXPECT_EQ(closing[14], (std::pair<uint16_t, uint16_t>{S(0x0788), V(0x0788, 0x31)}));
  // The pause has to stand between the last sensor row and the 0xEE00 write that ends the table.
  EXPECT_EQ(closing[15], (std::pair<uint16_t, uint16_t>{0xFFFF, 30}));  // 30 ms
  EXPECT_EQ(closing[16], (std::pair<uint16_t, uint16_t>{0xEE00, 1}));
}

}  // namespace
}  // namespace ostrel::models::cooled_c
