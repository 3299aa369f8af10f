// CModel1330, CModel13C1 and CModel11E4, the colour 0x294A cameras with the FPGA's
// readout modes: their arithmetic against the cameras' numbers (exposure with the
// long-exposure pair, the frame cap, a zero line length and lines past 32 bits; gain with
// its 160-times cap and floor; line lengths; 13C1's transfer blocks; the settle waits;
// the tables; windows and crop codes by member and version; regions), then the driver on
// the six records' simulated cameras: open with the version byte and word (a wrong chip
// id times out with no write), start at every mode and depth with stamped frames, exposure,
// gain, speed, depth, region, the still switch, 13C1's trigger, the board thermometer and
// stop. These cameras have no frame-rate control: no precise value reaches their
// arithmetic.
#include "models/uncooled_b/model_1330.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/uncooled_sim_test.h"

namespace ostrel::models::uncooled_b {
namespace {

using camsim::OpKind;
using uncooled_a::Timing294a;
using uncooled_a::testing::ExpectRect;
using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;
using Values = std::vector<uint32_t>;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Model1330Arithmetic, ExposureCountsBackLongExposesAndCaps) {
  // Inputs are t in microseconds, l the line length in clocks and h the window height. The first
  // row in numbers: 1000 x 54 + 1950 = 55950, over 3900 gives 14 lines; the base frame is 2808 / 2
  // + 100 = 1504, and the shutter counts back from it, 1504 - 14 = 1490.
  const struct {
    const char* name;
    const Row1330* row;
    uint32_t t, l;
    uint8_t mode;
    uint32_t h;
    // Order of the wanted values: exposure lines, frame length V, shutter start S, and whether the
    // long-exposure pair is used. 90000 lines come out as {90000, 90, 8, true} on 1330 but as
    // {90000, 90008, 8, false} on 13C1, which only lengthens the frame.
    Timing294a want;
  } cases[] = {
      {"1000 us at L 3900, mode 0", &kCModel1330, 1000, 3900, 0, 2808, {14, 1504, 1490, false}},
      {"line length 0: one line", &kCModel1330, 1000, 0, 0, 2808, {1, 1504, 1503, false}},
      {"0 us: one line", &kCModel1330, 0, 3900, 0, 2808, {1, 1504, 1503, false}},
      {"lines past 32 bits: one line",
       &kCModel1330,
       0xFFFFFFFFu,
       1,
       0,
       2808,
       {1, 1504, 1503, false}},
      {"2 s at L 1200: the long exposure",
       &kCModel1330,
       2000000,
       1200,
       0,
       2808,
       {90000, 90, 8, true}},
      {"0xFFFF lines: still the count-back, V held",
       &kCModel1330,
       0xFFFF,
       54,
       0,
       2808,
       {0xFFFF, 0xFFFF, 8, false}},
      {"the last count-back line", &kCModel1330, 1495, 54, 0, 2808, {1495, 1504, 9, false}},
      {"V = lines + 8 from there", &kCModel1330, 1496, 54, 0, 2808, {1496, 1504, 8, false}},
      {"mode 5 counts from H + 100", &kCModel1330, 100, 54, 5, 1404, {100, 1504, 1404, false}},
      {"the binned modes from 1200", &kCModel1330, 100, 54, 3, 1080, {100, 1200, 1100, false}},
      {"11E4 mode 0 from 2778 / 2 + 100", &kCModel11E4, 100, 54, 0, 2778, {100, 1489, 1389, false}},
      {"13C1: no long exposure", &kCModel13C1, 2000000, 1200, 0, 2808, {90000, 90008, 8, false}},
      {"13C1: line length 0", &kCModel13C1, 1000, 0, 0, 2808, {1, 1504, 1503, false}},
      {"13C1: V saturated at 32 bits",
       &kCModel13C1,
       0xFFFFFFFFu,
       54,
       0,
       2808,
       {0xFFFFFFFFu, 0xFFFFFFFFu, 8, false}},
  };
  // The rows around 1495 lines pin the margin: 1504 - 1495 leaves S at 9, while 1496 + 8 is just
  // 1504, so S reaches its floor of 8. From there on V has to grow with the lines.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exposure1330(*c.row, c.t, c.l, c.mode, c.h), c.want);
  }
  // The shutter goes out low byte first between the two hold writes to 0x302B, and the 0x300E /
  // 0x300F pair is cleared in the same list.
  EXPECT_EQ(
      PairsOf(Shutter13C1(0x1234)),
      (Pairs{{0x302B, 1}, {0x302C, 0x34}, {0x302D, 0x12}, {0x300E, 0}, {0x300F, 0}, {0x302B, 0}}));
}

