// Row A3 of family A: a cooled camera whose sensor is reached only through the
// camera FPGA's sensor window (data d to address a of bank b is FPGA register
// 0x1000 + b = (a << 8) | d), with 0.1 dB gain steps, its own window and frame-ring
// writers (SetSensorWindow6, ConfigDdrFrames6, which another group's driver reuses),
// and its own list forms of the cooler switch and temperature read.
//
// Not a row of CooledA4Driver (group1/cooled_a4_driver.h), its sibling on CooledSonyDriver:
// this sensor is reached only through the FPGA's sensor window with 0.1 dB gain steps and
// its own window, ring, cooler-switch and temperature forms, where A2 and A4 write over
// I2C.
#pragma once

#include "models/common/cooled_sony_driver.h"

namespace ostrel {

extern const SonyCmosRow kRowA3;

// Sensor-window triples: bank `bank`, address `address`, data `data`.
inline HwList& Bank(HwList& list, uint16_t bank, uint8_t address, uint32_t data) {
  return list.Fpga(uint16_t(0x1000 + bank), (uint32_t(address) << 8) | (data & 0xFF));
}
// A3's line period of a speed level (doubled at high depth).
uint32_t LinePeriodA3(uint16_t level, bool usb3, bool binned, bool high_depth);

// The window rows of this sensor's fourth-revision board at resolution index
// `resolution`: at 0 the sensor's window and the FPGA window, at 1 the FPGA's crop of
// the binned frame; at any other index none.
HwList SensorWindow6List(uint8_t resolution, uint32_t width, uint32_t height, uint32_t x, uint32_t y);
// The frame-memory ring and transfer length of a window: the five ring rows as one bulk
// request, then the three transfer words one by one. Stores the ring depth; answers the
// last write's result.
HRESULT ConfigDdrFrames(CUsb& usb, uint32_t width, uint32_t height, bool high_depth, bool realtime,
                        uint16_t& depth);

class CooledA3Driver : public CooledSonyDriver {
 public:
  CooledA3Driver(const SonyCmosRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);

  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();

  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SetRealtime(uint8_t mode) override { return CUsb::SetRealtime(mode); }
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t mode) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetHeat(int32_t level) override;
  HRESULT SetTecEnable(int32_t on) override;

  // The shared window and frame-ring writers of this sensor.
  void SetSensorWindow6(uint32_t width, uint32_t height, uint32_t x, uint32_t y);
  void ConfigDdrFrames6(uint32_t width, uint32_t height);

  uint32_t frame_length_base() const { return m_base; }

 private:
  uint32_t m_base = 2200;  // frame-length base: the window height
};

}  // namespace ostrel
