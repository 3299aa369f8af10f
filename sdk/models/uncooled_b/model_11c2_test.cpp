// The two-mode cameras 11C2 and E317: their arithmetic against the cameras' numbers
// (exposure in both modes with a zero line length, gain with its floor, black level,
// line lengths of both tables, regions and window words, the start table's frame),
// then the driver on all four records' simulated cameras: open on 0x230A, starts at
// both indexes and depths with frames of the mode's geometry, exposure, gain, speed
// (E317's halved line in mode 1), depth, black level, fan, regions, the trigger, stop,
// and a refused start table that fails the start before any frame is released.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/frame/gain_codes.h"
#include "models/uncooled_b/frame_count_test_support.h"
#include "models/uncooled_b/model_11c2.h"

namespace ostrel::models::uncooled_b {
namespace {

using camsim::OpKind;
using uncooled_a::ShutterTiming;
using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;
using uncooled_a::testing::Values;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Model11C2Arithmetic, ExposureCountsBackFromTheModesFrame) {
  // Each expected row is lines, frame, shutter. The frame is the larger of the mode's base (1320
  // in mode 0, 660 in mode 1) and lines + 1; the shutter is frame - lines - 1. So 600 lines in
  // mode 1 give 660 - 600 - 1 = 59, while 660 lines push the frame to 661 and leave the shutter at
  // 0. At 0xFFFFFFFF lines there is no room for the + 1, so the frame stays equal to the count.
  const struct {
    const char* name;
    uint32_t t;
    // Scales microseconds so that t * k / l is the line count, rounded to the nearest line. With k
    // = 1.0 and l = 1 the count equals t, which lets one row reach exactly 0xFFFFFFFF without
    // passing 32 bits.
    double k;
    uint32_t l;
    uint8_t mode;
    ShutterTiming want;
  } cases[] = {
      {"mode 1, 600 lines", 17647, kClock11C2, 800, 1, {600, 660, 59}},
      {"mode 1, 659 lines: the last line of the base", 19382, kClock11C2, 800, 1, {659, 660, 0}},
      {"mode 1, 660 lines", 19412, kClock11C2, 800, 1, {660, 661, 0}},
      {"mode 0, 10 ms at L 300", 10000, kClock11C2, 300, 0, {907, 1320, 412}},
      {"mode 0, 1320 lines", 14559, kClock11C2, 300, 0, {1320, 1321, 0}},
      {"0 us is one line", 0, kClock11C2, 300, 0, {1, 1320, 1318}},
      {"line length 0 divides nothing", 10000, kClock11C2, 0, 1, {1, 660, 658}},
      {"lines past 32 bits count as one", 0xFFFFFFFFu, kClock11C2, 1, 0, {1, 1320, 1318}},
      {"the largest count keeps its frame", 0xFFFFFFFFu, 1.0, 1, 0, {0xFFFFFFFFu, 0xFFFFFFFFu, 0}},
      {"E317, 10 ms at L 4500", 10000, kClockE317, 4500, 0, {328, 1320, 991}},
      {"an index past the modes counts from 1320", 10000, kClock11C2, 300, 2, {907, 1320, 412}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exposure11C2(c.t, c.k, c.l, c.mode), c.want);
  }
  // The order matters as much as the values: 0x0101 opens the sensor's group hold, the shutter
  // goes out low byte first (59 = 0x3B), the camera's frame length follows as two words, and
  // 0x0100 releases the hold last.
  EXPECT_EQ(PairsOf(ExposureList11C2({600, 660, 59})),
            (Pairs{{0x1002, 0x0101}, {0x1002, 0x203B}, {0x1002, 0x2100}, {0x1002, 0x2200}, {0x4000, 0},
                   {0x5000, 660}, {0x1002, 0x0100}}));
  // Values wide enough to fill every part: shutter 0x12345 splits into 0x45, 0x23 and 0x01, and
  // frame 0x1ABCDE into 0x1A for 0x4000 and 0xBCDE for 0x5000.
  EXPECT_EQ(PairsOf(ExposureList11C2({0x12345, 0x1ABCDE, 0x12345})),
            (Pairs{{0x1002, 0x0101}, {0x1002, 0x2045}, {0x1002, 0x2123}, {0x1002, 0x2201}, {0x4000, 0x1A},
                   {0x5000, 0xBCDE}, {0x1002, 0x0100}}));
}

TEST(Model11C2Arithmetic, GainAndBlackLevel) {
  // The codes are 0.3 dB steps, rounded down: a gain of 1000 percent is 20 dB, and 20 / 0.3 = 66.7
  // gives 66. Gains under 100 percent, 0 included, get the code of 100 percent rather than a
  // negative one.
  const struct {
    uint32_t gain;
    uint16_t code;
  } gains[] = {{100, 0}, {200, 20}, {1000, 66}, {65535, 187}, {50, 0}, {0, 0}};
  for (const auto& g : gains) {
    SCOPED_TRACE(g.gain);
    EXPECT_EQ(GainCodeOf(kThirdDbGain, g.gain), g.code);
  }
  // An 8-bit level is multiplied by 16 before it is split into bytes, a deep level goes out as it
  // is: 20 becomes 320 = 0x140, so 0x40 and 0x01, while deep 300 is 0x12C, so 0x2C and 0x01.
  const struct {
    int32_t level;
    bool deep;
    uint32_t low, high;
  } levels[] = {{10, false, 0x0AA0, 0x0B00}, {20, false, 0x0A40, 0x0B01}, {300, true, 0x0A2C, 0x0B01},
                {0, false, 0x0A00, 0x0B00}};
  for (const auto& b : levels) {
    SCOPED_TRACE(b.level);
    EXPECT_EQ(PairsOf(BlackLevelList11C2(b.level, b.deep)),
              (Pairs{{0x1002, 0x0101}, {0x1002, b.low}, {0x1002, b.high}, {0x1002, 0x0100}}));
  }
}

TEST(Model11C2Arithmetic, LineLengthsOfBothTables) {
  // Depth does not double the line in every case: 11C2 on USB 3 goes from 400 to 800 in mode 0 at
  // level 0 but stays at 600 in mode 1 at level 1. The last row asks for level 9 and gets 3750,
  // half of what level 2 gives under the same conditions, so a high level is not cut to 2.
  const struct {
    const LineTable11C2* table;
    uint16_t level;
    bool usb3;
    uint8_t mode;
    bool deep;
    uint32_t want;
  } cases[] = {
      {&kLines11C2, 0, true, 0, false, 400},   {&kLines11C2, 0, true, 0, true, 800},
      {&kLines11C2, 1, true, 1, false, 600},   {&kLines11C2, 1, true, 1, true, 600},
      {&kLines11C2, 2, false, 0, false, 1600}, {&kLines11C2, 2, false, 0, true, 3200},
      {&kLines11C2, 0, false, 1, false, 1680}, {&kLines11C2, 1, false, 1, true, 2520},
      {&kLines11C2, 3, true, 0, false, 3750},  {&kLinesE317, 0, false, 1, false, 7750},
      {&kLinesE317, 2, true, 0, false, 3120},  {&kLinesE317, 1, false, 0, true, 17000},
      {&kLinesE317, 2, false, 1, true, 7500},  {&kLinesE317, 0, true, 1, true, 5400},
      {&kLinesE317, 9, false, 1, true, 3750},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.table == &kLines11C2 ? "A" : "B") << " level " << c.level
                                      << (c.usb3 ? " USB 3" : " USB 2") << " mode " << int(c.mode)
                                      << (c.deep ? " deep" : ""));
    EXPECT_EQ(LineLength11C2(*c.table, c.level, c.usb3, c.mode, c.deep), c.want);
  }
}

