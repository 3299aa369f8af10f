// The 1920 x 1080 frame-memory camera 1487 on the family's bodies: its arithmetic
// against the camera's numbers (exposure with a zero line length and lines past 32
// bits, line lengths by link, readout and depth, windows, readout and conversion-gain
// tables, regions), then the driver on both records' simulated cameras: open, start at
// both indexes and depths with the start table again after the window and stamped
// frames, exposure, speed, conversion gain and HDR, trigger, region, stop. No precise
// value reaches this family's arithmetic: the zero-divisor rows are the line length's.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "models/common/uncooled_sim_test.h"
#include "models/uncooled_b/frame_memory_sim_test.h"
#include "models/uncooled_b/model_1487.h"

namespace ostrel::models::uncooled_b {
namespace {

using group2::testing::WriteList;
using testing::CountReg;
using testing::Record;
using testing::RowsOf;
using testing::ValueIn;
using Values = std::vector<uint32_t>;

// ---- Arithmetic -------------------------------------------------------------------------

// L = 24 makes the lines the time in microseconds.
TEST(Model1487Arithmetic, ExposureCountsBackFromTheFrameOfTheReadout) {
  // The wanted triples are lines, frame and shutter. Rows with a line length of 500 or 205
  // exercise the rounding: 31 us at 500 is (744 + 250) / 500 = 1, which the floor raises to 2. The
  // pair at 1161 and 1162 us straddles c - 8 for c 1170, where the shutter goes from 9 to 16 while
  // the frame is still 1170.
  const struct {
    const char* name;
    FmExposureInputs in;
    ShutterTiming want;
  } cases[] = {
      {"0 us: two lines", {.time_us = 0, .line_length = 500, .window_height = 1080}, {2, 1170, 1168}},
      {"index 0: c = H + 90", {.time_us = 1000, .line_length = 24, .window_height = 1080}, {1000, 1170, 170}},
      {"the last counted-back line", {.time_us = 1161, .line_length = 24, .window_height = 1080}, {1161, 1170, 9}},
      {"1162 lines: V = n + 8, S 16", {.time_us = 1162, .line_length = 24, .window_height = 1080},
       {1162, 1170, 16}},
      {"long", {.time_us = 5000, .line_length = 24, .window_height = 1080}, {5000, 5008, 16}},
      {"index 1: 2H + 180", {.time_us = 1000, .line_length = 24, .window_height = 540, .index = 1},
       {1000, 1260, 260}},
      {"HDR at index 0: 2H + 180", {.time_us = 1000, .line_length = 24, .window_height = 1080, .hdr = true},
       {1000, 2340, 1340}},
      {"HDR at index 1: 4H + 360",
       {.time_us = 1000, .line_length = 24, .window_height = 540, .index = 1, .hdr = true},
       {1000, 2520, 1520}},
      {"a trigger mode changes nothing", {.time_us = 1000, .line_length = 24, .window_height = 1080, .trigger = true},
       {1000, 1170, 170}},
      {"rounded half up: 4.8 + 0.5", {.time_us = 100, .line_length = 500, .window_height = 1080}, {5, 1170, 1165}},
      {"below two lines: two", {.time_us = 31, .line_length = 500, .window_height = 1080}, {2, 1170, 1168}},
      {"line length 0: two lines, no division", {.time_us = 100000, .line_length = 0, .window_height = 1080},
       {2, 1170, 1168}},
      {"line length 0 in HDR at index 1",
       {.time_us = 100000, .line_length = 0, .window_height = 540, .index = 1, .hdr = true},
       {2, 2520, 2518}},
      {"lines past 32 bits count as 0", {.time_us = 0xFFFFFFFFu, .line_length = 1, .window_height = 1080},
       {2, 1170, 1168}},
      {"from 0xFFFFFFF7 lines: c with the default shutter",
       {.time_us = 0xFFFFFFF8u, .line_length = 24, .window_height = 1080},
       {0xFFFFFFF8u, 1170, 4}},
      {"the same in HDR", {.time_us = 0xFFFFFFF8u, .line_length = 24, .window_height = 1080, .hdr = true},
       {0xFFFFFFF8u, 2340, 8}},
      {"1000 s at the shortest line", {.time_us = 1000000000u, .line_length = 205, .window_height = 1080},
       {117073171, 117073179, 16}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Compares the whole triple, so a case fails even when only the frame or only the shutter is
    // off.
    EXPECT_EQ(Exposure1487(c.in), c.want);
  }
}

TEST(Model1487Arithmetic, LineLengthsByLinkReadoutAndDepth) {
  // The cases reach each way of picking a column, and level 9 shows the clamp to the last row. On
  // USB 2 the doubling applies after the clamp's row is read, so level 3 deep gives 2 x 500 =
  // 1000.
  const struct {
    FmLineInputs in;
    uint32_t want;
  } cases[] = {
      {{.level = 0, .usb3 = true, .index = 0, .deep = true}, 1200},
      {{.level = 0, .usb3 = true, .index = 0}, 820},
      {{.level = 0, .usb3 = true, .index = 1, .deep = true}, 1120},
      {{.level = 0, .usb3 = true, .index = 1}, 820},
      {{.level = 1, .usb3 = true, .index = 0, .deep = true}, 600},
      {{.level = 1, .usb3 = true, .index = 1, .deep = true}, 540},
      {{.level = 1, .usb3 = true, .index = 1}, 410},
      {{.level = 2, .usb3 = true, .index = 0, .deep = true}, 300},
      {{.level = 2, .usb3 = true, .index = 0}, 205},
      {{.level = 2, .usb3 = true, .index = 1, .deep = true}, 280},
      {{.level = 3, .usb3 = true, .index = 0, .deep = true}, 500},
      {{.level = 9, .usb3 = true, .index = 1}, 500},
      {{.level = 2, .usb3 = true, .index = 0, .hdr = true}, 205},  // HDR plays no part
      // USB 2: its own column, doubled deep (speeds past 2 too).
      {{.level = 0, .usb3 = false, .index = 0, .deep = true}, 24000},
      {{.level = 0, .usb3 = false, .index = 0}, 12000},
      {{.level = 0, .usb3 = false, .index = 1, .deep = true}, 22400},
      {{.level = 1, .usb3 = false, .index = 1}, 5600},
      {{.level = 2, .usb3 = false, .index = 0}, 3000},
      {{.level = 3, .usb3 = false, .index = 0}, 500},
      {{.level = 3, .usb3 = false, .index = 1, .deep = true}, 1000},
  };
  for (const auto& c : cases) {
    // The index is cast to int because a uint8_t would be streamed as a character.
    SCOPED_TRACE(::testing::Message() << "level " << c.in.level << (c.in.usb3 ? " USB 3" : " USB 2") << " index "
                                      << int(c.in.index) << (c.in.deep ? " deep" : ""));
    EXPECT_EQ(LineLength1487(c.in), c.want);
  }
}

// RowsOf gives one 32-bit word per row, the register in the upper half and the value in the lower:
// 0x303F0004 is 4 written to 0x303F. A sensor pair is two such rows, low byte first, so w + 16 =
// 1040 = 0x410 appears as 0x10 at 0x303E and 0x04 at 0x303F.
TEST(Model1487Arithmetic, WindowsReadoutAndConversionGainTables) {
  // The sensor takes x, w + 16, y, h + 16 at both indexes; the FPGA's offsets are 0 / 20
  // at index 0 and x / 4, y + 10 at index 1.
  EXPECT_EQ(RowsOf(WindowList1487(0, 1024, 512, 16, 8)),
            (Values{0x303C0010, 0x303D0000, 0x303E0010, 0x303F0004, 0x30440008, 0x30450000, 0x30460010,
                    0x30470002, 0x08000100, 0x09000200, 0x0A000000, 0x0B000014}));
  // Here w + 16 is 336 = 0x150 and h + 16 is 116 = 0x74. The FPGA gets 320 / 4 = 0x50 and 100 =
  // 0x64, then the offsets 32 / 4 = 8 and 12 + 10 = 22 = 0x16.
  EXPECT_EQ(RowsOf(WindowList1487(1, 320, 100, 32, 12)),
            (Values{0x303C0020, 0x303D0000, 0x303E0050, 0x303F0001, 0x3044000C, 0x30450000, 0x30460074,
                    0x30470000, 0x08000050, 0x09000064, 0x0A000008, 0x0B000016}));

  // The head holds the five rows that carry the mode and the depth, in sending order; the last
  // three fields are the values that DepthRows1487 appends for that depth.
  const struct {
    uint8_t index;
    bool deep;
    size_t rows;
    Values head;
    uint16_t a50, a51, a52;
  } readouts[] = {
      {0, false, 13, {0x04000000, 0x30180004, 0x301B0000, 0x30220000, 0x30230000}, 0x62, 1, 0x19},
      {0, true, 13, {0x04000000, 0x30180004, 0x301B0000, 0x30220001, 0x30230001}, 0xFF, 3, 0},
      {1, false, 11, {0x04000001, 0x30180000, 0x301B0001, 0x30220000, 0x30230000}, 0x62, 1, 0x19},
      {1, true, 11, {0x04000001, 0x30180000, 0x301B0001, 0x30220001, 0x30230001}, 0xFF, 3, 0},
  };
  for (const auto& c : readouts) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << (c.deep ? " deep" : ""));
    const HwList r = ReadoutList1487(c.index, c.deep);
    // Has to stop the test on a wrong count, because the slice of five rows below would run past
    // the end of a shorter list.
    ASSERT_EQ(r.triples().size(), c.rows);
    const Values rows = RowsOf(r);
    EXPECT_EQ(Values(rows.begin(), rows.begin() + 5), c.head);
    // The packed words use all their bits for register and value, so the target of the first row
    // is checked on the triple itself.
    EXPECT_EQ(r.triples()[0].target, kTargetFpga);
    EXPECT_EQ(ValueIn(r, 0x30A4), c.index == 1 ? 0x0Au : 0xA0u);
    EXPECT_EQ((Values{ValueIn(r, 0x3A50), ValueIn(r, 0x3A51), ValueIn(r, 0x3A52)}), (Values{c.a50, c.a51, c.a52}));
    // The 0x30CC row belongs to index 0 alone, which is why it is counted rather than looked up by
    // value.
    EXPECT_EQ(CountReg(r, 0x30CC), c.index == 1 ? 0u : 1u);
  }