// Gains of 20 and 40 times share the code 1843 and differ only in the coarse step, since each step
// halves what the fine code must supply: 20 / 2 = 40 / 4 = 10. The codes fit 2048 x (1 - 1 / 10) =
// 1843 and, for 160 / 8 = 20, 2048 x (1 - 1 / 20) = 1945 = 0x799.
TEST(Model1330Arithmetic, GainStepsCodesCapAndFloor) {
  const struct {
    uint32_t gain;
    // The fine code split into its low byte (0x300A) and high bits (0x300B), then the coarse step
    // (0x3012).
    uint32_t low, high, step;
  } cases[] = {
      {100, 0, 0, 0},
      {2000, 1843 & 0xFF, 1843 >> 8, 1},
      {16000, 0x99, 0x07, 3},
      {20000, 0x99, 0x07, 3},  // capped at 160 times
      {0, 0, 0, 0},
      {50, 0, 0, 0},  // below 100 %: 100 %
      {4000, 1843 & 0xFF, 1843 >> 8, 2},
  };
  // The whole list is compared, order included: the hold must open before the three gain registers
  // and close after them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(
        PairsOf(GainList1330(c.gain)),
        (Pairs{{0x302B, 1}, {0x300A, c.low}, {0x300B, c.high}, {0x3012, c.step}, {0x302B, 0}}));
  }
}

// Covers three tables and one piece of block arithmetic; the lookups are probed at both
// out-of-range ends, a level of 9 and a mode of 7, because neither index is rejected.
TEST(Model1330Arithmetic, LineLengthsTransferBlocksAndSettleWaits) {
  const struct {
    uint16_t level;
    bool usb3;
    uint8_t mode;
    bool deep;
    uint32_t want;
  } lines[] = {
      {0, true, 0, false, 3900},   {0, true, 0, true, 7800}, {0, true, 5, true, 7800},
      {0, true, 1, false, 2480},   {0, true, 3, true, 2400}, {0, false, 3, true, 18000},
      {1, false, 4, true, 3840},   {2, true, 4, false, 520}, {2, false, 1, true, 25800},
      {9, true, 2, false, 1200},    // past level 2: level 2
      {0, false, 7, false, 39600},  // past mode 5: mode 0's column
  };
  for (const auto& c : lines) {
    SCOPED_TRACE(::testing::Message()
                 << "level " << c.level << " usb3 " << c.usb3 << " mode " << int(c.mode));
    // An out-of-range mode falls back to the column of mode 0, not to the last one: mode 7 on USB
    // 2 gives 39600, the full-frame value.
    EXPECT_EQ(LineLength1330(c.level, c.usb3, c.mode, c.deep), c.want);
  }
  // 3712 at 8 bits: 3 blocks and 640 pixels = 40 units; deep 7 blocks and 128 pixels.
  EXPECT_EQ(PairsOf(TransferBlocks13C1(3712, 2808, false)),
            (Pairs{{0x5A00, 0x2803}, {0x5C00, 11232}, {0x5E00, 0}}));
  // Deep pixels take two bytes: 7424 bytes are 7 blocks and 256 bytes, or 16 units, hence 0x1007.
  // The rest counts as an eighth block in the total, 2808 x 8 = 22464. The low byte of 0x5A00
  // keeps the 7 whole blocks.
  EXPECT_EQ(PairsOf(TransferBlocks13C1(3712, 2808, true)),
            (Pairs{{0x5A00, 0x1007}, {0x5C00, 22464}, {0x5E00, 0}}));
  // A rest of 8 bytes adds a block though it is no whole 16-byte unit.
  EXPECT_EQ(PairsOf(TransferBlocks13C1(1032, 10, false)),
            (Pairs{{0x5A00, 1}, {0x5C00, 20}, {0x5E00, 0}}));
  // 1028 deep pixels are 2056 bytes: 2 blocks and 8 bytes. The 8 bytes show as 0 units in 0x5A00
  // but still raise the total to 10 x 3 = 30.
  EXPECT_EQ(PairsOf(TransferBlocks13C1(1028, 10, true)),
            (Pairs{{0x5A00, 2}, {0x5C00, 30}, {0x5E00, 0}}));
  // 8192 bytes divide evenly, so no block is added. The total of 70000 x 8 = 560000 passes 16 bits
  // and is split, 0x8B80 in 0x5C00 and 8 in 0x5E00.
  EXPECT_EQ(PairsOf(TransferBlocks13C1(4096, 70000, true)),
            (Pairs{{0x5A00, 8}, {0x5C00, 560000 & 0xFFFF}, {0x5E00, 560000 >> 16}}));
  // USB 3 waits the same 300 ms here even at the slowest level and deep; the lines below vary
  // mode, level and depth on USB 2, where the full frame at level 0 deep waits six times as long.
  EXPECT_EQ(SettleMs1330(true, 0, 0, true), 300u);
  EXPECT_EQ(SettleMs1330(false, 0, 0, true), 1800u);
  EXPECT_EQ(SettleMs1330(false, 0, 1, false), 600u);
  EXPECT_EQ(SettleMs1330(false, 1, 2, true), 600u);
  EXPECT_EQ(SettleMs1330(false, 3, 0, true), 700u);
  EXPECT_EQ(SettleMs1330(false, 3, 1, true), 300u);
  EXPECT_EQ(SettleMs1330(false, 4, 0, true), 300u);
}

