/*
 * Pins the gain laws to literal codes, mostly through tables whose rows hold a law, its gains and
 * the codes expected. The law's type selects the GainCodeOf overload under test, so two template
 * helpers serve most laws: one runs several laws over a shared row of gains, the other takes one
 * gain and one code per row. The second helper turns both sides into text first, so a failure
 * shows the parts of a paired code. Gains are chosen where a result changes, such as the floor,
 * the two sides of a step and the ends of the integer ranges. The tests share no mutable state and
 * can run in any order.
 */
#include "models/frame/gain_codes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "models/common/family_a_timing.h"

namespace ostrel {
namespace {

TEST(GainCodes, StepsOfTheDbScales) {
  struct Case {
    double gain;
    double steps;
    uint16_t code;
  };
  // The codes are truncated, not rounded: 15000 % in 0.3 dB steps is 66.67 x log10(150) = 145.07,
  // and 400 % in 0.1 dB steps is 120.4.
  const Case cases[] = {
      {100, kSteps03dB, 0},   {200, kSteps03dB, 20},  {200 * kHighCgFactor, kSteps03dB, 34},
      {100, kSteps01dB, 0},   {200, kSteps01dB, 60},  {400, kSteps01dB, 120},
      {15000, kSteps03dB, 145},
  };
  for (const Case& c : cases) EXPECT_EQ(GainSteps(c.gain, c.steps), c.code) << c.gain;
}

TEST(GainCodes, GainsBelowUnityCountAsUnity) {
  // 0 would be log10(0) and a division by zero; 50 % a negative code.
  for (uint32_t g : {0u, 1u, 50u, 99u}) {
    EXPECT_EQ(GainSteps(g, kSteps03dB), 0) << g;
    EXPECT_EQ(GainSteps(g, kSteps01dB), 0) << g;
    EXPECT_EQ(InverseGainCode(g), 0) << g;
    // Only the low 11 bits are 0 at unity, since the whole 16-bit value is 0xF800; the mask is
    // needed for this check.
    EXPECT_EQ(NegativeGainQuotient(g) & 0x7FF, 0) << g;
  }
}

// Codes the sensors' drivers wrote before their laws became constants, at the floor, just
// above it, on and off the decade and at both ends of the 16- and 32-bit gains.
TEST(GainCodes, DecibelLawsGiveTheSensorsCodes) {
  // Index i pairs a gain with a code in every row, so both arrays take this size. The compiler
  // rejects a longer row but fills a shorter one with zeros, which then read as expected codes.
  constexpr size_t kCount = 10;
  // Kept as doubles because this overload takes one; the largest 32-bit value is still exact in
  // that type.
  constexpr double kGains[kCount] = {0, 99, 100, 101, 141, 200, 1000, 10000, 65535, 4294967295.0};
  struct Case {
    const char* law_name;
    DecibelGain law;
    uint16_t codes[kCount];
  };
  // Two rows traced at 100 %: high conversion gain gives 66.67 x log10(1.67) = 14.85, so 14, and
  // the last law gives 213.33 x log10(1.15) + 256 = 268.95, so 268. A scale above 0.01 is why
  // unity does not read as the origin there.
  const Case cases[] = {
      {"0.1 dB", kTenthDbGain, {0, 0, 0, 0, 29, 60, 200, 400, 563, 1526}},
      {"0.3 dB", kThirdDbGain, {0, 0, 0, 0, 9, 20, 66, 133, 187, 508}},
      {"0.3 dB, high conversion gain", ThirdDbGainAt(true), {14, 14, 14, 15, 24, 34, 81, 148, 202, 523}},
      {"0.3 dB, low conversion gain", ThirdDbGainAt(false), {0, 0, 0, 0, 9, 20, 66, 133, 187, 508}},
      {"sequencer 0.1 dB from 1", kSequencerTenthDbGain, {1, 1, 1, 1, 30, 61, 201, 401, 564, 1527}},
      {"0.375 dB", kThreeEighthsDbGain, {0, 0, 0, 0, 7, 16, 53, 106, 150, 407}},
      {"0.1 dB over g x 0.0115", kTenthDb0115Gain, {12, 12, 12, 13, 41, 72, 212, 412, 575, 1538}},
      {"0.1 dB over g x 0.0142 less 3 dB", kTenthDb0142Gain, {0, 0, 0, 1, 30, 60, 200, 400, 563, 1527}},
      {"0.09375 dB over g x 0.0115 from 256",
       {.scale = 0.0115, .a = kSteps009375dB, .b = -256.0, .c = 1.0},
       {268, 268, 268, 269, 300, 333, 482, 695, 869, 1897}},
  };
  for (const Case& c : cases) {
    for (size_t i = 0; i < kCount; ++i) {
      EXPECT_EQ(GainCodeOf(c.law, kGains[i]), c.codes[i]) << c.law_name << " at " << kGains[i] << " %";
    }
  }
}

TEST(GainCodes, InverseAndQuotientCodes) {
  EXPECT_EQ(InverseGainCode(100), 0);
  EXPECT_EQ(InverseGainCode(200), 1024);
  EXPECT_EQ(InverseGainCode(400), 1536);
  // 400 %: -512 = 0xFE00, whose low 11 bits are 0x600.
  EXPECT_EQ(NegativeGainQuotient(400), 0xFE00);
  // Adding 2048 leaves the low 11 bits alone, so -512 and 1536 agree once masked. That is how this
  // form matches InverseGainCode where the division is even.
  EXPECT_EQ(NegativeGainQuotient(400) & 0x7FF, 0x600);
  EXPECT_EQ(NegativeGainQuotient(200) & 0x7FF, 1024);
  EXPECT_EQ(NegativeGainQuotient(100) & 0x7FF, 0);
}

// One law's codes at each of a row of gains.
template <typename Law, size_t N>
struct LawCodes {
  const char* law_name;
  Law law;
  // Entry i is the code for gains[i]. N is part of the type, so a table sized for another number
  // of gains does not compile against ExpectLawCodes.
  uint16_t codes[N];
};
// N is deduced from both arguments and has to agree; M, the number of laws, is free.
template <typename Law, size_t N, size_t M>
void ExpectLawCodes(const uint32_t (&gains)[N], const LawCodes<Law, N> (&cases)[M]) {
  for (const LawCodes<Law, N>& c : cases) {
    for (size_t i = 0; i < N; ++i) {
      EXPECT_EQ(GainCodeOf(c.law, gains[i]), c.codes[i]) << c.law_name << " at " << gains[i] << " %";
    }
  }
}

// ExpectGainCases picks among these overloads by the type GainCodeOf returns, so a law with a new
// result type needs its own overload before it can use that helper.
std::string Described(uint16_t code) { return std::to_string(code); }
std::string Described(const CoarseFineCode& code) {
  // std::to_string takes the 8-bit fields as integers, so 0x40 prints as 64 and not as the
  // character with that value.
  return "coarse " + std::to_string(code.coarse) + ", fine " + std::to_string(code.fine);
}
std::string Described(const SteppedPair& code) {
  return std::to_string(code.first) + " and " + std::to_string(code.second);
}
std::string Described(const StagedInverseCode& code) {
  return "code " + std::to_string(code.code) + " at stage " + std::to_string(code.stage);
}

// One law's code at one gain.
template <typename Law, typename Code>
struct GainCase {
  const char* law_name;
  // A row only refers to its law, so the law must outlive the table. The tests below name it as a
  // local or a namespace constant first.
  const Law& law;
  uint32_t gain;
  Code code;
};
template <typename Law, typename Code, size_t M>
void ExpectGainCases(const GainCase<Law, Code> (&cases)[M]) {
  for (const GainCase<Law, Code>& c : cases) {
    // Comparing text is as strict as comparing the codes, because each Described prints every
    // field of its type.
    EXPECT_EQ(Described(GainCodeOf(c.law, c.gain)), Described(c.code)) << c.law_name << " at " << c.gain << " %";
  }
}

// Gains at the floor and just above it, on and off an even division, where the quotient
// reaches 1 and 0, and at the top of the 16- and 32-bit gains.
TEST(GainCodes, QuotientLawsRoundTheirWay) {
  constexpr uint32_t kGains[] = {0, 99, 100, 101, 200, 300, 301, 65535, 204800, 204801, 409500, 409501, 4294967295u};
  // The 13 is the length of kGains. 300 % divides 409500 evenly, so both roundings give 2730, but
  // 204800 / 300 = 682.67 splits into 1366 and 1365. At 204801 % the integer quotient reaches 0
  // and the code its top of 2048, while the truncated form stays at 2047 up to the largest gain.
  const LawCodes<QuotientGain, 13> cases[] = {
      {"4095 - 409500 / g", kInverse12BitGain, {0, 0, 0, 41, 2048, 2730, 2735, 4089, 4094, 4094, 4094, 4095, 4095}},
      {"trunc(4095 - 409500 / g)", kInverse12BitGainCodeDown,
       {0, 0, 0, 40, 2047, 2730, 2734, 4088, 4093, 4093, 4094, 4094, 4094}},
      {"sequencer 4096 - 409500 / g", kSequencerInverse12BitGain,
       {1, 1, 1, 42, 2049, 2731, 2736, 4090, 4095, 4095, 4095, 4096, 4096}},
      {"2048 - 204800 / g", kInverse11BitGain, {0, 0, 0, 21, 1024, 1366, 1368, 2045, 2047, 2048, 2048, 2048, 2048}},
      {"trunc(2048 - 204800 / g)", kInverse11BitGainCodeDown,
       {0, 0, 0, 20, 1024, 1365, 1367, 2044, 2047, 2047, 2047, 2047, 2047}},
      {"1024 - 102400 / g", kInverse10BitGain, {0, 0, 0, 11, 512, 683, 684, 1023, 1024, 1024, 1024, 1024, 1024}},
  };
  ExpectLawCodes(kGains, cases);
}

TEST(GainCodes, InverseFractionsTruncate) {
  constexpr uint32_t kGains[] = {0, 99, 100, 101, 128, 200, 300, 65535, 4294967295u};
  // Truncation keeps the code below full scale even at the largest gain: 65535 % takes 2048 - 3.13
  // = 2044.87, so 2044, and the 32-bit maximum still gives 2047.
  const LawCodes<InverseFractionGain, 9> cases[] = {
      // 128 % takes exactly 448 / 2048 away; 300 % 1365.33.
      {"(1 - 100 / g) x 2048", kInverseFraction11Bit, {0, 0, 0, 20, 448, 1024, 1365, 2044, 2047}},
      {"(1 - 100 / g) x 1024", kInverseFraction10Bit, {0, 0, 0, 10, 224, 512, 682, 1022, 1023}},
      // The floor applies before the scale: unity reads 341.
      {"(1 - 100 / 1.2 g) x 2048", {.full = 2048.0, .scale = 1.2}, {341, 341, 341, 358, 714, 1194, 1479, 2045, 2047}},
  };
  ExpectLawCodes(kGains, cases);
}

TEST(GainCodes, SegmentsHalveTheirValue) {
  // Three doubling stages over v = g x 44 / 100 with no floor, outside them 44.
  const SegmentGain stages{.floor = 0,
                           .scale = 44,
                           .segments = {{{.first = 1, .last = 127, .base = 0, .shift = 0},
                                         {.first = 128, .last = 255, .base = 128, .shift = 1},
                                         {.first = 256, .last = 511, .base = 384, .shift = 2},
                                         {},
                                         {}}},
                           .count = 3,
                           .beyond = 44};
  // Arguments are floor, scale, first, halved_top and beyond. 426 % scales to 63 and passes as it
  // is, 427 % scales to 64 and reads 64 + 32 = 96, so the codes 64 to 95 do not occur. 854 %
  // scales to 128, past the last segment, and falls back to 15.
  const SegmentGain halved = HalvedAbove63(100, 15, 1, 127, 15);
  // The stage rows sit on both sides of each boundary: 289 % scales to 127 and stays 127, 291 %
  // scales to 128 and reads 128 + 64 = 192, and 582 % scales to 256 and reads 384 + 64 = 448.
  const GainCase<SegmentGain, uint16_t> cases[] = {
      // No floor: 2 % scales to 0, in no segment; 3 % to 1.
      {"stages", stages, 0, 44},
      {"stages", stages, 2, 44},
      {"stages", stages, 3, 1},
      {"stages", stages, 288, 126},
      {"stages", stages, 289, 127},
      {"stages", stages, 291, 192},
      {"stages", stages, 580, 255},
      {"stages", stages, 582, 448},
      {"stages", stages, 1163, 511},
      {"stages", stages, 1164, 44},
      // g x 44 passes 2^32 by 172 here: in 32 bits v would wrap to 1, the first segment.
      {"stages", stages, 97612897u, 44},
      {"stages", stages, 4294967295u, 44},
      // Floored at 100 %: 0 and 99 % read unity's 15.
      {"halved", halved, 0, 15},
      {"halved", halved, 99, 15},
      {"halved", halved, 100, 15},
      {"halved", halved, 426, 63},
      {"halved", halved, 427, 96},
      {"halved", halved, 853, 127},
      {"halved", halved, 854, 15},
      {"halved", halved, 65535, 15},
  };
  ExpectGainCases(cases);
}

TEST(GainCodes, CoarseStepsAfterEveryFineRun) {
  constexpr uint8_t kSix[] = {0x03, 0x07, 0x23, 0x27, 0x2F, 0x3F};
  // The law holds a view of kSix and not a copy, so the array has to live as long as the law. Its
  // shorter list shows that the last index follows the list's size.
  const CoarseFineGain six{.step = 40, .fine_count = 63, .fine_base = 0x40, .coarse = kSix};
  // 2619 % is step 62, the last fine code 0x7E of the first setting, and 2620 % is step 63, which
  // moves to the next setting and starts the fine code again at 0x40. In the six-entry list 12700
  // % is step 315 = 5 x 63, the first step of its last setting.
  const GainCase<CoarseFineGain, CoarseFineCode> cases[] = {
      // Below 100 % the step would go negative: unity's codes.
      {"eight", kCoarseFine40, 0, {0x03, 0x40}},
      {"eight", kCoarseFine40, 99, {0x03, 0x40}},
      {"eight", kCoarseFine40, 100, {0x03, 0x40}},
      {"eight", kCoarseFine40, 139, {0x03, 0x40}},
      {"eight", kCoarseFine40, 140, {0x03, 0x41}},
      {"eight", kCoarseFine40, 2619, {0x03, 0x7E}},
      {"eight", kCoarseFine40, 2620, {0x07, 0x40}},
      {"eight", kCoarseFine40, 20259, {0x3F, 0x7E}},
      // Past the list its last setting holds while the fine code still counts.
      {"eight", kCoarseFine40, 65535, {0x3F, 0x7C}},
      {"six", six, 12699, {0x2F, 0x7E}},
      {"six", six, 12700, {0x3F, 0x40}},
  };
  ExpectGainCases(cases);
}

TEST(GainCodes, RangesTakeTheFirstThatHoldsTheGain) {
  // Codes out of order, as the sensors' tables have them; the last gain belongs to its range.
  constexpr GainRange kRanges[] = {{.last = 32, .code = 0}, {.last = 124, .code = 9}, {.last = 199, .code = 3}};
  const RangeGain ranges{.ranges = kRanges, .top = 54};
  // Each limit is tried at its last gain and one above it. There is no floor in this law, so 0 %
  // is looked up as 0 and lands in the first range.
  const GainCase<RangeGain, uint16_t> cases[] = {
      {"ranges", ranges, 0, 0},   {"ranges", ranges, 32, 0},   {"ranges", ranges, 33, 9},
      {"ranges", ranges, 124, 9}, {"ranges", ranges, 125, 3},  {"ranges", ranges, 199, 3},
      {"ranges", ranges, 200, 54}, {"ranges", ranges, 4294967295u, 54},
  };
  ExpectGainCases(cases);
}

TEST(GainCodes, PairedStepsHandOverPastTheFirstRange) {
  // At 1650 % q is 31, the first code's last step, and the second is still held at its low bound
  // of 32, which reads 34. At 1700 % q is 32, which gives that same 34, so the second code first
  // moves at 1750 %.
  const GainCase<SteppedPairGain, SteppedPair> cases[] = {
      // Below 100 % the step would wrap: unity's pair; q = 0 reads as 1 on the first code.
      {"half steps", kHalfUnitySteps, 0, {2, 34}},
      {"half steps", kHalfUnitySteps, 99, {2, 34}},
      {"half steps", kHalfUnitySteps, 100, {2, 34}},
      {"half steps", kHalfUnitySteps, 150, {2, 34}},
      {"half steps", kHalfUnitySteps, 200, {4, 34}},
      {"half steps", kHalfUnitySteps, 1650, {62, 34}},
      {"half steps", kHalfUnitySteps, 1700, {62, 34}},
      {"half steps", kHalfUnitySteps, 1750, {62, 35}},
      {"half steps", kHalfUnitySteps, 2100, {62, 42}},
      {"half steps", kHalfUnitySteps, 2150, {62, 42}},
      {"half steps", kHalfUnitySteps, 4294967295u, {62, 42}},
  };
  ExpectGainCases(cases);
}

TEST(GainCodes, StagedInverseCodesHalveFromTwenty) {
  // A case type of its own, because this law takes a fractional ratio where GainCase holds a whole
  // percent. The law is stored by value, so a row can write one in place.
  struct Case {
    const char* law_name;
    StagedInverseGain law;
    double ratio;
    StagedInverseCode code;
  };
  // The code falls back at each new stage: 19.99 gives 1945 at stage 0, and 20 is halved to 10 and
  // gives 1843 at stage 1. A ratio of 1000 is capped to 160 and ends at 20 after three halvings,
  // giving 1945; with no cap it ends at 125 and gives 2031.
  const Case cases[] = {
      // Below unity (and NaN) as unity.
      {"three stages", kThreeDoublingStages, 0.0, {0, 0}},
      {"three stages", kThreeDoublingStages, std::nan(""), {0, 0}},
      // 0.8 would give -512, 1536 in 11 bits.
      {"three stages", kThreeDoublingStages, 0.8, {0, 0}},
      {"three stages", kThreeDoublingStages, 1.0, {0, 0}},
      {"three stages", kThreeDoublingStages, 1.01, {20, 0}},
      {"three stages", kThreeDoublingStages, 2.0, {1024, 0}},
      {"three stages", kThreeDoublingStages, 19.99, {1945, 0}},
      {"three stages", kThreeDoublingStages, 20.0, {1843, 1}},
      {"three stages", kThreeDoublingStages, 39.99, {1945, 1}},
      {"three stages", kThreeDoublingStages, 40.0, {1843, 2}},
      {"three stages", kThreeDoublingStages, 80.0, {1843, 3}},
      {"three stages", kThreeDoublingStages, 159.0, {1944, 3}},
      {"three stages", kThreeDoublingStages, 1000.0, {1945, 3}},
      {"no cap", {.cap = 0, .stages = 3}, 1000.0, {2031, 3}},
      {"no stage", {.cap = 0, .stages = 0}, 40.0, {1996, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Described(GainCodeOf(c.law, c.ratio)), Described(c.code)) << c.law_name << " at " << c.ratio;
  }
}

TEST(GainCodes, DecibelStepsClampTheirCodes) {
  constexpr uint32_t kGains[] = {0, 50, 99, 100, 141, 200, 1000, 3162, 3200, 65535, 4294967295u};
  // At unity +3 dB adds 3 / 0.09375 = 32 steps to 256, giving 288, and -9 dB takes 96 off, landing
  // exactly on the low limit of 160. Unfloored, 50 % is -6.02 + 3 dB, or 32.2 steps below 256, so
  // 223.
  const LawCodes<DecibelStepGain, 11> cases[] = {
      {"+3 dB floored", Steps009375dB(3.0, true), {288, 288, 288, 288, 319, 352, 501, 576, 576, 576, 576}},
      // Unfloored, a gain below 100 % reads below unity's code, 0 % the lowest.
      {"+3 dB", Steps009375dB(3.0, false), {160, 223, 287, 288, 319, 352, 501, 576, 576, 576, 576}},
      {"-9 dB", Steps009375dB(-9.0, true), {160, 160, 160, 160, 191, 224, 373, 479, 481, 576, 576}},
  };
  ExpectLawCodes(kGains, cases);
}

TEST(GainCodes, RoundedStepsPairTheirCounts) {
  const RoundedStepGain floored = QuarterSteps(true);
  const RoundedStepGain unfloored = QuarterSteps(false);
  // The two codes part at the ends of the range. 100 % gives n = 2, which the first code raises to
  // 4 and the second keeps; 438 % gives 15.52, so n = 16, which the first keeps and the second
  // holds at 15.
  const GainCase<RoundedStepGain, SteppedPair> cases[] = {
      {"floored", floored, 0, {4, 2}},
      {"floored", floored, 100, {4, 2}},
      // 2.48 rounds down, 2.52 up.
      {"floored", floored, 112, {4, 2}},
      {"floored", floored, 113, {4, 3}},
      {"floored", floored, 137, {4, 3}},
      {"floored", floored, 138, {4, 4}},
      {"floored", floored, 163, {5, 5}},
      {"floored", floored, 413, {15, 15}},
      {"floored", floored, 438, {16, 15}},
      {"floored", floored, 65535, {2619, 15}},
      // Unfloored, 49 % rounds to 0 and 0 % to -2, kept as 16 bits.
      {"unfloored", unfloored, 49, {4, 2}},
      {"unfloored", unfloored, 0, {65534, 15}},
  };
  ExpectGainCases(cases);
}

TEST(GainCodes, DividedStagesDivideOnceMoreEachStage) {
  // 483 % scales to 507, just under 4 x 127, and reads 0x4000 + 126; 484 % scales to 508 and has
  // no stage left.
  const DividedStagesGain floored{
      .floor = 100, .scale = 105, .width = 127, .count = 4, .beyond = 0x007F, .keeps_16_bits = false};
  // With seven stages the limit is 7 x 127 = 889. 63261 % scales to 66424, which wraps to 888 and
  // reads 0x7000 + 126, and one percent more wraps to 889 and falls outside. 62415 % scales to
  // 65535, just short of wrapping, so it is outside too.
  const DividedStagesGain kept{.floor = 0, .scale = 105, .width = 127, .count = 7, .beyond = 0x0069, .keeps_16_bits = true};
  const GainCase<DividedStagesGain, uint16_t> cases[] = {
      {"floored", floored, 0, 0x1069},     {"floored", floored, 99, 0x1069},  {"floored", floored, 100, 0x1069},
      {"floored", floored, 120, 0x107E},   {"floored", floored, 121, 0x203F}, {"floored", floored, 241, 0x207E},
      {"floored", floored, 242, 0x3054},   {"floored", floored, 483, 0x407E}, {"floored", floored, 484, 0x007F},
      {"floored", floored, 65535, 0x007F},
      // No floor; the scaled gain wraps at 16 bits: 62416 % scales to 65536, stage 1's 0.
      {"kept", kept, 0, 0x1000},           {"kept", kept, 50, 0x1034},        {"kept", kept, 484, 0x5065},
      {"kept", kept, 62415, 0x0069},       {"kept", kept, 62416, 0x1000},     {"kept", kept, 63261, 0x707E},
      {"kept", kept, 63262, 0x0069},
  };
  ExpectGainCases(cases);
}

TEST(GainCodes, FamilyAHighConversionGain) {
  // A7 at 200 % in high conversion gain: 66.67 x log10(3.34) = 34.9.
  EXPECT_EQ(GainCodeA(200, true, false), 34);
  // Without the 1.67 factor the same gain is 66.67 x log10(2) = 20.07.
  EXPECT_EQ(GainCodeA(200, false, false), 20);
  // A4 truncates g x 1.67 first: 142 % gives 237 % (24 steps) where 237.14 % gives 25.
  EXPECT_EQ(GainCodeA(142, true, true), 24);
  EXPECT_EQ(GainCodeA(142, true, false), 25);
  const HwList list = SonyGainList(34, 0x3070, 7);
  // Vector equality compares position by position, so the order counts as well as the values: the
  // two gain entries have to stand between the 1 and the 0 for 0x3001.
  const std::vector<HwTriple> expected = {{kTargetSensor34, 0x3001, 1}, {kTargetSensor34, 0x3070, 34},
                                          {kTargetSensor34, 0x3071, 0}, {kTargetSensor34, 0x3001, 0}};
  EXPECT_EQ(list.triples(), expected);
}

}  // namespace
}  // namespace ostrel
