// The built-in simulated models. Names start with "SIM" so that no real model is
// mistaken for one.
#include <array>

#include "camsim/accessory_profiles.h"
#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "camsim/profile.h"
#include "camsim/sensor_personality.h"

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

// A camera that was given a name: the stored name record at the start of its storage.
constexpr std::array<uint8_t, 72> kNamedRecord = {'$', 'N', 'A', 'M', 'E', 'V', '1', '$', 'S', 'I', 'M',
                                                   ' ', 'U', 'S', 'B', '3'};

// Sensor personalities (sensor_personality.h). The CMOS model: on-chip temperature in
// registers 0x3B and 0x3C, the cooler drive read back at 0x4600, its cooler (the
// cooler-mode register 0x2700 that the fan-off sequence clears) with the target in
// 0x2600, the fan started by 0xB000 and stopped by 0xE000, the heater level in 0x2800.
constexpr std::array<ThermalRegister, 3> kCmosReadings = {{
    {Space::kRegister, 0x3B, ThermalReading::kSensorRawLow},
    {Space::kRegister, 0x3C, ThermalReading::kSensorRawHigh},
    {Space::kRegister, 0x4600, ThermalReading::kDriveMillivolts},
}};
constexpr std::array<ThermalControl, 5> kCmosControls = {{
    {Space::kRegister, 0x2700, ThermalAction::kCoolerEnable},
    {Space::kRegister, 0x2600, ThermalAction::kTarget},
    {Space::kRegister, 0xB000, ThermalAction::kFanStart},
    {Space::kRegister, 0xE000, ThermalAction::kFanStop},
    {Space::kRegister, 0x2800, ThermalAction::kHeater},
}};
constexpr SensorProfile kCmosSensor = {kCmosReadings, kCmosControls};

// The CCD model, on its 32-bit registers: temperature in tenths at 0x6000, drive at
// 0x8000, cooler byte 0x2700, target 0x2600, fan start 0xB000, stop 0xE000, duty 0x2300.
constexpr std::array<ThermalRegister, 2> kCcdReadings = {{
    {Space::kCcd32, 0x6000, ThermalReading::kTenths},
    {Space::kCcd32, 0x8000, ThermalReading::kDriveMillivolts},
}};
constexpr std::array<ThermalControl, 5> kCcdControls = {{
    {Space::kCcd32, 0x2700, ThermalAction::kCoolerEnable},
    {Space::kCcd32, 0x2600, ThermalAction::kTarget},
    {Space::kCcd32, 0xB000, ThermalAction::kFanStart},
    {Space::kCcd32, 0xE000, ThermalAction::kFanStop},
    {Space::kCcd32, 0x2300, ThermalAction::kFanDuty},
}};
constexpr SensorProfile kCcdSensor = [] {
  SensorProfile s{kCcdReadings, kCcdControls};
  s.thermal.cooling_tenths = 450;
  s.thermal.fanless_cooling_tenths = 50;
  s.thermal.time_constant_ms = 30000;
  return s;
}();

// The USB3 model: a 256 KiB flash behind the block commands, no cooler.
constexpr FlashProfile kUsb3Flash{};
constexpr SensorProfile kUsb3Sensor = [] {
  SensorProfile s;
  s.flash = &kUsb3Flash;
  return s;
}();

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
     .frame = &kCmosFrame, .sensor = &kCmosSensor},
    {.model = "SIMLEGACY", .product_id = 0x5102, .bcd_device = 0x00FF, .base = SensorBase::kCmos,
     .window = SensorWindow::kPair, .eeprom_size = 0x2000, .eeprom_image = kNameRecord,
     .responders = kCmosResponders, .rules = kCmosRules, .frame = &kLegacyFrame},
    {.model = "SIMCCD", .product_id = 0x5103, .bcd_device = 0x0120, .base = SensorBase::kCcd,
     .window = SensorWindow::kAddr8Data16, .eeprom_size = 0x8000, .eeprom_image = kNameRecord,
     .responders = kCcdResponders, .sensor = &kCcdSensor},
    {.model = "SIMUSB3", .product_id = 0x5104, .bcd_device = 0x0200, .usb3 = true, .frame_endpoint = 0x82,
     .event_endpoint = 0x83,  // pipe 2 carries its frames
     .base = SensorBase::kCmos, .window = SensorWindow::kAddr16Data8, .eeprom_image = kNamedRecord,
     .responders = kCmosResponders, .sensor = &kUsb3Sensor},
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
  for (const FactsFolder& folder : FactsFolders()) {
    for (const Profile& p : folder.profiles) {
      if (p.model == model) return &p;
    }
  }
  for (const Profile& p : AccessoryProfiles()) {
    if (p.model == model) return &p;
  }
  return nullptr;
}

}  // namespace camsim