// The tables are flat arrays of register, value, register, value: row k has its register at 2k and
// its value at 2k + 1. The sizes checked are therefore twice the pair counts.
TEST(Model1330Arithmetic, TablesKeepTheirRowsAndOrder) {
  const size_t pairs[] = {20, 20, 20, 32, 32, 20};
  for (uint8_t m = 0; m < kModes1330; ++m)
    EXPECT_EQ(ResolutionTable1330(m).size(), 2 * pairs[m]) << int(m);
  // 6 is the first index past the modes; it gives an empty span, so a caller iterating over it
  // writes nothing.
  EXPECT_TRUE(ResolutionTable1330(6).empty());
  EXPECT_EQ(ResolutionTable1330(1)[1], 0x01);  // 0x3004 of table B
  // Row 11 is the spot looked at in the two longer tables: its register in the table of mode 3,
  // its value in that of mode 4.
  EXPECT_EQ(ResolutionTable1330(3)[2 * 11], 0x30E2);
  EXPECT_EQ(ResolutionTable1330(4)[2 * 11 + 1], 0x05);
  EXPECT_EQ(ResolutionTable1330(4).back(), 0x00);
  const auto set = RegisterSet1330();
  // Stops the test here on a wrong size, since the lookups below index from both ends.
  ASSERT_EQ(set.size(), 2 * 145u);
  EXPECT_EQ(set[0], 0x3047);
  EXPECT_EQ(set[15], 0x75);  // (0x3088, 0x75)
  // Eight entries from the end is the register of the fourth pair from last; three from the end is
  // the value of the second from last.
  EXPECT_EQ(set[set.size() - 8], 0x3140);
  EXPECT_EQ(set[set.size() - 3], 0x5F);
  // The general set must leave these registers alone because other steps own them: the hold,
  // standby, the stream register, the window columns and the frame length. An entry for 0x3000 or
  // 0x3033 would also add a value to the exact write sequences the start test compares.
  for (size_t i = 0; i < set.size(); i += 2) {
    const uint16_t r = set[i];
    EXPECT_FALSE(r == 0x302B || r == 0x3033 || r == 0x3000 || (r >= 0x3034 && r <= 0x3039) ||
                 r == 0x30A9)
        << std::hex << r;
  }
}