  for (const bool deep : {false, true}) {
    SCOPED_TRACE(deep ? "deep" : "8 bits");
    const HwList hdr = ConversionGainList1487(2, 0, deep);
    // Any cg other than 2 would do for the normal list; 1 stands for them all. The index is 0
    // throughout, as the function leaves that argument unnamed and the lists cannot depend on it.
    const HwList normal = ConversionGainList1487(1, 0, deep);
    ASSERT_EQ(hdr.triples().size(), 21u);
    ASSERT_EQ(normal.triples().size(), 18u);
    // HDR zeroes the black level as its first rows.
    const Values h = RowsOf(hdr);
    EXPECT_EQ(Values(h.begin(), h.begin() + 4), (Values{0x30DC0000, 0x30DD0000, 0x30300002, 0x301A0008}));
    EXPECT_EQ(h.back(), 0x3C400005u);
    // The HDR list differs from the normal one in both depth rows: 0x3A50 is 0x56 instead of 0xFF
    // when deep, and 0x3A51 stays 2 at either depth where the normal list moves between 1 and 3.
    EXPECT_EQ(ValueIn(hdr, 0x3A50), deep ? 0x56u : 0x62u);
    EXPECT_EQ(ValueIn(hdr, 0x3A51), 2u);
    EXPECT_EQ(ValueIn(hdr, 0x3460), 0x22u);
    EXPECT_EQ(ValueIn(hdr, 0x3022), deep ? 1u : 0u);
    EXPECT_EQ(RowsOf(normal).front(), 0x301A0000u);
    EXPECT_EQ(RowsOf(normal).back(), 0x3C400006u);
    EXPECT_EQ(ValueIn(normal, 0x3A50), deep ? 0xFFu : 0x62u);
    EXPECT_EQ(ValueIn(normal, 0x3A51), deep ? 3u : 1u);
    EXPECT_EQ(ValueIn(normal, 0x3460), 0x21u);
    // The normal list must leave 0x30DC alone: a row for it here would overwrite the black level
    // each time the gain changes.
    EXPECT_EQ(CountReg(normal, 0x30DC), 0u);
    // No register may occur twice in a list, since the later row would override the earlier one.
    // The lists are put together from shared helpers, so a row added both to a helper and to a
    // list would be caught here.
    for (const HwTriple& t : hdr.triples()) EXPECT_EQ(CountReg(hdr, t.reg), 1u) << std::hex << t.reg;
    for (const HwTriple& t : normal.triples()) EXPECT_EQ(CountReg(normal, t.reg), 1u) << std::hex << t.reg;
  }

