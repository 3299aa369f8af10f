// The device families whose properties the engine serves by number (FBS, HIS, SAM),
// and the simulated engine devices of VGRAB_SIMULATE. A family's properties are
// rows; a device carries them as V4L2 controls in a private range, so simulated and
// real family devices are read and written by the same source code.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "source.h"
#include "v4l2_fake.h"

namespace vgrab {

struct FamilyProperty {
  int32_t id = 0;
  int32_t minimum = 0;
  int32_t maximum = 0;
  int32_t def = 0;
  const char* name = "";
};

// The rows of a family (ordered by id).
std::span<const FamilyProperty> FamilyProperties(Family family);

// The V4L2 control that carries property `id` of `family`. Ids 0..255.
constexpr uint32_t kFamilyControlBase = 0x00981900;  // V4L2_CID_USER_BASE + 0x1000
constexpr uint32_t FamilyControlId(Family family, int32_t id) {
  return kFamilyControlBase + uint32_t(family) * 0x100u + uint32_t(id & 0xFF);
}
constexpr bool ValidFamilyPropertyId(int32_t id) { return id >= 0 && id <= 0xFF; }

// A device VGRAB_SIMULATE names: "uvc", "fbs", "sam" or "his:<level>", each with an
// optional size ("fbs:1920x1080", "his:85:1920x1080"). A plain device has only the
// standard controls; "uvc:colour" adds the picture controls and a white balance with
// automatic and manual control, "uvc:wbmanual" and "uvc:wbauto" the picture controls
// with only the one ("uvc:wbauto:640x480").
enum class SimulatedWb : uint8_t { kNone, kBoth, kManualOnly, kAutoOnly };
struct SimulatedDevice {
  int32_t subkind = 0;  // 0 plain, 1 FBS, 2 HIS, 3 SAM
  int32_t level = 0;    // HIS only, 1..255
  SimulatedWb wb = SimulatedWb::kNone;  // plain only
  int32_t width = 1280;
  int32_t height = 720;
};

// A simulated HIS device of this level lacks hue (an empty range of property 31).
inline constexpr int32_t kHisLevelWithoutHue = 201;

std::optional<SimulatedDevice> ParseSimulatedEntry(std::string_view entry);
// The identifier a simulated device is listed and opened by, and back.
std::string SimulatedIdentifier(const SimulatedDevice& device);
std::optional<SimulatedDevice> SimulatedFromIdentifier(std::string_view identifier);
std::string SimulatedDisplayName(const SimulatedDevice& device);
// The fake that plays the device: its size and halves, its family's controls.
FakeDeviceConfig SimulatedDeviceConfig(const SimulatedDevice& device);

}  // namespace vgrab
