// The 1920 x 1200 cooled pair's arithmetic against worked numbers: exposure (lines,
// frame length, line stretch, frame period in 27 MHz ticks, standby), gain codes, line
// length by speed, region alignment, window, black level, frame memory and the sensor
// tables' framing. Both classes run this arithmetic; the rows below hold for both.
#include "models/cooled_a/family_a2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "models/common/family_a_timing.h"
#include "models/frame/gain_codes.h"

namespace ostrel::models::cooled_a {
namespace {

// The target is part of the comparison because the same number can name two registers: 0x0100
// exists both on the sensor and on the FPGA.
constexpr HwTriple Sensor(uint16_t reg, uint16_t value) { return {kTargetSensorA2, reg, value}; }
constexpr HwTriple Fpga(uint16_t reg, uint16_t value) { return {kTargetFpga, reg, value}; }

// Matches on the register number alone and answers the first hit, so it suits lists in which a
// number occurs under one target. A missing register records a failure but does not stop the test;
// the 0 it answers then flows into the caller's arithmetic.
uint32_t ValueOf(const HwList& list, uint16_t reg) {
  for (const HwTriple& t : list.triples()) {
    if (t.reg == reg) return t.value;
  }
  ADD_FAILURE() << "no row for " << std::hex << reg;
  return 0;
}

TEST(TecA2Exposure, TenMillisecondsAtTheUsb3LineWritesTheFifteenRows) {
  // L 2108 (USB 3, level 2, low conversion gain, 8 bits): 10,000 us is 1537 lines of
  // 2108 / 324 us; the frame period is 2108 x 1541 / 12 ticks of 27 MHz.
  const A2Exposure r = A2ExposureOf({.line_length = 2108, .resolution = 0}, 10000);
  // 10,000 us x 324 ticks / 2108 is 1537.002, rounded down. That is above the minimum frame of
  // 1256 lines for this mode, so the frame length equals the exposure.
  EXPECT_EQ(r.lines, 1537u);
  EXPECT_EQ(r.vts, 1537u);
  EXPECT_EQ(r.period, 270702u);
  EXPECT_FALSE(r.standby_first);
  // The line goes out halved (1054 = 0x041E) and the frame length with 4 lines added (1541 =
  // 0x0605), while 0x322E and 0x322F take the plain 1537 (0x0601). The exposure registers drop the
  // lowest bit: 0x30 << 5 is 1536. The period is split into 16-bit words, 4 x 65536 + 8558 =
  // 270702. The order is compared too, and the sensor's 0x0100 = 1 comes last.
  const std::vector<HwTriple> expected = {
      Sensor(0x320C, 0x04), Sensor(0x320D, 0x1E), Sensor(0x322E, 0x06), Sensor(0x322F, 0x01), Sensor(0x3230, 0x00),
      Sensor(0x3231, 0x04), Sensor(0x320E, 0x06), Sensor(0x320F, 0x05), Sensor(0x3E00, 0x00), Sensor(0x3E01, 0x30),
      Sensor(0x3E02, 0x00), Fpga(0x0700, 0),      Fpga(0x0500, 4),      Fpga(0x0600, 8558),   Sensor(0x0100, 1)};
  EXPECT_EQ(r.list.triples(), expected);
}

TEST(TecA2Exposure, LawTable) {
  // The expected values follow from one another: lines = t x 324 / sensor_line rounded down, vts =
  // the larger of lines and the minimum frame, and period = sensor_line x (vts + 4) / 12. For the
  // first row, 32400 / 2108 gives 15 lines, the minimum 1256 wins, and 2108 x 1260 / 12 = 221340.
  struct Case {
    const char* what;
    int32_t line;
    uint8_t resolution;
    bool high_cg;
    uint32_t t;
    uint32_t sensor_line, lines, vts;
    uint64_t period;
  };
  const Case cases[] = {
      // Short exposures keep the resolution's minimum frame length.
      {"short, index 0, low", 2108, 0, false, 100, 2108, 15, 1256, 221340},
      {"short, index 0, high", 3162, 0, true, 100, 3162, 10, 2556, 674560},
      {"short, index 1, low", 2108, 1, false, 100, 2108, 15, 636, 112426},
      {"short, index 1, high", 3162, 1, true, 100, 3162, 10, 1276, 337280},
      // Past the longest exposure of the line, the line stretches (rounded up to even).
      {"one second stretches the line", 2108, 0, false, 1000000, 5048, 64183, 64183, 27001331},
      // Zero-divisor rule: no line length yet and no time is one line.
      {"line length 0, time 0", 0, 0, false, 0, 0, 1, 1256, 0},
      {"line length 0, 1 ms", 0, 0, false, 1000, 6, 54000, 54000, 27002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const A2Exposure r = A2ExposureOf({.line_length = c.line, .resolution = c.resolution, .high_cg = c.high_cg}, c.t);
    EXPECT_EQ(r.sensor_line, c.sensor_line);
    EXPECT_EQ(r.lines, c.lines);
    EXPECT_EQ(r.vts, c.vts);
    EXPECT_EQ(r.period, c.period);
  }
}

TEST(TecA2Exposure, FrameLengthStaysBetweenTheMinimumAndSixteenBits) {
  // The times lie on both sides of the longest exposure, 65535 lines of 131070 ticks or about 26.5
  // s, and run up to the largest 32-bit value, whose product with 324 needs 64 bits.
  for (uint32_t t : {1u, 1000u, 100000u, 5000000u, 26000000u, 60000000u, 300000000u, 0xFFFFFFFFu}) {
    // The last line length, 655340 ticks, is already beyond the sensor's limit before any
    // stretching.
    for (int32_t line : {2108, 3000, 21080, 0xFFFE * 10}) {
      SCOPED_TRACE(::testing::Message() << t << " us, line " << line);
      // High conversion gain at index 0 has the largest minimum frame of the law table, 2556
      // lines, which is the lower bound checked below.
      const A2Exposure r = A2ExposureOf({.line_length = line, .resolution = 0, .high_cg = true}, t);
      EXPECT_GE(r.vts, 2556u);
      EXPECT_LE(r.vts, 0xFFFFu);
      EXPECT_LE(r.period, 0xFFFFFFFFFFFFull);
    }
  }
}

// The sensor's line register holds at most 0x1FFFF / 2: the frame period written to the
// FPGA and the exposure in lines must follow the line the sensor really runs.
TEST(TecA2Exposure, LongExposuresFollowTheLineTheSensorRuns) {
  // Both times exceed the 26.5 s the sensor can reach, so they must end in the same register
  // values: 30 s would need about 74,159 lines at the widest line.
  for (uint32_t t : {30000000u, 300000000u}) {
    SCOPED_TRACE(t);
    const A2Exposure r = A2ExposureOf({.line_length = 2108, .resolution = 0}, t);
    EXPECT_GT(r.stretched, 0x1FFFFu);
    // The registers are read back instead of the result's fields, so the check ties together what
    // the sensor and the FPGA are really sent.
    const uint32_t hts = ValueOf(r.list, 0x320C) << 8 | ValueOf(r.list, 0x320D);
    const uint32_t vts = ValueOf(r.list, 0x320E) << 8 | ValueOf(r.list, 0x320F);
    const uint64_t period = uint64_t(ValueOf(r.list, 0x0700)) << 32 | ValueOf(r.list, 0x0500) << 16 |
                            ValueOf(r.list, 0x0600);
    EXPECT_EQ(hts, 0xFFFFu);
    // The sensor register holds half the line, hence 2 x hts. The product 131070 x 65535 is about
    // 8.6 billion, so the widening to 64 bits has to come before the multiplication.
    EXPECT_EQ(period, uint64_t(2 * hts) * vts * 27 / 324);
    // Reassembles the line count from its three registers: bits 13 and up, bits 12 to 5, and bits
    // 4 to 1 in the upper half of the last byte. 65535 is held as 0x07, 0xFF, 0xF0, giving 57344 +
    // 8160 + 30 = 65534.
    const uint32_t lines = (ValueOf(r.list, 0x3E00) << 13) | (ValueOf(r.list, 0x3E01) << 5) |
                           (ValueOf(r.list, 0x3E02) >> 4 << 1);
    // The exposure tops out at the longest frame: 65535 lines of 131070 ticks.
    EXPECT_EQ(lines, 0xFFFEu);  // the register drops the lowest bit
    EXPECT_EQ(r.lines, 0xFFFFu);
    EXPECT_EQ(r.vts, 0xFFFFu);
  }
}

TEST(TecA2Exposure, StandbyFirstAboveTenSecondsOrInTriggerMode) {
  // The limit is inclusive: 9,999,999 us still runs without standby and 10,000,000 us does not.
  // The trigger case uses 1 ms so that the mode alone causes it.
  EXPECT_FALSE(A2ExposureOf({.line_length = 2108}, 9999999).standby_first);
  EXPECT_TRUE(A2ExposureOf({.line_length = 2108}, 10000000).standby_first);
  EXPECT_TRUE(A2ExposureOf({.line_length = 2108, .trigger = true}, 1000).standby_first);
}

TEST(TecA2Gain, CoarseAndFineCodes) {
  struct Case {
    uint16_t percent;
    uint8_t coarse;
    uint16_t fine;
  };
  // One fine step is 40 % above unity, and 63 steps make one coarse step. 2619 % is step 62, the
  // last fine code 0x7E; 2620 % is step 63, so the coarse code moves to 0x07 and the fine code
  // returns to 0x40. Likewise 15220 % is step 378 = 6 x 63, the seventh coarse code.
  for (const Case& c : {Case{100, 0x03, 0x40}, Case{140, 0x03, 0x41}, Case{2619, 0x03, 0x7E}, Case{2620, 0x07, 0x40},
                        Case{5140, 0x0F, 0x40}, Case{15219, 0x27, 0x7E}, Case{15220, 0x2F, 0x40}, Case{17740, 0x3F, 0x40},
                        Case{60000, 0x3F, 0x40 + 1497 % 63},
                        // Below 100 % the law has no steps: unity.
                        Case{0, 0x03, 0x40}, Case{50, 0x03, 0x40}}) {
    SCOPED_TRACE(c.percent);
    const A2Gain g = GainCodeOf(kCoarseFine40, c.percent);
    EXPECT_EQ(g.coarse, c.coarse);
    EXPECT_EQ(g.fine, c.fine);
  }
}

TEST(TecA2Speed, LineLengthBySpeedResolutionGainAndDepth) {
  struct Case {
    uint8_t resolution, cg;
    bool deep;
    uint16_t level;
    bool usb3;
    int32_t line;
  };
  // The bases behind these rows are 2108 for low conversion gain and 3162 for gains 1 and 2. Depth
  // raises the base to 3000 at index 0 with low gain, but leaves it at 2108 at index 1 and at 3162
  // with high gain. The last row stacks both factors, 3162 x 4 x 10 = 126480, which no longer fits
  // 16 bits but stays below the sensor's limit of 0x1FFFF.
  for (const Case& c : {Case{0, 0, false, 2, false, 21080}, Case{0, 0, false, 2, true, 2108},
                        Case{0, 0, false, 1, true, 4216}, Case{0, 0, false, 0, true, 8432},
                        Case{0, 0, true, 1, true, 6000}, Case{0, 1, false, 2, true, 3162},
                        Case{0, 2, true, 0, true, 12648}, Case{1, 0, true, 2, true, 2108},
                        Case{1, 1, false, 1, true, 6324}, Case{0, 1, false, 0, false, 126480}}) {
    SCOPED_TRACE(::testing::Message() << int(c.resolution) << " cg " << int(c.cg) << " deep " << c.deep << " level "
                                      << c.level << " usb3 " << c.usb3);
    EXPECT_EQ(A2LineLength(c.resolution, c.cg, c.deep, c.level, c.usb3), c.line);
  }
}

TEST(TecA2Region, AlignmentTable) {
  struct Case {
    RoiRect in;
    int32_t width, height;
    RoiRect out;
  };
  // Left and top round down and right and bottom round up before the minimum size applies. In the
  // corner row the right edge 1900 becomes 1904 and the left edge is 1904 - 256 = 1648; the bottom
  // 1199 becomes 1200 and the top 1200 - 32 = 1168. A zero width alone does not select the whole
  // frame; all four edges must be zero.
  for (const Case& c : {
           Case{{0, 0, 0, 0}, 1920, 1200, {0, 0, 1920, 1200}},
           Case{{0, 0, 0, 0}, 960, 600, {0, 0, 960, 600}},
           Case{{0, 0, 100, 20}, 1920, 1200, {0, 0, 256, 32}},
           // Narrow and low at the far corner: grows left and up.
           Case{{1800, 1190, 1900, 1199}, 1920, 1200, {1648, 1168, 1904, 1200}},
           // Left and right 0 with a height: a 256-wide strip at the left.
           Case{{0, 100, 0, 200}, 1920, 1200, {0, 100, 256, 200}},
           Case{{17, 5, 700, 403}, 1920, 1200, {16, 4, 704, 404}},
       }) {
    SCOPED_TRACE(::testing::Message() << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom);
    const RoiRect r = A2AlignRoi(c.in, c.width, c.height);
    EXPECT_EQ(r.left, c.out.left);
    EXPECT_EQ(r.top, c.out.top);
    EXPECT_EQ(r.right, c.out.right);
    EXPECT_EQ(r.bottom, c.out.bottom);
  }
}

TEST(TecA2Region, WindowRowsInUnitsOfFourColumns) {
  EXPECT_EQ(A2WindowList(1920, 1200, 0, 0).triples(),
            (std::vector<HwTriple>{Fpga(0x0800, 480), Fpga(0x0900, 1200), Fpga(0x0A00, 0), Fpga(0x0B00, 0)}));
  // A region off the origin shows that the column offset is divided as well (64 / 4 = 16), while
  // the row offset and height go out unscaled.
  EXPECT_EQ(A2WindowList(256, 32, 64, 8).triples(),
            (std::vector<HwTriple>{Fpga(0x0800, 64), Fpga(0x0900, 32), Fpga(0x0A00, 16), Fpga(0x0B00, 8)}));
}

TEST(TecA2Controls, BlackLevelScaledAtEightBits) {
  struct Case {
    uint16_t level;
    bool deep;
    uint16_t low, high;
  };
  // Level 100 at 8 bits becomes 1600 = 0x640: the low byte is 0x40 and bits 9..8 are 2. A deep
  // level is split as it is, 1000 = 0x3E8.
  for (const Case& c : {Case{10, false, 0xA0, 0}, Case{100, false, 0x40, 2}, Case{1000, true, 0xE8, 3},
                        Case{0, false, 0, 0}}) {
    SCOPED_TRACE(c.level);
    const A2BlackLevel b = A2BlackLevelOf(c.level, c.deep);
    EXPECT_EQ(b.low, c.low);
    EXPECT_EQ(b.high, c.high);
  }
}

TEST(TecA2FrameMemory, RingAndTransferLayoutOfTheFullWindow) {
  // 1920 x 1200 at 8 bits: 2,308,096-byte slots, 220 of them; 144,004 units of 16 bytes.
  EXPECT_EQ(RingList(1920, 1200, false, false).triples(),
            (std::vector<HwTriple>{Fpga(0xB600, 220), Fpga(0xB800, 2308096 & 0xFFF8), Fpga(0xBA00, 2308096 >> 16),
                                   Fpga(0xBC00, (2308096u * 220) & 0xFFFF), Fpga(0xBE00, (2308096u * 220) >> 16),
                                   Fpga(0x5A00, 0x0400), Fpga(0x5C00, 2250), Fpga(0x5E00, 0)}));
  // Deep: twice the bytes, 110 slots, 288,004 units; real-time mode holds none.
  const HwList deep = RingList(1920, 1200, true, true);
  // Real-time mode zeroes the ring depth in the list but leaves the transfer size, 288,004 = 4500
  // x 64 + 4, unchanged. RingOf takes no real-time flag, so it still answers 110.
  EXPECT_EQ(deep.triples().front(), Fpga(0xB600, 0));
  EXPECT_EQ(RingOf(1920, 1200, true).depth, 110);
  EXPECT_EQ(ValueOf(deep, 0x5C00), 4500u);
}

TEST(TecA2Tables, RowCountsAndFraming) {
  struct Case {
    A2Table kind;
    uint8_t index;
    size_t rows;
    uint16_t mode_byte;
  };
  for (const Case& c : {Case{A2Table::kNormal, 0, 81, 0x52}, Case{A2Table::kNormal, 1, 76, 0x54},
                        Case{A2Table::kLowCg, 0, 87, 0x52}, Case{A2Table::kLowCg, 1, 78, 0x54},
                        Case{A2Table::kHighCg, 0, 70, 0x53}, Case{A2Table::kHighCg, 1, 80, 0x55}}) {
    SCOPED_TRACE(::testing::Message() << int(c.kind) << " index " << int(c.index));
    const std::span<const HwTriple> t = A2SensorTable(c.kind, c.index);
    // Fatal on purpose: the row indexes below would run past the span if the size were wrong.
    ASSERT_EQ(t.size(), c.rows);
    const bool normal = c.kind == A2Table::kNormal;
    // Walks the head row by row and is left at the first row after it, 9 for a normal table and 7
    // for a conversion-gain table, where the scan below starts.
    size_t i = 0;
    // A normal table also selects the resolution on the FPGA and waits after the sensor's 0x0103
    // write. The conversion-gain tables have neither row, so they do not set the FPGA's resolution
    // themselves.
    if (normal) {
      EXPECT_EQ(t[i++], Fpga(0x0400, c.index));
    }
    EXPECT_EQ(t[i++], Sensor(0x0103, 1));
    if (normal) {
      EXPECT_EQ(t[i++], (HwTriple{kTargetWait, kTargetWait, 5}));
    }
    EXPECT_EQ(t[i++], Sensor(0x0100, 0));
    EXPECT_EQ(t[i++], Sensor(0x36E9, 0x80));
    EXPECT_EQ(t[i++], Sensor(0x36F9, 0x80));
    EXPECT_EQ(t[i++], Sensor(0x301F, c.mode_byte));
    EXPECT_EQ(t[i++], Sensor(0x3031, 0x0C));
    EXPECT_EQ(t[i++], Sensor(0x3038, 0x22));
    EXPECT_EQ(t.back(), Sensor(0x0100, 1));
    if (normal) {
      EXPECT_EQ(t[c.rows - 3], Sensor(0x3907, 0x00));
      EXPECT_EQ(t[c.rows - 2], Sensor(0x3908, 0x11));
    }
    // No row outside the head and tail touches what the driver writes itself.
    const std::set<uint16_t> own = {0x0100, 0x0103, 0x3222, 0x3230, 0x3231, 0x322E, 0x322F, 0x3E08, 0x3E09, 0x3908};
    // Stops before the last five rows of a normal table and the last three of the others, because
    // the tail does hold such registers: 0x0100 in all of them and 0x3908 in the normal ones.
    for (size_t k = i; k + (normal ? 5 : 3) < t.size(); ++k) {
      EXPECT_EQ(own.count(t[k].reg), 0u) << "row " << k << " register " << std::hex << t[k].reg;
    }
  }
}

TEST(TecA2Tables, ConversionGainRowsAsGiven) {
  const auto has = [](std::span<const HwTriple> t, HwTriple row) {
    return std::find(t.begin(), t.end(), row) != t.end();
  };
  const std::span<const HwTriple> low0 = A2SensorTable(A2Table::kLowCg, 0);
  for (HwTriple row : {Sensor(0x3204, 0x07), Sensor(0x3205, 0xCF), Sensor(0x3206, 0x04), Sensor(0x3207, 0xBF),
                       Sensor(0x3209, 0x90), Sensor(0x320B, 0xB8), Sensor(0x3227, 0x43)}) {
    EXPECT_TRUE(has(low0, row)) << std::hex << row.reg;
  }
  // These three registers belong to the exposure list, so loading this table leaves the exposure
  // lines to that list.
  for (uint16_t reg : {0x3E00, 0x3E01, 0x3E02}) {
    EXPECT_FALSE(std::any_of(low0.begin(), low0.end(), [reg](const HwTriple& r) { return r.reg == reg; }));
  }
  const std::span<const HwTriple> low1 = A2SensorTable(A2Table::kLowCg, 1);
  // These are the values the exposure law gives for a short exposure here: 0x041E = 1054 is half
  // of 2108, and 0x0280 = 640 is the minimum frame 636 plus 4.
  EXPECT_TRUE(has(low1, Sensor(0x320C, 0x04)) && has(low1, Sensor(0x320D, 0x1E)));
  EXPECT_TRUE(has(low1, Sensor(0x320E, 0x02)) && has(low1, Sensor(0x320F, 0x80)));
  for (uint8_t index : {0, 1}) {
    const std::span<const HwTriple> high = A2SensorTable(A2Table::kHighCg, index);
    EXPECT_TRUE(has(high, Sensor(0x320C, 0x06)) && has(high, Sensor(0x320D, 0x2E)));
    // The high byte of the frame length: the minimum 2556 plus 4 is 2560 = 0x0A00 at index 0, and
    // 1276 plus 4 is 1280 = 0x0500 at index 1.
    EXPECT_TRUE(has(high, Sensor(0x320E, index == 0 ? 0x0A : 0x05)));
    EXPECT_TRUE(has(high, Sensor(0x3220, index == 0 ? 0xA3 : 0xA7)));
    EXPECT_TRUE(has(high, Sensor(0x3E01, index == 0 ? 0x4F : 0x27)));
    EXPECT_TRUE(has(high, Sensor(0x3620, 0x08)) && has(high, Sensor(0x363F, 0xF0)) && has(high, Sensor(0x3E13, 0x40)));
  }
}

}  // namespace
}  // namespace ostrel::models::cooled_a
