// The 3840 x 2160 cooled colour camera's arithmetic against worked numbers: exposure
// (lines, frame length, shutter line, the clock by FPGA version, HDR), gain codes,
// line length by speed, window rows at both resolutions, frame memory with and
// without a position receiver, black level, region alignment, line time and the
// sensor tables' known rows.
#include "models/cooled_a/family_a4.h"

#include <gtest/gtest.h>

#include <vector>

#include "models/common/composed_table.h"
#include "models/common/cooler.h"

namespace ostrel::models::cooled_a {
namespace {

constexpr HwTriple Sensor(uint16_t reg, uint16_t value) { return {kTargetSensor34, reg, value}; }
constexpr HwTriple Fpga(uint16_t reg, uint16_t value) { return {kTargetFpga, reg, value}; }

// Matches on the register number alone, ignoring the target, and returns the first hit. A missing
// row records a failure without ending the test; a caller that expects 0 would otherwise pass on
// the fallback value.
uint32_t ValueAt(const HwList& list, uint16_t reg) {
  for (const HwTriple& t : list.triples()) {
    if (t.reg == reg) return t.value;
  }
  ADD_FAILURE() << "no row for " << std::hex << reg;
  return 0;
}

// Lines are the time in clock ticks divided by the line length, rounded to nearest: 1000 us at 50
// ticks per us on a 350-tick line is 142.9, so 143. The shutter is the frame length minus the
// lines, 2400 - 143 = 2257, until the exposure outgrows the shortest frame. Without binning or HDR
// that frame is the height + 120, so 2160 gives 2280.
TEST(FamilyA4Exposure, LawTable) {
  struct Case {
    const char* what;
    uint32_t t, line;
    uint16_t version;
    uint32_t height;
    uint8_t index;
    bool hdr;
    uint32_t lines, frame, shutter;
  };
  // The 2273 and 2274 line rows pin both sides of the switch. The 3600 s row also tests the width
  // of the arithmetic: 3600000000 us * 50 is 180000000000 ticks, far beyond 32 bits, and only the
  // quotient 40000000 fits again.
  const Case cases[] = {
      // Index 0, no HDR, h 2160: below 2274 lines the frame stays 2280 and the shutter
      // counts back; from 2274 on the frame is lines + 6 and the shutter 6.
      {"2273 lines", 22730, 500, 0x0428, 2160, 0, false, 2273, 2280, 7},
      {"2274 lines", 22740, 500, 0x0428, 2160, 0, false, 2274, 2280, 6},
      {"3000 lines", 30000, 500, 0x0428, 2160, 0, false, 3000, 3006, 6},
      {"1 ms", 1000, 500, 0x0428, 2160, 0, false, 100, 2280, 2180},
      // The clock: 50.3226 ticks per us before version 0x428.
      {"version 0x427", 10000, 500, 0x0427, 2160, 0, false, 1006, 2280, 1274},
      {"version 0x428", 10000, 500, 0x0428, 2160, 0, false, 1000, 2280, 1280},
      // Binned and HDR frame lengths: 2h + 240, and 4h + 480 binned with HDR.
      {"binned", 1000, 350, 0x0428, 1080, 1, false, 143, 2400, 2257},
      {"HDR", 1000, 500, 0x0428, 2160, 0, true, 100, 4560, 4460},
      {"HDR binned", 1000, 500, 0x0428, 1080, 1, true, 100, 4800, 4700},
      {"HDR long", 1000000, 500, 0x0428, 2160, 0, true, 100000, 100006, 16},
      // 3600 s at the USB 2 line of speed 3.
      {"3600 s", 3600000000u, 4500, 0x0428, 2160, 0, false, 40000000, 40000006, 6},
      // Zero-divisor rule: no line length yet, and no time at all, is one line.
      {"line 0", 10000, 0, 0x0428, 2160, 0, false, 1, 2280, 2279},
      {"time 0", 0, 500, 0x0428, 2160, 0, false, 1, 2280, 2279},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LineTiming r = A4ExposureOf(c.t, c.line, c.version, c.height, c.index, c.hdr);
    EXPECT_EQ(r.lines, c.lines);
    EXPECT_EQ(r.frame_length, c.frame);
    EXPECT_EQ(r.shutter, c.shutter);
  }
}

TEST(FamilyA4Exposure, SevenRowsFrameLengthThenShutterInsideTheHold) {
  // Both values need more than 16 bits, so a dropped high part shows: the frame length splits into
  // 0x1 and 0x2345, the shutter into three bytes, lowest first. The line count has no row of its
  // own.
  const HwList list = A4ExposureList({.lines = 70000, .frame_length = 0x12345, .shutter = 0x1ABCD});
  EXPECT_EQ(list.triples(),
            (std::vector<HwTriple>{Fpga(0x0500, 0x1), Fpga(0x0600, 0x2345), Sensor(0x3001, 1), Sensor(0x3050, 0xCD),
                                   Sensor(0x3051, 0xAB), Sensor(0x3052, 0x01), Sensor(0x3001, 0)}));
}

// A code counts whole 0.3 dB steps and drops the fraction: 1000 % is 20 dB, 20 / 0.3 = 66.7, code
// 66. Conversion gain 2 gives the same code as 0 at 100 %.
TEST(FamilyA4Gain, CodesAtEachConversionGain) {
  struct Case {
    uint16_t percent;
    int32_t cg;
    uint16_t code;
  };
  // 100 % at high conversion gain is 167 %: 14 steps of 0.3 dB.
  for (const Case& c : {Case{100, 1, 14}, Case{100, 0, 0}, Case{100, 2, 0}, Case{1000, 0, 66}, Case{200, 0, 20},
                        Case{15000, 1, 159},
                        // Below unity the law has no steps.
                        Case{50, 0, 0}, Case{0, 0, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.percent << " % cg " << c.cg);
    EXPECT_EQ(A4GainCode(c.percent, c.cg), c.code);
  }
  // 0x1FF needs nine bits, so this checks that the ninth reaches 0x306D.
  EXPECT_EQ(A4GainList(0x1FF).triples(),
            (std::vector<HwTriple>{Sensor(0x3001, 1), Sensor(0x306C, 0xFF), Sensor(0x306D, 0x01), Sensor(0x3001, 0)}));
}

// At index 0 and levels 0 to 2 a deep line is twice the 8-bit one, as 510 and 1020. The USB 2 rows
// are nine times their USB 3 partners, 510 * 9 = 4590. Level 7 gives the same 500 as level 3.
TEST(FamilyA4Speed, LineLengthBySpeedIndexDepthAndPort) {
  struct Case {
    uint16_t level;
    uint8_t index;
    bool deep, usb3;
    uint32_t line;
  };
  for (const Case& c : {Case{0, 0, true, true, 1800}, Case{0, 0, false, true, 900}, Case{0, 1, true, true, 800},
                        Case{1, 0, true, true, 1400}, Case{1, 0, false, true, 700}, Case{1, 1, false, true, 600},
                        Case{2, 0, true, true, 1020}, Case{2, 0, false, true, 510}, Case{2, 1, false, true, 350},
                        Case{3, 0, true, true, 500}, Case{7, 1, false, true, 500}, Case{2, 0, false, false, 4590},
                        Case{0, 0, true, false, 16200}}) {
    SCOPED_TRACE(::testing::Message() << c.level << " index " << int(c.index) << " deep " << c.deep << " usb3 "
                                      << c.usb3);
    EXPECT_EQ(A4LineLength(c.level, c.index, c.deep, c.usb3), c.line);
  }
}

// The result is truncated: before version 0x0428, 510 ticks at 50.3226 per us last 10134.6 ns and
// give 10134.
TEST(FamilyA4Speed, LineTimeFollowsTheClockOfTheVersion) {
  EXPECT_EQ(LineTimeNs(510, 0x0427), 10134u);
  EXPECT_EQ(LineTimeNs(510, 0x0428), 10200u);
  EXPECT_EQ(LineTimeNs(0, 0x0428), 0u);
}

TEST(FamilyA4Region, WindowRowsAtBothResolutions) {
  // The sensor's end values are 48 above the size: 3840 + 48 = 0x0F30 and 2160 + 48 = 0x08A0, low
  // byte first. The FPGA gets the region itself, its width in units of four pixels, 3840 / 4 =
  // 960. In the binned case below, 1920 * 2 + 48 is 0x0F30 again, while the FPGA keeps the binned
  // size.
  EXPECT_EQ(A4WindowList(3840, 2160, 0, 0, 0).triples(),
            (std::vector<HwTriple>{Sensor(0x303C, 0), Sensor(0x303D, 0), Sensor(0x303E, 0x30), Sensor(0x303F, 0x0F),
                                   Sensor(0x3044, 0), Sensor(0x3045, 0), Sensor(0x3046, 0xA0), Sensor(0x3047, 0x08),
                                   Fpga(0x0800, 960), Fpga(0x0900, 2160), Fpga(0x0A00, 11), Fpga(0x0B00, 30)}));
  // Binned: the sensor window in unbinned pixels.
  EXPECT_EQ(A4WindowList(1920, 1080, 16, 8, 1).triples(),
            (std::vector<HwTriple>{Sensor(0x303C, 32), Sensor(0x303D, 0), Sensor(0x303E, 0x30), Sensor(0x303F, 0x0F),
                                   Sensor(0x3044, 16), Sensor(0x3045, 0), Sensor(0x3046, 0xA0), Sensor(0x3047, 0x08),
                                   Fpga(0x0800, 480), Fpga(0x0900, 1080), Fpga(0x0A00, 2), Fpga(0x0B00, 16)}));
}

// Edges move outwards to multiples of 16 columns and 4 rows: 17 to 700 becomes 16 to 704. Anything
// smaller than 304 x 32 grows to that size at either resolution. At the far corner 3800 first
// rounds up to 3808, and the left edge falls back to 3808 - 304 = 3504.
TEST(FamilyA4Region, AlignmentTable) {
  struct Case {
    RoiRect in;
    int32_t width, height;
    RoiRect out;
  };
  for (const Case& c : {
           Case{{0, 0, 0, 0}, 3840, 2160, {0, 0, 3840, 2160}},
           Case{{0, 0, 0, 0}, 1920, 1080, {0, 0, 1920, 1080}},
           Case{{0, 0, 100, 20}, 3840, 2160, {0, 0, 304, 32}},
           Case{{0, 0, 100, 20}, 1920, 1080, {0, 0, 304, 32}},
           // Narrow and low at the far corner: grows left and up.
           Case{{3700, 2150, 3800, 2159}, 3840, 2160, {3504, 2128, 3808, 2160}},
           Case{{17, 5, 700, 403}, 3840, 2160, {16, 4, 704, 404}},
       }) {
    SCOPED_TRACE(::testing::Message() << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom);
    const RoiRect r = A4AlignRoi(c.in, c.width, c.height);
    EXPECT_EQ(r.left, c.out.left);
    EXPECT_EQ(r.top, c.out.top);
    EXPECT_EQ(r.right, c.out.right);
    EXPECT_EQ(r.bottom, c.out.bottom);
  }
}

TEST(FamilyA4FrameMemory, FullFrameWithAndWithoutAReceiver) {
  // 3840 x 2160 at 8 bits: P 8,294,400, B 8,298,496, D 60, U 518,400; E = U + 8 with a
  // receiver, U + 4 without.
  const uint32_t b = 8298496, d = 60;
  // E is split at 64: 518408 = 64 * 8100 + 8, so 0x5C00 holds 8100 and the remainder sits in the
  // upper byte of 0x5A00. B * D is 497909760, which still fits 32 bits.
  EXPECT_EQ(A4FrameMemoryList(3840, 2160, false, false, true).triples(),
            (std::vector<HwTriple>{Fpga(0xB600, d), Fpga(0xB800, b & 0xFFF8), Fpga(0xBA00, b >> 16),
                                   Fpga(0xBC00, (b * d) & 0xFFFF), Fpga(0xBE00, (b * d) >> 16), Fpga(0x5A00, 0x0800),
                                   Fpga(0x5C00, 8100), Fpga(0x5E00, 0)}));
  const HwList plain = A4FrameMemoryList(3840, 2160, false, false, false);
  EXPECT_EQ(ValueAt(plain, 0x5A00), 0x0400u);
  EXPECT_EQ(ValueAt(plain, 0x5C00), 8100u);
  // Deep and real-time: twice the bytes, no frames held.
  const HwList deep = A4FrameMemoryList(3840, 2160, true, true, false);
  // Real-time mode zeroes the depth row, while the frame size and transfer count keep their deep
  // values.
  EXPECT_EQ(ValueAt(deep, 0xB600), 0u);
  EXPECT_EQ(ValueAt(deep, 0xBA00), (8294400u * 2 + 4096) >> 16);
  EXPECT_EQ(ValueAt(deep, 0x5C00), (1036800u + 4) / 64);
}

// Without HDR the FPGA row and the sensor byte pair carry the same number: in 8 bits, level 200
// becomes 800 = 0x320, split into 0x20 and 3.
TEST(FamilyA4Controls, BlackLevelTable) {
  struct Case {
    uint16_t level;
    bool deep, hdr;
    uint32_t fpga, low, high;
  };
  for (const Case& c : {Case{10, false, false, 40, 40, 0}, Case{200, false, false, 800, 0x20, 3},
                        Case{4096, true, false, 64, 64, 0}, Case{0, false, false, 0, 0, 0},
                        // HDR: fixed values whatever the level.
                        Case{10, true, true, 0x0200, 0x80, 0}, Case{999, true, true, 0x0200, 0x80, 0},
                        Case{10, false, true, 0x0004, 0, 1}, Case{999, false, true, 0x0004, 0, 1}}) {
    SCOPED_TRACE(::testing::Message() << c.level << " deep " << c.deep << " hdr " << c.hdr);
    EXPECT_EQ(A4BlackLevelList(c.level, c.deep, c.hdr).triples(),
              (std::vector<HwTriple>{Fpga(0x1F10, uint16_t(c.fpga)), Sensor(0x30DC, uint16_t(c.low)),
                                     Sensor(0x30DD, uint16_t(c.high))}));
  }
}

TEST(FamilyA4Tables, KnownRowsAndLengths) {
  const std::span<const HwTriple> full = A4ModeTable(0), binned = A4ModeTable(1);
  // ASSERT rather than EXPECT, because the indexed reads that follow would run past a shorter
  // table.
  ASSERT_EQ(full.size(), 20u);
  ASSERT_EQ(binned.size(), 19u);
  EXPECT_EQ(full.front(), Fpga(0x0400, 0));
  EXPECT_EQ(binned.front(), Fpga(0x0400, 1));
  EXPECT_EQ(full[13], Sensor(0x3A4E, 0x14));
  EXPECT_EQ(full.back(), Sensor(0x4940, 0x23));
  for (const HwTriple& r : binned) EXPECT_NE(r.reg, 0x3A4E);
  EXPECT_EQ(binned[2], Sensor(0x301B, 0x01));
  EXPECT_EQ(binned[9], Sensor(0x3930, 0x66));
  EXPECT_EQ(binned[16], Sensor(0x4231, 0x18));

  const std::span<const HwTriple> start = A4StartTable();
  ASSERT_EQ(start.size(), 217u);
  EXPECT_EQ(std::vector<HwTriple>(start.begin(), start.begin() + 4),
            (std::vector<HwTriple>{Sensor(0x3460, 0x21), Sensor(0x3478, 0xA1), Sensor(0x347C, 0x01),
                                   Sensor(0x3480, 0x01)}));
  EXPECT_EQ(std::vector<HwTriple>(start.end() - 4, start.end()),
            (std::vector<HwTriple>{Sensor(0x5220, 0x9B), Sensor(0x5222, 0x91), Sensor(0x5224, 0x87),
                                   Sensor(0x5226, 0x82)}));
  // Four rows at each end are checked by value, so the 209 between them must still be marked as
  // placeholders. Filling one in fails here.
  for (size_t i = 4; i + 4 < start.size(); ++i) EXPECT_TRUE(IsPlaceholder(start[i])) << i;

  const std::span<const HwTriple> hdr = A4ConversionGainTable(true), normal = A4ConversionGainTable(false);
  ASSERT_EQ(hdr.size(), 29u);
  ASSERT_EQ(normal.size(), 14u);
  EXPECT_EQ(hdr[3], Sensor(0x3069, 0x02));
  // The HDR table ends on the sensor pair that A4BlackLevelList also writes, so sending it
  // replaces the sensor half of an earlier black level with 0x000A.
  EXPECT_EQ(hdr.back(), Sensor(0x30DD, 0x00));
  EXPECT_EQ(hdr[hdr.size() - 2], Sensor(0x30DC, 0x0A));
  EXPECT_EQ(normal[3], Sensor(0x3074, 0x64));
  EXPECT_EQ(normal.back(), Sensor(0x4940, 0x23));
}

}  // namespace
}  // namespace ostrel::models::cooled_a
