// The sensor-side personality of a simulated camera: what the sensor bases and the
// I/O mix-in talk to beyond the plain register store of SimCamera. It wraps a
// SimCamera and serves, on top of it:
//   * the I/O register block: a write to 0xECxx reads back at 0xEAxx;
//   * the serial channel of the I/O logic: bytes written to 0xEC58 come back, two at
//     a time (first byte high), from reads of 0xEA60 (0 when none are left); the
//     first read of each pair of reads latches them, as the host reads twice;
//   * from the profile's SensorProfile rows: temperature and cooler-drive registers
//     in the encodings the host decodes, computed from a simulated temperature; the
//     cooler, fan and heater registers that steer it; and a flash memory behind the
//     USB base's block commands.
//
// Thermal model: with the cooler off the sensor drifts to the ambient temperature;
// with it on, to the cooler target, but never more than the cooling depth below
// ambient (the depth grows with the fan's duty from the fanless depth). Each heater
// level adds its step. The temperature approaches that goal exponentially with the
// profile's time constant, on the installed clock, so a test on the virtual clock can
// watch it settle.
//
// Flash: block commands address 1024-byte pages (block n = bytes n x 1024 on). The
// block registers select a page; the data request (OUT) stages up to a page, the
// commit register programs it (bits only go from 1 to 0, as on a flash part); the
// erase registers take a block and a byte length and set the range to 0xFF; the data
// request IN reads the selected page. Programming and erasing keep the busy register
// non-zero for their time; a command that arrives while busy is dropped and counted.
//
// Every request goes through the wrapped camera first (its trace, its faults, its
// register store); a read the personality serves then gets its answer, in the data
// and in the trace's register-read entry.
//
// Lock: `mutex_` guards the block, the serial queue, the thermal and flash state; it
// is never held while the wrapped camera runs.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "camsim/sim_camera.h"
#include "camsim/sim_update_flash.h"

namespace camsim {

// What a read of a thermal register answers.
enum class ThermalReading : uint8_t {
  kSensorRawLow,    // low byte of raw = (246.312 - T) / 0.304 (CMOS on-chip sensor)
  kSensorRawHigh,   // its high byte
  kTenths,          // T in signed tenths of a degree (CCD: bytes 2 and 3 of the 4-byte read)
  kDriveMillivolts, // the cooler drive: full scale at full cooling depth, 0 while off
};

struct ThermalRegister {
  Space space;  // kRegister (request 0x0A) or kCcd32 (request 0x0C)
  uint32_t address;
  ThermalReading reading;
};

// What a write to a control register does.
enum class ThermalAction : uint8_t {
  kCoolerEnable,  // on when the value is non-zero
  kTarget,        // the cooler target, signed tenths of a degree (16 bits)
  kFanStart,      // the fan runs at its duty
  kFanStop,
  kFanDuty,       // percent
  kHeater,        // heater level
};

struct ThermalControl {
  Space space;
  uint32_t address;
  ThermalAction action;
};

struct ThermalProfile {
  double ambient_celsius = 25.0;
  uint32_t time_constant_ms = 20000;
  int32_t cooling_tenths = 400;          // deepest cooling below ambient, fan at 100 %
  int32_t fanless_cooling_tenths = 100;  // with the fan stopped
  int32_t heater_step_tenths = 5;        // per heater level
  uint32_t full_drive_mv = 12000;
  uint32_t fan_duty = 100;  // duty before any duty write
};

// The USB base's flash block commands (sensor_flash.h on the host).
struct FlashProfile {
  uint32_t size = 0x40000;
  uint32_t program_ms = 2;     // busy after a page is programmed
  uint32_t erase_unit_ms = 50; // busy per started 64 KiB of an erase
};

struct SensorProfile {
  std::span<const ThermalRegister> readings = {};
  std::span<const ThermalControl> controls = {};
  ThermalProfile thermal = {};
  const FlashProfile* flash = nullptr;
};

class SensorPersonality final : public usb::SimulatedDevice {
 public:
  // The rows come from the camera's profile (none when it has no SensorProfile).
  explicit SensorPersonality(std::shared_ptr<SimCamera> camera);

