// The sensor-side personality of a simulated camera: what the sensor bases and the
// I/O mix-in talk to beyond the plain register store of SimCamera. It wraps a
// SimCamera and serves, on top of it:
//   * the I/O register block: a write to 0xECxx reads back at 0xEAxx;
//   * the serial channel of the I/O logic: bytes written to 0xEC58 come back, two at
//     a time (first byte high), from reads of 0xEA60 (0 when none are left); the
//     first read of each pair of reads latches them, as the host reads twice;
//   * the CMOS sensor temperature: reads of the two temperature registers answer the
//     low and high byte of raw = (246.312 - T) / 0.304 for the simulated T;
//   * the CCD camera temperature: the 4-byte read of register 0x6000 (request 0x0C)
//     answers T in signed tenths of a degree in bytes 2 and 3.
// Everything else, and every request it serves itself, still reaches the wrapped
// camera's trace (a served read is traced as a register read with its answer).
//
// Lock: `mutex_` guards the block, the serial queue and the temperature; it is never
// held while the wrapped camera runs.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "camsim/sim_camera.h"

namespace camsim {

struct SensorTraits {
  uint16_t temperature_low_register = 0x3B;   // raw bits 0..7
  uint16_t temperature_high_register = 0x3C;  // raw bits 8..15
};

class SensorPersonality final : public usb::SimulatedDevice {
 public:
  SensorPersonality(std::shared_ptr<SimCamera> camera, const SensorTraits& traits = {});

  SimCamera& camera() { return *camera_; }
  void SetSensorTemperature(double celsius);
  // The raw reading the camera reports for `celsius` (clamped to 16 bits).
  static uint16_t SensorTemperatureRaw(double celsius);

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
  bool ServeRead(uint16_t reg, uint16_t& value);
  void NoteWrite(uint16_t reg, uint16_t value);

  void TraceServedRead(const usb::ControlSetup& setup, Space space, uint32_t address, uint32_t value,
                       uint32_t length);
  // Answers the CCD temperature read; false for any other request.
  bool ServeCcdTemperature(const usb::ControlSetup& setup, uint8_t* data, uint32_t length, uint32_t& transferred);

  std::shared_ptr<SimCamera> camera_;
  const SensorTraits traits_;
  std::mutex mutex_;
  std::map<uint16_t, uint16_t> io_block_;  // by read-back register 0xEAxx
  std::deque<uint8_t> serial_;
  uint16_t serial_latch_ = 0;
  bool serial_latched_ = false;
  uint16_t temperature_raw_;
  int16_t temperature_tenths_ = 250;
};

}  // namespace camsim
