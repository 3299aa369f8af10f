// The 3040 x 2048 cameras 115A, 11CA, 115C and 11CC: their arithmetic against the cameras'
// numbers (exposure by mode and window with 0 us, a zero line length, the frame's edge and
// 32-bit saturation; line lengths on both links; gain with its floor; black level; window
// words; regions; the start table's frame), then the driver on all eight records'
// simulated cameras: the open on 0x230B, starts at both indexes and depths with frames,
// exposure, gain, speed, depth, black level, thermometer, regions in both modes, the
// trigger-mode switch with a count of 3 and a long single frame, stop, a refused start
// table, and 115C's answered frame release.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/chip_230b_i2c.h"
#include "models/uncooled_b/frame_count_test_support.h"
#include "models/uncooled_b/model_10f6.h"
#include "models/uncooled_b/model_115a.h"

namespace ostrel::models::uncooled_b {
namespace {

using camsim::OpKind;
using uncooled_a::ShutterTiming;
using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;
using uncooled_a::testing::Values;

// Flattens a region to left, top, right, bottom, so two regions compare as vectors and a mismatch
// prints all four numbers.
std::vector<int32_t> Edges(const RoiRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Model115AArithmetic, ExposureByModeAndWindow) {
  // Each wanted triple is lines, frame length, shutter. In the first case 1000 us x 27 / 980 =
  // 27.55, which rounds to 28 lines; the frame is 2048 + 100 = 2148 and the shutter 2148 - 28 =
  // 2120. In mode 1, 27000 / 420 = 64.3 rounds down to 64, and the height of 100 plays no part
  // because the frame starts from 2200.
  const struct {
    const char* name;
    uint32_t t, l;
    uint8_t mode;
    uint32_t height;
    const Board230bRow* row;
    ShutterTiming want;
  } cases[] = {
      {"mode 0 deep USB 3 speed 0, 1 ms: 28 lines", 1000, 980, 0, 2048, &kCModel115A, {28, 2148, 2120}},
      {"11CA / 11CC count from the height + 60", 1000, 980, 0, 2048, &kCModel11CA, {28, 2108, 2080}},
      {"mode 0 counts from the window's height", 1000, 980, 0, 1000, &kCModel115A, {28, 1100, 1072}},
      {"mode 1 counts from 2200", 1000, 420, 1, 100, &kCModel115A, {64, 2200, 2136}},
      {"frame - 8 lines still counts back", 2140, 27, 0, 2048, &kCModel115A, {2140, 2148, 8}},
      {"frame - 7 lines stretches the frame", 2141, 27, 0, 2048, &kCModel115A, {2141, 2149, 8}},
      {"mode 1 at its edge", 2193, 27, 1, 2048, &kCModel115A, {2193, 2201, 8}},
      {"0 us is one line", 0, 980, 0, 2048, &kCModel115A, {1, 2148, 2147}},
      {"line length 0 divides nothing, mode 0", 1000, 0, 0, 2048, &kCModel115A, {1, 2148, 2147}},
      {"line length 0 divides nothing, mode 1", 1000, 0, 1, 2048, &kCModel115A, {1, 2200, 2199}},
      {"lines past 32 bits count as one", 0xFFFFFFFFu, 1, 0, 2048, &kCModel115A, {1, 2148, 2147}},
      {"1000 s at the slowest line", 1000000000u, 3750, 0, 2048, &kCModel115A, {7200000, 7200008, 8}},
      {"the frame length saturates at 32 bits", 0xFFFFFFFFu, 27, 0, 2048, &kCModel115A, {0xFFFFFFFFu, 0xFFFFFFFFu, 8}},
  };
  // The two edge cases use a line length of 27 so that microseconds equal lines. 2140 lines leave
  // exactly 8 of the 2148, so the frame stays; 2141 would leave 7, so the frame becomes 2141 + 8 =
  // 2149 and the shutter stays at 8. The 1000 s case needs a product wider than 32 bits:
  // 1000000000 x 27 / 3750 = 7200000 lines.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exposure230b(*c.row, c.t, c.l, c.mode, c.height), c.want);
  }
}

// Pins the table cell by cell, with the doubling on top. Deep on USB 3 has its own column in mode
// 0 and changes nothing in mode 1 (420 at level 0), while deep on USB 2 doubles in both modes:
// level 1 in mode 1 gives 2 x 770 = 1540. Levels 3 and 9 both fall back to 3750, which USB 2 also
// doubles when deep, to 7500.
TEST(Model115AArithmetic, LineLengthsOnBothLinks) {
  const struct {
    uint16_t level;
    bool usb3;
    uint8_t mode;
    bool deep;
    uint32_t want;
  } cases[] = {
      {0, true, 0, false, 490},  {0, true, 0, true, 980},   {1, true, 0, false, 370}, {1, true, 0, true, 735},
      {2, true, 0, false, 214},  {2, true, 0, true, 428},   {0, true, 1, true, 420},  {1, true, 1, false, 280},
      {2, true, 1, false, 210},  {0, false, 0, false, 5012}, {0, false, 0, true, 10024}, {1, false, 0, false, 3500},
      {2, false, 0, true, 5012}, {0, false, 1, false, 1176}, {1, false, 1, true, 1540}, {2, false, 1, false, 588},
      {3, true, 0, true, 3750},  {3, false, 0, false, 3750}, {3, false, 0, true, 7500}, {9, false, 1, true, 7500},
      {3, true, 1, false, 3750},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << (c.usb3 ? " USB 3" : " USB 2") << " mode "
                                      << int(c.mode) << (c.deep ? " deep" : ""));
    EXPECT_EQ(LineLength115A(c.level, c.usb3, c.mode, c.deep), c.want);
  }
}

