// The lens-value decoder of every camera kind: the aperture range's validity rule
// (both ends inside the 30 f-numbers, at least one step), the packings of the
// Varnix and the engine values, and the camera library's own record.
#include "lens_values.h"

#include <gtest/gtest.h>

#include <string>

#include "lens_values_fuzz_input.h"

namespace kestrix::camera {
namespace {

int32_t VarnixAperture(int32_t highest, int32_t lowest, int32_t current) {
  return highest | lowest << 8 | current << 16;
}

TEST(LensValues, AVarnixApertureUnpacksHighestLowestAndCurrent) {
  LensReadings r{.id = 3, .lensSwitch = 0, .focalLength = 50, .highestFocus = 1000, .focus = 640,
                 .aperture = VarnixAperture(10, 4, 6), .currentAperture = std::nullopt, .name = "EF 50mm"};
  const std::optional<LensInfo> info = DecodeVarnixLens(r);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->lowestAperture, 4);
  EXPECT_EQ(info->highestAperture, 10);
  EXPECT_EQ(info->apertureSteps, 6);
  EXPECT_EQ(info->aperture, 2);
  EXPECT_STREQ(ApertureText(*info, 0), "2");
  EXPECT_STREQ(ApertureText(*info, 2), "2.5");
  EXPECT_STREQ(ApertureText(*info, 5), "3.5");
  EXPECT_EQ(ApertureText(*info, 6), nullptr);  // index 10 cannot be chosen
  EXPECT_EQ(ApertureText(*info, -1), nullptr);
  EXPECT_EQ(info->focalLength, 50);
  EXPECT_EQ(info->highestFocus, 1000);
  EXPECT_EQ(info->focus, 640);
  EXPECT_EQ(info->lowestFocus, 0);
  EXPECT_EQ(info->lensSwitch, 0);
  EXPECT_STREQ(info->name, "EF 50mm");
  r.lensSwitch = 1;
  EXPECT_EQ(DecodeVarnixLens(r)->lensSwitch, kLensSwitchManual);
}

TEST(LensValues, ARangeOutsideTheListOrWithoutStepsIsNoLensForEveryKind) {
  struct Case {
    const char* name;
    int32_t lowest, highest;
    bool valid;
  };
  const Case cases[] = {
      {"one step", 0, 1, true},          {"the whole list", 0, 29, true}, {"lowest equals highest", 7, 7, false},
      {"inverted", 9, 4, false},         {"highest 30", 20, 30, false},   {"lowest 30", 30, 31, false},
      {"both past", 200, 255, false},    {"zero", 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LensReadings varnix{.aperture = VarnixAperture(c.highest, c.lowest, c.lowest), .currentAperture = std::nullopt};
    EXPECT_EQ(DecodeVarnixLens(varnix).has_value(), c.valid);
    const LensReadings engine{.aperture = c.lowest | c.highest << 8, .currentAperture = c.lowest};
    EXPECT_EQ(DecodeEngineLens(engine).has_value(), c.valid);
    EXPECT_EQ(EngineApertureRangeValid(engine.aperture), c.valid);
  }
}

TEST(LensValues, ACurrentIndexOutsideTheRangeIsNotTaken) {
  const LensReadings outside{.aperture = VarnixAperture(10, 4, 12), .currentAperture = std::nullopt};
  EXPECT_EQ(DecodeVarnixLens(outside)->aperture, 0);
  const LensReadings engine{.aperture = 4 | 10 << 8, .currentAperture = 3};
  EXPECT_EQ(DecodeEngineLens(engine)->aperture, 0);
  const LensReadings top{.aperture = 4 | 10 << 8, .currentAperture = 10};
  EXPECT_EQ(DecodeEngineLens(top)->aperture, 6);  // the end itself: shown nowhere
  EXPECT_EQ(ApertureText(*DecodeEngineLens(top), 6), nullptr);
}

// The camera library's record: its list of texts begins at the lens's widest stop.
TEST(LensValues, TheLibrarysRecordKeepsItsStepsWithinTheList) {
  struct Case {
    const char* name;
    int first;  // index of the library's first text, -1: a text not among the 30
    int32_t steps;
    uint8_t aperture;
    bool valid;
  };
  const Case cases[] = {
      {"2.5 on, 21 steps", 6, 21, 3, true},   {"1.2 on, 30 steps", 0, 30, 0, true},
      {"2.5 on, 30 steps", 6, 30, 0, false},  {"no steps", 6, 0, 0, false},
      {"negative steps", 6, -4, 0, false},    {"an unknown text", -1, 5, 0, false},
      {"an index past the steps", 6, 3, 9, true},
  };
  static const char* const kUnknown[] = {"0.7"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LensInfo library{};
    library.apertureSteps = c.steps;
    library.aperture = c.aperture;
    library.fNumbers = c.first < 0 ? kUnknown : &kFNumberTexts[size_t(c.first)];
    library.focalLength = 35;
    const std::optional<LensInfo> info = DecodeOstrelLens(library);
    ASSERT_EQ(info.has_value(), c.valid);
    if (!info) continue;
    EXPECT_EQ(info->lowestAperture, c.first);
    EXPECT_EQ(info->highestAperture, c.first + c.steps);
    EXPECT_EQ(info->focalLength, 35);
    EXPECT_LT(info->aperture, std::max(c.steps, 1));
    EXPECT_STREQ(ApertureText(*info, c.steps - 1), kFNumberTexts[size_t(c.first + c.steps - 1)]);
  }
  EXPECT_FALSE(DecodeOstrelLens(LensInfo{}));  // no list at all
}

// The fuzz target's input reading, on the seeds its corpus starts from.
TEST(LensValues, TheFuzzInputsDecodeWithinTheList) {
  for (const std::string& seed : LensFuzzSeeds()) {
    const std::optional<LensInfo> info = DecodeLensFuzzInput(reinterpret_cast<const uint8_t*>(seed.data()), seed.size());
    if (!info) continue;
    EXPECT_TRUE(LensInfoWithinList(*info));
  }
  EXPECT_FALSE(DecodeLensFuzzInput(nullptr, 0));
}

}  // namespace
}  // namespace kestrix::camera
