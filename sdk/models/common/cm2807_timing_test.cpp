// The 3840 x 2160 pair's arithmetic by tables of cases: exposure, sequencer entry, gain,
// line length, frame ring and packing, region, window and thermometer.
#include <gtest/gtest.h>

#include <vector>

#include "models/common/cm2807_driver.h"

namespace ostrel::models::group2 {
namespace {

// The value a list writes to `reg` of `target` (the last such row), or -1.
int64_t ValueOf(const HwList& list, uint16_t target, uint16_t reg) {
  // The value -1 cannot come from a 16-bit register, so a row the list lacks fails its comparison
  // instead of passing as 0. The scan does not stop at the first match because a list may write
  // one register twice, as the exposure list does with the hold at 0x3001; the later row wins.
  int64_t v = -1;
  for (const HwTriple& t : list.triples()) {
    if (t.target == target && t.reg == reg) v = t.value;
  }
  return v;
}
int64_t Fpga(const HwList& l, uint16_t reg) {
  return ValueOf(l, kTargetFpga, reg);
}
int64_t Sensor(const HwList& l, uint16_t reg) {
  return ValueOf(l, kTargetSensor34, reg);
}
// Reads the rows of target 0, which is where the sequencer test finds an entry's registers.
int64_t Pair(const HwList& l, uint16_t reg) {
  return ValueOf(l, 0, reg);
}
// Joins a 48-bit count from its three words, most significant first. If a row were absent, its -1
// would fill the upper bits and the comparison would fail.
uint64_t Word48(const HwList& l, uint16_t top, uint16_t high, uint16_t low) {
  return uint64_t(Fpga(l, top)) << 32 | uint64_t(Fpga(l, high)) << 16 | uint64_t(Fpga(l, low));
}

// The four numbers of `in` are the line length in ticks, the minimum frame length, the frame rate
// in tenths of a frame per second and the mode. The later fields are what the list must write for
// them.
struct ExposureCase {
  const char* name;
  Cm2807Timing in;
  uint32_t time_us;
  uint32_t lines, frame, shutter;
  uint64_t ticks;    // as written to 0xEC06/0xEC10
  uint32_t hs;       // 0xEC30/0xEC31
  uint64_t readout;  // 0xEC24/0xEC0C/0xEC25
};

// First case: 10,000 us x 24 ticks is 240,000 ticks, or 1000 lines of 240. The frame is
// 240,000,000 / (300 x 240) = 3333 lines, the shutter 3333 - 1000 = 2333 lines, and 2333 x 240 =
// 559,920 ticks. When the lines exceed the frame, the frame becomes lines + 6 and the shutter
// stays at 6.
TEST(Cm2807Exposure, LinesFrameShutterAndTimers) {
  // The readout is (frame + 4650) x line length, less the shutter ticks and the exposure ticks;
  // mode 1 uses 3570 instead of 4650. The last case subtracts the full 4,800,000,000 ticks, so the
  // saturated register value must not feed this sum.
  const ExposureCase cases[] = {
      {"10 ms at 30 fps", {240, 2250, 300, 0}, 10000, 1000, 3333, 2333, 240000, 559920, 1116000},
      {"1 s stretches the frame",
       {240, 2250, 300, 0},
       1000000,
       100000,
       100006,
       6,
       24000000,
       1440,
       uint64_t(100006 + 4650) * 240 - 1440 - 24000000},
      {"binned readout constant",
       {240, 2250, 300, 1},
       10000,
       1000,
       3333,
       2333,
       240000,
       559920,
       uint64_t(3333 + 3570) * 240 - 559920 - 240000},
      // Precise 0 (before the first frame-rate set): the minimum frame length.
      {"precise 0",
       {240, 2250, 0, 0},
       10000,
       1000,
       2250,
       1250,
       240000,
       300000,
       uint64_t(2250 + 4650) * 240 - 300000 - 240000},
      // 200 s: 4,800,000,000 ticks pass 32 bits and are written saturated, not wrapped.
      {"ticks saturate",
       {240, 2250, 300, 0},
       200000000,
       20000000,
       20000006,
       6,
       0xFFFFFFFF,
       1440,
       uint64_t(20000006 + 4650) * 240 - 1440 - 4800000000ull},
  };
  for (const ExposureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ExposureResult r = Cm2807Exposure(c.in, c.time_us);
    const HwList& l = r.list;
    // Five sensor rows (hold, three shutter bytes, release) and nine FPGA rows. The check is fatal
    // because the code below indexes row 4.
    ASSERT_EQ(l.triples().size(), 14u);
    EXPECT_EQ(r.lines, c.lines);
    EXPECT_EQ(Fpga(l, 0x0500) << 16 | Fpga(l, 0x0600), c.frame);
    EXPECT_EQ(Sensor(l, 0x3052) << 16 | Sensor(l, 0x3051) << 8 | Sensor(l, 0x3050), c.shutter);
    EXPECT_EQ(uint64_t(Fpga(l, 0xEC06)) << 16 | uint64_t(Fpga(l, 0xEC10)), c.ticks);
    EXPECT_EQ(Fpga(l, 0xEC30) << 16 | Fpga(l, 0xEC31), c.hs);
    EXPECT_EQ(Word48(l, 0xEC24, 0xEC0C, 0xEC25), c.readout);
    // Hold first and release after the shutter rows.
    EXPECT_EQ(l.triples().front(), (HwTriple{kTargetSensor34, 0x3001, 1}));
    EXPECT_EQ(l.triples()[4], (HwTriple{kTargetSensor34, 0x3001, 0}));
  }
}

// A line length of 0 (before the bandwidth set it) counts as one tick: no division by
// zero, lines and frame length from a one-tick line.
TEST(Cm2807Exposure, LineLengthZeroCountsAsOneTick) {
  // With one tick to a line, 10,000 us x 24 gives 240,000 lines and 240,000,000 / 300 gives a
  // frame of 800,000, which leaves a shutter of 560,000.
  const ExposureResult r = Cm2807Exposure({0, 2250, 300, 0}, 10000);
  EXPECT_EQ(r.lines, 240000u);
  EXPECT_EQ(Fpga(r.list, 0x0500) << 16 | Fpga(r.list, 0x0600), 800000);
  EXPECT_EQ(Sensor(r.list, 0x3052) << 16 | Sensor(r.list, 0x3051) << 8 | Sensor(r.list, 0x3050),
            560000);
}

// One second is 100,000 lines, so the sequencer's frame is 100,008 and its shutter 8, where the
// live exposure list of the same timing uses a margin of 6.
TEST(Cm2807Sequencer, EntryUsesMargin8AndThe20BitCap) {
  const Cm2807Timing in{240, 2250, 300, 0};
  struct Case {
    uint32_t time_us, frame, shutter;
  } cases[] = {{10000, 3333, 2333}, {1000000, 100008, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time_us);
    const SequencerEntry e = Cm2807SequencerEntry(in, 3, c.time_us);
    EXPECT_EQ(e.frame_length, c.frame);
    EXPECT_EQ(e.shutter, c.shutter);
    EXPECT_EQ(Pair(e.list, 0xEC52), 3);
    // The shutter goes out as a single 16-bit word, while the frame length and the shutter ticks
    // take a high and a low word.
    EXPECT_EQ(Pair(e.list, 0xEC48), c.shutter & 0xFFFF);
    EXPECT_EQ(Pair(e.list, 0xEC49) << 16 | Pair(e.list, 0xEC4A), c.frame);
    EXPECT_EQ(Pair(e.list, 0xEC40) << 16 | Pair(e.list, 0xEC41), 240 * c.shutter);
    EXPECT_EQ(e.list.triples().size(), 8u);
  }
  // A frame of 0xFFFF7 lines or more is capped at 0xFFFFF.
  const SequencerEntry capped = Cm2807SequencerEntry({24, 2250, 300, 0}, 0, 1100000);
  // 1,100,000 us x 24 / 24 is 1,100,000 lines. The cap applies to the frame length alone; the line
  // count is reported as computed.
  EXPECT_EQ(capped.lines, 1100000u);
  EXPECT_EQ(capped.frame_length, 0xFFFFFu);
}

// The code is 20 x log10(gain / 100) / 0.3 with the fraction dropped: 200 % is 6.02 dB and gives
// 20, 1000 % is 20 dB and gives 66. Gains below 100 %, 0 included, give code 0. High conversion
// gain adds its share before the fraction is dropped, hence 14 more at 100 % but 15 more at 1000
// %.
TEST(Cm2807Gain, CodesInThreeTenthDecibelSteps) {
  struct Case {
    uint16_t gain;
    uint8_t cg;
    uint32_t code;
  } cases[] = {{100, 0, 0},   {200, 0, 20}, {1000, 0, 66}, {100, 1, 14},
               {1000, 1, 81}, {0, 0, 0},    {50, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.gain << "% cg " << int(c.cg));
    const HwList l = Cm2807GainList(c.gain, c.cg);
    ASSERT_EQ(l.triples().size(), 4u);
    EXPECT_EQ(Sensor(l, 0x306D) << 8 | Sensor(l, 0x306C), c.code);
  }
}

// The base line is divided by the percentage and made even: 240 at 33 % is 727, then 728. A base
// of 179 explains why mode 1 gives 180 at 100 % yet 358 at 50 %. The result is capped at 65,534,
// the largest even 16-bit value, and 0 % counts as 1 %.
TEST(Cm2807Bandwidth, BaseLineAndLineLength) {
  struct Case {
    bool usb3;
    uint8_t mode;
    bool deep;
    uint8_t percent;
    uint32_t line;
  } cases[] = {
      {true, 0, false, 100, 240},  {true, 0, false, 33, 728},    {true, 0, true, 100, 480},
      {true, 1, false, 100, 180},  {true, 1, false, 50, 358},    {false, 0, false, 100, 2700},
      {false, 0, true, 100, 5400}, {false, 1, false, 100, 1342}, {false, 0, true, 1, 65534},
      {true, 0, false, 0, 24000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.usb3 << " mode " << int(c.mode) << " deep " << c.deep
                                      << " " << int(c.percent));
    EXPECT_EQ(LineLengthFor(Cm2807BaseLine(c.usb3, c.mode, c.deep), c.percent), c.line);
  }
  // Mode 0 adds 90 lines to the window height; mode 1 keeps 2250 whatever the height.
  EXPECT_EQ(Cm2807MinFrame(0, 2160), 2250u);
  EXPECT_EQ(Cm2807MinFrame(0, 400), 490u);
  EXPECT_EQ(Cm2807MinFrame(1, 400), 2250u);
  // Frame-rate bounds: 240,000,000 / (F x L), and 1 at the lowest.
  EXPECT_EQ(MaxPreciseOf(240000000, 2250, 240), 444u);
  EXPECT_EQ(MinPreciseOf(240000000, 240, 0xFFFFFFFE), 1u);
  EXPECT_EQ(MaxPreciseOf(240000000, 2250, 0), 0u);  // line length 0: no division
}

// A slot is the frame plus 4096 bytes, and the depth is the number of slots in 512,000,000 bytes
// less one: 8,298,496 bytes fit 61 times, so the depth is 60. From version 1026 the packing counts
// 16-byte units plus 4: 518,404 units are 8100 blocks of 64 with 4 left, written as 0x0400 and
// 8100.
TEST(Cm2807Ring, RingAndPackingByFpgaVersion) {
  struct Case {
    const char* name;
    uint32_t w, h;
    bool deep, realtime;
    uint16_t version;
    std::vector<std::pair<uint16_t, uint16_t>> packing;
  } cases[] = {
      {"1025 full 8-bit", 3840, 2160, false, false, 1025, {{0x5A00, 0x3003}, {0x5C00, 2160 * 4}}},
      {"1025 deep", 3840, 2160, true, false, 1025, {{0x5A00, 0x2007}, {0x5C00, 2160 * 8}}},
      {"1026 full 8-bit",
       3840,
       2160,
       false,
       false,
       1026,
       {{0x5A00, uint16_t(((3840 * 2160 / 16 + 4) % 64) << 8)},
        {0x5C00, (3840 * 2160 / 16 + 4) / 64},
        {0x5E00, 0}}},
      {"1026 realtime",
       320,
       372,
       false,
       true,
       1026,
       {{0x5A00, uint16_t(((320 * 372 / 16 + 4) % 64) << 8)},
        {0x5C00, (320 * 372 / 16 + 4) / 64},
        {0x5E00, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Cm2807Ring r = Cm2807RingOf(c.w, c.h, c.deep, c.realtime, c.version);
    const uint32_t bytes = c.w * c.h * (c.deep ? 2 : 1) + 4096;
    const uint16_t frames = uint16_t(512000000 / bytes - 1);
    EXPECT_EQ(r.ring.depth, frames);
    // Realtime writes 0 to the camera, but the reported depth stays the computed one.
    EXPECT_EQ(Fpga(r.bulk, 0xB600), c.realtime ? 0 : frames);
    EXPECT_EQ(Fpga(r.bulk, 0xB800), bytes & 0xFFF8);
    EXPECT_EQ(Fpga(r.bulk, 0xBA00), bytes >> 16);
    EXPECT_EQ(Fpga(r.bulk, 0xBC00) | Fpga(r.bulk, 0xBE00) << 16, int64_t(uint32_t(frames) * bytes));
    std::vector<std::pair<uint16_t, uint16_t>> packing;
    for (const HwTriple& t : r.packing.triples()) packing.emplace_back(t.reg, t.value);
    // The packing is compared as a whole list, so row order and an extra row count as well as the
    // values.
    EXPECT_EQ(packing, c.packing);
  }
}

// Edges move outward: mode 1 turns right 17 into 32 and bottom 17 into 20. Mode 0 also has a
// smallest region of 304 x 372; near the right or bottom edge the region grows back from that
// edge, as 3840 - 304 = 3536 and 2160 - 372 = 1788 show. Four zeros stand for the full frame.
TEST(Cm2807Region, AlignmentByMode) {
  struct Case {
    uint8_t mode;
    RoiRect in, out;
  } cases[] = {
      {1, {1, 1, 17, 17}, {0, 0, 32, 20}},
      {0, {0, 0, 0, 0}, {0, 0, 3840, 2160}},
      {0, {100, 200, 1380, 1000}, {96, 200, 1392, 1000}},
      {0, {10, 10, 20, 20}, {0, 8, 304, 380}},
      {0, {3830, 10, 3840, 20}, {3536, 8, 3840, 380}},
      {0, {0, 2150, 16, 2160}, {0, 1788, 304, 2160}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "mode " << int(c.mode) << " {" << c.in.left << "," << c.in.top << ","
                 << c.in.right << "," << c.in.bottom << "}");
    const RoiRect r = Cm2807AlignRoi(c.in, c.mode);
    EXPECT_EQ(r.left, c.out.left);
    EXPECT_EQ(r.top, c.out.top);
    EXPECT_EQ(r.right, c.out.right);
    EXPECT_EQ(r.bottom, c.out.bottom);
  }
}

// In mode 1 x is the left edge itself, and four zeros select that mode's full 1920 x 1080.
TEST(Cm2807Window, RegionToWindowRequest) {
  struct Case {
    uint8_t mode;
    RoiRect rect;
    uint32_t w, h, x, y;
  } cases[] = {
      {0, {100, 200, 1380, 1000}, 1280, 800, 2460, 200},  // x from the right edge
      {0, {0, 0, 0, 0}, 3840, 2160, 0, 0},
      {1, {16, 8, 336, 208}, 320, 200, 16, 8},
      {1, {0, 0, 0, 0}, 1920, 1080, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "mode " << int(c.mode) << " " << c.rect.left << "," << c.rect.top);
    const WindowRequest w = RoiWindow(c.rect, c.mode);
    EXPECT_EQ((std::vector<uint32_t>{w.w, w.h, w.x, w.y}),
              (std::vector<uint32_t>{c.w, c.h, c.x, c.y}));
  }
}

// Sensor offsets are split into low and high bytes: 0x099C is 2460. The sensor window is 48 larger
// than the request both ways (1328 and 848), while the FPGA takes the width in groups of four
// pixels (1280 / 4 = 320) and the height as it is.
TEST(Cm2807Window, MirroredFullWindowAndBinnedFpgaWindow) {
  // {100, 200, 1380, 1000} in mode 0: x = 3840 - 1380.
  const HwList full = Cm2807WindowList(0, 1280, 800, 2460, 200);
  ASSERT_EQ(full.triples().size(), 12u);
  EXPECT_EQ(Sensor(full, 0x303C), 0x9C);
  EXPECT_EQ(Sensor(full, 0x303D), 0x09);
  EXPECT_EQ(Sensor(full, 0x303F) << 8 | Sensor(full, 0x303E), 1328);
  EXPECT_EQ(Sensor(full, 0x3045) << 8 | Sensor(full, 0x3044), 200);
  EXPECT_EQ(Sensor(full, 0x3047) << 8 | Sensor(full, 0x3046), 848);
  EXPECT_EQ(Fpga(full, 0x0800), 320);
  EXPECT_EQ(Fpga(full, 0x0900), 800);
  EXPECT_EQ(Fpga(full, 0x0A00), 8);
  EXPECT_EQ(Fpga(full, 0x0B00), 21);

  // In mode 1 the offset reaches the FPGA: 100 / 4 + 1 = 26 and 40 + 11 = 51. A mode other than
  // these two yields an empty list.
  const HwList binned = Cm2807WindowList(1, 320, 200, 100, 40);
  ASSERT_EQ(binned.triples().size(), 4u);
  EXPECT_EQ(Fpga(binned, 0x0800), 80);
  EXPECT_EQ(Fpga(binned, 0x0A00), 26);
  EXPECT_EQ(Fpga(binned, 0x0B00), 51);
  EXPECT_TRUE(Cm2807WindowList(2, 320, 200, 0, 0).triples().empty());
}

// The register works in 10-bit units, so an 8-bit level is multiplied by 4 (255 gives 1020) and a
// deep level is divided by 4 (4095 gives 1023).
TEST(SensorBlackLevel, ScaledToTheOutputDepth) {
  struct Case {
    int32_t level;
    bool deep;
    uint32_t value;
  } cases[] = {
      {10, false, 40}, {400, true, 100}, {0, false, 0}, {255, false, 1020}, {4095, true, 1023}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.level << (c.deep ? " deep" : " 8-bit"));
    EXPECT_EQ(BlackLevelValue(c.level, c.deep), c.value);
  }
}

TEST(Cm2807Temperature, OnBoardThermometer) {
  EXPECT_EQ(Cm2807SensorTenths(0x8000), 425);
  EXPECT_EQ(Cm2807SensorTenths(0), -450);
  EXPECT_EQ(Cm2807SensorTenths(0xFFFF), 1300);
}

}  // namespace
}  // namespace ostrel::models::group2
