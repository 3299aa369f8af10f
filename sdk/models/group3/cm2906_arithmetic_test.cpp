// CM2906's arithmetic without a device: line classes, exposure in lines and ticks with
// the rest of the frame, the exposure the sensor makes, blanking by speed and port, the
// frame-memory ring, the window burst, the HDR gain pair and K/B, the sequencer entries,
// the ADC and low-noise tables.
#include "models/group3/cm2906_driver.h"

#include <gtest/gtest.h>

#include <vector>

#include "catalogue/model_pixel_format.h"
#include "models/common/trace_sim_test.h"
#include "models/group3/list_test_support.h"

namespace ostrel::models::group3 {
namespace {

using group2::testing::WriteList;
using testing::PairValue;

WriteList PairsOf(const HwList& list) {
  WriteList out;
  for (const HwTriple& t : list.triples()) {
    EXPECT_EQ(t.target, kTargetFpga);
    out.emplace_back(t.reg, t.value);
  }
  return out;
}

TEST(Cm2906ArithmeticTest, FormatsChooseTheLineClass) {
  EXPECT_EQ(Cm2906ClassOf(RAW8), Cm2906Class::kA);
  EXPECT_EQ(Cm2906ClassOf(RAW11), Cm2906Class::kA);
  EXPECT_EQ(Cm2906ClassOf(HDR11HL), Cm2906Class::kB);
  EXPECT_EQ(Cm2906ClassOf(HDR12HL), Cm2906Class::kC);
  EXPECT_EQ(Cm2906ClassOf(RAW12), Cm2906Class::kC);
  EXPECT_EQ(Cm2906ClassOf(RAW14), Cm2906Class::kC);
  EXPECT_TRUE(Cm2906Hdr(HDR11HL) && Cm2906Hdr(HDR12HL));
  EXPECT_FALSE(Cm2906Hdr(RAW11) || Cm2906Hdr(RAW16));
}

struct LinesCase {
  Cm2906Class c;
  uint32_t blanking;
  uint32_t time_us;
  uint32_t lines;
  uint32_t actual_us;
};

TEST(Cm2906ArithmeticTest, ExposureLinesAndActualTime) {
  const LinesCase kCases[] = {
      // RAW8, speed 3 on USB 3: line 270 ticks; 1000 us -> 184 lines, 185 x 540 / 2 ticks.
      {Cm2906Class::kA, 180, 1000, 184, 1004},
      // One line: the line's own duration (270 / 50).
      {Cm2906Class::kA, 180, 1, 0, 5},
      // Below the class offset: no line.
      {Cm2906Class::kA, 180, 5, 0, 10},
      {Cm2906Class::kC, 4, 8, 0, 8},
      // Class B: 4.62 us offset, line 330 + blanking, N x L ticks.
      {Cm2906Class::kB, 200, 1000, 94, 1001},
      // Class C: 1000 us at blanking 4 -> round(50 x 991.96 / 564) = 88 lines.
      {Cm2906Class::kC, 4, 1000, 88, 1000},
  };
  for (const LinesCase& k : kCases) {
    SCOPED_TRACE(k.time_us);
    if (k.time_us != 1) {
      EXPECT_EQ(Cm2906ExposureLines(k.c, k.blanking, k.time_us), k.lines);
    }
    EXPECT_EQ(Cm2906ActualExposure(k.c, k.blanking, k.time_us), k.actual_us);
  }
}

TEST(Cm2906ArithmeticTest, ExposureBurstCarriesLinesTicksAndTheRestOfTheFrame) {
  // 1000 us in class A: M = 185 rounded up to even; T = 50,000; rest (2060 - 186) x 540.
  EXPECT_EQ(PairsOf(Cm2906ExposureList(Cm2906Class::kA, 180, 2048, 1000)),
            (WriteList{{0x1F05, 0},
                       {0x1F06, 186},
                       {0xEC05, 0},
                       {0xEC06, 0},
                       {0xEC10, 50000},
                       {0xEC24, 0},
                       {0xEC0C, 15},
                       {0xEC25, 28920},
                       {0xEC30, 15},
                       {0xEC31, 28920}}));
  // Below the class offset: one line, two in class A (even).
  EXPECT_EQ(PairValue(Cm2906ExposureList(Cm2906Class::kC, 4, 2048, 3), 0x1F05, 0x1F06), 1u);
  EXPECT_EQ(PairValue(Cm2906ExposureList(Cm2906Class::kA, 180, 2048, 3), 0x1F05, 0x1F06), 2u);
  // 4000 s: the ticks pass 32 bits (0xEC05 takes bits 32 to 47) and the exposure outlasts
  // the frame, which keeps one line.
  const HwList longest = Cm2906ExposureList(Cm2906Class::kA, 180, 2048, 4000000000u);
  EXPECT_EQ(PairValue(longest, 0x1F05, 0x1F06), 740740742u);
  const WriteList pairs = PairsOf(longest);
  EXPECT_EQ(pairs[2], (std::pair<uint32_t, uint32_t>{0xEC05, 46}));
  EXPECT_EQ(pairs[3], (std::pair<uint32_t, uint32_t>{0xEC06, 37101}));
  EXPECT_EQ(pairs[4], (std::pair<uint32_t, uint32_t>{0xEC10, 53248}));
  EXPECT_EQ(PairValue(longest, 0xEC0C, 0xEC25), 540u);
}

TEST(Cm2906ArithmeticTest, SequencerEntries) {
  // No + 1 and no even rounding; the rest of the frame (2060 - 184) x 540.
  EXPECT_EQ(PairsOf(Cm2906SequencerExposureList(Cm2906Class::kA, 180, 2048, 3, 1000)),
            (WriteList{{0xEC52, 3}, {0xEC47, 15}, {0xEC48, 30000}, {0xEC40, 0}, {0xEC41, 184}, {0xEC44, 0},
                       {0xEC46, 50000}}));
  // A zero-line exposure counts one line.
  EXPECT_EQ(PairValue(Cm2906SequencerExposureList(Cm2906Class::kC, 4, 2048, 0, 2), 0xEC40, 0xEC41), 1u);
  struct GainCase {
    uint32_t percent;
    Cm2906GainCodes codes;
  };
  const GainCase kGains[] = {{100, {2, 34}},  {150, {2, 34}},  {200, {4, 34}},   {1650, {62, 34}},
                             {1700, {62, 34}}, {2100, {62, 42}}, {3000, {62, 42}},
                             // Below 100 %: the lowest codes, not the wrapped step's highest.
                             {50, {2, 34}},   {0, {2, 34}}};
  for (const GainCase& g : kGains) {
    SCOPED_TRACE(g.percent);
    EXPECT_EQ(Cm2906SequencerGain(g.percent), g.codes);
  }
}

TEST(Cm2906ArithmeticTest, BlankingBySpeedPortResolutionAndFormat) {
  struct Case {
    bool usb3;
    uint8_t resolution;
    uint8_t format;
    uint16_t speed;
    uint16_t blanking;
  };
  const Case kCases[] = {
      {true, 0, RAW8, 3, 180},      {true, 0, RAW11, 3, 720},     {true, 0, HDR11HL, 3, 200},
      {true, 0, RAW12, 3, 4},       {true, 1, RAW8, 3, 120},      {true, 1, RAW11, 9, 120},
      {true, 1, HDR11HL, 3, 4},     {true, 0, RAW8, 0, 4496},     {true, 0, RAW11, 0, 4496},
      {true, 0, HDR11HL, 0, 2098},  {true, 1, RAW14, 0, 1868},    {true, 0, RAW11, 1, 2877},
      {true, 0, HDR12HL, 2, 250},   {false, 0, RAW8, 3, 5710},    {false, 0, RAW11, 0, 47120},
      {false, 1, HDR11HL, 1, 3564}, {false, 1, RAW12, 2, 1916},   {false, 1, RAW8, 7, 1158},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(::testing::Message() << k.usb3 << " " << int(k.resolution) << " " << int(k.format) << " "
                                      << k.speed);
    EXPECT_EQ(Cm2906Blanking(k.usb3, k.resolution, k.format, k.speed), k.blanking);
  }
}

TEST(Cm2906ArithmeticTest, FrameMemoryRingInWordsWithItsTransferBlocks) {
  // Deep 2048 x 2048: 4,198,400 words, 59 frames.
  Cm2906Ring deep = Cm2906DdrFrames(2048, 2048, true, false);
  EXPECT_EQ(deep.count, 59);
  EXPECT_EQ(PairsOf(deep.frames),
            (WriteList{{0xB600, 59}, {0xB800, 4096}, {0xBA00, 64}, {0xBC00, 45056}, {0xBE00, 3779}}));
  EXPECT_EQ(PairsOf(deep.blocks), (WriteList{{0x5A00, 8}, {0x5C00, 16384}, {0x5E00, 0}}));
  // 8-bit: half the words, 120 frames, blocks of 512.
  Cm2906Ring eight = Cm2906DdrFrames(2048, 2048, false, false);
  EXPECT_EQ(eight.count, 120);
  EXPECT_EQ(PairsOf(eight.frames),
            (WriteList{{0xB600, 120}, {0xB800, 4096}, {0xBA00, 32}, {0xBC00, 32768}, {0xBE00, 3847}}));
  EXPECT_EQ(PairsOf(eight.blocks), (WriteList{{0x5A00, 8}, {0x5C00, 8192}, {0x5E00, 0}}));
  // Real time: the frame count register 0, the count kept.
  Cm2906Ring realtime = Cm2906DdrFrames(1024, 1024, false, true);
  EXPECT_EQ(realtime.count, 483);
  EXPECT_EQ(PairsOf(realtime.frames)[0], (std::pair<uint32_t, uint32_t>{0xB600, 0}));
  // A window too large for one frame holds none rather than wrapping to 65535.
  EXPECT_EQ(Cm2906DdrFrames(0xFFFF, 0xFFFF, true, false).count, 0);
}

TEST(Cm2906ArithmeticTest, WindowBurstDoublesLinesInTheBinnedReadout) {
  EXPECT_EQ(PairsOf(Cm2906WindowList(1, 1024, 512, 0, 100)),
            (WriteList{{0x0B00, 101}, {0x0900, 1024}, {0x0A00, 0}, {0x0800, 1024}, {0x1F08, 200}, {0x1F09, 1036}}));
  EXPECT_EQ(PairsOf(Cm2906WindowList(0, 2048, 2048, 0, 0)),
            (WriteList{{0x0B00, 1}, {0x0900, 2048}, {0x0A00, 0}, {0x0800, 2048}, {0x1F08, 0}, {0x1F09, 2060}}));
}

TEST(Cm2906ArithmeticTest, HdrGainPairAndCoefficients) {
  struct Case {
    uint8_t format;
    uint16_t first, second;
    WriteList writes;
  };
  const Case kCases[] = {
      // 100 % both: codes 1 and 1.
      {HDR12HL, 100, 100, {{0x100B, 0xB010}, {0x100A, 0}, {0x1009, 0x419E}, {0x1007, 0x89F1}}},
      {HDR11HL, 100, 100, {{0x100B, 0xA810}, {0x100A, 0x0910}, {0x1009, 0x499F}, {0x1007, 0x89F1}}},
      // 1700 % and more saturate at 31.
      {HDR11HL, 1700, 1700, {{0x100B, 0xA9F0}, {0x100A, 0x0917}, {0x1009, 0xC99F}, {0x1007, 0x89F1}}},
      {HDR12HL, 600, 200, {{0x100B, 0xB0A0}, {0x100A, 0}, {0x1009, 0x819E}, {0x1007, 0x89F1}}},
      // Below 100 %: as 100 %, not the wrapped step's saturation.
      {HDR12HL, 50, 0, {{0x100B, 0xB010}, {0x100A, 0}, {0x1009, 0x419E}, {0x1007, 0x89F1}}},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(::testing::Message() << k.first << " " << k.second);
    EXPECT_EQ(PairsOf(Cm2906HdrGainList(k.format, k.first, k.second)), k.writes);
  }
  EXPECT_EQ(PairsOf(Cm2906HdrKbList(HDR11HL, 100, 10)), (WriteList{{0x1F0C, 128}, {0x1F0D, 33}}));
  EXPECT_EQ(PairsOf(Cm2906HdrKbList(HDR12HL, 2359, 2657)), (WriteList{{0x1F0C, 3019}, {0x1F0D, 2657}}));
  // Past the 16-bit registers: saturated, not wrapped.
  EXPECT_EQ(PairsOf(Cm2906HdrKbList(HDR11HL, 60000, 30000)), (WriteList{{0x1F0C, 0xFFFF}, {0x1F0D, 0xFFFF}}));
}

TEST(Cm2906ArithmeticTest, AdcTablesAndLowNoiseSets) {
  for (Cm2906Class c : {Cm2906Class::kA, Cm2906Class::kB, Cm2906Class::kC}) {
    ASSERT_EQ(Cm2906AdcTable(c).size(), 17u);
    EXPECT_EQ(Cm2906AdcTable(c).front().reg, 0x100E);
    EXPECT_EQ(Cm2906AdcTable(c)[14].reg, 0x1000);
  }
  EXPECT_EQ(Cm2906AdcTable(Cm2906Class::kA)[1].value, 0xF489);
  EXPECT_EQ(Cm2906AdcTable(Cm2906Class::kB)[5].value, 0x099F);
  EXPECT_EQ(Cm2906AdcTable(Cm2906Class::kC)[9].value, 0x83C0);
  EXPECT_EQ(Cm2906AdcTable(Cm2906Class::kA)[16].value, 1);  // 0x1F11 in class A only
  EXPECT_EQ(Cm2906AdcTable(Cm2906Class::kB)[15].value, 1);  // 0x1F10 in class B only
  EXPECT_EQ(PairsOf(Cm2906LowNoiseSet(true, false, 1)),
            (WriteList{{0x0C00, 3}, {0x0F00, 1}, {0x100D, 0xE47F}, {0x100B, 0xB130}, {0x1008, 0x47E5},
                       {0x1002, 0x89E6}, {0x1000, 0x7103}}));
  EXPECT_EQ(PairsOf(Cm2906LowNoiseSet(false, false, 1)),
            (WriteList{{0x0C00, 1}, {0x0F00, 0}, {0x100D, 0xE67F}, {0x100B, 0xB010}, {0x1008, 0x67E5},
                       {0x1002, 0x29E6}, {0x1000, 0x7503}}));
  // Global reset wins over low noise.
  EXPECT_EQ(PairsOf(Cm2906LowNoiseSet(true, true, 2)),
            (WriteList{{0x0C00, 2}, {0x0F00, 0}, {0x100D, 0xE67F}, {0x100B, 0xB130}, {0x1008, 0x67E5},
                       {0x1002, 0xD9E6}, {0x1000, 0x7103}}));
}

}  // namespace
}  // namespace ostrel::models::group3