  // The start table: 87 rows, the given first seven and last nine; placeholders between.
  const std::span<const HwTriple> start = kCModel1487.start_table;
  // Guards the fixed indexes below, which reach up to 86.
  ASSERT_EQ(start.size(), 87u);
  EXPECT_EQ(start[0], (HwTriple{kTargetSensor34, 0x3444, 0xAC}));
  EXPECT_EQ(start[6], (HwTriple{kTargetSensor34, 0x3C0B, 0x1E}));
  // Row 78 is 0x4541 and row 86 is 0x4549, the nine tail rows in order.
  for (size_t i = 78; i < 87; ++i) EXPECT_EQ(start[i], (HwTriple{kTargetSensor34, uint16_t(0x4541 + i - 78), 3}));
  // The 71 filler rows stay within 0x3100 to 0x33FF, a range that none of this camera's own
  // readout, window or gain rows use. Real settings put in their place will need this check
  // changed.
  for (size_t i = 7; i < 78; ++i) EXPECT_TRUE(start[i].reg >= 0x3100 && start[i].reg < 0x3400) << i;
}

// Rectangles are left, top, right, bottom. The grid rounds outwards first and then grows to the
// minimum: 100 to 120 becomes 96 to 128, then 96 to 416. Near the corner there is no room to grow
// right or down, so 940 to 950 becomes 928 to 960 and the left edge moves back to 640.
TEST(Model1487Arithmetic, RegionsKeepTheMinimumAtBothIndexes) {
  const struct {
    const char* name;
    RoiRect in;
    uint8_t index;
    RoiRect want;
  } cases[] = {
      {"rounded out to 16 x 4", {17, 13, 1017, 513}, 0, {16, 12, 1024, 516}},
      {"all zero: index 0's whole frame", {0, 0, 0, 0}, 0, {0, 0, 1920, 1080}},
      {"all zero: index 1's whole frame", {0, 0, 0, 0}, 1, {0, 0, 960, 540}},
      {"grown to 320 x 32", {100, 100, 120, 110}, 0, {96, 100, 416, 132}},
      {"grown at index 1 too", {17, 13, 40, 20}, 1, {16, 12, 336, 44}},
      {"toward the top left at index 1's corner", {940, 530, 950, 536}, 1, {640, 504, 960, 536}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both grids hold the same numbers, so what separates the indexes is the frame size: an
    // all-zero rectangle gives 1920 x 1080 or 960 x 540.
    const RoiGrid& grid = c.index == 1 ? kCModel1487.binned_grid : kCModel1487.full_grid;
    const FrameMemorySize s = kCModel1487.sizes[c.index];
    uncooled_a::testing::ExpectRect(AlignRegion(c.in, grid, s.width, s.height), c.want);
  }
}

// ---- Driver on the simulated camera -------------------------------------------------------

const Record kRecords[] = {{"M1487", 452, "SIM-M1487", &kCModel1487, true},
                           {"M1487_USB2", 453, "SIM-M1487-USB2", &kCModel1487, false}};

// Written out instead of read from kCModel1487, so that the driver tests hold the row to sizes of
// their own.
constexpr FrameMemorySize kSizes[] = {{1920, 1080}, {960, 540}};

// Binds this camera's line clock to the base check, so the tests need not pass it. The method
// hides the base's one of the same name, so the call inside has to be qualified.
class Model1487DriverTest : public testing::FrameMemorySimTest {
 protected:
  void ExpectStampedFrames(CFrameMemory& d, uint32_t w, uint32_t h, bool deep) {
    FrameMemorySimTest::ExpectStampedFrames(d, w, h, deep, kLineClock1487);
  }
};

TEST_P(Model1487DriverTest, OpensOnItsChipId) {
  CFrameMemory& d = OpenRecord();
  EXPECT_EQ((Models().at(P().record)->info.flag & kFlagUsb3) != 0, P().usb3);
  EXPECT_EQ(d.frame_row().chip_id, 0x662C);
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  // Opening may read the camera but must not write to it, neither to the FPGA registers nor to the
  // sensor.
  EXPECT_TRUE(Writes(0).empty());
  EXPECT_TRUE(Writes(0, camsim::Space::kSonyI2c).empty());
  // Before any start the driver reports the row's initial values; 1130 is not the height of either
  // frame, so it shows that no window has been set yet.
  EXPECT_EQ(d.line_length(), 500u);
  EXPECT_EQ(d.window_height(), 1130u);
  Unplug();
  // The 3840 x 2160 family member's id is not this camera's.
  ExpectAWrongChipIdTimesOut(0x678C);
}

TEST_P(Model1487DriverTest, StartsAtEveryIndexAndDepthWithTheStartTableAgain) {
  for (uint8_t index = 0; index < 2; ++index) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << ", format " << int(format));
      const FrameMemorySize s = kSizes[index];
      // Each pass starts a camera of its own and unplugs it at the end, so the traces read from
      // position 0 hold that start alone.
      CFrameMemory& d = Started(index, format);
      const bool deep = d.PlbIsHighDepth();
      EXPECT_EQ(deep, format != 0);
      ExpectTheStartsFrame(d, index, deep);
      // The start table before the readout and again after its window.
      EXPECT_EQ(SensorWrites(0, 0x3444), (Values{0xAC, 0xAC}));
      EXPECT_EQ(SensorWrites(0, 0x4549), (Values{3, 3}));
      // A single write each: these registers belong to the readout table, which goes out once
      // although the start table goes out twice.
      EXPECT_EQ(SensorWrites(0, 0x3022), Values{deep ? 1u : 0u});
      EXPECT_EQ(SensorWrites(0, 0x3A50), Values{deep ? 0xFFu : 0x62u});
      EXPECT_EQ(ValuesOf(0, 0x0C00), Values{0});  // in the release, whatever the gain
      EXPECT_TRUE(ValuesOf(0, 0x1F0E).empty());
      // For a whole frame x and y are 0, so the last value is 0 + 10 at index 1 and the fixed 20
      // at index 0.
      EXPECT_EQ((Values{Reg(0x0800), Reg(0x0900), Reg(0x0B00)}), (Values{s.width / 4u, s.height, index == 1 ? 10u : 20u}));
      // Joins the low and high byte registers: 1936 at index 0 and 976 at index 1.
      EXPECT_EQ(I2c(0x303E) | I2c(0x303F) << 8, s.width + 16u);
      EXPECT_EQ(d.window_height(), s.height);
      EXPECT_EQ(Reg(0xB600), FrameRingOf(s.width, s.height, deep, false).count);
      const uint32_t l = LineLength1487({.level = d.m_speed, .usb3 = P().usb3, .index = index, .deep = deep});
      EXPECT_EQ(Reg(0x0700), l);
      ExpectTheTiming(d, d.PlbGetExpoTime());
      // The first timing check covers the exposure the start itself applied; this one covers a
      // change made while streaming.
      ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
      ExpectTheTiming(d, 1000);
      ExpectStampedFrames(d, s.width, s.height, deep);
      ExpectTheStop(d);
      Unplug();
    }
  }
}