// In the full-frame list below, 48 + 3704 + 88 = 3840 = 0x0F00 gives the end column's two bytes,
// and H1 and H2 are the height plus 62 and plus 46.
TEST(Model1330Arithmetic, WindowsByMemberModeAndVersion) {
  // Mode 0's whole frame: X 48, X2 48 + 3704 + 88, V 0, H1 2870, H2 2854.
  EXPECT_EQ(PairsOf(SensorWindow1330(kCModel1330, 0, 3704, 2808, 0, 0)),
            (Pairs{{0x3034, 0},
                   {0x3035, 1},
                   {0x3036, 48},
                   {0x3037, 0},
                   {0x3038, 0x00},
                   {0x3039, 0x0F},
                   {0x30DD, 1},
                   {0x30E0, 0},
                   {0x30E1, 0},
                   {0x30DE, 0},
                   {0x30DF, 0},
                   {0x30E2, 0},
                   {0x312F, 0x10},
                   {0x3130, 2870 & 0xFF},
                   {0x3131, 2870 >> 8},
                   {0x3132, 2854 & 0xFF},
                   {0x3133, 2854 >> 8}}));
  // Mode 2 sits 480 columns and 352 rows in; mode 5 counts twice; mode 1 from 2160.
  const Pairs mode2 = PairsOf(SensorWindow1330(kCModel1330, 2, 2760, 2072, 8, 4));
  // Pairs 2 and 3 hold the start column, low byte first: 48 + 480 + 8 = 536. Pairs 4 and 5 hold
  // the end column the same way.
  EXPECT_EQ(mode2[2][1] | mode2[3][1] << 8, 536u);
  EXPECT_EQ(mode2[4][1] | mode2[5][1] << 8, 536u + 2760 + 88);
  EXPECT_EQ(mode2[7][1], 89u);  // (4 + 352) >> 2
  // The unused rows in units of four: 736 / 4 = 184. It fits the low byte, so the high byte in
  // pair 10 is not looked at.
  EXPECT_EQ(mode2[9][1], (2808u - 2072) / 4);
  const Pairs mode5 = PairsOf(SensorWindow1330(kCModel1330, 5, 1852, 1404, 24, 10));
  // Mode 5 is addressed in binned pixels, so the margins are halved (24 and 44) and the sum
  // doubled: the end column is 96 + 1896 x 2 = 3888.
  EXPECT_EQ(mode5[2][1] | mode5[3][1] << 8, 96u);  // (24 + 24) x 2
  EXPECT_EQ(mode5[4][1] | mode5[5][1] << 8, 96u + (1852 + 44) * 2);
  // Row 10 of the binned picture is row 20 of the sensor, and 20 / 4 = 5.
  EXPECT_EQ(mode5[7][1], 5u);
  // 2 x 1404 + 62 = 2870, the same H1 as the unbinned whole frame of 2808 rows.
  EXPECT_EQ(mode5[13][1] | mode5[14][1] << 8, 2u * 1404 + 62);
  const Pairs mode1 = PairsOf(SensorWindow1330(kCModel1330, 1, 4096, 1080, 0, 0));
  // 1080 unused rows over 4 are 270, which needs both bytes.
  EXPECT_EQ(mode1[9][1] | mode1[10][1] << 8, (2160u - 1080) / 4);
  EXPECT_EQ(mode1[12][1], 0x08u);
  // 11E4 counts unused rows from its own 2778: 778 / 4 is 194 after truncation. Counting from 2808
  // would give 202.
  EXPECT_EQ(PairsOf(SensorWindow1330(kCModel11E4, 0, 3704, 2000, 0, 0))[9][1], (2778u - 2000) / 4);
  // The binned modes: no sensor window, 13C1 switches it off.
  EXPECT_TRUE(SensorWindow1330(kCModel1330, 4, 1360, 720, 0, 0).triples().empty());
  // 13C1 has to write the window off explicitly when it goes to a binned mode, since its still
  // switch does not reload the register set.
  EXPECT_EQ(PairsOf(SensorWindow1330(kCModel13C1, 3, 2048, 1080, 0, 0)),
            (Pairs{{0x3035, 0}, {0x30DD, 0}, {0x312F, 4}, {0x30E0, 0}, {0x30E1, 0}}));
  EXPECT_TRUE(
      SensorWindow1330(kCModel11E4, 5, 100, 100, 0, 0).triples().empty());  // 11E4 has no mode 5

  // Each case uses a 1360 x 720 window, so 0xA200 is 1360 / 4 = 340 and 0xA400 is 720 in all
  // non-empty rows; only the crop codes and their order vary.
  const struct {
    const char* name;
    const Row1330* row;
    uint16_t version;
    uint8_t mode;
    uint32_t x, y;
    Pairs want;
  } crops[] = {
      {"1330 mode 4 whole frame",
       &kCModel1330,
       0x0300,
       4,
       0,
       0,
       {{0xA200, 340}, {0xA400, 720}, {0xA600, 6}, {0xA800, 9}}},
      {"1330 mode 0",
       &kCModel1330,
       0x0300,
       0,
       0,
       0,
       {{0xA200, 340}, {0xA400, 720}, {0xA600, 6}, {0xA800, 9}}},
      {"1330 mode 5",
       &kCModel1330,
       0x0300,
       5,
       0,
       0,
       {{0xA200, 340}, {0xA400, 720}, {0xA600, 3}, {0xA800, 3}}},
      {"11E4 mode 3 at 0x0500",
       &kCModel11E4,
       0x0500,
       3,
       64,
       8,
       {{0xA200, 340}, {0xA400, 720}, {0xA800, 17}, {0xA600, 19}}},
      {"11E4 mode 3 at 0x0400",
       &kCModel11E4,
       0x0400,
       3,
       64,
       8,
       {{0xA200, 340}, {0xA400, 720}, {0xA600, 22}, {0xA800, 17}}},
      {"11E4 mode 3 at 0x1000",
       &kCModel11E4,
       0x1000,
       3,
       64,
       8,
       {{0xA200, 340}, {0xA400, 720}, {0xA600, 22}, {0xA800, 17}}},
      {"11E4 mode 0 at 0x0500",
       &kCModel11E4,
       0x0500,
       0,
       0,
       0,
       {{0xA200, 340}, {0xA400, 720}, {0xA600, 6}, {0xA800, 15}}},
      {"11E4 mode 1 at 0x0500",
       &kCModel11E4,
       0x0500,
       1,
       0,
       0,
       {{0xA200, 340}, {0xA400, 720}, {0xA600, 6}, {0xA800, 9}}},
      {"11E4 mode 2 at 0x04FF",
       &kCModel11E4,
       0x04FF,
       2,
       0,
       0,
       {{0xA200, 340}, {0xA400, 720}, {0xA600, 6}, {0xA800, 9}}},
      {"13C1 mode 0",
       &kCModel13C1,
       0x0300,
       0,
       0,
       0,
       {{0xA200, 340}, {0xA400, 720}, {0xA600, 6}, {0xA800, 14}}},
      {"13C1 mode 5",
       &kCModel13C1,
       0x0300,
       5,
       0,
       0,
       {{0xA200, 340}, {0xA400, 720}, {0xA600, 4}, {0xA800, 6}}},
      {"13C1 mode 4",
       &kCModel13C1,
       0x0300,
       4,
       64,
       8,
       {{0xA200, 340}, {0xA400, 720}, {0xA600, 20}, {0xA800, 20}}},
      {"past the modes: nothing", &kCModel1330, 0x0300, 6, 0, 0, {}},
  };
  // At column 64, 11E4's binned mode 3 gives 64 / 4 + 3 = 19 at version 0x0500 and 64 / 4 + 6 = 22
  // at 0x0400 and 0x1000. The pairs are compared in order, so the swap of 0xA800 and 0xA600 at
  // 0x0500 is checked too.
  for (const auto& c : crops) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PairsOf(CameraWindow1330(*c.row, c.version, c.mode, 1360, 720, c.x, c.y)), c.want);
  }
}