TEST(Model11C2Arithmetic, RegionsAndWindowWords) {
  // An empty rectangle means the mode's full frame. Edges snap outwards, columns to 8 and rows to
  // 2 (100..500 becomes 96..504), and the result is at least 208 x 64. Near the far corner the
  // minimum size moves the origin back instead of crossing the edge: 960 - 208 = 752 and 600 - 64
  // = 536.
  const struct {
    RoiRect in;
    uint8_t mode;
    RoiRect want;
  } cases[] = {
      {{0, 0, 0, 0}, 1, {0, 0, 960, 600}},
      {{0, 0, 0, 0}, 0, {0, 0, 1920, 1200}},
      {{3, 5, 100, 20}, 0, {0, 4, 208, 68}},
      {{900, 590, 960, 600}, 1, {752, 536, 960, 600}},
      {{100, 101, 500, 301}, 1, {96, 100, 504, 302}},
  };
  for (const auto& c : cases) {
    const RoiRect got = AlignRoi11C2(c.in, c.mode);
    // Compared as vectors so that a failure prints all four edges.
    EXPECT_EQ((std::vector<int32_t>{got.left, got.top, got.right, got.bottom}),
              (std::vector<int32_t>{c.want.left, c.want.top, c.want.right, c.want.bottom}));
  }
  // Width and x count in units of 4 pixels, and each mode adds its own origin: in mode 0, x = 16
  // gives 16 / 4 + 4 = 8 and y = 260 gives 260 + 29 = 289.
  EXPECT_EQ(PairsOf(WindowList11C2(208, 64, 16, 260, 0)),
            (Pairs{{0xA200, 52}, {0xA400, 64}, {0xA600, 8}, {0xA800, 289}}));
  // Mode 1 adds 2 and 15 instead: 100 / 4 + 2 = 27 and 10 + 15 = 25.
  EXPECT_EQ(PairsOf(WindowList11C2(960, 600, 100, 10, 1)),
            (Pairs{{0xA200, 240}, {0xA400, 600}, {0xA600, 27}, {0xA800, 25}}));
}

