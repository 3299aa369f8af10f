#include "camsim/io_family_profiles.h"

#include <array>
#include <string_view>

#include "camsim/frame_stream.h"
#include "camsim/sensor_personality.h"

namespace camsim {
namespace {

struct Key {
  std::string_view name;
  std::string_view twin_name;
  uint16_t pid;
  uint16_t twin_pid;
  uint16_t chip_id;
  uint16_t version_reg;
  uint16_t version;
  uint8_t firmware;       // request 0x10; 56 and above add a capability bit on the host
  uint32_t width, height; // the full frame
  uint32_t stream;        // the register whose non-zero value starts the frames
  bool alt_window;        // M158C programs its window at 0xA200 / 0xA400
  bool rgb;               // 0x1F01 selects RGB888
  uint32_t line_clock_hz; // the frame time is frame length (0x0500/0x0600) x line (0x0700) at this clock; 0: the profile's period
};

constexpr uint32_t kGate = 0x0100;
constexpr uint32_t kEnable = 0xEE00;

constexpr std::array<Key, 21> kKeys = {{
    {"SIM-M15B4", "SIM-M15B4-USB2", 0x15B4, 0x15B5, 0x715C, 0xFEFF, 0x0102, 60, 3840, 2160, kGate, false, false, 24007900},
    {"SIM-M155C", "SIM-M155C-USB2", 0x155C, 0x155D, 0x9701, 0xFE00, 0x0103, 40, 1280, 1024, kGate, false, false, 0},
    {"SIM-M10C6", "SIM-M10C6-USB2", 0x10C6, 0x10D3, 0x432A, 0xFE00, 0x0104, 56, 1616, 1240, kEnable, false, false, 0},
    {"SIM-M157A", "SIM-M157A-USB2", 0x157A, 0x157B, 0x900A, 0xFE00, 0x0105, 30, 2048, 1536, kEnable, false, false, 0},
    {"SIM-M1570", "SIM-M1570-USB2", 0x1570, 0x1571, 0x541A, 0xFE00, 0x0106, 57, 4496, 4496, kEnable, false, false, 0},
    {"SIM-M158C", "SIM-M158C-USB2", 0x158C, 0x158D, 0x230B, 0xFE00, 0x0107, 20, 1280, 960, 0x0A00, true, false, 0},
    {"SIM-M1552", "SIM-M1552-USB2", 0x1552, 0x1553, 0x432A, 0xFE00, 0x0108, 58, 1616, 1240, kEnable, false, true, 0},
    {"SIM-M1554", "SIM-M1554-USB2", 0x1554, 0x1555, 0x428A, 0xFE00, 0x0109, 45, 1936, 1464, kEnable, false, false, 0},
    {"SIM-M150B", "SIM-M150B-USB2", 0x150B, 0x150C, 0x428A, 0xFE00, 0x010A, 59, 1920, 1464, kEnable, false, true, 0},
    {"SIM-M1576", "SIM-M1576-USB2", 0x1576, 0x1577, 0x900A, 0xFE00, 0x010B, 35, 2048, 1536, kEnable, false, false, 0},
    {"SIM-M1582", "SIM-M1582-USB2", 0x1582, 0x1583, 0x664A, 0xFE00, 0x010C, 61, 2688, 1520, kGate, false, false, 74250000},
    {"SIM-M153D", "SIM-M153D-USB2", 0x153D, 0x153E, 0x304A, 0xFE00, 0x0164, 50, 2448, 2048, kEnable, false, false, 0},
    {"SIM-M1453", "SIM-M1453-USB2", 0x1453, 0x1454, 0x304A, 0xFE00, 0x0500, 62, 2448, 4096, kEnable, false, false, 0},
    {"SIM-M1572", "SIM-M1572-USB2", 0x1572, 0x1573, 0x546A, 0xFE00, 0x010D, 25, 2832, 2832, kEnable, false, false, 0},
    {"SIM-M1580", "SIM-M1580-USB2", 0x1580, 0x1581, 0x678A, 0xFE00, 0x010E, 63, 3840, 2160, kGate, false, false, 74250000},
    {"SIM-M15C0", "SIM-M15C0-USB2", 0x15C0, 0x15C1, 0x585A, 0xFE00, 0x010F, 41, 3840, 2160, kGate, false, false, 24000000},
    {"SIM-M153B", "SIM-M153B-USB2", 0x153B, 0x153C, 0x676C, 0xFE00, 0x0110, 64, 7072, 3536, kGate, false, false, 74250000},
    {"SIM-M1578", "SIM-M1578-USB2", 0x1578, 0x1579, 0x676C, 0xFE00, 0x0111, 42, 3536, 3536, kGate, false, false, 74250000},
    {"SIM-M1574", "SIM-M1574-USB2", 0x1574, 0x1575, 0x541A, 0xFE00, 0x0112, 65, 4496, 4496, kEnable, false, false, 0},
    {"SIM-M152F", "SIM-M152F-USB2", 0x152F, 0x1530, 0x9701, 0xFE00, 0x0113, 43, 1280, 1024, kGate, false, false, 0},
    {"SIM-M15BC", "SIM-M15BC-USB2", 0x15BC, 0x15BD, 0x585A, 0xFE00, 0x0114, 66, 3840, 2160, kGate, false, false, 24000000},
}};

constexpr FrameProfile FrameOf(const Key& k) {
  FrameProfile f;
  f.geometry = {k.width, k.height, PixelEncoding::kRaw8, 8};
  f.trailer.length = 68;
  f.trailer.sequence = {48, false, 4};
  f.trailer.timestamp = {56, false, 8};
  f.trailer.tick_hz = 100000000;
  f.period_ms = 33;
  // Gated members start with the stream enable (or by opening the gate) and hold frames
  // while the gate is closed outside trigger mode.
  f.start_register = kEnable;
  f.gate_register = k.stream == kEnable ? kNoRegister : k.stream;
  f.width_register = k.alt_window ? 0xA200 : 0x0800;
  f.height_register = k.alt_window ? 0xA400 : 0x0900;
  f.width_unit = 4;
  f.depth_register = 0x0200;
  f.rgb_register = k.rgb ? 0x1F01 : kNoRegister;
  f.hold_register = 0xEC00;
  f.hold_value = 1;
  f.pulse_register = 0xEC0A;
  f.burst_register = 0xEC03;
  f.line_mode_register = 0xEC01;
  f.combined_register = 0xEC29;
  f.flush_register = 0xB200;
  if (k.pid == 0x153D || k.pid == 0x1453) {  // M153D and M1453 switch the sensor board's trigger by port
    f.port_register = 0x1002;
    f.port_trigger_address = 0x0B;
  }
  if (k.pid == 0x1453) {  // M1453's full readout mode (0x0400 = 2) reads two lines per window line
    f.double_height_register = 0x0400;
    f.double_height_value = 2;
  }
  if (k.pid == 0x153D) f.packed_register = 0x0C00;  // M153D's RAW12PACK switch
  if (k.line_clock_hz != 0) {
    f.frame_length_high = 0x0500;
    f.frame_length_low = 0x0600;
    f.line_period_register = 0x0700;
    f.line_clock_hz = k.line_clock_hz;
  }
  return f;
}

template <size_t... I>
constexpr std::array<FrameProfile, 21> Frames(std::index_sequence<I...>) {
  return {FrameOf(kKeys[I])...};
}
constexpr std::array<FrameProfile, 21> kFrames = Frames(std::make_index_sequence<21>());

// Chip id, version word, M15C0's two identity registers 0xF700 and 0xF500, and the
// member's temperature registers from the board temperature (unused rows sit on an
// address no member reads). The cooled members' thermal model answers theirs.
using R = ResponderKind;
constexpr uint32_t kUnused = 0xFFFE;
constexpr std::array<Responder, 2> TemperatureOf(size_t member) {
  switch (member) {
    case 2: return {{{Space::kRegister, 0x1389, R::kTemperatureBoardHigh, uint32_t(-3)},
                     {Space::kRegister, 0x1388, R::kTemperatureBoardLow, uint32_t(-3)}}};
    case 3: case 7: case 8: case 9:
      return {{{Space::kRegister, 0x128A, R::kTemperatureChipLow}, {Space::kRegister, 0x128B, R::kTemperatureChipHigh}}};
    case 12: case 13:
      return {{{Space::kRegister, 0x111E, R::kTemperatureChipLow}, {Space::kRegister, 0x111F, R::kTemperatureChipHigh}}};
    case 4: case 10: return {{{Space::kRegister, 0x1454, R::kTemperaturePortOne}, {Space::kRegister, kUnused, R::kConstant}}};
    case 5: case 14: case 19:
      return {{{Space::kRegister, 0x1294, R::kTemperaturePortTwo}, {Space::kRegister, kUnused, R::kConstant}}};
    default: return {{{Space::kRegister, kUnused, R::kConstant}, {Space::kRegister, kUnused, R::kConstant}}};
  }
}
constexpr std::array<Responder, 6> ResponderOf(const Key& k, uint16_t version, size_t member) {
  const std::array<Responder, 2> t = TemperatureOf(member);
  return {{{Space::kRegister, 0xFF00, ResponderKind::kConstant, k.chip_id},
           {Space::kRegister, k.version_reg, ResponderKind::kConstant, version},
           {Space::kRegister, 0xF700, ResponderKind::kConstant, 0x1234},
           {Space::kRegister, 0xF500, ResponderKind::kConstant, 0x5678},
           t[0], t[1]}};
}
template <size_t... I>
constexpr std::array<std::array<Responder, 6>, 21> Responders(std::index_sequence<I...>) {
  return {ResponderOf(kKeys[I], kKeys[I].version, I + 1)...};
}
constexpr std::array<std::array<Responder, 6>, 21> kResponders = Responders(std::make_index_sequence<21>());
constexpr std::array<Responder, 6> kOldFirmware = ResponderOf(kKeys[11], 0x0163, 12);

// M155C's EEPROM: the HDR block 'K','K','J' at 72 with 256, 32, 64 (big-endian) and the
// temperature block 'X','L','H' at 81 with an offset of -3 degrees.
constexpr std::array<uint8_t, 96> MakeEeprom() {
  std::array<uint8_t, 96> e{};
  const uint8_t hdr[] = {'K', 'K', 'J', 0x01, 0x00, 0x00, 0x20, 0x00, 0x40, 'X', 'L', 'H', 0xFF, 0xFD};
  for (size_t i = 0; i < sizeof(hdr); ++i) e[72 + i] = hdr[i];
  return e;
}
constexpr std::array<uint8_t, 96> kEepromM155C = MakeEeprom();

// M152F and M15BC: the sensor temperature in tenths at 0x4000 from the thermal model,
// steered by the cooler switch 0x4200 and target 0x4300, the fan kept running by
// 0x4900 and stopped by 0x4A00, and the heater switch 0x4D00 (one heater step while on).
constexpr ThermalRegister kCoolerReading[] = {{Space::kRegister, 0x4000, ThermalReading::kTenths}};
constexpr ThermalControl kCoolerControls[] = {
    {Space::kRegister, 0x4200, ThermalAction::kCoolerEnable}, {Space::kRegister, 0x4300, ThermalAction::kTarget},
    {Space::kRegister, 0x4900, ThermalAction::kFanStart},     {Space::kRegister, 0x4A00, ThermalAction::kFanStop},
    {Space::kRegister, 0x4D00, ThermalAction::kHeater}};
constexpr SensorProfile kCooledMember = {kCoolerReading, kCoolerControls};

constexpr Profile ProfileOf(size_t i, bool twin) {
  const Key& k = kKeys[i];
  Profile p;
  p.model = twin ? k.twin_name : k.name;
  p.product_id = twin ? k.twin_pid : k.pid;
  p.usb3 = !twin;
  p.frame_endpoint = 0x81;
  p.feature_level = k.firmware;
  p.responders = kResponders[i];
  p.frame = &kFrames[i];
  if (i == 1) p.eeprom_image = kEepromM155C;
  if (i == 19 || i == 20) p.sensor = &kCooledMember;
  return p;
}

template <size_t... I>
constexpr std::array<Profile, 44> AllProfiles(std::index_sequence<I...>) {
  Profile no_hdr = ProfileOf(1, false);
  no_hdr.model = "SIM-M155C-NOHDR";
  no_hdr.eeprom_image = {};
  Profile old_fw = ProfileOf(11, false);
  old_fw.model = "SIM-M153D-OLDFW";
  old_fw.responders = kOldFirmware;
  return {ProfileOf(I / 2, I % 2 == 1)..., no_hdr, old_fw};
}
constexpr std::array<Profile, 44> kProfiles = AllProfiles(std::make_index_sequence<42>());

}  // namespace

std::span<const Profile> IoFamilyProfiles() { return kProfiles; }

}  // namespace camsim