// Rectangles are left, top, right, bottom. The near edges snap down and the far edges up: on 1330
// in mode 3, {10, 10, 50, 50} becomes {8, 8, 56, 52} with columns on 8 and rows on 4.
TEST(Model1330Arithmetic, RegionsSnapAndGrowByMember) {
  const struct {
    const char* name;
    const Row1330* row;
    uint8_t mode;
    int32_t w, h;
    RoiRect in, want;
  } cases[] = {
      {"1330 all zero", &kCModel1330, 0, 3704, 2808, {0, 0, 0, 0}, {0, 0, 3704, 2808}},
      {"1330 small region", &kCModel1330, 0, 3704, 2808, {10, 10, 50, 50}, {0, 8, 120, 1400}},
      {"1330 mode 2 on 8 columns",
       &kCModel1330,
       2,
       2760,
       2072,
       {10, 10, 50, 50},
       {8, 8, 128, 1400}},
      {"1330 mode 1 at least 1080 rows",
       &kCModel1330,
       1,
       4096,
       2160,
       {24, 0, 480, 100},
       {24, 0, 480, 1080}},
      {"1330 grows toward the room",
       &kCModel1330,
       0,
       3704,
       2808,
       {3600, 2700, 3700, 2800},
       {3576, 1408, 3704, 2800}},
      {"1330 binned: only snapped", &kCModel1330, 3, 2048, 1080, {10, 10, 50, 50}, {8, 8, 56, 52}},
      {"1330 binned all zero stays", &kCModel1330, 4, 1360, 720, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"13C1 on 16, 128 wide", &kCModel13C1, 0, 3712, 2808, {10, 10, 50, 50}, {0, 8, 128, 1400}},
      {"13C1 binned on 16", &kCModel13C1, 3, 2048, 1080, {10, 10, 50, 50}, {0, 8, 64, 52}},
      {"11E4 mode 2 on 8", &kCModel11E4, 2, 2760, 2072, {10, 10, 50, 50}, {8, 8, 128, 1400}},
      {"11E4 mode 1 on 24", &kCModel11E4, 1, 4096, 2160, {10, 10, 500, 2000}, {0, 8, 504, 2000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // For the region near the far corner, the right edge stops at the width of 3704 and leaves 104
    // columns, fewer than 120. The left edge then moves to 3584 and snaps down to 3576. The top
    // moves to 2800 - 1392 = 1408, as there is no room below.
    ExpectRect(AlignRoi1330(*c.row, c.in, c.mode, c.w, c.h), c.want);
  }
}

// ---- Driver on the simulated cameras ------------------------------------------------------------

struct Record {
  const char* name;
  size_t record;
  const char* model;
  const Row1330* row;
  // The family name the catalogue record must carry; the USB 3 and USB 2 records of a camera share
  // it, as they share the row.
  const char* family;
  bool usb3;
  // Handed to ReadFrames with the frame size; 68 for the 13C1 records and 60 for the other four.
  uint32_t trailer;
};
// GoogleTest finds this by argument-dependent lookup and prints the record's name in failures;
// without it the parameter would appear as raw bytes.
void PrintTo(const Record& r, std::ostream* out) {
  *out << r.name;
}

const Record kRecords[] = {
    {"M1330", 219, "SIM-M1330", &kCModel1330, "M1330", true, 60},
    {"M1330_USB2", 220, "SIM-M1330-USB2", &kCModel1330, "M1330", false, 60},
    {"M13C1", 221, "SIM-M13C1", &kCModel13C1, "M13C1", true, 68},
    {"M13C1_USB2", 222, "SIM-M13C1-USB2", &kCModel13C1, "M13C1", false, 68},
    {"M11E4", 368, "SIM-M11E4", &kCModel11E4, "M11E4", true, 60},
    {"M11E4_USB2", 369, "SIM-M11E4-USB2", &kCModel11E4, "M11E4", false, 60},
};

// Each test runs once per record on a simulated camera and judges the driver mainly by the writes
// left in the camera's trace. Fpga() splits the expectations where the 13C1 board differs.
class Model1330DriverTest : public uncooled_a::testing::UncooledSimTest<CModel1330, Row1330>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  const Row1330& RowOf() const { return *GetParam().row; }
  CModel1330& OpenRecord() { return Open(GetParam().record, GetParam().model, RowOf()); }
  // Opens a new camera on each call, so a reference from an earlier call must not be used
  // afterwards.
  CModel1330& StartedAt(uint8_t resolution, uint8_t format) {
    return Started(OpenRecord(), resolution, format);
  }
  // The frame length spans three byte registers, lowest first; the shutter and line length below
  // span two.
  uint32_t SensorFrame() const { return I2c(0x30A9) | I2c(0x30AA) << 8 | I2c(0x30AB) << 16; }
  uint32_t Shutter() const { return I2c(0x302C) | I2c(0x302D) << 8; }
  uint32_t SensorLine() const { return I2c(0x3084) | I2c(0x3085) << 8; }
  bool Fpga() const { return RowOf().fpga_frame; }
  // The frame length the camera holds.
  uint32_t FrameHeld() const { return Fpga() ? Frame() : SensorFrame(); }
};

// Opening may only read: until a start, the line length and window height are the members' initial
// values and neither the camera nor the sensor has been written.
TEST_P(Model1330DriverTest, OpensWithTheVersionByteAndWord) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string(GetParam().family));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CModel1330& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 2u);  // one read: two requests
  // 0x0500 is the lowest version that takes 11E4's late crop codes, so the driver tests on its
  // records run with those.
  EXPECT_EQ(d.version(), GetParam().row == &kCModel11E4 ? 0x0500 : 0x0300);
  EXPECT_EQ(d.feature_level(), 1);
  EXPECT_EQ(d.line_length(), kInitialLine1330);
  EXPECT_EQ(d.window_height(), RowOf().initial_height);
  EXPECT_TRUE(Writes(0).empty());
  EXPECT_TRUE(Writes(0, camsim::Space::kSonyI2c).empty());
  Unplug();
  // 0x8007001F is the HRESULT form of the Windows error ERROR_GEN_FAILURE. The version word must
  // then stay unread, which shows that the chip id is checked before it.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, RowOf(), 0x492A, 0xFFFF),
            HRESULT(0x8007001F));
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_TRUE(Writes(0).empty());
  EXPECT_TRUE(Writes(0, camsim::Space::kSonyI2c).empty());
}