TEST(Model11C2Arithmetic, StartTableFrame) {
  // Pins the table by position: row 0 opens the group hold, rows 1 to 9 are the nine for 0x1003,
  // rows 10 to 95 the 86 for 0x1004, and rows 96 to 102 go back to 0x1002. Adding or dropping a
  // row in one block shifts the checks of the blocks after it.
  const std::span<const ListTriple> t = StartTable11C2();
  ASSERT_EQ(t.size(), kStartRows11C2);
  EXPECT_EQ(t.front().reg, 0x1002);
  EXPECT_EQ(t.front().value, 0x0101);
  size_t page3 = 0, page4 = 0;
  for (const ListTriple& r : t) page3 += r.reg == 0x1003, page4 += r.reg == 0x1004;
  EXPECT_EQ(page3, 9u);
  EXPECT_EQ(page4, 86u);
  EXPECT_EQ(t[1].value >> 8, 0x1D);
  EXPECT_EQ(t[9].value >> 8, 0xE8);
  EXPECT_EQ(t[10].value >> 8, 0x03);
  EXPECT_EQ(t[95].value >> 8, 0xEC);
  // The last of these rows, 0x0100, releases the hold that row 0 took, so the whole table is
  // written under one hold.
  const uint16_t page2[] = {0x5C2C, 0x5D00, 0x5E2C, 0x5F00, 0x6354, 0x0900, 0x0100};
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(t[96 + i].reg, 0x1002);
    EXPECT_EQ(t[96 + i].value, page2[i]);
  }
  EXPECT_EQ(t.back().reg, 0xFFFF);
  EXPECT_EQ(t.back().value, 20);
}

// ---- Driver on the simulated cameras --------------------------------------------------------

using Record = testing::CountRecord<Row11C2>;

