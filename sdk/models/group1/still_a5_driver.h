// Row A5 of family A: a sensor that runs its own line and frame timing (exposure,
// frame length and line length are sensor registers written as pair lists), no frame
// ring, no trigger, and a still readout switched through SwitchStill. Built on
// SonyCmosDriver for the open, frame read and version; the family's ring, trigger,
// flush and real-time forms give way to the USB base's.
#pragma once

#include "models/group1/sony_cmos_driver.h"

namespace ostrel {

extern const SonyCmosRow kRowA5;

// A5's line length of a speed level. USB2 values double at high depth and saturate at
// the 16-bit register's 0xFFFF (32800 would give 65600).
uint32_t LineLengthA5(uint16_t level, bool usb3, bool binned, bool high_depth);

class StillA5Driver : public SonyCmosDriver {
 public:
  StillA5Driver(const SonyCmosRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);

  HRESULT OpenDevice() override;
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t flag);

  uint32_t GetCaps() override { return CUsb::GetCaps(); }
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override { Cam::SetTriggerMode(previous); }
  HRESULT SoftwareTrigger(uint16_t count) override { return Cam::SoftwareTrigger(count); }
  HRESULT DdrFlush() override { return CUsb::DdrFlush(); }
  HRESULT SetRealtime(uint8_t mode) override { return CUsb::SetRealtime(mode); }
  HRESULT ReadFpgaVersion(uint16_t* version) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t mode) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT GetTemperature(int16_t* temperature) override;

  uint32_t line_length() const { return m_line_length; }

 private:
  HRESULT Pairs(std::initializer_list<uint16_t> pairs);
  void WriteWindowA5(uint32_t width, uint32_t height, uint32_t x, uint32_t y);
  void WriteMode(uint8_t resolution);

  uint16_t m_version = 0;
  uint32_t m_line_length = 1000;
};

}  // namespace ostrel
