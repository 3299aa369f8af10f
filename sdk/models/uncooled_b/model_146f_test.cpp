// The 3840 x 2160 camera 146F on the frame-memory family's bodies: its arithmetic against
// the camera's numbers (exposure with HDR, a zero line length, lines past 32 bits and the
// saturated frame; line lengths by speed, depth, readout and link; gain codes at low and
// high conversion gain with the floor; the frame ring; black level; windows; readout,
// conversion-gain and start tables; regions), then the driver on both records' simulated
// cameras: open, its own start at both indexes and depths with stamped frames, exposure,
// gain, speed, depth, conversion gain and HDR, trigger, LED, fan, thermometer, region,
// stop. No precise value reaches this camera's arithmetic: the zero-divisor rows are the
// line length's.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "models/common/uncooled_sim_test.h"
#include "models/uncooled_b/frame_memory_sim_test.h"
#include "models/uncooled_b/model_146f.h"

namespace ostrel::models::uncooled_b {
namespace {

using testing::Record;
using testing::RowsOf;
using Values = std::vector<uint32_t>;

// ---- Arithmetic -------------------------------------------------------------------------

// L = 507830 makes the lines t / 10000 (rounded).
TEST(Model146FArithmetic, ExposureCountsBackFromTheBaseOfTheReadoutAndHdr) {
  constexpr uint32_t kL = 507830;
  const struct {
    const char* name;
    FmExposureInputs in;
    ShutterTiming want;
  } cases[] = {
      {"index 0: base H + 120", {.time_us = 1000, .line_length = 900, .window_height = 2160}, {56, 2280, 2224}},
      {"index 1: base 2H + 240", {.time_us = 1000, .line_length = 800, .window_height = 1080, .index = 1},
       {63, 2400, 2337}},
      {"a region's height counts", {.time_us = 1000, .line_length = 900, .window_height = 32}, {56, 152, 96}},
      {"0 us: one line", {.time_us = 0, .line_length = 900, .window_height = 2160}, {1, 2280, 2279}},
      {"the last counted-back line", {.time_us = 22730000, .line_length = kL, .window_height = 2160},
       {2273, 2280, 7}},
      {"base - 6 lines: F = n + 6, S 6", {.time_us = 22740000, .line_length = kL, .window_height = 2160},
       {2274, 2280, 6}},
      {"long", {.time_us = 50000000, .line_length = kL, .window_height = 2160}, {5000, 5006, 6}},
      {"HDR index 0: base 2H + 240", {.time_us = 45530000, .line_length = kL, .window_height = 2160, .hdr = true},
       {4553, 4560, 7}},
      {"HDR from 4554 lines: S 16", {.time_us = 45540000, .line_length = kL, .window_height = 2160, .hdr = true},
       {4554, 4560, 16}},
      {"HDR long", {.time_us = 50000000, .line_length = kL, .window_height = 2160, .hdr = true}, {5000, 5006, 16}},
      {"HDR index 1: base 4H + 480",
       {.time_us = 1000, .line_length = 800, .window_height = 1080, .index = 1, .hdr = true},
       {63, 4800, 4737}},
      {"a trigger mode changes nothing",
       {.time_us = 1000, .line_length = 900, .window_height = 2160, .trigger = true},
       {56, 2280, 2224}},
      {"line length 0: one line, no division", {.time_us = 100000, .line_length = 0, .window_height = 2160},
       {1, 2280, 2279}},
      {"line length 0 in HDR binned",
       {.time_us = 100000, .line_length = 0, .window_height = 1080, .index = 1, .hdr = true},
       {1, 4800, 4799}},
      {"lines past 32 bits count as 0", {.time_us = 0xFFFFFFFFu, .line_length = 1, .window_height = 2160},
       {1, 2280, 2279}},
      {"0xFFFFFFF9 lines: F = n + 6", {.time_us = 422874514u, .line_length = 5, .window_height = 2160},
       {0xFFFFFFF9u, 0xFFFFFFFFu, 6}},
      {"0xFFFFFFFA lines: the frame saturates", {.time_us = 930323931u, .line_length = 11, .window_height = 2160},
       {0xFFFFFFFAu, 0xFFFFFFFFu, 6}},
      {"0xFFFFFFFE lines in HDR", {.time_us = 845749029u, .line_length = 10, .window_height = 2160, .hdr = true},
       {0xFFFFFFFEu, 0xFFFFFFFFu, 16}},
      {"3600 s at the shortest line",
       {.time_us = 3600000000u, .line_length = 350, .window_height = 1080, .index = 1},
       {522339429, 522339435, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exposure146F(c.in), c.want);
  }
  // One list: the frame's halves, then the shutter's three bytes (bits 16-19 in 0x3052)
  // inside the hold; a saturated frame as 0xFFFF / 0xFFFF.
  EXPECT_EQ(RowsOf(ExposureList146F({.lines = 5000, .frame = 0x123456, .shutter = 0x1A2345})),
            (Values{0x05000012, 0x06003456, 0x30010001, 0x30500045, 0x30510023, 0x3052000A, 0x30010000}));
  const HwList saturated = ExposureList146F(Exposure146F({.time_us = 930323931u, .line_length = 11}));
  EXPECT_EQ(saturated.triples()[0], (HwTriple{kTargetFpga, 0x0500, 0xFFFF}));
  EXPECT_EQ(saturated.triples()[1], (HwTriple{kTargetFpga, 0x0600, 0xFFFF}));
  EXPECT_EQ(saturated.triples()[3].target, kTargetSensor34);
}

TEST(Model146FArithmetic, LineLengthsBySpeedReadoutDepthAndLink) {
  const struct {
    FmLineInputs in;
    uint32_t want;
  } cases[] = {
      {{.level = 0, .usb3 = true, .index = 0}, 900},
      {{.level = 1, .usb3 = true, .index = 0}, 700},
      {{.level = 2, .usb3 = true, .index = 0}, 499},
      {{.level = 0, .usb3 = true, .index = 0, .deep = true}, 1800},
      {{.level = 1, .usb3 = true, .index = 0, .deep = true}, 1400},
      {{.level = 2, .usb3 = true, .index = 0, .deep = true}, 1000},
      {{.level = 0, .usb3 = true, .index = 1}, 800},
      {{.level = 1, .usb3 = true, .index = 1, .deep = true}, 600},
      {{.level = 2, .usb3 = true, .index = 1}, 350},
      {{.level = 3, .usb3 = true, .index = 0, .deep = true}, 500},
      {{.level = 9, .usb3 = true, .index = 1}, 500},
      {{.level = 2, .usb3 = true, .index = 0, .hdr = true}, 499},  // HDR plays no part
      // USB 2: nine times each.
      {{.level = 0, .usb3 = false, .index = 0}, 8100},
      {{.level = 0, .usb3 = false, .index = 0, .deep = true}, 16200},
      {{.level = 2, .usb3 = false, .index = 1}, 3150},
      {{.level = 3, .usb3 = false, .index = 0}, 4500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.in.level << (c.in.usb3 ? " USB 3" : " USB 2") << " index "
                                      << int(c.in.index) << (c.in.deep ? " deep" : ""));
    EXPECT_EQ(LineLength146F(c.in), c.want);
  }
}

// The gain law takes a logarithm: below 100 % the floor holds the code at 0 (or at the
// high conversion gain's 14) rather than taking the logarithm of 0.
TEST(Model146FArithmetic, GainCodesAtLowAndHighConversionGainWithTheFloor) {
  const struct {
    uint32_t gain;
    bool high;
    uint16_t code;
  } cases[] = {{100, false, 0},  {100, true, 14},  {0, false, 0},       {0, true, 14},      {50, true, 14},
               {1000, false, 66}, {1000, true, 81}, {15000, true, 159}, {15000, false, 145}, {65535, true, 202}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.gain << (c.high ? " high" : " low"));
    EXPECT_EQ(RowsOf(GainList146F(c.gain, c.high)),
              (Values{0x30010001, 0x306C0000u | (c.code & 0xFF), 0x306D0000u | (c.code >> 8), 0x30010000}));
  }
}

TEST(Model146FArithmetic, FrameRingOfTheFullReadout) {
  // 8 bits: 8298496-byte frames, 60 of them; 518404 words = 8100 bursts and 4.
  FrameRingPlan ring = FrameRingOf(3840, 2160, false, false);
  EXPECT_EQ(ring.count, 60u);
  EXPECT_EQ(RowsOf(ring.list), (Values{0xB600003C, 0xB800A000, 0xBA00007E, 0xBC008000, 0xBE001DAD, 0x5A000400,
                                       0x5C001FA4, 0x5E000000}));
  // Deep: twice the bytes, 29 frames, 16200 bursts; realtime: 0xB600 = 0.
  ring = FrameRingOf(3840, 2160, true, true);
  EXPECT_EQ(ring.count, 29u);
  EXPECT_EQ(testing::ValueIn(ring.list, 0xB600), 0u);
  EXPECT_EQ(testing::ValueIn(ring.list, 0x5C00), 16200u);
  EXPECT_EQ(testing::ValueIn(ring.list, 0x5A00), 0x0400u);
}

TEST(Model146FArithmetic, BlackLevelByDepthAndHdr) {
  const struct {
    int32_t level;
    bool deep;
    bool hdr;
    BlackLevel146F want;
  } cases[] = {
      {10, false, false, {40, 40, 0}},         // 8 bits: x 4
      {100, false, false, {400, 0x90, 1}},     // the high bits from v >> 6
      {0, false, false, {0, 0, 0}},
      {1000, true, false, {15, 15, 0}},        // deep: v >> 6
      {0x4000, true, false, {256, 0, 1}},
      {10, false, true, {4, 0, 1}},            // HDR: fixed, whatever is asked
      {1000, true, true, {512, 128, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.level << (c.deep ? " deep" : "") << (c.hdr ? " HDR" : ""));
    const BlackLevel146F b = BlackLevelOf146F(c.level, c.deep, c.hdr);
    EXPECT_EQ((Values{b.offset, b.low, b.high}), (Values{c.want.offset, c.want.low, c.want.high}));
  }
}

TEST(Model146FArithmetic, WindowsReadoutConversionGainAndStartTables) {
  // The full readout: x, w + 48, y, h + 48 as byte pairs, the FPGA's offsets 0x0B / 0x1E.
  EXPECT_EQ(RowsOf(WindowList146F(0, 3840, 2160, 0, 0)),
            (Values{0x303C0000, 0x303D0000, 0x303E0030, 0x303F000F, 0x30440000, 0x30450000, 0x304600A0, 0x30470008,
                    0x080003C0, 0x09000870, 0x0A00000B, 0x0B00001E}));
  // Binned: the sensor in full-resolution coordinates, offsets 1 / 8.
  EXPECT_EQ(RowsOf(WindowList146F(1, 1920, 1080, 16, 8)),
            (Values{0x303C0020, 0x303D0000, 0x303E0030, 0x303F000F, 0x30440010, 0x30450000, 0x304600A0, 0x30470008,
                    0x080001E0, 0x09000438, 0x0A000001, 0x0B000008}));
  EXPECT_EQ(WindowList146F(0, 304, 32, 0, 0).triples()[8].target, kTargetFpga);

  // Readout tables: the FPGA's mode first, then 19 and 18 sensor rows.
  for (const bool deep : {false, true}) {
    const HwList full = ReadoutList146F(0, deep);
    const HwList binned = ReadoutList146F(1, deep);
    ASSERT_EQ(full.triples().size(), 20u);
    ASSERT_EQ(binned.triples().size(), 19u);
    EXPECT_EQ(full.triples()[0], (HwTriple{kTargetFpga, 0x0400, 0}));
    EXPECT_EQ(binned.triples()[0], (HwTriple{kTargetFpga, 0x0400, 1}));
    EXPECT_EQ(RowsOf(full)[8], 0x30D50004u);
    EXPECT_EQ(RowsOf(binned)[8], 0x30D50002u);
    EXPECT_EQ(RowsOf(full).back(), 0x49400023u);
    EXPECT_EQ(RowsOf(binned)[16], 0x42310018u);
  }
  // Conversion-gain lists: 14 rows for low and high, 29 for HDR and above.
  const HwList normal = ConversionGainList146F(1, 0, false);
  ASSERT_EQ(normal.triples().size(), 14u);
  EXPECT_EQ(RowsOf(ConversionGainList146F(0, 1, true)), RowsOf(normal));
  EXPECT_EQ(RowsOf(normal)[3], 0x30740064u);
  EXPECT_EQ(RowsOf(normal).back(), 0x49400023u);
  const HwList hdr = ConversionGainList146F(2, 0, false);
  ASSERT_EQ(hdr.triples().size(), 29u);
  EXPECT_EQ(RowsOf(ConversionGainList146F(5, 1, true)), RowsOf(hdr));
  EXPECT_EQ(RowsOf(hdr)[0], 0x301A0010u);
  EXPECT_EQ(RowsOf(hdr)[24], 0x308C0004u);
  EXPECT_EQ(RowsOf(hdr).back(), 0x30DD0000u);
  for (const HwList* l : {&normal, &hdr}) {
    for (const HwTriple& t : l->triples()) EXPECT_EQ(t.target, kTargetSensor34);
  }

  // The start table: 217 rows (one request of 1302 bytes), the given first six and last
  // three, placeholders in the 0x31xx-0x32xx banks between, which no other list of this
  // camera writes.
  const std::span<const HwTriple> start = kCModel146F.start_table;
  ASSERT_EQ(start.size(), 217u);
  EXPECT_EQ(start.size() * 6, 1302u);
  EXPECT_EQ(start[0], (HwTriple{kTargetSensor34, 0x3460, 0x21}));
  EXPECT_EQ(start[5], (HwTriple{kTargetSensor34, 0x3A52, 0x14}));
  EXPECT_EQ(start[214], (HwTriple{kTargetSensor34, 0x5222, 0x91}));
  EXPECT_EQ(start[216], (HwTriple{kTargetSensor34, 0x5226, 0x82}));
  std::set<uint16_t> written{0x3000, 0x3001, 0x3014, 0x3015, 0x302C, 0x302D, 0x3030, 0x3081, 0x30DC, 0x30DD};
  for (const HwList& l : {ReadoutList146F(0, false), ReadoutList146F(1, true), WindowList146F(0, 3840, 2160, 0, 0),
                          ExposureList146F({}), GainList146F(100, true), normal, hdr}) {
    for (const HwTriple& t : l.triples()) written.insert(t.reg);
  }
  for (size_t i = 6; i < 214; ++i) {
    EXPECT_TRUE(start[i].reg >= 0x3100 && start[i].reg < 0x3300) << i;
    EXPECT_FALSE(written.contains(start[i].reg)) << std::hex << start[i].reg;
  }
}

// The minimum of 304 x 32 holds in both readouts.
TEST(Model146FArithmetic, RegionsKeepTheMinimumInBothReadouts) {
  const testing::RegionCase cases[] = {
      {"rounded out to 16 x 4", {17, 13, 1017, 513}, 0, {16, 12, 1024, 516}},
      {"all zero: the whole frame", {0, 0, 0, 0}, 0, {0, 0, 3840, 2160}},
      {"grown to 304 x 32", {10, 10, 50, 50}, 0, {0, 8, 304, 52}},
      {"toward the top left at the corner", {3830, 2150, 3840, 2160}, 0, {3536, 2128, 3840, 2160}},
      {"binned: grown too", {10, 10, 50, 50}, 1, {0, 8, 304, 52}},
      {"binned at the corner", {1900, 1070, 1920, 1080}, 1, {1616, 1048, 1920, 1080}},
      {"binned all zero", {0, 0, 0, 0}, 1, {0, 0, 1920, 1080}},
  };
  testing::ExpectRegions(kCModel146F, cases);
}

// ---- Driver on the simulated camera -------------------------------------------------------

const Record kRecords[] = {{"M146F", 716, "SIM-M146F", &kCModel146F, true},
                           {"M146F_USB2", 717, "SIM-M146F-USB2", &kCModel146F, false}};

constexpr FrameMemorySize kSizes[] = {{3840, 2160}, {1920, 1080}};

class Model146FDriverTest : public testing::FrameMemorySimTestOf<CModel146F> {
 protected:
  // The start: frames stopped, the sensor in standby, the depth, the standby timing,
  // the readout's mode and rows, its window, the start table, the sensor operating, the
  // LED lit; frames running outside a trigger mode, 0xEE00 last.
  void ExpectTheStart(uint8_t index, bool deep, bool trigger) {
    using Write = std::pair<uint32_t, uint32_t>;
    const auto fpga = Writes(0);
    ASSERT_GE(fpga.size(), 4u);
    EXPECT_EQ(fpga[0], (Write{0x0100, 0}));
    EXPECT_EQ(fpga[1], (Write{0x0200, deep ? 1u : 0u}));
    EXPECT_EQ(fpga[2], (Write{0x0400, index}));
    EXPECT_EQ(fpga[3], (Write{0x0800, kSizes[index].width / 4u}));
    EXPECT_EQ(fpga.back(), (Write{0xEE00, 1}));
    EXPECT_EQ(fpga[fpga.size() - (trigger ? 2 : 3)], (Write{0x2000, 1}));
    EXPECT_EQ(ValuesOf(0, 0x0100), trigger ? Values{0} : (Values{0, 0xFFFF}));
    const auto sensor = Writes(0, camsim::Space::kSonyI2c);
    ASSERT_GE(sensor.size(), 6u);
    EXPECT_EQ((std::vector<Write>(sensor.begin(), sensor.begin() + 4)),
              (std::vector<Write>{{0x3000, 1}, {0x3014, 4}, {0x3015, 3}, {0x3018, 0x14}}));
    EXPECT_EQ(sensor.back(), (Write{0x3000, 0}));
    EXPECT_EQ(SensorWrites(0, 0x3000), (Values{1, 0}));
    EXPECT_EQ(SensorWrites(0, 0x30D5), Values{index == 1 ? 2u : 4u});
    EXPECT_EQ(SensorWrites(0, 0x3460), Values{0x21});
    EXPECT_EQ(SensorWrites(0, 0x5226), Values{0x82});
    // The start table goes after the window and its speed.
    EXPECT_LT(RequestsBeforeWrite(0, 0x0700), RequestsBeforeWrite(0, 0x3460));
  }
};

TEST_P(Model146FDriverTest, OpensOnItsChipId) {
  CModel146F& d = OpenRecord();
  EXPECT_EQ(d.frame_row().chip_id, 0x585C);
  ExpectAQuietOpen(d);
  EXPECT_EQ((std::vector<uint32_t>{d.line_length(), d.window_height()}), (Values{1000, 2250}));
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);  // no version word at open
  Unplug();
  // The neighbouring camera's id is not this camera's.
  ExpectAWrongChipIdTimesOut(0x485A);
}

TEST_P(Model146FDriverTest, StartsAtEveryIndexAndDepthWithStampedFrames) {
  for (uint8_t index = 0; index < 2; ++index) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << ", format " << int(format));
      const FrameMemorySize s = kSizes[index];
      CModel146F& d = Started(index, format);
      const bool deep = d.PlbIsHighDepth();
      EXPECT_EQ(deep, format != 0);
      ExpectTheStart(index, deep, false);
      EXPECT_EQ((Values{Reg(0x0800), Reg(0x0900), Reg(0x0A00), Reg(0x0B00)}),
                (Values{s.width / 4u, s.height, index == 1 ? 1u : 0x0Bu, index == 1 ? 8u : 0x1Eu}));
      EXPECT_EQ(I2c(0x3046) | I2c(0x3047) << 8, (index == 1 ? 2u : 1u) * s.height + 48);
      EXPECT_EQ(d.window_height(), s.height);
      EXPECT_EQ(Reg(0xB600), FrameRingOf(s.width, s.height, deep, false).count);
      const uint32_t l = LineLength146F({.level = d.m_speed, .usb3 = P().usb3, .index = index, .deep = deep});
      EXPECT_EQ(Reg(0x0700), l);
      EXPECT_EQ(I2c(0x302C) | I2c(0x302D) << 8, l);
      EXPECT_EQ(I2c(0x3001), 0u);  // the hold released
      ExpectTheTiming(d, d.PlbGetExpoTime());
      ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
      ExpectTheTiming(d, 1000);
      ExpectStampedFrames(d, s.width, s.height, deep, kLineClock146F);
      ExpectTheStop(d);
      Unplug();
    }
  }
}

