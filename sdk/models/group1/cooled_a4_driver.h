// Row A4 of family A: the shared sensor scheme with its own timing (FPGA version
// dependent clock, line period also in the sensor), a cooler with fan and heater, an
// LED and tail light, and an optional satellite position receiver whose block rides
// in a longer frame trailer. Built on SonyCmosDriver; the cooling controls are the
// shared bodies of cooler.h.
//
// Not a row of CooledA2Driver: its line clock and line time follow the FPGA version, its
// frame read and ring grow by the position receiver's block, and it sets the HDR K / B,
// where A2 writes its sensor-side line values over five readout modes.
#pragma once

#include "models/common/cooled_sony_driver.h"

namespace ostrel {

extern const SonyCmosRow kRowA4;

class CooledA4Driver : public CooledSonyDriver {
 public:
  CooledA4Driver(const SonyCmosRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);

  FrameReadPlan FrameRead() override;
  HRESULT StartCamera(uint8_t resolution);

  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetTriggerMode(uint8_t previous) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetHdrKb(uint16_t k, uint16_t b) override;
  HRESULT SetConversionGain(int32_t mode) override;
  uint32_t GetLineTime() override;

  uint16_t receiver() const { return m_receiver; }

 private:
  uint16_t m_receiver = 0;  // register 0x6F00 at start-up; 0: no position receiver
};

}  // namespace ostrel
