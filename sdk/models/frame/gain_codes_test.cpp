#include "models/frame/gain_codes.h"

#include <gtest/gtest.h>

#include "models/common/family_a_timing.h"

namespace ostrel {
namespace {

TEST(GainCodes, StepsOfTheDbScales) {
  struct Case {
    double gain;
    double steps;
    uint16_t code;
  };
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
    EXPECT_EQ(NegativeGainQuotient(g) & 0x7FF, 0) << g;
  }
}

// Codes the sensors' drivers wrote before their laws became constants, at the floor, just
// above it, on and off the decade and at both ends of the 16- and 32-bit gains.
TEST(GainCodes, DecibelLawsGiveTheSensorsCodes) {
  constexpr size_t kCount = 10;
  constexpr double kGains[kCount] = {0, 99, 100, 101, 141, 200, 1000, 10000, 65535, 4294967295.0};
  struct Case {
    const char* law_name;
    DecibelGain law;
    uint16_t codes[kCount];
  };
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
  EXPECT_EQ(NegativeGainQuotient(400) & 0x7FF, 0x600);
  EXPECT_EQ(NegativeGainQuotient(200) & 0x7FF, 1024);
  EXPECT_EQ(NegativeGainQuotient(100) & 0x7FF, 0);
}

TEST(GainCodes, FamilyAHighConversionGain) {
  // A7 at 200 % in high conversion gain: 66.67 x log10(3.34) = 34.9.
  EXPECT_EQ(GainCodeA(200, true, false), 34);
  EXPECT_EQ(GainCodeA(200, false, false), 20);
  // A4 truncates g x 1.67 first: 142 % gives 237 % (24 steps) where 237.14 % gives 25.
  EXPECT_EQ(GainCodeA(142, true, true), 24);
  EXPECT_EQ(GainCodeA(142, true, false), 25);
  const HwList list = SonyGainList(34, 0x3070, 7);
  const std::vector<HwTriple> expected = {{kTargetSensor34, 0x3001, 1}, {kTargetSensor34, 0x3070, 34},
                                          {kTargetSensor34, 0x3071, 0}, {kTargetSensor34, 0x3001, 0}};
  EXPECT_EQ(list.triples(), expected);
}

}  // namespace
}  // namespace ostrel