// In a trigger mode the start leaves the frames stopped for the trigger.
TEST_P(Model146FDriverTest, StartsInATriggerModeWithFramesStopped) {
  CModel146F& d = OpenRecord();
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(1), S_OK);
  ExpectTheStart(1, false, true);
  EXPECT_EQ(Unknown(), 0u);
}

TEST_P(Model146FDriverTest, ExposureGainSpeedBlackLevelAndDepth) {
  CModel146F& d = Started(0, 0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  EXPECT_EQ(Reg(0x0700), P().usb3 ? 900u : 8100u);
  // The sensor's line length inside its hold, then the FPGA's; the exposure follows in
  // its own hold.
  EXPECT_EQ(SensorWrites(mark, 0x3001), (Values{1, 0, 1, 0}));
  EXPECT_LT(RequestsBeforeWrite(mark, 0x302D), RequestsBeforeWrite(mark, 0x0700));
  EXPECT_EQ(SensorWrites(mark, 0x302C), Values{(P().usb3 ? 900u : 8100u) & 0xFF});
  EXPECT_EQ(SensorWrites(mark, 0x302D), Values{(P().usb3 ? 900u : 8100u) >> 8});
  // The frame counts back from H + 120 lines, and from 2274 lines it stretches with
  // the shutter at 6.
  ASSERT_EQ(d.SetExpoTimeInternal(0), S_OK);
  EXPECT_EQ(Frame(), 2280u);
  EXPECT_EQ(Shutter(), 2279u);
  const double line_us = double(d.line_length()) / kLineClock146F;
  ASSERT_EQ(d.SetExpoTimeInternal(uint32_t(2274 * line_us) + 1), S_OK);
  EXPECT_EQ(Frame(), 2280u);
  EXPECT_EQ(Shutter(), 6u);
  ASSERT_EQ(d.SetExpoTimeInternal(uint32_t(5000 * line_us) + 1), S_OK);
  EXPECT_EQ(Frame(), 5006u);
  EXPECT_EQ(Shutter(), 6u);
  // 3600 s: the frame's halves carry the whole 32-bit count.
  ASSERT_EQ(d.SetExpoTimeInternal(3600000000u), S_OK);
  ExpectTheTiming(d, 3600000000u);
  for (const uint16_t level : {uint16_t(1), uint16_t(2), uint16_t(3)}) {
    SCOPED_TRACE(level);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x0700), Values{LineLength146F({.level = level, .usb3 = P().usb3})});
    ExpectTheTiming(d, d.PlbGetExpoTime());
  }
  // The gain at 0x306C in one list; the black level at 0x1F10 and the sensor's pair.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(1000), S_OK);
  EXPECT_EQ(SensorWrites(mark, 0x306C), Values{d.PlbGetCG() == 1 ? 81u : 66u});
  EXPECT_EQ(Requests(mark, 0x22), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(100), S_OK);
  EXPECT_EQ((Values{Reg(0x1F10), I2c(0x30DC), I2c(0x30DD)}), (Values{400, 0x90, 1}));
  // The depth: 0x0200, then the forced speed with the deep line and the ring.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(Reg(0x0700), LineLength146F({.level = d.m_speed, .usb3 = P().usb3, .deep = true}));
  EXPECT_EQ(Reg(0xB600), FrameRingOf(3840, 2160, true, false).count);
  ExpectTheTiming(d, d.PlbGetExpoTime());
  ExpectStampedFrames(d, 3840, 2160, true, kLineClock146F);
  EXPECT_EQ(Unknown(), 0u);
}

