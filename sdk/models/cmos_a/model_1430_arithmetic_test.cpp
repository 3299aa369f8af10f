// Cameras 1430, 1345 and 10B9: tables of cases for the exposure (lines, frame length,
// shutter and the rows that write them), gain codes, line lengths by FPGA generation, level
// and resolution, the readout window by resolution and FPGA, the readout-mode rows and the
// region rules.
#include "models/cmos_a/model_1430.h"
#include "models/frame/gain_codes.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace ostrel::models::cmos_a {
namespace {

using Rows1430 = std::vector<std::pair<uint32_t, uint32_t>>;

// An HwList can mix sensor and FPGA rows, so this keeps one target's rows in list order. The order
// between the two targets is lost, and a test that cares about both calls it once per target.
Rows1430 TargetRows1430(const HwList& l, uint16_t target) {
  Rows1430 out;
  for (const HwTriple& t : l.triples()) {
    if (t.target == target) out.emplace_back(t.reg, t.value);
  }
  return out;
}

// Width and real time stay at State1430's defaults (2048 and 0). The default version 0x0103 is the
// first that counts as the newer FPGA; 0x0102 is the last of the older ones.
State1430 At1430(uint8_t resolution, uint32_t line, uint32_t height, uint16_t version = 0x0103) {
  return {.resolution = resolution, .version = version, .line = line, .height = height};
}

// Lines are time x 27 / line length, rounded to nearest: 10000 x 27 / 5220 = 51.7 gives 52, and /
// 2136 = 126.4 gives 126. The frame is k x height + 145 (k = resolution index + 1), or lines + 10
// when that is longer, and the shutter is frame minus lines. So 1670 lines leave 1681 - 1670 = 11,
// 1671 reach the least shutter of 10, and from there on the frame grows with the exposure.
TEST(Exposure1430, LinesFrameLengthAndShutter) {
  struct Case {
    const char* name;
    const Row1430& row;
    State1430 s;
    uint32_t time_us;
    uint32_t lines, frame, shutter;
  };
  const Case cases[] = {
      {"1670 lines at height 1536: shutter 11", RowCModel1430(), At1430(0, 27, 1536), 1670, 1670, 1681, 11},
      {"1671 lines: frame lines + 10, shutter 10", RowCModel1430(), At1430(0, 27, 1536), 1671, 1671, 1681, 10},
      {"2000 lines: frame 2010", RowCModel1430(), At1430(0, 27, 1536), 2000, 2000, 2010, 10},
      {"exposure 0 is one line", RowCModel1430(), At1430(0, 5220, 1536), 0, 1, 1681, 1680},
      {"10 ms at 5220", RowCModel1430(), At1430(0, 5220, 1536), 10000, 52, 1681, 1629},
      {"line length 0 is one line", RowCModel1430(), At1430(0, 0, 1536), 10000, 1, 1681, 1680},
      {"binned: frame 2h + 145", RowCModel1345(), At1430(1, 2136, 768), 10000, 126, 1681, 1555},
      {"10B9 3x3: frame 3h + 145", RowCModel10B9(), At1430(2, 680, 510), 10000, 397, 1675, 1278},
      {"a count past 32 bits is one line", RowCModel1430(), At1430(0, 1, 1536), 0xFFFFFFFF, 1, 1681, 1680},
      {"the frame length saturates", RowCModel1430(), At1430(0, 27, 1536), 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Exposure1430 e = ExposureOf1430(c.row, c.s, c.time_us);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.timing.frame, c.frame);
    EXPECT_EQ(e.timing.shutter, c.shutter);
  }
}

// The frame rows and the shutter rows are two lists that make one group: the hold 0x3001 = 1 opens
// the first list, and the release 0x3001 = 0 must be the last sensor row of the second.
TEST(Exposure1430, HoldFrameLengthThenShutterBytesAndRelease) {
  const Exposure1430 e = ExposureOf1430(RowCModel1430(), At1430(0, 5220, 1536), 10000);  // S = 1629 = 0x65D
  EXPECT_EQ(TargetRows1430(e.frame, kTargetCmos), (Rows1430{{0x3001, 1}}));
  EXPECT_EQ(TargetRows1430(e.frame, kTargetFpga), (Rows1430{{0x4000, 0}, {0x5000, 1681}}));
  EXPECT_EQ(TargetRows1430(e.list, kTargetCmos),
            (Rows1430{{0x301E, 0x5D}, {0x301F, 0x06}, {0x3020, 0}, {0x3001, 0}}));
  // 70000 lines need a frame of 70010, which no longer fits 16 bits: 0x4000 takes the upper half
  // (1) and 0x5000 the remaining 4474.
  const Exposure1430 big = ExposureOf1430(RowCModel1430(), At1430(0, 27, 1536), 70000);
  EXPECT_EQ(TargetRows1430(big.frame, kTargetFpga), (Rows1430{{0x4000, 1}, {0x5000, 70010 - 65536}}));
}

// Codes are 20 x log10(percent / 100) in tenths of a decibel: 200 % is 6.02 dB, code 60, and 1000
// % is 20 dB, code 200. Below 100 % the logarithm would be negative and at 0 undefined, so 50 and
// 0 give the code of 100 %.
TEST(Gain1430, TenthsOfADecibelWithTheUnityFloor) {
  const std::pair<uint16_t, uint16_t> cases[] = {{100, 0}, {150, 35}, {200, 60}, {1000, 200}, {50, 0}, {0, 0}};
  for (const auto& [percent, code] : cases) EXPECT_EQ(GainCodeOf(kTenthDbGain, percent), code) << percent;
  EXPECT_EQ(TargetRows1430(GainList1430(1000), kTargetCmos),
            (Rows1430{{0x3001, 1}, {0x3014, 200}, {0x3015, 0}, {0x3001, 0}}));
  // 65535 % is about 56.3 dB, code 563 = 0x233, so the upper byte is 2. Index 2 is the third
  // sensor row, after the hold and the low byte.
  EXPECT_EQ(TargetRows1430(GainList1430(65535), kTargetCmos)[2], (std::pair<uint32_t, uint32_t>{0x3015, 2}))
      << "codes past a byte carry into 0x3015";
}

// Levels above 2 take the last column: level 5 at full resolution gives 1336, where levels 0 and 1
// give 5220 and 2672. The 10B9 cases use versions below 0x0103 to show that its line lengths don't
// depend on the FPGA.
TEST(Speed1430, LineLengthsByFpgaLevelAndResolution) {
  struct Case {
    const Row1430& row;
    uint16_t version;
    uint16_t level;
    uint8_t resolution;
    uint16_t line;
  };
  const Case cases[] = {
      {RowCModel1430(), 0x0103, 0, 0, 5220}, {RowCModel1430(), 0x0103, 1, 1, 1068},
      {RowCModel1430(), 0x0103, 2, 1, 544},  {RowCModel1430(), 0x0103, 5, 0, 1336},
      {RowCModel1345(), 0x0102, 0, 1, 2200}, {RowCModel1345(), 0x0102, 1, 1, 1100},
      {RowCModel1430(), 0x0102, 2, 0, 1380}, {RowCModel10B9(), 0x0103, 0, 2, 680},
      {RowCModel10B9(), 0x0102, 1, 2, 340},  {RowCModel10B9(), 0x0000, 9, 1, 360},
  };
  for (const Case& c : cases) {
    // The resolution is a uint8_t, which a stream would print as a character; the cast makes it a
    // number.
    SCOPED_TRACE(::testing::Message() << c.row.label << " version " << c.version << " level " << c.level
                                      << " index " << int(c.resolution));
    State1430 s = At1430(c.resolution, 0, 0, c.version);
    EXPECT_EQ(LineLength1430(c.row, s, c.level), c.line);
  }
}

// 0xB600 is inverted: it holds 1 while real time is off and 0 while it is on. The line length
// (0x8000) isn't part of this list, so 10B9, which has no frame-memory rows, gets an empty one.
TEST(Speed1430, FrameMemoryRowsOnlyOn1430And1345) {
  State1430 s = At1430(0, 0, 1536);
  s.width = 2048;
  // P = 1536 x 256 = 393216 = 0x60000.
  EXPECT_EQ(TargetRows1430(SpeedFrameRows1430(RowCModel1430(), s), kTargetFpga),
            (Rows1430{{0xB600, 1}, {0x5A00, 0}, {0x5C00, 0x3000}, {0x5E00, 0}}));
  s.realtime = 1;
  EXPECT_EQ(TargetRows1430(SpeedFrameRows1430(RowCModel1345(), s), kTargetFpga).front(),
            (std::pair<uint32_t, uint32_t>{0xB600, 0}));
  EXPECT_TRUE(SpeedFrameRows1430(RowCModel10B9(), s).triples().empty());
}

// With k = index + 1, 0x3038 and 0x303C hold k x y and k x x plus a start offset, 0x303A and
// 0x303E the height and width times k plus an addition, each low byte first. For the 1345 region,
// y = 2 x 32 + 8 = 72, height = 2 x 304 + 10 = 618 = 0x26A, x = 2 x 16 + 8 = 40 and width = 2 x
// 368 = 736 = 0x2E0. The FPGA gets the unscaled output size, the width in units of four pixels:
// 368 / 4 = 92.
TEST(Window1430, SensorAndFpgaWindowByResolutionAndFpga) {
  struct Case {
    const char* name;
    const Row1430& row;
    uint8_t resolution;
    uint16_t version;
    uint32_t w, h, x, y;
    Rows1430 sensor, fpga;
  };
  const Case cases[] = {
      {"1430 full, new FPGA", RowCModel1430(), 0, 0x0103, 2048, 1536, 0, 0,
       {{0x3001, 1}, {0x3036, 0x1A}, {0x3038, 8}, {0x3039, 0}, {0x303A, 0x0A}, {0x303B, 6},
        {0x303C, 8}, {0x303D, 0}, {0x303E, 0}, {0x303F, 8}},
       {{0xA200, 512}, {0xA400, 1536}, {0xA600, 0}, {0xA800, 27}}},
      {"1430 binned, old FPGA", RowCModel1430(), 1, 0x0102, 1024, 768, 0, 0,
       {{0x3001, 1}, {0x3036, 0x18}, {0x3038, 8}, {0x3039, 0}, {0x303A, 0}, {0x303B, 6},
        {0x303C, 8}, {0x303D, 0}, {0x303E, 0}, {0x303F, 8}},
       {{0xA200, 256}, {0xA400, 768}, {0xA600, 0}, {0xA800, 6}}},
      {"1345 region, new FPGA binned", RowCModel1345(), 1, 0x0200, 368, 304, 16, 32,
       {{0x3001, 1}, {0x3036, 0x1A}, {0x3038, 72}, {0x3039, 0}, {0x303A, 0x6A}, {0x303B, 2},
        {0x303C, 40}, {0x303D, 0}, {0x303E, 0xE0}, {0x303F, 2}},
       {{0xA200, 92}, {0xA400, 304}, {0xA600, 0}, {0xA800, 15}}},
      {"10B9 3x3", RowCModel10B9(), 2, 0x0102, 680, 510, 0, 0,
       {{0x3001, 1}, {0x3036, 0x1A}, {0x3038, 8}, {0x3039, 0}, {0x303A, 0x04}, {0x303B, 6},
        {0x303C, 12}, {0x303D, 0}, {0x303E, 0x0E}, {0x303F, 8}},
       {{0xA200, 170}, {0xA400, 510}, {0xA600, 2}, {0xA800, 8}}},
      {"10B9 full", RowCModel10B9(), 0, 0x0102, 2048, 1536, 0, 0,
       {{0x3001, 1}, {0x3036, 0x1A}, {0x3038, 8}, {0x3039, 0}, {0x303A, 0x0A}, {0x303B, 6},
        {0x303C, 8}, {0x303D, 0}, {0x303E, 8}, {0x303F, 8}},
       {{0xA200, 512}, {0xA400, 1536}, {0xA600, 1}, {0xA800, 24}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const State1430 s = At1430(c.resolution, 0, 0, c.version);
    EXPECT_EQ(TargetRows1430(WindowSensorRows1430(c.row, s, c.w, c.h, c.x, c.y), kTargetCmos), c.sensor);
    EXPECT_EQ(TargetRows1430(WindowFpgaRows1430(c.row, s, c.w, c.h), kTargetFpga), c.fpga);
  }
}

// 1430 and 1345 select binning with 2, while 10B9 writes the resolution index itself. Only 10B9's
// binned modes have the two rows before it, and 0x2000 stays last because its result answers for
// the list.
TEST(Readout1430, ModeSelectByResolution) {
  EXPECT_EQ(TargetRows1430(ReadoutRows1430(RowCModel1430(), 0), kTargetFpga), (Rows1430{{0x2000, 0}}));
  EXPECT_EQ(TargetRows1430(ReadoutRows1430(RowCModel1345(), 1), kTargetFpga), (Rows1430{{0x2000, 2}}));
  EXPECT_EQ(TargetRows1430(ReadoutRows1430(RowCModel10B9(), 0), kTargetFpga), (Rows1430{{0x2000, 0}}));
  EXPECT_EQ(TargetRows1430(ReadoutRows1430(RowCModel10B9(), 1), kTargetFpga),
            (Rows1430{{0xAA00, 2}, {0xAC00, 2}, {0x2000, 1}}));
  EXPECT_EQ(TargetRows1430(ReadoutRows1430(RowCModel10B9(), 2), kTargetFpga),
            (Rows1430{{0xAA00, 2}, {0xAC00, 2}, {0x2000, 2}}));
}

// Rectangles are left, top, right, bottom. The left and top edges round down to the grid, then a
// size below the least grows away from the nearer border: 100 wide at 1948 can't reach 368 to the
// right, so the left edge moves to 2048 - 368 = 1680. 10B9's corner case does this on both axes:
// 680 - 128 = 552 and 510 - 128 = 382.
TEST(Region1430, AlignedAndWidenedTowardTheRoom) {
  struct Case {
    const char* name;
    const Row1430& row;
    uint8_t resolution;
    RoiRect in, out;
  };
  const Case cases[] = {
      {"all zero: the full frame", RowCModel1430(), 0, {0, 0, 0, 0}, {0, 0, 2048, 1536}},
      {"all zero binned", RowCModel1345(), 1, {0, 0, 0, 0}, {0, 0, 1024, 768}},
      {"10B9 all zero 3x3", RowCModel10B9(), 2, {0, 0, 0, 0}, {0, 0, 680, 510}},
      {"100 x 100 at the far right widens to the left", RowCModel1430(), 0, {1948, 0, 2048, 100},
       {1680, 0, 2048, 304}},
      {"100 x 100 at the bottom widens upward", RowCModel1430(), 0, {0, 1436, 100, 1536}, {0, 1232, 368, 1536}},
      {"small window widens to the right", RowCModel1430(), 0, {10, 3, 100, 51}, {0, 0, 368, 304}},
      {"large enough stays", RowCModel1430(), 0, {16, 16, 1024, 1024}, {16, 16, 1024, 1024}},
      {"rounded to 16", RowCModel1430(), 0, {17, 33, 500, 400}, {16, 32, 512, 400}},
      {"10B9: 4/2 grid and 128 least", RowCModel10B9(), 2, {10, 3, 100, 51}, {8, 2, 136, 130}},
      {"10B9 at the far corner", RowCModel10B9(), 2, {600, 450, 680, 510}, {552, 382, 680, 510}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AlignRoi1430(c.row, c.resolution, c.in), c.out);
  }
}

// Other code indexes these tables by position (the start test reads mode_table[1] and
// mode_select[5]), so a row inserted near the front shifts what those indexes mean. The sizes are
// asserted first because the fixed indexes would otherwise run past a shorter table.
TEST(Tables1430, SizesAndTheRowsKnown) {
  const std::span<const ListTriple> c = SetupTable1430();
  ASSERT_EQ(c.size(), 82u);
  EXPECT_EQ(c[0].reg, 0x3012);
  EXPECT_EQ(c[5].reg, 0x3048);
  EXPECT_EQ(c[80].reg, 0x3427);
  EXPECT_EQ(c[81].reg, 0x3004);
  for (const Row1430* row : {&RowCModel1430(), &RowCModel1345(), &RowCModel10B9()}) {
    const std::span<const ListTriple> e = ModeTable1430(*row);
    ASSERT_EQ(e.size(), 27u);
    EXPECT_EQ(e[0].reg, 0x3007);
    // The address comparison tells the rows apart because each RowCModel function returns a
    // reference to one lasting object.
    EXPECT_EQ(e[1].value, row == &RowCModel10B9() ? 0x89 : 0x4D);
    EXPECT_EQ(e[2].value, row == &RowCModel10B9() ? 0x80 : 0x44);
  }
  EXPECT_EQ(RowCModel1430().mode_select.size(), 9u);
  EXPECT_EQ(RowCModel1345().mode_select.size(), 7u);
  EXPECT_EQ(RowCModel10B9().mode_select[5].value, 0x00) << "10B9's 0x3009";
}

}  // namespace
}  // namespace ostrel::models::cmos_a