// The gain codes fit 200 x log10(gain / 100): a gain of 1000 gives 200, and 5000 gives 340, or
// 0x154, split into 0x54 and 1. Gains below 100, zero included, take the code of 100 instead of
// going negative.
TEST(Model115AArithmetic, GainCodeWithItsFloorAndBlackLevel) {
  const struct {
    uint32_t gain, low, high;
  } gains[] = {{100, 0, 0}, {0, 0, 0}, {50, 0, 0}, {1000, 200, 0}, {5000, 0x54, 1}};
  for (const auto& c : gains) {
    SCOPED_TRACE(c.gain);
    // The order of the pairs counts as well as their values: 0x3007 = 1 opens the group, both
    // bytes follow, and 0x3007 = 0 closes it. Without the closing write the sensor would stay on
    // hold.
    EXPECT_EQ(PairsOf(uncooled_a::GainList230bI2c(c.gain)),
              (Pairs{{0x3007, 1}, {0x301F, c.low}, {0x3020, c.high}, {0x3007, 0}}));
  }
  // The scale depends on mode and depth: 10 in mode 0 at 8 bits becomes 40, 300 in mode 0 deep
  // stays 300 (0x012C), and 300 in mode 1 deep becomes 75. In mode 1 at 8 bits 300 gives the word
  // 0x02C0, which is 704 and not four times the level.
  const struct {
    int32_t level;
    uint8_t mode;
    bool deep;
    uint32_t low, high;
  } levels[] = {{10, 0, false, 40, 0}, {300, 0, true, 0x2C, 1}, {300, 1, true, 75, 0}, {300, 1, false, 0xC0, 2}};
  for (const auto& c : levels) {
    SCOPED_TRACE(::testing::Message() << c.level << " mode " << int(c.mode) << (c.deep ? " deep" : ""));
    EXPECT_EQ(PairsOf(BlackLevelList10F6(c.level, c.mode, c.deep)),
              (Pairs{{0x3007, 1}, {0x3015, c.low}, {0x3016, c.high}, {0x3007, 0}}));
  }
}