// A refused line-length write is answered, and the sensor's hold is released all the
// same: a sensor left held would take no further setting.
TEST_P(Model146FDriverTest, ARefusedLineLengthIsAnsweredAndTheHoldReleased) {
  CModel146F& d = Started(0, 0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeed(1, true), S_OK);
  camsim::Faults faults;
  faults.stall_after = uint32_t(RequestsBeforeWrite(mark, 0x0700));
  faults.stall_next = 1;
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetSpeed(1, true)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0x0700).empty());
  EXPECT_EQ(SensorWrites(mark, 0x3001), (Values{1, 0}));
}

// Low, high and HDR: each list, the exposure pushed, the FPGA's mode, the sensor's
// switch, the gain again; HDR doubles the exposure's base and fixes the black level.
TEST_P(Model146FDriverTest, ConversionGainAndHdr) {
  CModel146F& d = Started(0, 0);
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  ASSERT_EQ(d.SetExpoGain(1000), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetCG(2), S_OK);
  EXPECT_TRUE(d.Hdr());
  EXPECT_EQ(ValuesOf(mark, 0x0C00), Values{2});
  EXPECT_EQ(SensorWrites(mark, 0x3081), (Values{0, 2}));  // the list's 0, then the selection
  EXPECT_EQ(SensorWrites(mark, 0x36D5), Values{7});
  EXPECT_EQ(ValuesOf(mark, 0x1F10), Values{4});  // the fixed black level at 8 bits
  EXPECT_EQ(I2c(0x30DD), 1u);
  EXPECT_EQ(Frame(), 4560u);
  ExpectTheTiming(d, d.PlbGetExpoTime());
  EXPECT_EQ(SensorWrites(mark, 0x306C), Values{66});
  // The list goes first, before the exposure's frame length.
  EXPECT_LT(RequestsBeforeWrite(mark, 0x301A), RequestsBeforeWrite(mark, 0x0500));

  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetCG(1), S_OK);
  EXPECT_FALSE(d.Hdr());
  EXPECT_EQ(ValuesOf(mark, 0x0C00), Values{0});
  EXPECT_EQ(SensorWrites(mark, 0x3030), Values{1});
  EXPECT_EQ(SensorWrites(mark, 0x3074), Values{0x64});
  EXPECT_EQ(Frame(), 2280u);
  EXPECT_EQ(SensorWrites(mark, 0x306C), Values{81});  // 1000 % x 1.67

  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetCG(0), S_OK);
  EXPECT_EQ(SensorWrites(mark, 0x3030), Values{0});
  EXPECT_TRUE(ValuesOf(mark, 0x1F10).empty());
  EXPECT_EQ(SensorWrites(mark, 0x306C), Values{66});
  EXPECT_EQ(Unknown(), 0u);
}