// The final flag is the link speed. It selects the line-length columns a test expects, and the
// open test checks it against the catalogue's own USB 3 flag.
const Record kRecords[] = {
    {"M11C2", 708, "SIM-M11C2", &kCModel11C2, true},
    {"M11C2_USB2", 709, "SIM-M11C2-USB2", &kCModel11C2, false},
    {"ME317", 1075, "SIM-ME317", &kCModelE317, true},
    {"ME317_USB2", 1076, "SIM-ME317-USB2", &kCModelE317, false},
};

class Model11C2DriverTest : public testing::FrameCountSimTest<CModel11C2, Row11C2> {
 protected:
  bool E317() const { return GetParam().row == &kCModelE317; }
  // Uses the same function as the arithmetic tests, which pin its numbers. What the driver tests
  // add is that the driver picks the right level, mode, link and depth.
  uint32_t ExpectedLine(uint16_t level, uint8_t mode, bool deep) const {
    return LineLength11C2(*GetParam().row->lines, level, GetParam().usb3, mode, deep);
  }
  // The word expected in 0x8000, as opposed to line_length(), which keeps the full value: for E317
  // in mode 1 a line of 7750 is written as 3875.
  uint32_t Written(uint32_t line, uint8_t mode) const { return E317() && mode == 1 ? line >> 1 : line; }
};

TEST_P(Model11C2DriverTest, OpensOnItsChipIdAndNothingElse) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CModel11C2& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  // Opening must not depend on vendor request 0x10, so the whole trace is searched for it.
  size_t version_requests = 0;
  for (const camsim::Op& op : cam->trace().Since(0, OpKind::kVendorRequest)) version_requests += op.request == 0x10;
  EXPECT_EQ(version_requests, 0u);
  // Before the first start no speed has been applied, so the driver still holds its initial line
  // length.
  EXPECT_EQ(d.line_length(), kInitialLine11C2);
  // The neighbouring sensor's id is refused, nothing written.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, *GetParam().row, 0x230B, 0xFFFF),
            HRESULT(0x8007001F));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterWrite), 0u);
}

TEST_P(Model11C2DriverTest, StartsAtBothIndexesAndDepthsWithFrames) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << " format " << int(format));
      const bool deep = format != 0;
      CModel11C2& d = Started(index, format);
      EXPECT_EQ(d.mode(), index);
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{index});
      // Only the last write counts here, as the depth word may be sent more than once during a
      // start.
      EXPECT_EQ(ValuesOf(0, 0x0200).back(), deep ? 1u : 0u);
      EXPECT_EQ(SensorValues(0, 0x0203), Values{1});        // standby first
      EXPECT_EQ(SensorValues(0, 0x0200), Values{0});        // out of standby last
      // Only 11C2 in mode 0 changes this register with the depth; mode 1 and E317 have one value
      // for both depths.
      EXPECT_EQ(Sensor(0x0205), index == 1 ? 0x10u : E317() ? 0x11u : deep ? 0x01u : 0x00u);
      EXPECT_EQ(Sensor(0x0206), index == 1 ? 0x22u : 0x00u);
      const uint32_t line = ExpectedLine(d.m_speed, index, deep);
      EXPECT_EQ(d.line_length(), line);
      EXPECT_EQ(Reg(0x8000), Written(line, index));
      const uint32_t w = index == 1 ? 960 : 1920, h = index == 1 ? 600 : 1200;
      if (!E317()) {
        EXPECT_EQ(Reg(0xA200), w / 4);
        EXPECT_EQ(Reg(0xA400), h);
        EXPECT_EQ(Reg(0xA600), index == 1 ? 2u : 4u);
        EXPECT_EQ(Reg(0xA800), index == 1 ? 15u : 29u);
      } else {
        EXPECT_TRUE(ValuesOf(0, 0xA200).empty());
      }
      // The 10 ms exposure, after the mode's own frame length.
      const ShutterTiming x = Exposure11C2(10000, GetParam().row->clock, line, index);
      // The frame length is split over two registers, high half in 0x4000. It can only match if
      // the driver computed the exposure from the line length and mode checked above.
      EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), x.frame);
      // The full sequence is compared, so an extra, missing or reordered write fails even if the
      // last value is right.
      EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF, 0, 0, 0, 0xFFFF}));
      EXPECT_EQ(ValuesOf(0, 0x0C00), Values{d.m_fan_speed != 0 ? 1u : 0u});  // by the pipeline's fan level
      if (!E317()) {
        EXPECT_EQ(ReadFrames(d, 2, w, h, deep ? 2 : 1, buffer_, 4).size(), 2u);
      }
      // Writes before the mark belong to the start; the exact lists below must hold the stop's
      // writes alone.
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
      EXPECT_EQ(ValuesOf(mark, 0x0C00), Values{0});
      EXPECT_EQ(SensorValues(mark, 0x0203), Values{1});
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      // The lists above are read from position 0, so the next pass needs a trace without this
      // pass's writes.
      Unplug();
    }
  }
}

