// Data profiles of the simulated cameras: one constexpr row per model, naming what the
// device side needs (ids and revision, endpoints, storage images, sensor-base
// personality, register responders and rules that react to writes).
//
// Personality. The same request code means different things on different sensor
// bases, and the device cannot tell the forms apart from the wire alone:
//   request 0x0C  CMOS, C2630: FPGA read, 4 bytes {high, low, status 8, 0}
//                 CCD:         32-bit CCD register read, 4 bytes most significant first
//   request 0x0D  CMOS, C2630: scrambled FPGA write
//                 CCD:         plain FPGA write; when the next request is a scrambled
//                              0x0E to the same register, both together are one 32-bit
//                              write (the 0x0D carried the high half, scrambled)
//   request 0x27  the sensor's own register read (plain index): {value, status}, the
//                 status 8 unless the responder's high byte names another
//   request 0x0B, index 0x1000..0x11FF: the sensor window (SensorWindow) when the
//                 profile has one, else an ordinary register
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace camsim {

enum class SensorBase : uint8_t { kCmos, kCcd, kC2630 };

// How index 0x1000..0x11FF of request 0x0B reaches the sensor.
enum class SensorWindow : uint8_t {
  kNone,
  kAddr16Data8,  // index 0x1000 | address high byte, value = (address low << 8) | data
  kAddr8Data16,  // index 0x1000 | 8-bit address, value = data
  kPair,         // 0x1000 + address low byte, then 0x1100 | address high byte, same value
};

// Register spaces of the trace and of the responders.
enum class Space : uint8_t { kRegister, kFpga, kCcd32, kSensor, kSonyI2c, kAfe };

enum class ResponderKind : uint8_t {
  kConstant,     // always `value`
  kSequence,     // the next element of `sequence` per read, then its last one
  kEcho,         // the last value written to the same register (0 before any)
  kTemperature,  // the board temperature in tenths of a degree
  // The board temperature T as raw sensor codes (rounded to the nearest code):
  kTemperatureBoardHigh,  // high byte of (T + 287.09 - value) / 0.3213, value = signed offset
  kTemperatureBoardLow,   // its low byte
  kTemperatureChipLow,    // low byte of (246.312 - T) / 0.304
  kTemperatureChipHigh,   // its high byte
  kTemperaturePortOne,    // (10 T + 500) x 0.12439
  kTemperaturePortTwo,    // 10 T / 7.619047619047619 + 51.784
};

struct Responder {
  Space space;
  uint32_t address;
  ResponderKind kind;
  uint32_t value = 0;
  std::span<const uint16_t> sequence = {};
};

inline constexpr uint32_t kAnyValue = 0xFFFFFFFFu;

// A write of `value` (kAnyValue: any) to (space, address) sets (target_space,
// target_address) to target_value.
struct WriteRule {
  Space space;
  uint32_t address;
  uint32_t value;
  Space target_space;
  uint32_t target_address;
  uint32_t target_value;
};

// A humidity and temperature sensor in the cooled chamber (usb::protocol's chamber
// request): the raw words it answers.
struct ChamberSensor {
  uint16_t temperature_raw = 0;
  uint16_t humidity_raw = 0;
};

// ---- On-sensor controllers (CCmos cameras whose sensor runs its own controller) ----
// A write of `command` to the controller's command variable moves its state variable to
// `state`.
struct ControllerCommand {
  uint16_t command;
  uint16_t state;
};
// A controller whose 16-bit variables sit behind a register page: while the camera
// register `page_register` holds `page`, a write of `address_register` selects a
// variable, a write of `data_register` stores the selected variable and the sensor read
// (request 0x0A, three bytes) of `data_register` answers it. A command other than the
// table's leaves the state as it is.
struct SensorController {
  uint32_t page_register = 0xF0;
  uint32_t page = 1;
  uint32_t address_register = 0xC6;
  uint32_t data_register = 0xC8;
  uint16_t command_variable = 0;
  uint16_t state_variable = 0;
  std::span<const ControllerCommand> commands = {};
};
// ---- end of the on-sensor controllers ----

struct FrameProfile;   // frame_stream.h
struct SensorProfile;  // sensor_personality.h

struct Profile {
  std::string_view model;
  uint16_t vendor_id = 0x0547;
  uint16_t product_id = 0;
  uint16_t bcd_device = 0x0100;  // >= 0x0100 current command set; below legacy
  bool usb3 = false;
  uint8_t frame_endpoint = 0x81;
  uint8_t event_endpoint = 0x82;  // the host reads device events on pipe 2
  SensorBase base = SensorBase::kCmos;
  SensorWindow window = SensorWindow::kNone;
  uint32_t eeprom_size = 0x10000;
  std::span<const uint8_t> eeprom_image = {};
  uint32_t defect_size = 0x20000;
  std::span<const uint8_t> defect_image = {};
  uint32_t ready_delay_ms = 400;  // the open-time check answers ready this long after its first poll
  uint8_t device_flag = 0;        // answer of request 0x2E
  uint8_t feature_level = 0;      // answer of request 0x10 (the firmware's feature byte)
  std::string_view fw_version = "1.4.2";  // answer of request 0x1E, unterminated
  std::string_view hw_version = "2.1";    // answer of request 0x1F, unterminated
  int32_t temperature_eighths = 200;  // board temperature in 1/8 degree (25.0 C)
  std::span<const Responder> responders = {};
  std::span<const WriteRule> rules = {};
  const FrameProfile* frame = nullptr;  // frame geometry, encoding and trailer; null: no frames
  const SensorProfile* sensor = nullptr;  // what a SensorPersonality in front serves; null: nothing
  // Requests 0x81-0x86 reach a guide port (SimSt4Port); without one they are plain requests.
  bool st4_port = false;
  // A flash-based FPGA with the SPI-mode flag: requests 0x31-0x35 reach its SPI
  // programming bridge (SimFpgaSpi) instead of being flash operations.
  bool fpga_spi = false;
  // FPGA registers (requests 0x0C/0x0D) that belong to a motor focuser (SimFocuser).
  bool focuser = false;
  // The same for a filter wheel (SimFilterWheel): its 4-byte reply is the 0x0C answer.
  bool filter_wheel = false;
  // The status byte of a 0x0C FPGA read answer (8: read done; another value: an invalid answer).
  uint8_t fpga_status = 8;
  // The chamber's humidity and temperature sensor; null: none (the request is unknown).
  const ChamberSensor* chamber = nullptr;
  // CMOS cameras that reach their sensor by their own request codes: these codes serve
  // as the base's read (0x0A) and write (0x0B); 0: the base's codes only.
  uint8_t cmos_read_request = 0;
  uint8_t cmos_write_request = 0;
  // Request 0x0A out without data selects the camera's clocking (accepted and traced).
  bool clock_request = false;
  // The sensor's own controller behind a register page; null: none.
  const SensorController* controller = nullptr;
};

// The built-in profiles, and one by model name (null when unknown).
std::span<const Profile> Profiles();
const Profile* FindProfile(std::string_view model);

}  // namespace camsim