TEST_P(Model1330DriverTest, StartsAtEveryModeAndDepthWithStampedFrames) {
  const auto& res = Models().at(GetParam().record)->info.res;
  // The bound comes from the row because 11E4 has one mode fewer than the other two.
  for (uint8_t mode = 0; mode < RowOf().modes; ++mode) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "mode " << int(mode) << ", format " << int(format));
      const bool deep = format != 0;
      const uint32_t w = res[mode].width, h = res[mode].height;
      // A fresh camera per mode and depth, unplugged at the end of the pass, lets the checks below
      // read the trace from 0 and see one start alone.
      CModel1330& d = StartedAt(mode, format);
      // 13C1 writes the mode word again before its table.
      EXPECT_EQ(ValuesOf(0, 0x2000), (Fpga() ? Values{mode, mode} : Values{mode}));
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      // Standby, prologue, wake, register set, the mode's table, the stream table.
      EXPECT_EQ(I2cValues(0, 0x3000), (Values{0x13, 0x12, 0x02, 0x00}));
      EXPECT_EQ(I2c(0x31E8), 0x20u);
      EXPECT_EQ(I2c(0x3047), 0x01u);
      EXPECT_EQ(I2c(0x3143), 0x00u);
      EXPECT_EQ(I2c(0x3142), 0x5Fu);
      EXPECT_EQ(I2c(0x3004), ResolutionTable1330(mode)[1]);
      EXPECT_EQ(I2cValues(0, 0x3033), (Values{0x30, RowOf().stream_3033}));
      EXPECT_EQ(I2c(0x3017), RowOf().stream_3017);
      EXPECT_EQ(Reg(0xA200), w / 4);
      EXPECT_EQ(Reg(0xA400), h);
      EXPECT_EQ(d.window_height(), h);
      // Mode 5 sets the two binning words to 2. In other modes 13C1 writes 0 and the other members
      // write nothing, so an empty list is required there.
      const Values binning = mode == 5 ? Values{2} : Fpga() ? Values{0} : Values{};
      EXPECT_EQ(ValuesOf(0, 0xAA00), binning);
      EXPECT_EQ(ValuesOf(0, 0xAC00), binning);
      const uint32_t l = LineLength1330(d.m_speed, GetParam().usb3, mode, deep);
      EXPECT_EQ(d.line_length(), l);
      if (Fpga()) {
        EXPECT_EQ(Reg(0x8000), l);
        // On 13C1 the speed acts only through the camera's 0x8000. The sensor keeps the value of
        // the fastest level on USB 3, whatever the link and level.
        EXPECT_EQ(SensorLine(), LineLength1330(2, true, mode, deep));
        EXPECT_EQ(Reg(0x5A00), PairsOf(TransferBlocks13C1(w, h, deep))[0][1]);
        EXPECT_EQ(ValuesOf(0, 0x0A00), Values{0xFFFF});
      } else {
        EXPECT_EQ(SensorLine(), l);
        EXPECT_TRUE(ValuesOf(0, 0x8000).empty());
      }
      EXPECT_EQ(Reg(0xEE00), 1u);
      ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
      // The same function the driver uses gives the wanted numbers, with the line length and
      // height of this mode. What is tested here is that they reach the right registers, not the
      // arithmetic.
      const Timing294a t = Exposure1330(RowOf(), 1000, l, mode, h);
      EXPECT_EQ(FrameHeld(), t.frame);
      EXPECT_EQ(Shutter(), t.shutter);
      const std::vector<PlbFrame> frames =
          ReadFrames(d, 2, w, h, deep ? 2 : 1, buffer_, GetParam().trailer);
      ASSERT_EQ(frames.size(), 2u);
      EXPECT_EQ(frames[0].info.flag & 0x3u, 0x3u);
      EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
      EXPECT_GT(frames[1].info.timestamp, frames[0].info.timestamp);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      // A stop is one sensor write that puts the stream register back to 0x30; the FPGA gets
      // nothing, on 13C1 either.
      EXPECT_EQ(Writes(mark, camsim::Space::kSonyI2c),
                (group2::testing::WriteList{{0x3033, 0x30}}));
      EXPECT_TRUE(Writes(mark).empty());
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Model1330DriverTest, ExposureGainSpeedDepthRegionAndTemperature) {
  CModel1330& d = StartedAt(0, 0);
  // Level 0 is forced so that the line length is known whatever level the start left: 3900 or
  // 39600 at 8 bits.
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  EXPECT_EQ(d.line_length(), GetParam().usb3 ? 3900u : 39600u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(16000), S_OK);
  EXPECT_EQ(I2c(0x300A), 0x99u);
  EXPECT_EQ(I2c(0x300B), 0x07u);
  EXPECT_EQ(I2c(0x3012), 3u);
  EXPECT_EQ(I2cValues(mark, 0x302B), (Values{1, 0}));
  // A long exposure: the long-exposure pair on 1330 / 11E4, the plain count on 13C1.
  const uint32_t long_t = 70000u * d.line_length() / 54;
  // At L 3900 the time is 5055555 us, which rounds back to 70000 lines, past the 0xFFFF limit. At
  // 39600 the product 70000 x 39600 still fits 32 bits.
  ASSERT_EQ(d.SetExpoTimeInternal(long_t), S_OK);
  const Timing294a t = Exposure1330(RowOf(), long_t, d.line_length(), 0, d.window_height());
  EXPECT_EQ(I2c(0x300E), Fpga() ? 0u : 0xE7u);
  EXPECT_EQ(FrameHeld(), t.frame);
  // For 70000 lines this is 70008 on 13C1 and 70 on the other two.
  EXPECT_EQ(t.frame, Fpga() ? t.lines + 8 : t.lines / 1000);
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  // Going back to a short exposure has to clear the long-exposure register, or the sensor would
  // keep the long timing.
  EXPECT_EQ(I2c(0x300E), 0u);
  // Depth: the depth word, the deep line length.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(d.line_length(), LineLength1330(0, GetParam().usb3, 0, true));
  // A region: the window at its offset and the speed again.
  mark = cam->trace().Mark();
  // The aligned region runs from row 8 to row 1400, which is the minimum height of 1392; the width
  // is the row's minimum, 120 or 128 columns, written as 30 or 32.
  d.WriteRoiRegisters(d.AlignRoi({10, 10, 50, 50}));
  EXPECT_EQ(d.window_height(), 1392u);
  EXPECT_EQ(Reg(0xA400), 1392u);
  EXPECT_EQ(Reg(0xA200), uint32_t(RowOf().min_width / 4));
  EXPECT_EQ(I2c(0x30E0), 2u);  // row 8 / 4
  // The window write ends with a forced speed, so the sensor's line length goes out again although
  // the level is unchanged.
  EXPECT_FALSE(I2cValues(mark, 0x3084).empty());
  // An all-zero rectangle stands for the whole frame of the current mode.
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0xA400), Models().at(GetParam().record)->info.res[0].height);
  // The board thermometer in tenths.
  int16_t tenths = 1234;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  // 1234 is a marker put in beforehand: any other value shows that the call stored a reading.
  EXPECT_NE(tenths, 1234);
  EXPECT_EQ(d.GetTemperature(nullptr), E_POINTER);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model1330DriverTest, StillSwitchRestartsOrSwitchesInStandby) {
  CModel1330& d = StartedAt(0, 0);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(3, 1, 0), S_OK);
  EXPECT_EQ(d.index(), 3);
  EXPECT_EQ(Reg(0xA400), 1080u);
  EXPECT_EQ(I2c(0x3004), ResolutionTable1330(3)[1]);
  if (Fpga()) {
    // The stream held and let go, the mode's table inside the standby, no restart.
    EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF}));
    // 13C1 enters standby and leaves it once around the table, without the four-step sequence of a
    // full start.
    EXPECT_EQ(I2cValues(mark, 0x3000), (Values{1, 0}));
    EXPECT_EQ(ValuesOf(mark, 0x2000), Values{3});
    // 0x3047 is the first register of the general set, so its absence shows that the set was not
    // sent again.
    EXPECT_TRUE(I2cValues(mark, 0x3047).empty());
  } else {
    // Stop, then the whole start in the new mode.
    EXPECT_EQ(I2cValues(mark, 0x3033), (Values{0x30, 0x30, 0x20}));
    EXPECT_EQ(ValuesOf(mark, 0x2000), Values{3});
    EXPECT_EQ(I2cValues(mark, 0x3047), Values{1});
  }
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model1330DriverTest, TriggerOnlyOn13C1) {
  CModel1330& d = StartedAt(0, 0);
  size_t mark = cam->trace().Mark();
  if (!Fpga()) {
    // 1330 and 11E4 answer E_NOTIMPL and ignore a change of trigger mode: no write to the camera
    // or the sensor may follow.
    EXPECT_EQ(d.SoftwareTrigger(3), E_NOTIMPL);
    d.m_trigger_mode = 1;
    d.SetTriggerMode(1);
    EXPECT_TRUE(Writes(mark).empty());
    EXPECT_TRUE(Writes(mark, camsim::Space::kSonyI2c).empty());
    return;
  }
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  // A count is preceded by 0 to re-arm the trigger. 0xFFFF, the running stream, goes out alone, as
  // the next check shows.
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 3}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0xFFFF});
  // Into a trigger mode: the count re-armed at 0 between the legacy steps, then reset
  // and flush; back to video: the stream runs.
  mark = cam->trace().Mark();
  d.m_trigger_mode = 1;
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0});
  EXPECT_GE(StreamResets(mark), 1u);
  // A start in trigger mode arms the stream and re-arms the trigger.
  mark = cam->trace().Mark();
  // m_trigger_mode is still 1 here, so the start first lets the stream run and then drops the
  // count to 0 to wait for a trigger.
  ASSERT_EQ(d.InitSensor(), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0xFFFF, 0}));
  mark = cam->trace().Mark();
  d.m_trigger_mode = 0;
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0xFFFF});
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The processor word 0xEE00 closes a start only on the boards from version 0x0300 to
// 0x0FFF, the ones whose frames carry the decoded trailer.
TEST_P(Model1330DriverTest, TheProcessorWordFollowsTheVersionWord) {
  // The four versions sit on either side of both limits, so an off-by-one in either comparison
  // fails a case.
  const struct {
    uint16_t version;
    bool written;
  } cases[] = {{0x02FF, false}, {0x0300, true}, {0x0FFF, true}, {0x1000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    CModel1330& d = OpenWithVersion(GetParam().record, GetParam().model, RowOf(), c.version);
    Started(d, 0, 0);
    EXPECT_EQ(ValuesOf(0, 0xEE00), c.written ? Values{1} : Values{});
    Unplug();
  }
}

TEST_P(Model1330DriverTest, ARefusedStartTableEndsTheStartWithoutTheProcessorWord) {
  CModel1330& d = OpenRecord();
  stream_ = Stream();
  const size_t mark = cam->trace().Mark();
  camsim::Faults faults;
  faults.stall_request = 0xDB;  // every sensor list: the standby (the first) is refused
  // Set after the open, so that only the start meets the refusal, and cleared before the trace is
  // examined.
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.InitSensor()));
  cam->SetFaults({});
  // The depth word goes by a camera register, not by a sensor list, and comes before the first
  // list; it is therefore present although the start fails.
  EXPECT_FALSE(ValuesOf(mark, 0x0200).empty());
  EXPECT_TRUE(I2cValues(mark, 0x3000).empty());  // no wake, no stream table
  EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());
  EXPECT_TRUE(ValuesOf(mark, 0x0A00).empty());
}

// GoogleTest builds test names from this string and takes letters, digits and underscores, so the
// records carry a name apart from the hyphenated model string.
INSTANTIATE_TEST_SUITE_P(Records, Model1330DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_b
