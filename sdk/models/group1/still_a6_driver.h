// Row A6 of family A: a sensor with its own timing in three readouts (full, 2x and 3x
// binned), mirrored columns, no conversion gain, black level or temperature, and the
// camera-side image processor set up at start. Built on StillReadoutDriver.
//
// Not a row of StillA5Driver: another register map, the negative-gain quotient instead
// of A5's 0.3 dB steps, and a window formula by readout (still_a5_driver.h says more).
#pragma once

#include "models/group1/still_a5_driver.h"

namespace ostrel {

extern const SonyCmosRow kRowA6;

// A6's line length of a speed level at readout `index`.
uint32_t LineLengthA6(uint16_t level, bool usb3, uint8_t index, bool high_depth);
// A6's window list (20 triples) for a w x h window at sensor column x, row y.
HwList WindowListA6(uint8_t index, uint32_t width, uint32_t height, uint32_t x, uint32_t y);

class StillA6Driver : public StillReadoutDriver {
 public:
  StillA6Driver(const SonyCmosRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);

  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();

  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetBlackLevel(int32_t level) override { return Cam::SetBlackLevel(level); }

 protected:
  void WriteMode(uint8_t resolution) override;
  std::span<const uint16_t> StopPairs() const override;
  std::span<const uint16_t> StartPairs() const override;

 private:
  void WriteWindowA6(uint32_t width, uint32_t height, uint32_t x, uint32_t y);
};

}  // namespace ostrel