TEST_P(Model1487DriverTest, ExposureAndSpeed) {
  CFrameMemory& d = Started(0, 2);
  // Fixes the line length before the exposure checks: format 2 is deep, so speed 0 gives 1200 on
  // USB 3 and 2 x 12000 on USB 2.
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  EXPECT_EQ(Reg(0x0700), P().usb3 ? 1200u : 24000u);
  ASSERT_EQ(d.SetExpoTimeInternal(0), S_OK);
  EXPECT_EQ(Frame(), 1170u);
  EXPECT_EQ(Shutter(), 1168u);
  // 1162 lines and more stretch the frame with the shutter at 16.
  const uint32_t l = d.line_length();
  // Turns lines back into microseconds with the current line length, multiplying in 64 bits: at L
  // 1200, 1162 lines are 58100 us. The frame is still 1170 there because 1162 + 8 equals c, so
  // only the shutter shows the change of branch.
  ASSERT_EQ(d.SetExpoTimeInternal(uint32_t(1162ull * l / 24)), S_OK);
  EXPECT_EQ(Frame(), 1170u);
  EXPECT_EQ(Shutter(), 16u);
  ASSERT_EQ(d.SetExpoTimeInternal(uint32_t(1161ull * l / 24)), S_OK);
  EXPECT_EQ(Shutter(), 9u);
  for (const uint16_t level : {uint16_t(1), uint16_t(2), uint16_t(3)}) {
    SCOPED_TRACE(level);
    // Marking the trace first limits the check to this speed change, which must write the line
    // length exactly once.
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x0700), Values{LineLength1487({.level = level, .usb3 = P().usb3, .deep = true})});
    ExpectTheTiming(d, d.PlbGetExpoTime());
  }
  ExpectStampedFrames(d, 1920, 1080, true);
  EXPECT_EQ(Unknown(), 0u);
}

