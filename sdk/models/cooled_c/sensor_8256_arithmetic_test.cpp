// The 8256 x 5616 arithmetic of both generations: the trigger count under global reset,
// exposure lines, frame length and shutter (global reset, line length 0, the 32-bit
// end), the exposure and sequencer rows, both gain codes, line lengths by link, the
// fourth generation's window rows and the region rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "models/cooled_c/sensor_8256.h"

namespace ostrel::models::cooled_c {
namespace {

using Rows = std::vector<HwTriple>;

HwTriple F(uint16_t reg, uint16_t value) { return {kTargetFpga, reg, value}; }
HwTriple S(uint16_t reg, uint16_t value) { return {kTargetSensor20, reg, value}; }

// Matches on the register alone, whatever the target, and returns the first hit, so a register
// written twice, such as the hold 0x302B, shows only its first value. A missing row records a
// failure but lets the test go on, so the 0 returned then can't pass for a row that holds zero.
uint16_t ValueOf(const HwList& l, uint16_t reg) {
  for (const HwTriple& t : l.triples())
    if (t.reg == reg) return t.value;
  ADD_FAILURE() << "no row " << std::hex << reg;
  return 0;
}

TEST(Sensor8256CArithmetic, TriggerCountIsTwiceLessOneUnderGlobalReset) {
  struct Case {
    const char* name;
    Gen8256 gen;
    uint32_t count;
    bool global_reset;
    Rows rows;
  };
  // The doubled count can outgrow 16 bits, which is why the high part has its own register: 0xFFFF
  // gives 131069 = 0x1FFFD, sent as 1 and 0xFFFD, and 0x9000 gives 0x11FFF, sent as 1 and 0x1FFF.
  const Case cases[] = {
      {"3 with global reset", Gen8256::kFourth, 3, true, {F(0xEC0E, 0), F(0xEC03, 5)}},
      {"3 without", Gen8256::kFourth, 3, false, {F(0xEC0E, 0), F(0xEC03, 3)}},
      {"continuous with global reset", Gen8256::kFourth, 0xFFFF, true, {F(0xEC0E, 1), F(0xEC03, 0xFFFD)}},
      {"continuous without", Gen8256::kEarlier, 0xFFFF, false, {F(0xEC0C, 0), F(0xEC03, 0xFFFF)}},
      {"earlier high word 0xEC0C", Gen8256::kEarlier, 0x9000, true, {F(0xEC0C, 1), F(0xEC03, 0x1FFF)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TriggerCountList8256(c.gen, c.count, c.global_reset).triples(), c.rows);
  }
}

TEST(Sensor8256CArithmetic, ExposureLinesFrameAndShutter) {
  struct Case {
    const char* name;
    Gen8256 gen;
    // The height is the window's before binning: in mode 1 a window of 2808 yields 1404 output
    // rows.
    uint32_t time_us, line, height;
    uint8_t mode;
    bool global_reset, sequencer;
    Exposure8256C e;
  };
  // Lines are ticks over line length, to nearest: 50000 / 1030 = 48.5 gives 49. The frame is the
  // output rows plus 100 (172 for the earlier generation in mode 0), and 1200 where 1080 rows
  // would give 1180. Without global reset the shutter is frame minus lines, 5716 - 49 = 5667. An
  // exposure too long for that frame stretches it to lines plus margin, 485437 + 12 = 485449. Near
  // the 32-bit end that sum stops at 0xFFFFFFFF, while a line count that itself exceeds 32 bits
  // falls back to the minimum of 4.
  const Case cases[] = {
      {"fourth: 50 a microsecond, rounded", Gen8256::kFourth, 1000, 1030, 5616, 0, false, false,
       {50000, 49, 5716, 5667, 5616}},
      {"fourth, global reset: shutter at the margin", Gen8256::kFourth, 1000, 1030, 5616, 0, true, false,
       {50000, 49, 5716, 12, 5616}},
      {"fourth, binned: margin 8", Gen8256::kFourth, 0, 1130, 2808, 1, true, false, {0, 4, 1504, 8, 1404}},
      {"fourth, cropped 1200", Gen8256::kFourth, 0, 650, 1080, 6, false, false, {0, 4, 1200, 1196, 1080}},
      {"fourth, stretched", Gen8256::kFourth, 10000000, 1030, 5616, 0, true, false,
       {500000000, 485437, 485449, 12, 5616}},
      {"fourth, line length 0: 4 lines", Gen8256::kFourth, 1000, 0, 5616, 4, false, false,
       {50000, 4, 5716, 5712, 5616}},
      {"fourth, at the 32-bit end", Gen8256::kFourth, 0xFFFFFFFE, 50, 5616, 0, false, false,
       {214748364700, 0xFFFFFFFE, 0xFFFFFFFF, 12, 5616}},
      {"fourth, past 32 bits: 4 lines", Gen8256::kFourth, 0xFFFFFFFF, 1, 5616, 0, false, false,
       {214748364750, 4, 5716, 5712, 5616}},
      {"earlier: 20 a microsecond, to nearest", Gen8256::kEarlier, 1000, 440, 5616, 0, false, false,
       {20000, 45, 5788, 5743, 5616}},
      {"earlier, global reset", Gen8256::kEarlier, 1000, 440, 5616, 0, true, false, {20000, 45, 5788, 12, 5616}},
      {"earlier sequencer step ignores global reset", Gen8256::kEarlier, 1000, 440, 5616, 0, true, true,
       {20000, 45, 5788, 5743, 5616}},
      {"earlier, binned", Gen8256::kEarlier, 0, 880, 2808, 1, false, false, {0, 4, 1504, 1500, 1404}},
      {"earlier, cropped", Gen8256::kEarlier, 0, 250, 1080, 2, false, false, {0, 4, 1200, 1196, 1080}},
      {"earlier, line length 0", Gen8256::kEarlier, 1000, 0, 5616, 0, true, false, {20000, 4, 5788, 12, 5616}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureOf8256C(c.gen, c.time_us, c.line, c.height, c.mode, c.global_reset, c.sequencer), c.e);
  }
}

TEST(Sensor8256CArithmetic, ExposureRowsOfEachGeneration) {
  // These fields do not form a real exposure; their distinct digits show where each 16-bit word
  // lands, so the ticks split into 0x123, 0x4567 and 0x89AB. The fourth generation's frame product
  // uses output rows, not frame length: 1030 x 5616 = 5784480, sent as 88 and 17312. The shutter
  // product is 1030 x 12 = 12360.
  const Exposure8256C e{.ticks = 0x123456789AB, .lines = 0x12345, .vmax = 0x23456, .shs = 12, .rows = 5616};
  EXPECT_EQ(ExposureFpga8256(Gen8256::kFourth, e, 1030).triples(),
            (Rows{F(0x0500, 2), F(0x0600, 0x3456), F(0xEC05, 0x123), F(0xEC06, 0x4567), F(0xEC10, 0x89AB),
                  F(0xEC30, 0), F(0xEC31, 12360), F(0xEC24, 0), F(0xEC0C, 88), F(0xEC25, 17312), F(0xEC62, 1),
                  F(0xEC63, 0x2345), F(0xEC64, 0), F(0xEC65, 12), F(0xEC66, 5616)}));
  // The earlier generation's frame product is line length x frame length.
  const HwList earlier = ExposureFpga8256(Gen8256::kEarlier, e, 440);
  // The checks below pick rows by register and would miss an extra one, so the count is pinned
  // first. A wrong count ends this test here, sequencer checks included.
  ASSERT_EQ(earlier.triples().size(), 15u);
  // Widened before multiplying so the reference product is formed in 64 bits: 440 x 144470 =
  // 63566800, which splits into 969 and 62416.
  const uint64_t frame = uint64_t(440) * 0x23456;
  EXPECT_EQ(ValueOf(earlier, 0x4000), 2);
  EXPECT_EQ(ValueOf(earlier, 0x5000), 0x3456);
  EXPECT_EQ(ValueOf(earlier, 0xEC09), 0x89AB);
  EXPECT_EQ(ValueOf(earlier, 0xEC2B), 440 * 12);
  EXPECT_EQ(ValueOf(earlier, 0xEC29), (frame >> 16) & 0xFFFF);
  EXPECT_EQ(ValueOf(earlier, 0xEC25), frame & 0xFFFF);
  EXPECT_EQ(Shutter8256(0x1234).triples(), (Rows{S(0x302B, 1), S(0x302C, 0x34), S(0x302D, 0x12), S(0x302B, 0)}));

  // The generations reuse register numbers for different words: 0xEC46 takes the low tick word
  // here but the middle one in the earlier list, and 0xEC41 the shutter product here but the high
  // tick word there. The step number goes first in both.
  EXPECT_EQ(SequencerExposure8256(Gen8256::kFourth, 2, e, 1030).triples(),
            (Rows{F(0xEC52, 2), F(0xEC44, 0x123), F(0xEC45, 0x4567), F(0xEC46, 0x89AB), F(0xEC48, 12), F(0xEC49, 2),
                  F(0xEC4A, 0x3456), F(0xEC40, 0), F(0xEC41, 12360)}));
  EXPECT_EQ(SequencerExposure8256(Gen8256::kEarlier, 1, e, 440).triples(),
            (Rows{F(0xEC52, 1), F(0xEC41, 0x123), F(0xEC46, 0x4567), F(0xEC42, 0x89AB), F(0xEC43, 12), F(0xEC45, 2),
                  F(0xEC44, 0x3456), F(0xEC38, 0), F(0xEC39, 5280)}));
}

TEST(Sensor8256CArithmetic, GainCodes) {
  struct Case {
    const char* name;
    Gen8256 gen;
    uint32_t gain;
    uint8_t mode;
    uint16_t code;
  };
  // The mantissa is 2048 x (1 - r / x), cut to an integer, where r is the range's own gain, and
  // the range sits above bit 10. At 2000 % x is 20, r is 2 and 1843 = 0x733 in range 1 gives
  // 0x0F33. At the cap of 160 r is 8 and 1945 = 0x799 in range 3 gives 0x1F99.
  const Case cases[] = {
      {"earlier 100 % in mode 0 is x 4", Gen8256::kEarlier, 100, 0, 0x0600},
      {"earlier 100 % in mode 1", Gen8256::kEarlier, 100, 1, 0},
      {"earlier 0 % counts as unity", Gen8256::kEarlier, 0, 1, 0},
      {"earlier second range", Gen8256::kEarlier, 2000, 1, 0x0F33},
      {"earlier capped at 160", Gen8256::kEarlier, 10000, 0, 0x1F99},
      {"fourth 100 %", Gen8256::kFourth, 100, 0, 0},
      {"fourth 200 %", Gen8256::kFourth, 200, 3, 1024},
      {"fourth 0 % counts as 100 %", Gen8256::kFourth, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GainCode8256(c.gen, c.gain, c.mode), c.code);
  }
  // The code splits into bits 0-7, bits 8-10 and the range from bit 11: 0x99, 7 and 3.
  EXPECT_EQ(GainList8256(Gen8256::kEarlier, 0x1F99).triples(),
            (Rows{S(0x302B, 1), S(0x300A, 0x99), S(0x300B, 7), S(0x3012, 3), S(0x302B, 0)}));
  EXPECT_EQ(GainList8256(Gen8256::kFourth, 1024).triples(),
            (Rows{S(0x302B, 1), S(0x300A, 0), S(0x300B, 4), S(0x302B, 0)}));
}

TEST(Sensor8256CArithmetic, LineLengthsByLevelLinkModeAndDepth) {
  struct Case {
    Gen8256 gen;
    uint16_t level;
    uint8_t mode;
    bool deep, usb3;
    uint32_t line;
  };
  const Case cases[] = {
      // The earlier generation multiplies every value by 12 on USB 2.
      {Gen8256::kEarlier, 0, 0, false, true, 1760},
      {Gen8256::kEarlier, 0, 0, false, false, 21120},
      {Gen8256::kEarlier, 1, 2, true, false, 6000},
      {Gen8256::kEarlier, 7, 3, false, false, 2160},
      {Gen8256::kFourth, 0, 0, false, true, 4000},
      {Gen8256::kFourth, 0, 0, true, false, 60000},
      {Gen8256::kFourth, 1, 6, true, false, 6544},
      {Gen8256::kFourth, 1, 6, true, true, 958},
      {Gen8256::kFourth, 2, 7, true, true, 500},
      {Gen8256::kFourth, 2, 2, true, true, 1600},
      {Gen8256::kFourth, 2, 5, false, false, 13200},
      {Gen8256::kFourth, 3, 4, true, false, 1030},
  };
  // Generation and mode are cast to int because a scoped enum has no stream output and a uint8_t
  // would print as a character.
  for (const Case& c : cases) {
    EXPECT_EQ(LineLength8256C(c.gen, c.level, c.mode, c.deep, c.usb3), c.line)
        << int(c.gen) << " level " << c.level << " mode " << int(c.mode) << " deep " << c.deep << " usb3 " << c.usb3;
  }
  // 4680 is 0x1248, so each of the three sensor pairs takes 0x48, then 0x12.
  EXPECT_EQ(LineLengthList8256Fourth(4680).triples(),
            (Rows{F(0x0700, 4680), S(0x302B, 1), S(0x3084, 0x48), S(0x3085, 0x12), S(0x3086, 0x48), S(0x3087, 0x12),
                  S(0x30AC, 0x48), S(0x30AD, 0x12), S(0x302B, 0)}));
  EXPECT_EQ(ValueOf(SensorLineList8256Earlier(1, true), 0x3084), 2500 & 0xFF);
  EXPECT_EQ(ValueOf(SensorLineList8256Earlier(3, false), 0x30AD), 1320 >> 8);
  EXPECT_EQ(ValueOf(SensorLineList8256Earlier(0, true), 0x3086), 0);
}

TEST(Sensor8256CArithmetic, FourthGenerationWindowRows) {
  // The column end is 96 + 8256 + 88 = 8440 = 0x20F8, low byte first, and the camera's width is in
  // units of four columns: 8256 / 4 = 2064.
  EXPECT_EQ(WindowList8256Fourth(0, 8256, 5616, 0, 0).triples(),
            (Rows{S(0x3034, 0), S(0x3035, 1), S(0x3036, 0x60), S(0x3037, 0), S(0x3038, 0xF8), S(0x3039, 0x20),
                  S(0x30DD, 1), S(0x30E0, 0), S(0x30E1, 0), S(0x30DE, 0), S(0x30DF, 0), S(0x30E2, 0),
                  S(0x312F, 0x10), S(0x3130, 0x2E), S(0x3131, 0x16), S(0x3132, 0x1E), S(0x3133, 0x16),
                  F(0x0800, 2064), F(0x0900, 5616), F(0x0A00, 14), F(0x0B00, 31)}));
  struct Case {
    const char* name;
    uint8_t mode;
    uint32_t w, h, x, y;
    uint16_t reg, value;
  };
  // The binned left-over is (2808 - 2000) / 4 = 202, independent of y. For the window taller than
  // the mode, 5616 - 5632 is negative, and its high byte appears as 0x3F, six bits wide.
  const Case cases[] = {
      {"binned top is y / 4 + 1", 1, 2000, 2000, 0, 100, 0x30E0, 26},
      {"binned rows left over", 1, 2000, 2000, 0, 100, 0x30DE, 202},
      {"binned camera y start", 1, 2000, 2000, 0, 100, 0x0B00, 16},
      {"7408 end column", 2, 1000, 1000, 16, 0, 0x3038, (16 + 96 + 1000 + 88) & 0xFF},
      {"8176 x 4320 camera x start", 4, 1000, 1000, 0, 0, 0x0A00, 17},
      {"4096 x 2160 h + a", 5, 1000, 1000, 0, 0, 0x3130, (1000 + 24) & 0xFF},
      {"a window past the mode: signed rows", 0, 1000, 5632, 0, 0, 0x30DF, 0x3F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WindowList8256Fourth(c.mode, c.w, c.h, c.x, c.y).triples().size(), 21u);
    EXPECT_EQ(ValueOf(WindowList8256Fourth(c.mode, c.w, c.h, c.x, c.y), c.reg), c.value);
  }
  EXPECT_EQ(WindowList8256Fourth(6, 1024, 540, 100, 10).triples(),
            (Rows{F(0x0800, 256), F(0x0900, 540), F(0x0A00, 27), F(0x0B00, 18)}));
  EXPECT_EQ(WindowList8256Fourth(7, 1024, 540, 100, 10).triples(),
            (Rows{F(0x0800, 256), F(0x0900, 540), F(0x0A00, 26), F(0x0B00, 18)}));
}

TEST(Sensor8256CArithmetic, RegionRules) {
  struct Case {
    const char* name;
    Gen8256 gen;
    RoiRect in, out;
  };
  // Rectangles hold edges, not sizes. Left and top round down and right and bottom round up, so
  // 1004 to 2004 becomes 992 to 2016 on the 16-column grid. The minimum size then extends right
  // and down, 4 + 64 = 68, unless the frame ends there: at the far corner the left edge moves back
  // to 8256 - 128 = 8128 and the top to 5616 - 64 = 5552.
  const Case cases[] = {
      {"all zero: the full frame", Gen8256::kEarlier, {}, {0, 0, 8256, 5616}},
      {"earlier: 8 columns, at least 120", Gen8256::kEarlier, {5, 7, 50, 20}, {0, 4, 120, 68}},
      {"fourth: 16 columns, at least 128", Gen8256::kFourth, {5, 7, 50, 20}, {0, 4, 128, 68}},
      {"grown toward the room on the left and top", Gen8256::kFourth, {8200, 5600, 8256, 5616},
       {8128, 5552, 8256, 5616}},
      {"earlier keeps an 8-column edge", Gen8256::kEarlier, {1004, 100, 2004, 1000}, {1000, 100, 2008, 1000}},
      {"fourth rounds it to 16", Gen8256::kFourth, {1004, 100, 2004, 1000}, {992, 100, 2016, 1000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AlignRoi8256C(c.gen, c.in, 8256, 5616), c.out);
  }
}

}  // namespace
}  // namespace ostrel::models::cooled_c