TEST(Model115AArithmetic, WindowWords) {
  // The full frame gives 3040 + 32 = 3072 = 0x0C00 and 2048 + 16 = 2064 = 0x0810, with the left
  // edge at 0 + 10.
  EXPECT_EQ(PairsOf(SensorWindow115A(3040, 2048, 0, 0)),
            (Pairs{{0x31A5, 1}, {0x31A4, 1}, {0x319C, 10}, {0x319D, 0}, {0x31A0, 0}, {0x31A1, 0},
                   {0x319E, 0x00}, {0x319F, 0x0C}, {0x31A2, 0x10}, {0x31A3, 0x08}}));
  // Here each word but the height's offset of zero has a part in both bytes: 800 + 10 = 0x032A,
  // 300 = 0x012C, 400 + 32 = 0x01B0 and 320 + 16 = 0x0150. Swapped bytes would show up at once.
  EXPECT_EQ(PairsOf(SensorWindow115A(400, 320, 800, 300)),
            (Pairs{{0x31A5, 1}, {0x31A4, 1}, {0x319C, 0x2A}, {0x319D, 3}, {0x31A0, 0x2C}, {0x31A1, 1},
                   {0x319E, 0xB0}, {0x319F, 1}, {0x31A2, 0x50}, {0x31A3, 1}}));
  // In mode 0 the sensor does the cropping, so the FPGA's offsets stay at 2 and 21 although the
  // region begins at 800, 300. Only the size follows the region, with 400 columns counted as 40.
  EXPECT_EQ(PairsOf(CameraWindow230b(kCModel115A, 400, 320, 800, 300, 0)),
            (Pairs{{0xA200, 40}, {0xA400, 320}, {0xA600, 2}, {0xA800, 21}}));
  EXPECT_EQ(PairsOf(CameraWindow230b(kCModel115A, 1520, 1024, 0, 0, 1)),
            (Pairs{{0xA200, 152}, {0xA400, 1024}, {0xA600, 2}, {0xA800, 15}}));
  // In mode 1 the FPGA crops, so the region's origin moves its offsets: 240 / 10 + 2 = 26 and 10 +
  // 15 = 25.
  EXPECT_EQ(PairsOf(CameraWindow230b(kCModel115A, 160, 100, 240, 10, 1)),
            (Pairs{{0xA200, 16}, {0xA400, 100}, {0xA600, 26}, {0xA800, 25}}));
}

// Edges round outward to the grid before any growth: in mode 1 a right edge of 179 becomes 240 and
// a bottom of 21 becomes 22. Mode 0 then grows a small region right or down, and turns left or up
// where the frame ends: 2000 to 2048 becomes 1728 to 2048. All zero means the whole frame only in
// mode 0 here; in mode 1 it passes through and WriteRoiRegisters resolves it.
TEST(Model115AArithmetic, Regions) {
  const struct {
    const char* name;
    RoiRect in;
    uint8_t mode;
    const Board230bRow* row;
    RoiRect want;
  } cases[] = {
      {"all zero: the whole frame", {0, 0, 0, 0}, 0, &kCModel115A, {0, 0, 3040, 2048}},
      {"100 wide at left 0 grows right to 400", {0, 0, 100, 400}, 0, &kCModel115A, {0, 0, 400, 400}},
      {"odd rows and the 80-column grid", {81, 3, 479, 401}, 0, &kCModel115A, {80, 2, 480, 402}},
      {"at the right edge grows left", {2960, 0, 3040, 400}, 0, &kCModel115A, {2640, 0, 3040, 400}},
      {"320 rows down from the top", {0, 10, 400, 30}, 0, &kCModel115A, {0, 10, 400, 330}},
      {"40 rows for 11CA / 11CC", {0, 10, 400, 30}, 0, &kCModel11CA, {0, 10, 400, 50}},
      {"at the bottom grows up", {0, 2000, 400, 2048}, 0, &kCModel115A, {0, 1728, 400, 2048}},
      {"mode 1: only the rounding", {81, 3, 179, 21}, 1, &kCModel115A, {80, 2, 240, 22}},
      {"mode 1: all zero stays", {0, 0, 0, 0}, 1, &kCModel115A, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Edges(AlignRoi230b(*c.row, c.in, c.mode)), Edges(c.want));
  }
}

