// The lens values of every camera kind, decoded into one 48-byte record: the camera
// library's own lens record (an Ostrel camera), a Varnix camera's lens parameters and
// an engine device's lens properties. The aperture is an index range over a fixed
// list of 30 f-number texts; a record is usable only when that range lies within the
// list and holds at least one step, whatever the camera reported, so nothing shown
// from it reads past the list. Pure functions: no camera, no widgets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace kestrix::camera {

inline constexpr int kFNumberCount = 30;
// The f-numbers by aperture index 0..29 ("1.2" .. "36").
extern const std::array<const char*, kFNumberCount> kFNumberTexts;

// The switch byte of a lens set to manual focus.
inline constexpr uint8_t kLensSwitchManual = 0x80;

struct LensInfo {
  uint16_t id = 0;                 // 0
  uint8_t reserved0 = 0;           // 2
  uint8_t lensSwitch = 0;          // 3: kLensSwitchManual or anything else (auto focus)
  uint16_t reserved1 = 0;          // 4
  uint16_t focalLength = 0;        // 6: millimetres
  uint16_t reserved2 = 0;          // 8
  int16_t highestFocus = 0;        // 10
  int16_t focus = 0;               // 12
  int16_t lowestFocus = 0;         // 14
  uint8_t reserved3[5] = {};       // 16
  uint8_t highestAperture = 0;     // 21
  uint8_t lowestAperture = 0;      // 22
  uint8_t aperture = 0;            // 23: relative to the lowest
  uint8_t reserved4[4] = {};       // 24
  int32_t apertureSteps = 0;       // 28: highest - lowest
  const char* const* fNumbers = nullptr;  // 32: the texts from the lowest index on
  const char* name = nullptr;      // 40: narrow (UTF-8) text or null
};
// Every field sits at its natural alignment, so the layout needs no packing.
static_assert(sizeof(LensInfo) == 48 && offsetof(LensInfo, highestAperture) == 21 && offsetof(LensInfo, apertureSteps) == 28 &&
              offsetof(LensInfo, fNumbers) == 32 && offsetof(LensInfo, name) == 40);

// The f-number text of a relative aperture index, or null outside the record's steps.
const char* ApertureText(const LensInfo& info, int32_t relative);

// The camera library's record as it filled it: its aperture steps start at the text
// its list begins with. Nothing when that text is not one of the 30, the steps are
// none or run past the list.
std::optional<LensInfo> DecodeOstrelLens(const LensInfo& library);

// The values a Varnix camera (parameters 46, 47, 43, 45, 25, 44) or an engine device
// (properties 60, 61, 55, 59, 58, 56 and 57) answered, and the name the camera
// library gives the lens id (or null).
struct LensReadings {
  int32_t id = 0;
  int32_t lensSwitch = 0;  // non-zero: manual focus
  int32_t focalLength = 0;
  int32_t highestFocus = 0;
  int32_t focus = 0;
  // Varnix: highest index in bits 0-7, lowest in 8-15, current in 16-23. Engine:
  // lowest in bits 0-7, highest in 8-15, the current index apart.
  int32_t aperture = 0;
  std::optional<int32_t> currentAperture;  // the engine's 57, read only for a valid range
  const char* name = nullptr;
};
std::optional<LensInfo> DecodeVarnixLens(const LensReadings& readings);
std::optional<LensInfo> DecodeEngineLens(const LensReadings& readings);
// Whether an engine device's packed range (56) is one the list holds.
bool EngineApertureRangeValid(int32_t packed);

}  // namespace kestrix::camera