// E317 programs no window: the simulated camera, which then has no window to take the
// sample depth from, sends the full mode's 8-bit frame.
TEST_P(Model11C2DriverTest, E317ReadsItsFullFrame) {
  if (!E317()) GTEST_SKIP() << "11C2 reads its windows above";
  CModel11C2& d = Started(0, 0);
  EXPECT_EQ(ReadFrames(d, 2, 1920, 1200, 1, buffer_, 4).size(), 2u);
}

TEST_P(Model11C2DriverTest, ExposureGainSpeedDepthBlackLevelAndFan) {
  CModel11C2& d = Started(1, 0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(100000), S_OK);
  // Computed from the line length the driver holds now, since the exposure must follow the speed
  // in force.
  const ShutterTiming x = Exposure11C2(100000, GetParam().row->clock, d.line_length(), 1);
  EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), x.frame);
  EXPECT_EQ(SensorValues(mark, 0x0220), Values{x.shutter & 0xFF});
  EXPECT_EQ(SensorValues(mark, 0x0201), (Values{1, 0}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0214), Values{0x14});  // one write, no group hold
  EXPECT_TRUE(SensorValues(mark, 0x0201).empty());
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  const uint32_t line = ExpectedLine(0, 1, false);
  EXPECT_EQ(d.line_length(), line);
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{Written(line, 1)});
  if (E317() && !GetParam().usb3) {
    // A literal check of the halving, independent of Written(): level 0 on USB 2 in mode 1 is
    // 7750, and half of it is 3875.
    EXPECT_EQ(ValuesOf(mark, 0x8000), Values{3875});
  }
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(10), S_OK);
  EXPECT_EQ(Sensor(0x020A, mark), 0xA0u);
  EXPECT_EQ(Sensor(0x020B, mark), 0x00u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(2), S_OK);
  // The fan is on or off: speed 2 still writes 1.
  EXPECT_EQ(ValuesOf(mark, 0x0C00), Values{1});
  // The depth switch in both modes: 11C2 also rewrites the full mode's format rows.
  for (const uint8_t index : {uint8_t(1), uint8_t(0)}) {
    if (index == 0) {
      ASSERT_EQ(d.StartCamera(0), S_OK);
    }
    // The format is changed before the call, in the order the pipeline uses, and put back
    // afterwards so that the next pass starts from 8 bits.
    d.m_pixel_format = 2;
    mark = cam->trace().Mark();
    d.SetHighBitDepth(true);
    EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
    const bool rows = !E317() && index == 0;
    EXPECT_EQ(SensorValues(mark, 0x0244), rows ? Values{0x61} : Values{});
    EXPECT_EQ(SensorValues(mark, 0x0205), rows ? Values{0x01} : Values{});
    EXPECT_EQ(ValuesOf(mark, 0x8000), Values{Written(ExpectedLine(d.m_speed, index, true), index)});
    d.m_pixel_format = 0;
    d.SetHighBitDepth(false);
  }
  // No conversion-gain switch and no thermometer: the sensor base's answers, nothing sent.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetConversionGain(1), E_NOTIMPL);
  // An arbitrary value that must survive the call, showing that the refusal leaves the caller's
  // variable alone.
  int16_t tenths = 1234;
  EXPECT_EQ(d.GetTemperature(&tenths), E_NOTIMPL);
  EXPECT_EQ(tenths, 1234);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model11C2DriverTest, RegionsInBothModes) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(::testing::Message() << "index " << int(index));
    CModel11C2& d = Started(index, 0);
    const size_t mark = cam->trace().Mark();
    // In both modes the rectangle becomes 0, 4, 208, 68 on 11C2: 208 / 4 = 52 columns units, 64
    // rows, and y = 4 on top of the mode's origin gives 33 or 19.
    const RoiRect aligned = d.AlignRoi({3, 5, 100, 20});
    d.WriteRoiRegisters(aligned);
    if (E317()) {
      EXPECT_EQ((std::vector<int32_t>{aligned.left, aligned.top, aligned.right, aligned.bottom}),
                (std::vector<int32_t>{0, 0, 0, 0}));
      EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
    } else {
      EXPECT_EQ(Reg(0xA200), 52u);
      EXPECT_EQ(Reg(0xA400), 64u);
      EXPECT_EQ(Reg(0xA600), index == 1 ? 2u : 4u);
      EXPECT_EQ(Reg(0xA800), index == 1 ? 19u : 33u);
      EXPECT_EQ(d.window_width(), 208u);
      EXPECT_EQ(d.window_height(), 64u);
      EXPECT_EQ(ValuesOf(mark, 0x8000), Values{ExpectedLine(d.m_speed, index, false)});  // the speed follows
      EXPECT_EQ(ReadFrames(d, 1, 208, 64, 1, buffer_, 4).size(), 1u);
      // The empty rectangle must bring back the full frame after a small region, 960 / 4 = 240 or
      // 1920 / 4 = 480.
      d.WriteRoiRegisters({0, 0, 0, 0});
      EXPECT_EQ(Reg(0xA200), index == 1 ? 240u : 480u);
      EXPECT_EQ(Reg(0xA400), index == 1 ? 600u : 1200u);
    }
    Unplug();
  }
}

