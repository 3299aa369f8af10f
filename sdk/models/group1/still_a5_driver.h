// Rows A5 and A6 of family A: sensors that run their own line and frame timing
// (exposure, frame length and line length are sensor registers), no frame ring, no
// trigger, and a still readout switched through SwitchStill. StillReadoutDriver is
// what both share on top of SonyCmosDriver (open with the version word, the USB
// base's capability word, trigger, flush and real-time forms, the still switch);
// StillA5Driver and StillA6Driver add their sensors.
//
// StillA5Driver and StillA6Driver are not rows of one class: beside their register maps
// (A5's shutter, frame and line length at 0x3050 / 0x3028 / 0x302C in the 0x3001 hold,
// A6's at 0x303B / 0x3038 / 0x3036 in the 0x303F hold) they compute differently: A5's
// gain in 0.3 dB steps raised by the conversion gain and its window over two readouts,
// A6's negative-gain quotient and its window formula over three.
#pragma once

#include "models/common/sony_cmos_driver.h"

namespace ostrel {

extern const SonyCmosRow kRowA5;

// A5's line length of a speed level. USB2 values double at high depth and saturate at
// the 16-bit register's 0xFFFF (32800 would give 65600).
uint32_t LineLengthA5(uint16_t level, bool usb3, bool binned, bool high_depth);

class StillReadoutDriver : public SonyCmosDriver {
 public:
  StillReadoutDriver(const SonyCmosRow& row, const ModelRecord* model, Implcfg* config, const std::string& path,
                     uint32_t line_length);

  HRESULT OpenDevice() override;
  // Stops the sensor, switches the readout to `resolution` and starts it again.
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t flag);

  uint32_t GetCaps() override { return CUsb::GetCaps(); }
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override { Cam::SetTriggerMode(previous); }
  HRESULT SoftwareTrigger(uint16_t count) override { return Cam::SoftwareTrigger(count); }
  HRESULT DdrFlush() override { return CUsb::DdrFlush(); }
  HRESULT SetRealtime(uint8_t mode) override { return CUsb::SetRealtime(mode); }
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  uint32_t line_length() const { return m_line_length; }

 protected:
  // The readout mode of `resolution` with its full window.
  virtual void WriteMode(uint8_t resolution) = 0;
  // The sensor pairs that stop and start the readout around a mode change.
  virtual std::span<const uint16_t> StopPairs() const = 0;
  virtual std::span<const uint16_t> StartPairs() const = 0;
  HRESULT SensorPairs(std::span<const uint16_t> pairs);

  uint16_t m_version = 0;
  uint32_t m_line_length;
};

class StillA5Driver : public StillReadoutDriver {
 public:
  StillA5Driver(const SonyCmosRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);

  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();

  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t mode) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT GetTemperature(int16_t* temperature) override;

 protected:
  void WriteMode(uint8_t resolution) override;
  std::span<const uint16_t> StopPairs() const override;
  std::span<const uint16_t> StartPairs() const override;

 private:
  HRESULT Pairs(std::initializer_list<uint16_t> pairs);
  void WriteWindowA5(uint32_t width, uint32_t height, uint32_t x, uint32_t y);
};

}  // namespace ostrel
