// The built-in simulated models. Names start with "SIM" so that no real model is
// mistaken for one.
#include <array>

#include "camsim/frame_stream.h"
#include "camsim/profile.h"

namespace camsim {
namespace {

// A name record at the start of the device storage, so that reads past the end that
// wrapped onto it would be noticed.
constexpr std::array<uint8_t, 16> kNameRecord = {'S', 'I', 'M', '-', 'N', 'A', 'M', 'E',
                                                  0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
constexpr std::array<uint8_t, 8> kDefectHeader = {0x08, 0x00, 0x00, 0x00, 0x10, 0x20, 0x30, 0x40};

constexpr std::array<uint16_t, 3> kChipIdPoll = {0x0000, 0x0000, 0x2630};

constexpr std::array<Responder, 4> kCmosResponders = {{
    {Space::kRegister, 0x0010, ResponderKind::kConstant, 0x1234},
    {Space::kRegister, 0x0012, ResponderKind::kSequence, 0, kChipIdPoll},
    {Space::kRegister, 0x0014, ResponderKind::kTemperature},
    {Space::kFpga, 0x0040, ResponderKind::kEcho},
}};
constexpr std::array<WriteRule, 1> kCmosRules = {{
    // Starting the stream raises the FPGA's busy register.
    {Space::kRegister, 0x0100, 1, Space::kFpga, 0x0042, 1},
}};
constexpr std::array<Responder, 1> kCcdResponders = {{
    {Space::kCcd32, 0x0020, ResponderKind::kConstant, 0xCAFEF00D},
}};

// Frames: a small RAW16 frame with a 16-byte trailer (sequence at the start, a
// 64-bit time stamp in microseconds counted from the end) on the CMOS model, started
// by register 0x0100; RAW8 frames without trailer on the legacy model (started by the
// legacy step 3) and with the C2630 framing on the C2630 model.
// (Built in lambdas: GCC warns on designated initializers that leave members out.)
constexpr FrameProfile kCmosFrame = [] {
  FrameProfile f;
  f.geometry = {64, 48, PixelEncoding::kRaw16, 12};
  f.trailer.length = 16;
  f.trailer.sequence = {0, false, 4};
  f.trailer.timestamp = {0, true, 8};
  f.trailer.tick_hz = 1000000;
  f.period_ms = 33;
  f.start_register = 0x0100;
  f.width_register = 0x0300;
  f.height_register = 0x0302;
  return f;
}();
constexpr FrameProfile kLegacyFrame = [] {
  FrameProfile f;
  f.geometry = {64, 32, PixelEncoding::kRaw8, 8};
  f.period_ms = 40;
  return f;
}();
constexpr FrameProfile k2630Frame = [] {
  FrameProfile f;
  f.geometry = {128, 64, PixelEncoding::kRaw8, 8};
  f.period_ms = 50;
  f.c2630_framing = true;
  return f;
}();

constexpr std::array<Profile, 5> kProfiles = {{
    {.model = "SIMCMOS", .product_id = 0x5101, .bcd_device = 0x0100, .base = SensorBase::kCmos,
     .window = SensorWindow::kAddr16Data8, .eeprom_size = 0x10000, .eeprom_image = kNameRecord,
     .defect_image = kDefectHeader, .device_flag = 1, .responders = kCmosResponders, .rules = kCmosRules,
     .frame = &kCmosFrame},
    {.model = "SIMLEGACY", .product_id = 0x5102, .bcd_device = 0x00FF, .base = SensorBase::kCmos,
     .window = SensorWindow::kPair, .eeprom_size = 0x2000, .eeprom_image = kNameRecord,
     .responders = kCmosResponders, .rules = kCmosRules, .frame = &kLegacyFrame},
    {.model = "SIMCCD", .product_id = 0x5103, .bcd_device = 0x0120, .base = SensorBase::kCcd,
     .window = SensorWindow::kAddr8Data16, .eeprom_size = 0x8000, .eeprom_image = kNameRecord,
     .responders = kCcdResponders},
    {.model = "SIMUSB3", .product_id = 0x5104, .bcd_device = 0x0200, .usb3 = true, .frame_endpoint = 0x82,
     .base = SensorBase::kCmos, .window = SensorWindow::kAddr16Data8, .responders = kCmosResponders},
    {.model = "SIM2630", .product_id = 0x5105, .bcd_device = 0x0001, .base = SensorBase::kC2630,
     .window = SensorWindow::kAddr16Data8, .eeprom_size = 0x4000, .responders = kCmosResponders,
     .frame = &k2630Frame},
}};

}  // namespace

std::span<const Profile> Profiles() { return kProfiles; }

const Profile* FindProfile(std::string_view model) {
  for (const Profile& p : kProfiles) {
    if (p.model == model) return &p;
  }
  return nullptr;
}

}  // namespace camsim
