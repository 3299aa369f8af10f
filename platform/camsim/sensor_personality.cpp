#include "camsim/sensor_personality.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "win/clock.h"

namespace camsim {

namespace {

constexpr uint16_t kSerialWrite = 0xEC58;
constexpr uint16_t kSerialRead = 0xEA60;
constexpr uint16_t kReadBack = 0x0200;

// The USB base's flash block commands.
constexpr uint32_t kFlashBusy = 0x2E00;
constexpr uint32_t kFlashBlockLow = 0x3300;
constexpr uint32_t kFlashBlockHigh = 0x3500;
constexpr uint32_t kFlashCommit = 0x2100;
constexpr uint32_t kEraseBlockLow = 0x2500;
constexpr uint32_t kEraseBlockHigh = 0x2700;
constexpr uint32_t kEraseLengthLow = 0x2900;
constexpr uint32_t kEraseLengthHigh = 0x2C00;
constexpr uint32_t kEraseStart = 0x2300;
constexpr uint8_t kFlashDataRequest = 0xD9;
constexpr uint16_t kFlashDataIndex = 0x3700;
constexpr uint32_t kFlashPage = 1024;
constexpr uint32_t kFlashEraseUnit = 0x10000;

constexpr SensorProfile kNoSensor{};

bool InIoBlock(uint32_t reg, uint32_t base) { return (reg & 0xFF00) == base; }

}  // namespace

SensorPersonality::SensorPersonality(std::shared_ptr<SimCamera> camera)
    : camera_(std::move(camera)),
      sensor_(camera_->profile().sensor != nullptr ? *camera_->profile().sensor : kNoSensor),
      ambient_(sensor_.thermal.ambient_celsius),
      celsius_(ambient_),
      thermal_ns_(win::SteadyNs()),
      fan_duty_(sensor_.thermal.fan_duty) {
  if (sensor_.flash != nullptr) flash_.assign(sensor_.flash->size, 0xFF);
}

uint16_t SensorPersonality::SensorTemperatureRaw(double celsius) {
  const double raw = std::round((246.312 - celsius) / 0.304);
  return raw <= 0 ? 0 : raw >= 65535 ? 65535 : uint16_t(raw);
}

void SensorPersonality::SetSensorTemperature(double celsius) {
  std::lock_guard lock(mutex_);
  AdvanceLocked();
  ambient_ = celsius;
  celsius_ = celsius;
}

// ---- Thermal model ------------------------------------------------------------------

double SensorPersonality::GoalLocked() const {
  const ThermalProfile& t = sensor_.thermal;
  double goal = ambient_;
  if (cooler_on_) {
    const uint32_t duty = fan_running_ ? std::min<uint32_t>(fan_duty_, 100) : 0;
    const double depth =
        (t.fanless_cooling_tenths + (t.cooling_tenths - t.fanless_cooling_tenths) * duty / 100.0) / 10.0;
    goal = std::max(target_tenths_ / 10.0, ambient_ - depth);
  }
  return goal + heater_level_ * t.heater_step_tenths / 10.0;
}

void SensorPersonality::AdvanceLocked() {
  const uint64_t now = win::SteadyNs();
  if (now <= thermal_ns_) return;
  const double tau_ns = double(std::max<uint32_t>(sensor_.thermal.time_constant_ms, 1)) * 1e6;
  const double goal = GoalLocked();
  celsius_ = goal + (celsius_ - goal) * std::exp(-double(now - thermal_ns_) / tau_ns);
  thermal_ns_ = now;
}

uint32_t SensorPersonality::DriveLocked() const {
  if (!cooler_on_ || sensor_.thermal.cooling_tenths <= 0) return 0;
  // The drive follows how far below ambient the cooler holds the sensor.
  const double below = std::clamp((ambient_ - GoalLocked()) * 10.0 / sensor_.thermal.cooling_tenths, 0.0, 1.0);
  return uint32_t(std::lround(below * sensor_.thermal.full_drive_mv));
}

SensorPersonality::ThermalState SensorPersonality::Thermal() {
  std::lock_guard lock(mutex_);
  AdvanceLocked();
  return {celsius_, cooler_on_, target_tenths_, fan_running_, fan_duty_, heater_level_};
}

void SensorPersonality::ThermalWriteLocked(ThermalAction action, uint32_t value) {
  AdvanceLocked();  // the old goal holds up to now
  switch (action) {
    case ThermalAction::kCoolerEnable: cooler_on_ = value != 0; break;
    case ThermalAction::kTarget: target_tenths_ = int16_t(uint16_t(value)); break;
    case ThermalAction::kFanStart: fan_running_ = true; break;
    case ThermalAction::kFanStop: fan_running_ = false; break;
    case ThermalAction::kFanDuty: fan_duty_ = value; break;
    case ThermalAction::kHeater: heater_level_ = int32_t(value); break;
  }
}

// ---- Flash ------------------------------------------------------------------------

bool SensorPersonality::FlashBusyLocked() const { return win::SteadyNs() < flash_busy_until_ns_; }

bool SensorPersonality::FlashBusy() {
  std::lock_guard lock(mutex_);
  return FlashBusyLocked();
}

std::vector<uint8_t> SensorPersonality::Flash() const {
  std::lock_guard lock(mutex_);
  return flash_;
}

uint32_t SensorPersonality::FlashCommandsRefused() const {
  std::lock_guard lock(mutex_);
  return flash_refused_;
}

void SensorPersonality::FlashWriteLocked(uint32_t address, uint32_t value) {
  const uint16_t v = uint16_t(value);
  switch (address) {
    case kFlashBlockLow: flash_block_ = (flash_block_ & 0xFFFF0000u) | v; return;
    case kFlashBlockHigh: flash_block_ = (flash_block_ & 0xFFFFu) | uint32_t(v) << 16; return;
    case kEraseBlockLow: erase_block_ = (erase_block_ & 0xFFFF0000u) | v; return;
    case kEraseBlockHigh: erase_block_ = (erase_block_ & 0xFFFFu) | uint32_t(v) << 16; return;
    case kEraseLengthLow: erase_length_ = (erase_length_ & 0xFFFF0000u) | v; return;
    case kEraseLengthHigh: erase_length_ = (erase_length_ & 0xFFFFu) | uint32_t(v) << 16; return;
    default: break;
  }
  if ((address != kFlashCommit && address != kEraseStart) || value != 1) return;
  const bool commit = address == kFlashCommit;
  const uint64_t start = uint64_t(commit ? flash_block_ : erase_block_) * kFlashPage;
  const uint64_t length = commit ? staged_.size() : erase_length_;
  if (FlashBusyLocked() || start + length > flash_.size()) {
    ++flash_refused_;
    return;
  }
  if (commit) {
    for (size_t i = 0; i < staged_.size(); ++i) flash_[start + i] &= staged_[i];
    staged_.clear();
    flash_busy_until_ns_ = win::SteadyNs() + uint64_t(sensor_.flash->program_ms) * 1000000u;
  } else {
    std::fill_n(flash_.begin() + std::ptrdiff_t(start), length, uint8_t(0xFF));
    const uint64_t units = (length + kFlashEraseUnit - 1) / kFlashEraseUnit;
    flash_busy_until_ns_ = win::SteadyNs() + units * sensor_.flash->erase_unit_ms * 1000000u;
  }
}

// ---- Requests -----------------------------------------------------------------------

void SensorPersonality::OnBusReset() {
  {
    std::lock_guard lock(mutex_);
    io_block_.clear();
    serial_.clear();
    serial_latched_ = false;
  }
  camera_->OnBusReset();
}

void SensorPersonality::NoteWrite(const Op& op) {
  std::lock_guard lock(mutex_);
  if (op.space == Space::kRegister && InIoBlock(op.address, 0xEC00)) {
    if (op.address == kSerialWrite) serial_.push_back(uint8_t(op.value));
    io_block_[uint16_t(op.address - kReadBack)] = uint16_t(op.value);
    return;
  }
  for (const ThermalControl& c : sensor_.controls) {
    if (c.space == op.space && c.address == op.address) {
      ThermalWriteLocked(c.action, op.value);
      return;
    }
  }
  if (sensor_.flash != nullptr && op.space == Space::kRegister) FlashWriteLocked(op.address, op.value);
}

bool SensorPersonality::ServeRead(Space space, uint32_t address, uint32_t& value) {
  std::lock_guard lock(mutex_);
  if (space == Space::kRegister && address == kSerialRead) {
    // The host reads a register twice and takes the second answer: the first read
    // of a pair latches the next two bytes, the second answers the latch again.
    if (!serial_latched_) {
      uint8_t bytes[2] = {};
      for (uint8_t& b : bytes) {
        if (serial_.empty()) break;
        b = serial_.front();
        serial_.pop_front();
      }
      serial_latch_ = uint16_t(bytes[0] << 8 | bytes[1]);
    }
    serial_latched_ = !serial_latched_;
    value = serial_latch_;
    return true;
  }
  if (space == Space::kRegister && InIoBlock(address, 0xEA00)) {
    auto it = io_block_.find(uint16_t(address));
    value = it != io_block_.end() ? it->second : 0;
    return true;
  }
  if (space == Space::kRegister && sensor_.flash != nullptr && address == kFlashBusy) {
    value = FlashBusyLocked() ? 1 : 0;
    return true;
  }
  for (const ThermalRegister& r : sensor_.readings) {
    if (r.space != space || r.address != address) continue;
    AdvanceLocked();
    const uint16_t raw = SensorTemperatureRaw(celsius_);
    const double tenths = std::clamp(std::round(celsius_ * 10.0), -32768.0, 32767.0);
    switch (r.reading) {
      case ThermalReading::kSensorRawLow: value = raw & 0xFFu; break;
      case ThermalReading::kSensorRawHigh: value = raw >> 8; break;
      case ThermalReading::kTenths: value = uint16_t(int16_t(tenths)); break;
      case ThermalReading::kDriveMillivolts: value = DriveLocked(); break;
    }
    return true;
  }
  return false;
}

usb::SimResult SensorPersonality::Control(const usb::ControlSetup& setup, uint8_t* data, uint32_t length,
                                          uint32_t& transferred) {
  // The camera handles every request first (trace, faults, the register store); the
  // personality then reacts to the writes it decoded and answers the reads it serves.
  std::vector<Op> ops;
  const usb::SimResult result = camera_->Control(setup, data, length, transferred, ops);
  if (result != usb::SimResult::kOk) return result;
  for (Op& op : ops) {
    if (op.kind == OpKind::kRegisterWrite) {
      NoteWrite(op);
      continue;
    }
    // Register reads answer 16 bits (request 0x0A); the CCD's 32-bit reads 4 bytes.
    const uint32_t width = op.space == Space::kRegister ? 2 : op.space == Space::kCcd32 ? 4 : 0;
    uint32_t value = 0;
    if (op.kind != OpKind::kRegisterRead || width == 0 || transferred != width ||
        !ServeRead(op.space, op.address, value)) {
      continue;
    }
    for (uint32_t i = 0; i < width; ++i) data[i] = uint8_t(value >> (8 * (width - 1 - i)));
    op.value = width == 2 ? value & 0xFFFFu : value;
    camera_->trace().ReplaceLastOfKind(op);
  }
  if (ServesUpdateFlash(camera_->profile(), setup.request)) {
    uint32_t wait_ms = 0;
    usb::SimResult answer;
    {
      std::lock_guard lock(mutex_);
      answer = UpdateRequestLocked(setup, data, length, transferred, wait_ms);
    }
    if (wait_ms > 0) win::SleepMs(wait_ms);
    return answer;
  }
  // The flash data window: the camera took the request as a plain one.
  if (sensor_.flash != nullptr && setup.request == kFlashDataRequest && setup.index == kFlashDataIndex &&
      data != nullptr) {
    std::lock_guard lock(mutex_);
    if (!setup.IsIn()) {
      staged_.assign(data, data + std::min(length, kFlashPage));
    } else {
      const uint64_t start = uint64_t(flash_block_) * kFlashPage;
      const uint32_t n =
          start >= flash_.size() ? 0 : uint32_t(std::min<uint64_t>({length, kFlashPage, flash_.size() - start}));
      std::memcpy(data, flash_.data() + start, n);
      transferred = n;
    }
  }
  return result;
}

}  // namespace camsim
