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
