#include "camsim/sensor_personality.h"

#include <cmath>

#include "usb/protocol_constants.h"

namespace camsim {

namespace {

constexpr uint8_t kRegisterWrite = 0x0B;
constexpr uint8_t kRegisterRead = 0x0A;
constexpr uint16_t kSerialWrite = 0xEC58;
constexpr uint16_t kSerialRead = 0xEA60;
constexpr uint16_t kReadBack = 0x0200;

bool InIoBlock(uint16_t reg, uint16_t base) { return (reg & 0xFF00) == base; }

}  // namespace

SensorPersonality::SensorPersonality(std::shared_ptr<SimCamera> camera, const SensorTraits& traits)
    : camera_(std::move(camera)), traits_(traits), temperature_raw_(SensorTemperatureRaw(25.0)) {}

uint16_t SensorPersonality::SensorTemperatureRaw(double celsius) {
  const double raw = std::round((246.312 - celsius) / 0.304);
  return raw <= 0 ? 0 : raw >= 65535 ? 65535 : uint16_t(raw);
}

void SensorPersonality::SetSensorTemperature(double celsius) {
  std::lock_guard lock(mutex_);
  temperature_raw_ = SensorTemperatureRaw(celsius);
  const double tenths = std::round(celsius * 10.0);
  temperature_tenths_ = tenths <= -32768 ? int16_t(-32768) : tenths >= 32767 ? int16_t(32767) : int16_t(tenths);
}

void SensorPersonality::TraceServedRead(const usb::ControlSetup& setup, Space space, uint32_t address,
                                        uint32_t value, uint32_t length) {
  Op op;
  op.kind = OpKind::kRegisterRead;
  op.space = space;
  op.request = setup.request;
  op.in = true;
  op.wire_value = setup.value;
  op.wire_index = setup.index;
  op.address = address;
  op.value = value;
  op.length = length;
  camera_->trace().Add(op);
}

bool SensorPersonality::ServeCcdTemperature(const usb::ControlSetup& setup, uint8_t* data, uint32_t length,
                                            uint32_t& transferred) {
  constexpr uint16_t kCcdTemperatureRegister = 0x6000;
  if (setup.request != 0x0C || !setup.IsIn() || setup.index != kCcdTemperatureRegister || length < 4 ||
      data == nullptr || camera_->profile().base != SensorBase::kCcd) {
    return false;
  }
  uint16_t tenths = 0;
  {
    std::lock_guard lock(mutex_);
    tenths = uint16_t(temperature_tenths_);
  }
  data[0] = 0;
  data[1] = 0;
  data[2] = uint8_t(tenths >> 8);
  data[3] = uint8_t(tenths);
  transferred = 4;
  TraceServedRead(setup, Space::kCcd32, kCcdTemperatureRegister, tenths, 4);
  return true;
}

void SensorPersonality::OnBusReset() {
  {
    std::lock_guard lock(mutex_);
    io_block_.clear();
    serial_.clear();
    serial_latched_ = false;
  }
  camera_->OnBusReset();
}

void SensorPersonality::NoteWrite(uint16_t reg, uint16_t value) {
  if (!InIoBlock(reg, 0xEC00)) return;
  std::lock_guard lock(mutex_);
  if (reg == kSerialWrite) serial_.push_back(uint8_t(value));
  io_block_[uint16_t(reg - kReadBack)] = value;
}

bool SensorPersonality::ServeRead(uint16_t reg, uint16_t& value) {
  std::lock_guard lock(mutex_);
  if (reg == kSerialRead) {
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
  if (InIoBlock(reg, 0xEA00)) {
    auto it = io_block_.find(reg);
    value = it != io_block_.end() ? it->second : 0;
    return true;
  }
  if (reg == traits_.temperature_low_register) {
    value = temperature_raw_ & 0xFF;
    return true;
  }
  if (reg == traits_.temperature_high_register) {
    value = temperature_raw_ >> 8;
    return true;
  }
  return false;
}

usb::SimResult SensorPersonality::Control(const usb::ControlSetup& setup, uint8_t* data, uint32_t length,
                                          uint32_t& transferred) {
  const uint16_t key = usb::protocol::RequestKey(camera_->Token());
  const uint16_t reg = uint16_t(setup.index ^ key);
  if (setup.request == kRegisterRead && setup.IsIn() && length >= 2 && data != nullptr) {
    uint16_t value = 0;
    if (ServeRead(reg, value)) {
      data[0] = uint8_t(value >> 8);
      data[1] = uint8_t(value);
      transferred = 2;
      TraceServedRead(setup, Space::kRegister, reg, value, 2);
      return usb::SimResult::kOk;
    }
  }
  if (ServeCcdTemperature(setup, data, length, transferred)) return usb::SimResult::kOk;
  const usb::SimResult result = camera_->Control(setup, data, length, transferred);
  // A register write: OUT without data, or on legacy firmware IN with one byte.
  const bool write = setup.request == kRegisterWrite && (!setup.IsIn() || length == 1);
  if (write && result == usb::SimResult::kOk) NoteWrite(reg, uint16_t(setup.value ^ key));
  return result;
}

}  // namespace camsim