TEST(Model115AArithmetic, StartTablesFrame) {
  const std::span<const uint16_t> t = StartTable115A();
  // ASSERT stops the test on a wrong size, since the fixed indexes below would otherwise read
  // outside the span.
  ASSERT_EQ(t.size(), 2 * 88u);
  const uint16_t head[] = {0x3011, 0x00, 0x301B, 0x00, 0x3037, 0x08, 0x3038, 0x00, 0x3039, 0x00,
                           0x30AD, 0x49, 0x30AF, 0x54, 0x30B0, 0x33, 0x30B3, 0x0A, 0x30C4, 0x30};
  EXPECT_TRUE(std::equal(std::begin(head), std::end(head), t.begin()));
  // Row 40 is the first pause, between 0x33B9 and 0x310C; the last row is the second.
  const uint16_t middle[] = {0x33B9, 0x00, 0xFFFF, 5, 0x310C, 0x01};
  // Ten head rows and 28 filler rows come first, so this block begins at row 38 counted from zero,
  // or word 76.
  EXPECT_TRUE(std::equal(std::begin(middle), std::end(middle), t.begin() + 2 * 38));
  EXPECT_EQ(t[2 * 86], 0x33DA);
  EXPECT_EQ(t[2 * 86 + 1], 0x06);
  EXPECT_EQ(t[2 * 87], 0xFFFF);
  EXPECT_EQ(t[2 * 87 + 1], 5);
  // No row lands on a register the driver writes itself.
  for (size_t i = 0; i < t.size(); i += 2) {
    // The driver tests expect exactly one value at several of these registers after a start, such
    // as 0x3009 and 0x3000. A table row on one of them would add a second value there, or
    // overwrite what the driver has set.
    for (const uint16_t own : {0x3000, 0x3004, 0x3007, 0x3009, 0x300D, 0x300E, 0x3015, 0x3016, 0x301F, 0x3020,
                               0x3034, 0x3059, 0x3101, 0x319C, 0x31A5}) {
      EXPECT_NE(t[i], own) << "row " << i / 2;
    }
  }
}

// ---- Driver on the simulated cameras --------------------------------------------------------

using Record = testing::CountRecord<Board230bRow>;

// The number is the position in Models(), so it must move along with the catalogue. Each row of
// constants appears twice, once per link, because the link changes the line lengths but not the
// row.
const Record kRecords[] = {
    {"M115A", 748, "SIM-M115A", &kCModel115A, true}, {"M115A_USB2", 749, "SIM-M115A-USB2", &kCModel115A, false},
    {"M11CA", 750, "SIM-M11CA", &kCModel11CA, true}, {"M11CA_USB2", 751, "SIM-M11CA-USB2", &kCModel11CA, false},
    {"M115C", 752, "SIM-M115C", &kCModel115C, true}, {"M115C_USB2", 753, "SIM-M115C-USB2", &kCModel115C, false},
    {"M11CC", 754, "SIM-M11CC", &kCModel11CC, true}, {"M11CC_USB2", 755, "SIM-M11CC-USB2", &kCModel11CC, false},
};

// Expected values come from the same functions the arithmetic tests pin with literal numbers.
// These tests therefore check that the driver passes the right level, link, mode, depth and height
// and writes the result to the right registers; a wrong table value shows up in the arithmetic
// tests.
class Model115ADriverTest : public testing::FrameCountSimTest<CBoard230bModel, Board230bRow> {
 protected:
  // Must stay a reference to the global row: the last test tells 115C by comparing addresses, and
  // a copy would never match.
  const Board230bRow& Row() const { return *GetParam().row; }
  uint32_t ExpectedLine(uint16_t level, uint8_t mode, bool deep) const {
    return LineLength115A(level, GetParam().usb3, mode, deep);
  }
  // Counts the vendor requests with this request byte since `mark`; a mark of 0 takes the trace
  // from its beginning.
  size_t Requests(size_t mark, uint8_t request) const {
    size_t n = 0;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) n += op.request == request;
    return n;
  }
};

TEST_P(Model115ADriverTest, OpensOnTheChipIdAndRefusesANeighbour) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  EXPECT_EQ(r.info.flag & 0x40000, 0u);  // no camera-side processor defaults at start
  EXPECT_TRUE(FollowsFamily230bFrame(Row().frame));
  CBoard230bModel& d = OpenRecord();
  EXPECT_EQ(Requests(0, 0x10), 0u);  // no revision byte, no version word
  // No speed has been set after an open, so the line length is still the row's initial 1008 and
  // not a table value.
  EXPECT_EQ(d.line_length(), kInitialLine115A);
  EXPECT_EQ(d.mode0_height(), kHeight115A);
  // 0x8007001F is the Win32 error ERROR_GEN_FAILURE as an HRESULT. The id differs from the right
  // one only in its last digit, and the open must give up before it writes any camera register.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, Row(), 0x230A, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterWrite), 0u);
}

