#include "camsim/accessory_profiles.h"

#include <array>

#include "camsim/sensor_personality.h"

namespace camsim {
namespace {

// LED light source: chip id in FPGA register 0xFFFF, version word in 0xFEFF.
constexpr std::array<Responder, 2> kLedResponders = {{
    {Space::kFpga, 0xFFFF, ResponderKind::kConstant, 0x326A},
    {Space::kFpga, 0xFEFF, ResponderKind::kConstant, 0x0107},
}};
// Firmware-update device: chip id in register 0xFF00, version word in 0xFE00.
constexpr std::array<Responder, 2> kUpdaterResponders = {{
    {Space::kRegister, 0xFF00, ResponderKind::kConstant, 0x331B},
    {Space::kRegister, 0xFE00, ResponderKind::kConstant, 0x0203},
}};
// Two banks of 128 KiB (flash targets 0 and 1), 2 ms per page, 50 ms per erased block.
constexpr FlashProfile kUpdaterFlash{};
constexpr SensorProfile kUpdaterSensor = [] {
  SensorProfile s;
  s.flash = &kUpdaterFlash;
  return s;
}();

constexpr std::array<Profile, 4> kAccessoryProfiles = {{
    {.model = "SIM-LEDLIGHTSOURCE", .product_id = 0x14D4, .responders = kLedResponders},
    {.model = "SIM-FWUPDATOR", .product_id = 0x158E, .responders = kUpdaterResponders, .sensor = &kUpdaterSensor},
    {.model = "SIM-FOCUSER", .product_id = 0x14AD, .focuser = true},
    {.model = "SIM-FILTERWHEEL", .product_id = 0xBF10, .filter_wheel = true},
}};

}  // namespace

std::span<const Profile> AccessoryProfiles() { return kAccessoryProfiles; }

}  // namespace camsim