TEST_P(Model11C2DriverTest, TriggerModeAndSoftwareTrigger) {
  CModel11C2& d = Started(0, 0);
  ExpectTriggerSwitchAndCount(d, !E317(), 1920, 1200);
}

// A refused row of the start table ends the start with the failure: no frame count, no
// fan word. The standby write before it is not looked at.
TEST_P(Model11C2DriverTest, ARefusedStartTableFailsTheStart) {
  CModel11C2& d = OpenRecord();
  camsim::Faults faults;
  faults.stall_after = 3;  // the standby write goes, then a few rows of the table
  faults.stall_next = 2;
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  // The start runs with the stall armed, and the faults are cleared before the checks so that they
  // cannot disturb the teardown.
  const HRESULT hr = d.StartCamera(0);
  cam->SetFaults({});
  EXPECT_TRUE(FAILED(hr));
  EXPECT_TRUE(ValuesOf(mark, 0x0A00).empty());
  EXPECT_TRUE(ValuesOf(mark, 0x0C00).empty());
  EXPECT_TRUE(ValuesOf(mark, 0x8000).empty());
}

// Every driver test runs once for each of the four records; the full-frame test skips itself on
// the two 11C2 ones.
INSTANTIATE_TEST_SUITE_P(Records, Model11C2DriverTest, ::testing::ValuesIn(kRecords),
                         testing::CountRecordName<Row11C2>);

}  // namespace
}  // namespace ostrel::models::uncooled_b
