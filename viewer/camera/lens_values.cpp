/*
 * Turns three differently packed lens answers into one LensInfo, or into nothing when the aperture
 * range is unusable. The Varnix and engine decoders copy the scalars, unpack the range in their
 * own byte order, check it and then store it; the Ostrel decoder finds its start by matching text.
 * SetRange checks nothing, so a decoder must validate before calling it. ApertureText later reads
 * through the pointer SetRange stored.
 */
#include "lens_values.h"

#include <cstring>

namespace kestrix::camera {

const std::array<const char*, kFNumberCount> kFNumberTexts = {
    "1.2", "1.4", "1.6", "1.8", "2",  "2.2", "2.5", "2.8", "3.2", "3.5", "4",  "4.5", "5",  "5.6", "6.3",
    "7.1", "8",   "9",   "10",  "11", "13",  "14",  "16",  "18",  "20",  "22", "25",  "29", "32",  "36"};

namespace lens_value_rules {

// An index range the list holds: both ends inside it, at least one step.
bool RangeValid(int32_t lowest, int32_t highest) {
  return lowest >= 0 && highest >= 0 && lowest < kFNumberCount && highest < kFNumberCount && lowest < highest;
}

// The scalar values every kind gives alike.
LensInfo FromReadings(const LensReadings& r) {
  LensInfo info;
  // The casts keep the low 16 bits: an id of 65537 becomes 1.
  info.id = uint16_t(r.id);
  info.lensSwitch = r.lensSwitch != 0 ? kLensSwitchManual : 0;
  info.focalLength = uint16_t(r.focalLength);
  info.highestFocus = int16_t(r.highestFocus);
  info.focus = int16_t(r.focus);
  // Copies the pointer, not the text, which must outlive the record.
  info.name = r.name;
  return info;
}

// The highest index is an exclusive end: 4 to 10 gives 6 steps, "2" to "3.5".
void SetRange(LensInfo& info, int32_t lowest, int32_t highest) {
  info.highestAperture = uint8_t(highest);
  info.lowestAperture = uint8_t(lowest);
  info.apertureSteps = highest - lowest;
  info.fNumbers = &kFNumberTexts[size_t(lowest)];
}

}  // namespace lens_value_rules

const char* ApertureText(const LensInfo& info, int32_t relative) {
  if (info.fNumbers == nullptr || relative < 0 || relative >= info.apertureSteps) return nullptr;
  return info.fNumbers[relative];
}

std::optional<LensInfo> DecodeOstrelLens(const LensInfo& library) {
  // Bounding the steps first keeps the sum with lowest below from overflowing.
  if (library.fNumbers == nullptr || library.apertureSteps <= 0 || library.apertureSteps > kFNumberCount) {
    return std::nullopt;
  }
  const char* first = library.fNumbers[0];
  if (first == nullptr) return std::nullopt;
  // Matched by content, as the library's text pointers may differ from ours.
  int32_t lowest = -1;
  for (int32_t i = 0; i < kFNumberCount; ++i)
    if (std::strcmp(kFNumberTexts[size_t(i)], first) == 0) lowest = i;
  // The library's steps run from its first text on; the record keeps our own list.
  if (lowest < 0 || lowest + library.apertureSteps > kFNumberCount) return std::nullopt;
  LensInfo info = library;
  lens_value_rules::SetRange(info, lowest, lowest + library.apertureSteps);
  if (library.aperture >= library.apertureSteps) info.aperture = 0;
  return info;
}

std::optional<LensInfo> DecodeVarnixLens(const LensReadings& r) {
  LensInfo info = lens_value_rules::FromReadings(r);
  const int32_t highest = r.aperture & 0xFF, lowest = (r.aperture >> 8) & 0xFF, current = (r.aperture >> 16) & 0xFF;
  if (!lens_value_rules::RangeValid(lowest, highest)) return std::nullopt;
  lens_value_rules::SetRange(info, lowest, highest);
  // A current index equal to highest passes and gives the step count, for which ApertureText
  // returns null.
  if (current >= lowest && current <= highest) info.aperture = uint8_t(current - lowest);
  return info;
}

bool EngineApertureRangeValid(int32_t packed) {
  return lens_value_rules::RangeValid(packed & 0xFF, (packed >> 8) & 0xFF);
}

std::optional<LensInfo> DecodeEngineLens(const LensReadings& r) {
  LensInfo info = lens_value_rules::FromReadings(r);
  // Lowest is the low byte here: 2564 means 4 to 10, which the Varnix order would refuse as
  // inverted.
  const int32_t lowest = r.aperture & 0xFF, highest = (r.aperture >> 8) & 0xFF;
  if (!lens_value_rules::RangeValid(lowest, highest)) return std::nullopt;
  lens_value_rules::SetRange(info, lowest, highest);
  if (r.currentAperture && *r.currentAperture >= lowest && *r.currentAperture <= highest)
    info.aperture = uint8_t(*r.currentAperture - lowest);
  return info;
}

}  // namespace kestrix::camera