TEST_P(Model115ADriverTest, StartsAtBothIndexesAndDepthsWithFrames) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << " format " << int(format));
      const bool deep = format != 0;
      CBoard230bModel& d = Started(index, format);
      EXPECT_EQ(Requests(0, 0x25), 1u);  // the hardware reset
      // One value means that the start stops the sensor once and does not put it back in standby
      // later.
      EXPECT_EQ(I2cValues(0, 0x3009), Values{1});
      EXPECT_EQ(I2cValues(0, 0x33B9), Values{0});
      EXPECT_EQ(I2cValues(0, 0x310C), Values{1});
      EXPECT_EQ(I2cValues(0, 0x3066), Values{6});
      EXPECT_EQ(I2cValues(0, 0x3000), Values{0});
      // Deep gives 1 at both indexes; 8 bits gives 0 for the full frame and 3 for the half-size
      // one.
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{index == 0 ? (deep ? 1u : 0u) : (deep ? 1u : 3u)});
      EXPECT_EQ(I2cValues(0, 0x300E), Values{index == 0 ? 0x00u : 0x23u});
      EXPECT_EQ(I2cValues(0, 0x300D), Values{index == 0 ? (deep ? 2u : 0u) : 5u});
      const uint32_t w = index == 0 ? 3040 : 1520, h = index == 0 ? 2048 : 1024;
      EXPECT_EQ(Reg(0xA200), w / 10);
      EXPECT_EQ(Reg(0xA400), h);
      EXPECT_EQ(Reg(0xA600), 2u);
      EXPECT_EQ(Reg(0xA800), index == 0 ? 21u : 15u);
      EXPECT_EQ(I2cValues(0, 0x319C), index == 0 ? Values{10} : Values{});  // the sensor's window in mode 0 only
      const uint32_t line = ExpectedLine(d.m_speed, index, deep);
      EXPECT_EQ(Reg(0x8000), line);
      EXPECT_EQ(d.line_length(), line);
      // The window's speed re-applied the pipeline's exposure on the mode's frame.
      const ShutterTiming x = Exposure230b(Row(), d.m_last_exposure.load(), line, index, 2048);
      // The frame length is split over two registers, the upper 16 bits in 0x4000 and the lower 16
      // in 0x5000.
      EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), x.frame);
      EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF}));
      // The simulated camera takes any non-zero 0x0200 for two-byte samples, so the
      // binned 8-bit path (0x0200 = 3) is not read here.
      if (index == 0 || deep) {
        EXPECT_EQ(ReadFrames(d, 2, w, h, deep ? 2 : 1, buffer_, 4).size(), 2u);
      }
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
      EXPECT_EQ(I2cValues(mark, 0x3009), Values{1});
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      // Each round needs a fresh camera and trace, since the checks above count from 0 and expect
      // single writes.
      Unplug();
    }
  }
}

