#include "camsim/group1_profiles.h"

#include <array>

#include "camsim/frame_stream.h"
#include "camsim/sensor_personality.h"

namespace camsim {
namespace {

// Family A: FPGA registers by request 0x0B/0x0A (Space::kRegister), the sensor on
// I2C. Chip id at 0xFF00 (0xFFFF on A5), version word at 0xFEFF (0xFE00 on A6).
template <uint32_t kChipReg, uint16_t kChipId, uint32_t kVersionReg, uint16_t kVersion>
constexpr std::array<Responder, 2> kIds = {{
    {Space::kRegister, kChipReg, ResponderKind::kConstant, kChipId},
    {Space::kRegister, kVersionReg, ResponderKind::kConstant, kVersion},
}};

// A4 also answers the position receiver's register: 0x9999 without one.
constexpr std::array<Responder, 3> kIdsA4 = {{
    {Space::kRegister, 0xFF00, ResponderKind::kConstant, 0x585C},
    {Space::kRegister, 0xFEFF, ResponderKind::kConstant, 1064},
    {Space::kRegister, 0x6F00, ResponderKind::kConstant, 0x9999},
}};
constexpr std::array<Responder, 3> kIdsA4Gps = {{
    {Space::kRegister, 0xFF00, ResponderKind::kConstant, 0x585C},
    {Space::kRegister, 0xFEFF, ResponderKind::kConstant, 1064},
    {Space::kRegister, 0x6F00, ResponderKind::kConstant, 1},
}};

// The generic CMOS rows read their FPGA by request 0x0C (chip id at 0xFFFF). C2 also
// answers its on-chip temperature: low byte at 0x821E (second byte of the answer),
// high word at 0x821F; raw 700 is 33.5 degrees.
constexpr std::array<Responder, 2> kFpgaIdsC1 = {{
    {Space::kFpga, 0xFFFF, ResponderKind::kConstant, 0x174A},
    {Space::kFpga, 0xFEFF, ResponderKind::kConstant, 0x0101},
}};
constexpr std::array<Responder, 4> kFpgaIdsC2 = {{
    {Space::kFpga, 0xFFFF, ResponderKind::kConstant, 0x287A},
    {Space::kFpga, 0xFEFF, ResponderKind::kConstant, 0x0100},
    {Space::kFpga, 0x821E, ResponderKind::kConstant, 0x00BC},
    {Space::kFpga, 0x821F, ResponderKind::kConstant, 0x0002},
}};

// The cooled rows: temperature in signed tenths at 0x4000, the cooler value at
// 0x4600; the cooler enable 0x4200, target 0x4300, fan kept running by 0x4900 and
// stopped by 0x4A00.
constexpr std::array<ThermalRegister, 2> kCooledReadings = {{
    {Space::kRegister, 0x4000, ThermalReading::kTenths},
    {Space::kRegister, 0x4600, ThermalReading::kDriveMillivolts},
}};
constexpr std::array<ThermalControl, 4> kCooledControls = {{
    {Space::kRegister, 0x4200, ThermalAction::kCoolerEnable},
    {Space::kRegister, 0x4300, ThermalAction::kTarget},
    {Space::kRegister, 0x4900, ThermalAction::kFanStart},
    {Space::kRegister, 0x4A00, ThermalAction::kFanStop},
}};
constexpr SensorProfile kCooled = {kCooledReadings, kCooledControls};

// Trailers: counter and 64-bit tick count, little-endian, at fixed bytes.
// Video mode starts the stream by the trigger count 0x0100 = 0xFFFF; the rows without
// a trigger input (A5, A6) start it by the stream enable 0xEE00 = 1.
// The host programs the window (width / 4 at 0x0800, height at 0x0900; A5: 0xA200,
// 0xA400) and two-byte samples (0x0200); the rows with a plain line timing are paced by the frame length
// (0x0500/0x0600) times the line period (0x0700) at their line clock (A5 and A6
// stretch their lines: the profile's period).
constexpr uint32_t kTriggerCount = 0x0100;
constexpr uint32_t kStreamEnable = 0xEE00;
constexpr FrameProfile FamilyAFrame(uint32_t width, uint32_t height, uint32_t trailer, uint32_t counter_at,
                                    uint32_t stamp_at, uint64_t tick_hz, uint32_t line_clock_hz,
                                    uint32_t start = kTriggerCount, uint32_t window = 0x0800) {
  FrameProfile f;
  f.geometry = {width, height, PixelEncoding::kRaw8, 8};
  f.trailer.length = trailer;
  f.trailer.sequence = {counter_at, false, 4};
  f.trailer.timestamp = {stamp_at, false, 8};
  f.trailer.tick_hz = tick_hz;
  f.period_ms = 33;
  f.start_register = start;
  f.width_register = window;
  f.height_register = window == 0x0800 ? 0x0900 : window + 0x0200;
  f.width_unit = 4;
  f.depth_register = 0x0200;
  if (line_clock_hz != 0) {
    f.frame_length_high = 0x0500;
    f.frame_length_low = 0x0600;
    f.line_period_register = 0x0700;
    f.line_clock_hz = line_clock_hz;
  }
  return f;
}

constexpr FrameProfile kFrameA1 = FamilyAFrame(3536, 3536, 68, 48, 56, 180000000, 50000000);
constexpr FrameProfile kFrameA2 = FamilyAFrame(8256, 5616, 68, 48, 56, 180000000, 48000000);
constexpr FrameProfile kFrameA3 = FamilyAFrame(3200, 2200, 68, 48, 56, 100410000, 50000000);
constexpr FrameProfile kFrameA4 = FamilyAFrame(3840, 2160, 68, 48, 56, 100000000, 50000000);
// The receiver's block (trailer bytes 64 on) stays empty: a receiver without a fix.
constexpr FrameProfile kFrameA4Gps = FamilyAFrame(3840, 2160, 132, 48, 56, 100000000, 50000000);
constexpr FrameProfile kFrameA5 = FamilyAFrame(3840, 2160, 60, 56, 48, 102860000, 0, kStreamEnable, 0xA200);
constexpr FrameProfile kFrameA6 = FamilyAFrame(5440, 3648, 60, 56, 48, 102860000, 0, kStreamEnable);
constexpr FrameProfile kFrameA7 = FamilyAFrame(1920, 1080, 68, 48, 56, 180000000, 24000000);
constexpr FrameProfile kFrameA8 = FamilyAFrame(2688, 1520, 68, 48, 56, 180000000, 74250000);
constexpr FrameProfile kFrameA9 = FamilyAFrame(3840, 2160, 68, 48, 56, 180000000, 24007900);

// The generic CMOS rows: no trailer, frames counted by FPGA register 0x0A00, the window
// in FPGA registers 0xA200 (width / 4) and 0xA400.
constexpr FrameProfile CmosFrame(uint32_t width, uint32_t height) {
  FrameProfile f;
  f.geometry = {width, height, PixelEncoding::kRaw8, 8};
  f.period_ms = 33;
  f.start_space = Space::kFpga;
  f.start_register = 0x0A00;
  f.geometry_space = Space::kFpga;
  f.width_register = 0xA200;
  f.height_register = 0xA400;
  f.width_unit = 4;
  return f;
}
constexpr FrameProfile kFrameC1 = CmosFrame(1920, 1200);
constexpr FrameProfile kFrameC2 = CmosFrame(720, 544);

constexpr Profile FamilyA(std::string_view name, uint16_t pid, std::span<const Responder> ids,
                          const FrameProfile* frame, const SensorProfile* sensor = nullptr,
                          uint8_t feature_level = 0) {
  Profile p;
  p.model = name;
  p.product_id = pid;
  p.usb3 = true;
  p.frame_endpoint = 0x81;
  p.responders = ids;
  p.frame = frame;
  p.sensor = sensor;
  p.feature_level = feature_level;
  return p;
}

constexpr Profile GenericCmos(std::string_view name, uint16_t pid, std::span<const Responder> ids,
                              const FrameProfile* frame) {
  Profile p;
  p.model = name;
  p.product_id = pid;
  p.frame_endpoint = 0x82;
  p.event_endpoint = 0x83;  // pipe 2 carries the frames
  p.window = SensorWindow::kAddr16Data8;
  p.responders = ids;
  p.frame = frame;
  return p;
}

constexpr std::array<Profile, 12> kGroup1 = {{
    FamilyA("SIM-M15D3", 0x15D3, kIds<0xFF00, 0x676C, 0xFEFF, 0x0410>, &kFrameA1),
    FamilyA("SIM-M12A9", 0x12A9, kIds<0xFF00, 0x294A, 0xFEFF, 0x0410>, &kFrameA2, &kCooled),
    FamilyA("SIM-M15CE", 0x15CE, kIds<0xFF00, 0x428A, 0xFEFF, 1056>, &kFrameA3, &kCooled),
    FamilyA("SIM-M157C", 0x157C, kIdsA4, &kFrameA4, &kCooled),
    FamilyA("SIM-M157C-GPS", 0x157C, kIdsA4Gps, &kFrameA4Gps, &kCooled),
    FamilyA("SIM-M15BA", 0x15BA, kIds<0xFFFF, 0x585C, 0xFEFF, 0x0102>, &kFrameA5, nullptr, 56),
    FamilyA("SIM-M1556", 0x1556, kIds<0xFF00, 0x283D, 0xFE00, 0x0103>, &kFrameA6, nullptr, 55),
    FamilyA("SIM-M15B2", 0x15B2, kIds<0xFF00, 0x662C, 0xFEFF, 0x0410>, &kFrameA7),
    FamilyA("SIM-M1558", 0x1558, kIds<0xFF00, 0x664C, 0xFEFF, 0x0410>, &kFrameA8),
    FamilyA("SIM-M157E", 0x157E, kIds<0xFF00, 0x715C, 0xFEFF, 0x0410>, &kFrameA9),
    GenericCmos("SIM-M15D0", 0x15D0, kFpgaIdsC1, &kFrameC1),
    GenericCmos("SIM-M1541", 0x1541, kFpgaIdsC2, &kFrameC2),
}};

}  // namespace

std::span<const Profile> Group1Profiles() { return kGroup1; }

}  // namespace camsim