TEST_P(Model146FDriverTest, ARefusedConversionGainListIsAnswered) {
  for (const uint8_t cg : {uint8_t(2), uint8_t(1)}) {
    SCOPED_TRACE(int(cg));
    ExpectARefusedConversionGainListIsAnswered(Started(0, 0), cg, 0x301A);
    Unplug();
  }
}

TEST_P(Model146FDriverTest, TriggerFramesFlushAndTheModeSwitch) {
  CModel146F& d = Started(0, 0);
  ExpectTheTriggerSwitch(d, 3, false);
  // The flush: hold, reset, release.
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.DdrFlush(), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(StreamResets(mark), 1u);
  EXPECT_EQ(Unknown(), 0u);
}

// Only LED 0 lit or dark is served; another LED or flashing answers 0x80004001 and
// writes nothing.
TEST_P(Model146FDriverTest, LedStates) {
  CModel146F& d = Started(0, 0);
  const struct {
    uint8_t index;
    uint16_t state;
    uint16_t period;
    HRESULT want;
    Values written;
  } cases[] = {{0, 2, 500, E_NOTIMPL, {}}, {1, 1, 0, E_NOTIMPL, {}}, {3, 0, 0, E_NOTIMPL, {}},
               {0, 1, 0, S_OK, {1}},       {0, 0, 0, S_OK, {0}},       {0, 3, 0, S_OK, {0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.index) << ", " << c.state);
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.SetLedState(c.index, c.state, c.period), c.want);
    EXPECT_EQ(ValuesOf(mark, 0x2000), c.written);
    if (c.want == E_NOTIMPL) {
      EXPECT_TRUE(Writes(mark).empty());
    }
  }
  EXPECT_EQ(HRESULT(E_NOTIMPL), HRESULT(0x80004001));
}