TEST_P(Model115ADriverTest, ExposureGainSpeedDepthBlackLevelAndThermometer) {
  CBoard230bModel& d = Started(0, 0);
  size_t mark = cam->trace().Mark();
  // At a line length of 490 this is 2700000 / 490 = 5510 lines, past the 2148 or 2108 of the
  // window, so the frame stretches to 5518 and the shutter is 8.
  ASSERT_EQ(d.SetExpoTimeInternal(100000), S_OK);
  const ShutterTiming x = Exposure230b(Row(), 100000, d.line_length(), 0, 2048);
  EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), x.frame);
  EXPECT_EQ(I2cValues(mark, 0x3034), Values{x.shutter & 0xFF});
  EXPECT_EQ(I2cValues(mark, 0x3035), Values{(x.shutter >> 8) & 0xFF});
  // One pair of hold and release around the shutter bytes, so that both take effect in the same
  // frame.
  EXPECT_EQ(I2cValues(mark, 0x3007), (Values{1, 0}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(1000), S_OK);
  EXPECT_EQ(I2cValues(mark, 0x301F), Values{200});
  mark = cam->trace().Mark();
  // Level 3 lies past the table and is still accepted; it writes the fallback of 3750.
  for (const uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(3)}) ASSERT_EQ(d.SetSpeed(level, true), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x8000),
            (Values{ExpectedLine(0, 0, false), ExpectedLine(1, 0, false), ExpectedLine(2, 0, false), 3750}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(10), S_OK);
  EXPECT_EQ(I2cValues(mark, 0x3015), Values{40});
  // The depth switch runs the start-up again inside the legacy stop and start.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(Requests(mark, 0x25), 1u);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(I2cValues(mark, 0x300D), Values{2});
  // Only the last line length written has to match the new depth, so earlier writes during the
  // restart do not matter.
  EXPECT_EQ(ValuesOf(mark, 0x8000).back(), ExpectedLine(d.m_speed, 0, true));
  EXPECT_EQ(StreamResets(mark), 1u);
  std::vector<uint32_t> legacy;
  for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest))
    if (op.request == 0x01 && op.wire_index == 15) legacy.push_back(op.wire_value);
  EXPECT_EQ(legacy, (Values{0, 3}));
  // The thermometer is the board's on 11CA and 11CC; the others answer E_NOTIMPL with
  // nothing asked.
  mark = cam->trace().Mark();
  // A value no reading here produces, so the E_NOTIMPL branch can prove that the output was left
  // alone.
  int16_t tenths = 1234;
  if (Row().thermometer == Thermometer230b::kBoard) {
    // The simulated camera takes eighths of a degree and the driver answers in tenths: 204 / 8 =
    // 25.5, which reads as 255.
    cam->SetTemperatureEighths(8 * 25 + 4);  // 25.5 degrees
    ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
    EXPECT_EQ(tenths, 255);
    ExpectAnUnreadableTemperatureLeavesTheValue(d);
  } else {
    EXPECT_EQ(d.GetTemperature(&tenths), E_NOTIMPL);
    EXPECT_EQ(tenths, 1234);
    EXPECT_EQ(Requests(mark, 0x28), 0u);
  }
  EXPECT_EQ(d.SetConversionGain(1), E_NOTIMPL);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model115ADriverTest, RegionsInBothModes) {
  {
    CBoard230bModel& d = Started(0, 0);
    const size_t mark = cam->trace().Mark();
    // Aligned, this is 400 columns wide and 320 rows high, or 40 rows on 11CA and 11CC, with the
    // top kept at 10.
    d.WriteRoiRegisters(d.AlignRoi({0, 10, 100, 30}));
    const uint32_t rows = uint32_t(Row().full_grid.min_height);
    EXPECT_EQ(I2cValues(mark, 0x319E), Values{(400 + 32) & 0xFF});
    EXPECT_EQ(I2cValues(mark, 0x31A0), Values{10});
    // Only the low byte is compared: 320 + 16 = 336 leaves 0x50, and 40 + 16 = 56 leaves 0x38.
    EXPECT_EQ(I2cValues(mark, 0x31A2), Values{(rows + 16) & 0xFF});
    EXPECT_EQ(Reg(0xA200), 40u);
    EXPECT_EQ(Reg(0xA400), rows);
    EXPECT_EQ(d.mode0_height(), rows);
    // The exposure re-applied with the speed counts from the new window's height.
    const ShutterTiming x = Exposure230b(Row(), d.m_last_exposure.load(), d.line_length(), 0, rows);
    EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), x.frame);
    EXPECT_EQ(ReadFrames(d, 1, 400, rows, 1, buffer_, 4).size(), 1u);
    d.WriteRoiRegisters({0, 0, 0, 0});
    EXPECT_EQ(Reg(0xA200), 304u);
    EXPECT_EQ(d.mode0_height(), 2048u);
    Unplug();
  }
  CBoard230bModel& d = Started(1, 2);
  size_t mark = cam->trace().Mark();
  // The edges already lie on the grid of 80 and 2, so alignment changes nothing and the region
  // stays 160 x 100.
  d.WriteRoiRegisters(d.AlignRoi({240, 10, 400, 110}));
  EXPECT_TRUE(I2cValues(mark, 0x319E).empty());  // the half-size window is the camera's
  EXPECT_EQ(Reg(0xA200), 16u);
  EXPECT_EQ(Reg(0xA400), 100u);
  EXPECT_EQ(Reg(0xA600), 26u);
  EXPECT_EQ(Reg(0xA800), 25u);
  EXPECT_EQ(d.mode0_height(), 2048u);  // mode 1 keeps mode 0's height
  EXPECT_EQ(ReadFrames(d, 1, 160, 100, 2, buffer_, 4).size(), 1u);
  // The all-zero rectangle in mode 1 is the whole half-size frame at 0, 0.
  mark = cam->trace().Mark();
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(ValuesOf(mark, 0xA200), Values{152});
  EXPECT_EQ(ValuesOf(mark, 0xA400), Values{1024});
  EXPECT_EQ(ValuesOf(mark, 0xA600), Values{2});
  EXPECT_EQ(ValuesOf(mark, 0xA800), Values{15});
}

