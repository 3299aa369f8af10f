// CM2901's arithmetic by tables of cases: exposure with its timers, line length and
// frame-rate bounds, gain, black level, region, window rows by resolution and the ring.
#include <gtest/gtest.h>

#include <vector>

#include "models/common/cm2901_driver.h"

namespace ostrel::models::group3 {
namespace {

// Feeds fixed inputs to the exposure, line-length, gain, region, window and ring functions and
// checks the values and register lists they return, without opening a camera or a driver. A list
// is read back through one lookup by target and register, with two thin wrappers that fix the
// target. Registers holding parts of one number are shifted and joined before the comparison. A
// register absent from the list reads as -1, whose set high bits keep a missing row from passing
// as a written zero.
int64_t ValueOf(const HwList& list, uint16_t target, uint16_t reg) {
  int64_t v = -1;
  for (const HwTriple& t : list.triples()) {
    // The scan goes on after a match, so when a register is written twice the later value counts,
    // as it would in the hardware.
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

// The frame length is 240,000,000 / (line length x precise), but at least the minimum: 240 x 444
// gives 2252. The shutter is what the exposure leaves of it, 2252 - 1000 = 1252. An exposure too
// long for the frame stretches it to lines + 6 and leaves the shutter at 6.
TEST(Cm2901Exposure, LinesFrameShutterAndTimers) {
  struct Case {
    const char* name;
    // In order: line length in ticks, minimum frame length, frame rate in tenths per second,
    // resolution index.
    Cm2807Timing in;
    uint32_t time_us;
    uint32_t lines, frame, shutter;
    // At 24 ticks per microsecond, 10,000 us is 240,000 ticks, or 1000 lines of 240. hs is shutter
    // x line length, 1252 x 240 = 300,480. In the one-hour case only the ticks saturate; the line
    // count still comes from the full product.
    uint64_t ticks, hs, readout;
  } cases[] = {
      {"10 ms at precise 444",
       {240, 2250, 444, 0},
       10000,
       1000,
       2252,
       1252,
       240000,
       300480,
       522000},
      {"longer than the frame",
       {240, 2250, 444, 0},
       100000,
       10000,
       10006,
       6,
       2400000,
       1440,
       522000},
      {"precise 0: minimum frame",
       {240, 2250, 0, 0},
       10000,
       1000,
       2250,
       1250,
       240000,
       300000,
       522000},
      {"binned minimum", {180, 2250, 300, 1}, 10000, 1333, 4444, 3111, 240000, 559980, 391500},
      // 3600 s: 86,400,000,000 ticks are written saturated, not wrapped.
      {"an hour saturates the ticks",
       {240, 2250, 444, 0},
       3600000000u,
       360000000,
       360000006,
       6,
       0xFFFFFFFF,
       1440,
       522000},
      // Line length 0 counts as one tick.
      {"line length 0", {0, 2250, 444, 0}, 10, 240, 540540, 540300, 240, 540300, 2175},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ExposureResult r = Cm2901Exposure(c.in, c.time_us);
    const HwList& l = r.list;
    ASSERT_EQ(l.triples().size(), 14u);
    EXPECT_EQ(r.lines, c.lines);
    EXPECT_EQ(Fpga(l, 0x0500) << 16 | Fpga(l, 0x0600), c.frame);
    EXPECT_EQ(Sensor(l, 0x3052) << 16 | Sensor(l, 0x3051) << 8 | Sensor(l, 0x3050), c.shutter);
    EXPECT_EQ(uint64_t(Fpga(l, 0xEC06)) << 16 | uint64_t(Fpga(l, 0xEC10)), c.ticks);
    EXPECT_EQ(uint64_t(Fpga(l, 0xEC30)) << 16 | uint64_t(Fpga(l, 0xEC31)), c.hs);
    // The readout is 48 bits wide, and its register addresses do not follow significance: 0xEC24
    // is the top word, 0xEC0C the middle, 0xEC25 the low.
    EXPECT_EQ(uint64_t(Fpga(l, 0xEC24)) << 32 | uint64_t(Fpga(l, 0xEC0C)) << 16 |
                  uint64_t(Fpga(l, 0xEC25)),
              c.readout);
  }
}

TEST(Cm2901Bandwidth, LineLengthAndFrameRateBounds) {
  struct Case {
    bool usb3;
    uint8_t mode;
    bool deep;
    uint8_t percent;
    uint32_t line;
  } cases[] = {{true, 0, false, 100, 240},   {true, 0, true, 100, 480},
               {true, 1, false, 100, 180},   {true, 1, false, 50, 358},
               {false, 0, false, 100, 2700}, {false, 1, true, 100, 2684}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.usb3 << " mode " << int(c.mode) << " deep " << c.deep
                                      << " " << int(c.percent));
    // Half the bandwidth gives 358 and not 2 x 180, so an expected length cannot be scaled from
    // the 100 % result.
    EXPECT_EQ(LineLengthFor(group2::Cm2807BaseLine(c.usb3, c.mode, c.deep), c.percent), c.line);
  }
  // 240,000,000 / (2250 x 240) is 444.4, cut to 444. With the longest frame the quotient is far
  // below one, and the lower bound is 1 rather than 0.
  EXPECT_EQ(MaxPreciseOf(240000000, 2250, 240), 444u);
  EXPECT_EQ(MinPreciseOf(240000000, 240, 0xFFFFFFFE), 1u);
}

TEST(Cm2901Gain, CodesWithAndWithoutConversionGain) {
  struct Case {
    uint16_t gain;
    uint8_t cg;
    int64_t code;
  } cases[] = {{100, 0, 0}, {100, 1, 14}, {1000, 0, 66}, {1000, 1, 81}};
  for (const Case& c : cases) {
    const HwList l = group2::Cm2807GainList(c.gain, c.cg);
    // Conversion gain adds 14 at gain 100 but 15 at 1000, so it is not a fixed offset on the code.
    EXPECT_EQ(Sensor(l, 0x306D) << 8 | Sensor(l, 0x306C), c.code) << c.gain << " " << int(c.cg);
  }
  // An 8-bit level is multiplied by 4 and a deep one divided by 4.
  EXPECT_EQ(group2::BlackLevelValue(10, false), 40u);
  EXPECT_EQ(group2::BlackLevelValue(400, true), 100u);
}

TEST(Cm2901Region, AlignmentInBothModes) {
  struct Case {
    uint8_t mode;
    RoiRect in, out;
  } cases[] = {{0, {0, 0, 0, 0}, {0, 0, 3840, 2160}},
               {0, {3830, 10, 3840, 20}, {3536, 8, 3840, 380}},
               {1, {3, 10, 20, 20}, {0, 8, 32, 20}}};
  for (const Case& c : cases) {
    // A 10 x 10 region at the right edge in mode 0 grows leftwards to 304 x 372. Mode 1 accepts 32
    // x 12, so the larger minimum belongs to mode 0.
    const RoiRect r = group2::Cm2807AlignRoi(c.in, c.mode);
    EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}),
              (std::vector<int32_t>{c.out.left, c.out.top, c.out.right, c.out.bottom}));
  }
}