TEST_P(Model146FDriverTest, FanAndThermometer) {
  CModel146F& d = Started(0, 0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(1), S_OK);
  EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0x4900, 0}}));
  d.m_cooler_mode = 1;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0x4200, 0}, {0x4A00, 0}}));
  EXPECT_EQ(d.m_cooler_mode, 0);  // register reads are primed again
  int16_t tenths = 1234;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_NE(tenths, 1234);
  EXPECT_EQ(d.GetTemperature(nullptr), E_POINTER);
  EXPECT_EQ(Unknown(), 0u);
}

TEST_P(Model146FDriverTest, RegionsAtBothIndexes) {
  CModel146F& d = Started(0, 0);
  RoiRect aligned = d.AlignRoi({10, 10, 50, 50});
  uncooled_a::testing::ExpectRect(aligned, {0, 8, 304, 52});
  d.WriteRoiRegisters(aligned);
  EXPECT_EQ((Values{Reg(0x0800), Reg(0x0900), Reg(0x0A00), Reg(0x0B00)}), (Values{76, 44, 0x0B, 0x1E}));
  EXPECT_EQ((Values{I2c(0x303C), I2c(0x3044), I2c(0x3046)}), (Values{0, 8, 44 + 48}));
  EXPECT_EQ(Reg(0xB600), FrameRingOf(304, 44, false, false).count);
  ExpectTheTiming(d, d.PlbGetExpoTime());
  ASSERT_EQ(d.SetExpoTimeInternal(0), S_OK);
  EXPECT_EQ(Frame(), 44u + 120);  // the region's height counts
  ExpectStampedFrames(d, 304, 44, false, kLineClock146F);
  Unplug();

  CModel146F& b = Started(1, 0);
  aligned = b.AlignRoi({1900, 1070, 1920, 1080});
  uncooled_a::testing::ExpectRect(aligned, {1616, 1048, 1920, 1080});
  b.WriteRoiRegisters(aligned);
  EXPECT_EQ((Values{Reg(0x0800), Reg(0x0900), Reg(0x0A00), Reg(0x0B00)}), (Values{76, 32, 1, 8}));
  // The sensor counts full-resolution pixels.
  EXPECT_EQ((Values{I2c(0x303C) | I2c(0x303D) << 8, I2c(0x3044) | I2c(0x3045) << 8, I2c(0x3046)}),
            (Values{3232, 2096, 2 * 32 + 48}));
  ASSERT_EQ(b.SetExpoTimeInternal(0), S_OK);
  EXPECT_EQ(Frame(), 2u * 32 + 240);
  ExpectStampedFrames(b, 304, 32, false, kLineClock146F);
  b.WriteRoiRegisters({});
  EXPECT_EQ((Values{Reg(0x0800), Reg(0x0900), Reg(0x0A00), Reg(0x0B00)}), (Values{1920 / 4, 1080, 1, 8}));
  EXPECT_EQ(Unknown(), 0u);
}

// A camera whose sensor never took its start table is not reported as streaming.
TEST_P(Model146FDriverTest, ARefusedStartTableFailsTheStart) {
  ExpectARefusedStartTableFailsTheStart(OpenRecord());
  EXPECT_EQ(Unknown(), 0u);
}

// So is one whose depth write or standby timing was refused: the start ends there.
TEST_P(Model146FDriverTest, ARefusedDepthOrStandbyTimingEndsTheStart) {
  for (const uint32_t reg : {0x0200u, 0x3014u}) {
    SCOPED_TRACE(::testing::Message() << std::hex << reg);
    ExpectARefusedWriteEndsTheStart(OpenRecord(), reg);
    Unplug();
  }
}

INSTANTIATE_TEST_SUITE_P(Records, Model146FDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_b