// The exposure pushed, the list, 0x0C00 and the gain again: no flush and no forced
// speed on this camera. HDR's list zeroes the black level.
TEST_P(Model1487DriverTest, ConversionGainAndHdr) {
  // Index 1 at 8 bits, so H is 540 and the HDR frame is at least 4 x 540 + 360 = 2520.
  CFrameMemory& d = Started(1, 0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetCG(2), S_OK);
  EXPECT_EQ(SensorWrites(mark, 0x30DC), Values{0});
  EXPECT_EQ(SensorWrites(mark, 0x30DD), Values{0});
  EXPECT_EQ(SensorWrites(mark, 0x3030), Values{2});
  EXPECT_EQ(ValuesOf(mark, 0x0C00), Values{2});
  EXPECT_TRUE(ValuesOf(mark, 0xB200).empty());
  EXPECT_TRUE(ValuesOf(mark, 0x0700).empty());
  ExpectTheTiming(d, d.PlbGetExpoTime());
  EXPECT_GE(Frame(), 4u * 540 + 360);  // HDR at index 1 counts back from 4H + 360
  // A black level set during HDR must leave the sensor's registers at the zeros from the list.
  ASSERT_EQ(d.SetBlackLevel(0x20), S_OK);
  EXPECT_EQ((Values{I2c(0x30DC), I2c(0x30DD)}), (Values{0, 0}));
  for (const uint8_t cg : {uint8_t(1), uint8_t(0)}) {
    SCOPED_TRACE(int(cg));
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetCG(cg), S_OK);
    EXPECT_EQ(SensorWrites(mark, 0x3460), Values{0x21});
    EXPECT_EQ(ValuesOf(mark, 0x0C00), Values{0});
    // The normal list has no 0x3030 row, so this write comes from the driver, once and with the
    // gain itself as its value.
    EXPECT_EQ(SensorWrites(mark, 0x3030), Values{cg});
  }
  ASSERT_EQ(d.SetBlackLevel(0x20), S_OK);
  // Out of HDR the same call does reach the sensor: 0x20 arrives as 0x80, four times the level at
  // this depth.
  EXPECT_EQ((Values{I2c(0x30DC), I2c(0x30DD)}), (Values{0x80, 0}));
  // The register named is the first row of the list in question: 0x30DC opens the HDR list and
  // 0x301A the normal one.
  ExpectARefusedConversionGainListIsAnswered(d, 2, 0x30DC);
  ExpectARefusedConversionGainListIsAnswered(d, 1, 0x301A);
  EXPECT_EQ(Unknown(), 0u);
}