TEST(Cm2901Window, RowsByResolution) {
  // The fourth argument is the distance from the sensor's right edge, 3840 - right, which is 0 for
  // a region ending at 3840.
  const HwList full = Cm2901WindowList(0, 304, 372, 3840 - 3840, 8);
  ASSERT_EQ(full.triples().size(), 12u);
  // The sensor window is 48 larger than the picture each way: 304 + 48 = 352 and 372 + 48 = 420.
  EXPECT_EQ(Sensor(full, 0x303E) | Sensor(full, 0x303F) << 8, 352);
  EXPECT_EQ(Sensor(full, 0x3044), 8);
  EXPECT_EQ(Sensor(full, 0x3046) | Sensor(full, 0x3047) << 8, 420);
  EXPECT_EQ(Fpga(full, 0x0800), 76);
  EXPECT_EQ(Fpga(full, 0x0900), 372);
  EXPECT_EQ(Fpga(full, 0x0A00), 8);
  EXPECT_EQ(Fpga(full, 0x0B00), 0x13);

  const HwList binned = Cm2901WindowList(1, 320, 200, 100, 40);
  ASSERT_EQ(binned.triples().size(), 4u);
  EXPECT_EQ(Fpga(binned, 0x0A00), 26);  // (x + 4) / 4
  EXPECT_EQ(Fpga(binned, 0x0B00), 49);  // y + 9
  EXPECT_TRUE(Cm2901WindowList(2, 320, 200, 0, 0).triples().empty());
}

TEST(Cm2901Ring, FramesAndPacking) {
  struct Case {
    uint32_t w, h;
    bool deep, realtime;
    uint16_t word, rows;
  } cases[] = {{3840, 2160, false, false, 0x3003, 2160 * 4},
               {3840, 2160, true, false, 0x2007, 2160 * 8},
               {1920, 1080, false, true, 0x3801, 1080 * 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << (c.deep ? " deep" : ""));
    const Ring r = Cm2901Ring(c.w, c.h, c.deep, c.realtime);
    const uint32_t bytes = c.w * c.h * (c.deep ? 2 : 1) + 4096;
    // One frame less than fits in 512,000,000 bytes: 8,298,496 bytes a frame fit 61 times, so the
    // count is 60.
    const uint16_t frames = uint16_t(512000000 / bytes - 1);
    EXPECT_EQ(r.count, frames);
    // Real-time mode zeroes only this register; the returned count keeps the computed number.
    EXPECT_EQ(Fpga(r.bulk, 0xB600), c.realtime ? 0 : frames);
    EXPECT_EQ(Fpga(r.bulk, 0xB800), bytes & 0xFFF8);
    EXPECT_EQ(Fpga(r.bulk, 0xBA00), bytes >> 16);
    ASSERT_TRUE(r.packing[0] && r.packing[1]);
    // The low byte is the 1024-byte blocks per line less one, the high byte the bytes in the last
    // block / 16. A 3840-byte line is 3 blocks and 768 bytes, giving 0x3003; its four blocks times
    // the height give the row count.
    EXPECT_EQ(*r.packing[0], (std::array<uint16_t, 2>{0x5A00, c.word}));
    EXPECT_EQ(*r.packing[1], (std::array<uint16_t, 2>{0x5C00, c.rows}));
  }
}

}  // namespace
}  // namespace ostrel::models::group3