TEST_P(Model115ADriverTest, TriggerModeCountsAndALongSingleFrame) {
  CBoard230bModel& d = Started(0, 0);
  // Both switches in this test store the new mode first and pass the opposite value: 1 stored with
  // 0 passed stops the free run, 0 stored with 1 passed releases it again with 0xFFFF.
  d.m_trigger_mode.store(1);
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
  EXPECT_EQ(StreamResets(mark), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  // A trigger writes 0 and then the number of frames wanted, so the same register that runs video
  // with 0xFFFF delivers exactly three here.
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 3}));
  EXPECT_EQ(ReadFrames(d, 3, 3040, 2048, 1, buffer_, 4).size(), 3u);
  // A 6 s exposure stretches the frame past the window and releases one frame.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(6000000), S_OK);
  // At a line length of 490 this gives 330612 lines and a frame of 330620, which no longer fits 16
  // bits: 0x4000 takes 5 and 0x5000 takes 2940.
  const ShutterTiming x = Exposure230b(Row(), 6000000, d.line_length(), 0, 2048);
  EXPECT_EQ(x.shutter, 8u);
  EXPECT_EQ(x.frame, x.lines + 8);
  EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), x.frame);
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  // The mark lies before the exposure change, so this also shows that setting the exposure
  // released no frame of its own.
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 1}));
  // A start in trigger mode leaves the frames held.
  d.StopCamera();
  mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // The start list reaches its release step only in video mode; in trigger mode the condition
  // skips it.
  EXPECT_TRUE(ValuesOf(mark, 0x0A00).empty());
  d.m_trigger_mode.store(0);
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF}));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The table step returns its failure in both start lists, so this holds for all eight records,
// unlike the frame release below.
TEST_P(Model115ADriverTest, ARefusedStartTableFailsTheStart) { ExpectARefusedStartTableFailsTheStart(); }

// Every camera register write refused: the readout rows and the window stop quietly, and
// the first frame release fails; 115C answers it, the others start regardless.
TEST_P(Model115ADriverTest, ARefusedFrameReleaseFailsOnly115CsStart) {
  CBoard230bModel& d = OpenRecord();
  camsim::Faults faults;
  // Stalls only the request that writes camera registers. The sensor's table and set-up rows,
  // whose refusal would end every start, still go through.
  faults.stall_request = 0x0B;
  cam->SetFaults(faults);
  const HRESULT hr = d.StartCamera(0);
  // Cleared before the checks, so that the later teardown meets a camera that answers again.
  cam->SetFaults({});
  // Compares both ways: 115C has to fail and the others have to succeed. 11CC is monochrome like
  // 115C but uses the start list that ignores the refusal.
  EXPECT_EQ(FAILED(hr), &Row() == &kCModel115C);
  // Leaving standby comes before the frame release in the list, so this write shows that the start
  // got past the sensor's steps and failed, if at all, near its end.
  EXPECT_EQ(I2cValues(0, 0x3000), Values{0});  // the sensor's own start went through
}

// Runs every TEST_P above once per record; a new camera only needs its entries in kRecords.
INSTANTIATE_TEST_SUITE_P(Records, Model115ADriverTest, ::testing::ValuesIn(kRecords),
                         testing::CountRecordName<Board230bRow>);

}  // namespace
}  // namespace ostrel::models::uncooled_b