  SimCamera& camera() { return *camera_; }
  // Sets the sensor temperature and the ambient it drifts to.
  void SetSensorTemperature(double celsius);
  // The raw reading the camera reports for `celsius` (clamped to 16 bits).
  static uint16_t SensorTemperatureRaw(double celsius);

  struct ThermalState {
    double celsius = 0;
    bool cooler_on = false;
    int16_t target_tenths = 0;
    bool fan_running = false;
    uint32_t fan_duty = 0;
    int32_t heater_level = 0;
  };
  // The state at the installed clock's time.
  ThermalState Thermal();

  std::vector<uint8_t> Flash() const;
  bool FlashBusy();
  // Flash commands that arrived while the flash was busy, or out of its range.
  uint32_t FlashCommandsRefused() const;
  // The firmware-update requests on the flash (sim_update_flash.h).
  UpdateFlashState UpdateFlash() const;
  void SetUpdateFaults(uint32_t refuse_writes, uint32_t corrupt_reads = 0, bool stuck_busy = false);

  usb::DeviceDescriptor Descriptor() const override { return camera_->Descriptor(); }
  usb::SimResult Control(const usb::ControlSetup& setup, uint8_t* data, uint32_t length,
                         uint32_t& transferred) override;
  usb::SimResult BulkIn(uint8_t pipe, uint8_t* data, uint32_t length, uint32_t& transferred,
                        win::Event& cancel) override {
    return camera_->BulkIn(pipe, data, length, transferred, cancel);
  }
  usb::SimResult BulkOut(uint8_t pipe, const uint8_t* data, uint32_t length, uint32_t& transferred) override {
    return camera_->BulkOut(pipe, data, length, transferred);
  }
  void OnBusReset() override;

 private:
  // The value a served read answers; false when the wrapped camera answers it.
  bool ServeRead(Space space, uint32_t address, uint32_t& value);
  void NoteWrite(const Op& op);
  void ThermalWriteLocked(ThermalAction action, uint32_t value);
  void FlashWriteLocked(uint32_t address, uint32_t value);
  // Moves the temperature to the installed clock's time.
  void AdvanceLocked();
  double GoalLocked() const;
  uint32_t DriveLocked() const;
  bool FlashBusyLocked() const;
  // `wait_ms`: how long the device takes before it answers (served without the lock).
  usb::SimResult UpdateRequestLocked(const usb::ControlSetup& setup, uint8_t* data, uint32_t length,
                                     uint32_t& transferred, uint32_t& wait_ms);

  std::shared_ptr<SimCamera> camera_;
  const SensorProfile& sensor_;
  mutable std::mutex mutex_;
  std::map<uint16_t, uint16_t> io_block_;  // by read-back register 0xEAxx
  std::deque<uint8_t> serial_;
  uint16_t serial_latch_ = 0;
  bool serial_latched_ = false;

  double ambient_;
  double celsius_;
  uint64_t thermal_ns_;  // the time `celsius_` belongs to
  bool cooler_on_ = false;
  int16_t target_tenths_ = 0;
  bool fan_running_ = false;
  uint32_t fan_duty_;
  int32_t heater_level_ = 0;

  std::vector<uint8_t> flash_;
  uint32_t flash_block_ = 0;      // registers 0x3300 (low) and 0x3500 (high)
  std::vector<uint8_t> staged_;   // the data request's page
  uint32_t erase_block_ = 0;      // registers 0x2500 and 0x2700
  uint32_t erase_length_ = 0;     // registers 0x2900 and 0x2C00
  uint64_t flash_busy_until_ns_ = 0;
  uint32_t flash_refused_ = 0;
  UpdateFlashState update_;
};

}  // namespace camsim
