// Row A2 of family A: a cooled camera whose sensor sits at I2C address 0x20 with the
// hold register 0x302B and five readout modes; inverse-gain codes, sensor-side line
// values, a hardware reset at start-up, and the version read on every call.
//
// Not a row of CooledA4Driver: its sensor at I2C address 0x20 behind the 0x302B hold
// with five readout modes and inverse-gain codes, and a frame ring sized by window,
// where A4's clock follows the FPGA version and its frames carry the receiver's block.
#pragma once

#include "models/common/cooled_sony_driver.h"

namespace ostrel {

extern const SonyCmosRow kRowA2;

// A2's line period of a speed level at readout `index`.
uint32_t LinePeriodA2(uint16_t level, bool usb3, uint8_t index, bool high_depth);
// A2's window list: 21 triples at indexes 0 to 2, the FPGA window only at 3 and 4.
HwList WindowListA2(uint8_t index, uint32_t width, uint32_t height, uint32_t x, uint32_t y);

class CooledA2Driver : public CooledSonyDriver {
 public:
  CooledA2Driver(const SonyCmosRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);

  HRESULT OpenDevice() override { return SonyCmosDriver::OpenDevice(); }
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();

  uint32_t GetCaps() override { return CUsb::GetCaps(); }
  HRESULT ReadFpgaVersion(uint16_t* version) override { return SonyCmosDriver::ReadFpgaVersion(version); }
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t mode) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT SetLedState(uint8_t index, uint16_t state, uint16_t period) override {
    return CUsb::SetLedState(index, state, period);
  }
  HRESULT SetTaillight(int32_t on) override { return Cam::SetTaillight(on); }

 private:
  void WriteWindowA2(uint32_t width, uint32_t height, uint32_t x, uint32_t y);
  // The frame ring for the current window, the depth kept.
  void ConfigDdrFrames5();
  // The readout's mode table and the window writer with the full frame.
  void SendModeTables(uint8_t resolution);
};

}  // namespace ostrel
