// The cooled family-A rows (A2, A3, A4) on the shared driver: the version word read at
// open, the tail-light bit from FPGA version 1056, and the cooling and device controls
// through the shared bodies of cooler.h. Rows with their own forms override them.
//
// Runs on it: CooledA3Driver (cooled_a3_driver.h) and group 1's CooledA2Driver and
// CooledA4Driver.
#pragma once

#include "models/common/sony_cmos_driver.h"

namespace ostrel {

class CooledSonyDriver : public SonyCmosDriver {
 public:
  struct Options {
    bool taillight_from_1056 = false;  // older FPGAs have no tail light (A3)
    bool legacy_cooler_value = false;  // legacy firmware reads the cooler value at 0x7200
  };
  CooledSonyDriver(const SonyCmosRow& row, const ModelRecord* model, Implcfg* config, const std::string& path,
                   Options options);

  HRESULT OpenDevice() override;
  uint32_t GetCaps() override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetHeat(int32_t level) override;
  HRESULT SetTecEnable(int32_t on) override;
  HRESULT SetTECTarget(int16_t target) override;
  HRESULT SetFanSpeed(int32_t speed) override;
  int32_t GetTecVoltage() override;
  HRESULT SetLedState(uint8_t index, uint16_t state, uint16_t period) override;
  HRESULT SetTaillight(int32_t on) override;

  bool cooler_on() const { return m_cooler_on; }
  uint16_t version() const { return m_version; }

 protected:
  uint16_t m_version = 0;
  bool m_cooler_on = false;

 private:
  Options m_options;
};

}  // namespace ostrel