// The trigger switch of the family without the exposure push at its end.
TEST_P(Model1487DriverTest, TriggerFramesAndTheModeSwitch) {
  ExpectTheTriggerSwitch(Started(0, 0), 1, false);
  EXPECT_EQ(Unknown(), 0u);
}

TEST_P(Model1487DriverTest, RegionsAtBothIndexes) {
  CFrameMemory& d = Started(1, 0);
  // Rounding gives 16, 12, 48, 20, which is then grown to 320 x 32.
  const RoiRect aligned = d.AlignRoi({17, 13, 40, 20});
  uncooled_a::testing::ExpectRect(aligned, {16, 12, 336, 44});
  d.WriteRoiRegisters(aligned);
  // 320 / 4 = 80, 32 rows, 16 / 4 = 4 and 12 + 10 = 22: the offsets follow the region at index 1.
  EXPECT_EQ((Values{Reg(0x0800), Reg(0x0900), Reg(0x0A00), Reg(0x0B00)}), (Values{80, 32, 4, 22}));
  // Both offsets are below 256, so the low byte registers hold them whole.
  EXPECT_EQ((Values{I2c(0x303C), I2c(0x3044)}), (Values{16, 12}));
  EXPECT_EQ(Reg(0xB600), FrameRingOf(320, 32, false, false).count);
  ExpectTheTiming(d, d.PlbGetExpoTime());
  ExpectStampedFrames(d, 320, 32, false);
  // An empty rectangle brings back the whole 960 x 540 frame, with the offsets at 0 and 0 + 10.
  d.WriteRoiRegisters({});
  EXPECT_EQ((Values{Reg(0x0800), Reg(0x0900), Reg(0x0A00), Reg(0x0B00)}), (Values{960 / 4, 540, 0, 10}));
  EXPECT_EQ(Unknown(), 0u);
}

// A camera whose sensor never took its start table is not reported as streaming.
TEST_P(Model1487DriverTest, ARefusedStartTableFailsTheStart) {
  ExpectARefusedStartTableFailsTheStart(OpenRecord());
  EXPECT_EQ(Unknown(), 0u);
}

// Runs every driver test once for each record. The name becomes part of the test's name, where the
// framework accepts only letters, digits and underscores, and it has to be unique among the
// records.
INSTANTIATE_TEST_SUITE_P(Records, Model1487DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_b
