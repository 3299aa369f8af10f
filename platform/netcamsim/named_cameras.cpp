/*
 * Builds a named camera from the default profile by replacing its identity and resolutions, and
 * pairs it with a 33 ms frame period, about 30 frames a second. The names are compared exactly.
 */
#include "netcamsim/named_cameras.h"

namespace netcamsim {
namespace {

constexpr uint64_t kMonoFlag = 0x10;

DescriptionProfile Common(const char* sid, const char* model, uint8_t last_mac_byte) {
  DescriptionProfile p;
  p.sid.text = sid;
  p.sn.text = std::string("SN-") + sid;
  p.name.text = model;
  p.model.text = model;
  // The first five bytes stay at the defaults, so this one keeps the two cameras' hardware
  // addresses apart.
  p.mac[5] = last_mac_byte;
  // Two resolutions a program can switch between, at a sensor's 30 frames a second.
  p.res = {{.width = 1280, .height = 960, .fps = 30}, {.width = 640, .height = 480, .fps = 30, .numerator = 2}};
  return p;
}

}  // namespace

std::optional<NamedCamera> NamedCameraProfile(std::string_view name) {
  if (name == "SIMGIGE-COLOR") {
    return NamedCamera{.profile = Common("SIMGIGE-C1", "SIMGIGE-COLOR", 0xC1), .frame_period_ms = 33};
  }
  if (name == "SIMGIGE-MONO") {
    NamedCamera c{.profile = Common("SIMGIGE-M1", "SIMGIGE-MONO", 0xA1), .frame_period_ms = 33};
    c.profile.flag |= kMonoFlag;
    c.profile.bayer = 0;
    return c;
  }
  return std::nullopt;
}

}  // namespace netcamsim
