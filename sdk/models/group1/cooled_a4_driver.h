// Row A4 of family A: the shared sensor scheme with its own timing (FPGA version
// dependent clock, line period also in the sensor), a cooler with fan and heater, an
// LED and tail light, and an optional satellite position receiver whose block rides
// in a longer frame trailer. Built on SonyCmosDriver; the cooling controls are the
// shared bodies of cooler.h.
#pragma once

#include "models/group1/sony_cmos_driver.h"

namespace ostrel {

extern const SonyCmosRow kRowA4;

class CooledA4Driver : public SonyCmosDriver {
 public:
  CooledA4Driver(const SonyCmosRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);

  HRESULT OpenDevice() override;
  FrameReadPlan FrameRead() override;
  HRESULT StartCamera(uint8_t resolution);

  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetHdrKb(uint16_t k, uint16_t b) override;
  // Cooling and device controls.
  HRESULT SetHeat(int32_t level) override;
  HRESULT SetTecEnable(int32_t on) override;
  HRESULT SetTECTarget(int16_t target) override;
  HRESULT SetFanSpeed(int32_t speed) override;
  int32_t GetTecVoltage() override;
  HRESULT SetLedState(uint8_t index, uint16_t state, uint16_t period) override;
  HRESULT SetTaillight(int32_t on) override;
  uint32_t GetLineTime() override;

  uint16_t receiver() const { return m_receiver; }
  bool cooler_on() const { return m_cooler_on; }

 private:
  uint16_t m_version = 0;
  uint16_t m_receiver = 0;  // register 0x6F00 at start-up; 0: no position receiver
  bool m_cooler_on = false;
};

}  // namespace ostrel
