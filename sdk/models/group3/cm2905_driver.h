// CM2905: the cooled 9568 x 6380 monochrome camera, built as CM2904 (bridged sensor
// registers, exposure timer, sequencer, frame memory, the I/O block's trigger logic)
// but paced by three speed levels only: the frame is always the window height + 60
// lines, the line length follows the window width at full resolution, and every window
// change re-applies the speed level. No long-exposure set-up.
//
// Not a row of one class with CM2904 for that reason: the speed table scaled by the
// window width is another computation than CM2904's bandwidth and frame-rate pacing,
// and the two differ in their slots (speed level and cooler voltage here; bandwidth,
// frame-rate bounds, burst count and still switch there), their sensor start, depth,
// low-noise and conversion-gain paths and their cooler (paused, with its own heater
// step). What they share is bridged_driver.h.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The line length is a relaxed atomic (auto exposure runs the exposure on the pipeline
// thread).
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/pl_usb.h"
#include "models/group3/bridged_driver.h"
#include "models/group3/cm2904_arithmetic.h"

namespace ostrel::models::group3 {

// ---- Arithmetic ----------------------------------------------------------------------

// The exposure burst: CM2904's with the shutter at page 0 0x16/0x17, the frame of the
// window height + 60 and the span counted at full resolution only.
inline constexpr BridgedExposureForm kCm2905Exposure{
    .shutter_reg = 0x16, .frame_add = 60, .third_lines = 0, .even_third = false, .span_full_only = true};
// `in.window_height` is the window; the frame length is fixed by it.
Cm2904ExposureResult Cm2905Exposure(Cm2904ExposureInputs in, uint32_t time_us);

inline HwList Cm2905GainList(uint16_t percent) {
  return BridgedGainList(0x2E, 0x2D, 0x4D, percent, 0);
}
inline HwList Cm2905BlackLevelList(uint16_t level, bool deep) {
  return BridgedBlackLevelList(0x40, level, deep);
}

// The line length of speed level `level` (0, 1, 2 and up) for the window.
struct Cm2905SpeedInputs {
  bool usb3 = true;
  uint8_t resolution = 0;
  bool deep = false;
  bool low_noise = false;
  uint32_t window_width = 9568;
};
uint32_t Cm2905LineLength(const Cm2905SpeedInputs& in, uint16_t level);

// The sensor window of readout `resolution` (14 triples at full resolution, else 10).
HwList Cm2905WindowList(uint8_t resolution, uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool low_noise);

std::span<const HwTriple> Cm2905ModeTable(uint8_t resolution, bool deep, bool low_noise);
// The tables of the three modes.
extern const BridgedModeTables kCm2905ModeTables;

// ---- Row -----------------------------------------------------------------------------

struct Cm2905Row {
  FrameRow frame;
};
extern const Cm2905Row kCM2905;

// ---- Driver --------------------------------------------------------------------------

class Cm2905Driver : public BridgedDriver<Cm2905Driver>, public PlUsb<Cm2905Driver> {
 public:
  Cm2905Driver(const Cm2905Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~Cm2905Driver() override;

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  using BridgedDriver<Cm2905Driver>::AlignRoi;  // the bridged boards' alignment
  HRESULT SetHeat(int32_t level) override;
  HRESULT SetTecEnable(int32_t on) override;
  using BridgedDriver<Cm2905Driver>::SetTECTarget;  // the cooler's, not the pipeline's of that name
  HRESULT SetFanSpeed(int32_t speed) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetBlackLevel(int32_t level) override;
  int32_t GetTecVoltage() override;
  HRESULT SetLowNoiseInternal(int32_t on) override;

 private:
  friend class BridgedDriver<Cm2905Driver>;
  static constexpr uint16_t kVersionRegister = 0xFE00;
  uint8_t SoftwareModeSource() const { return m_trigger_source; }
  HRESULT WriteTriggerCount(uint16_t count) { return SetBurstCount(count); }
  void LeaveTriggerSetUp() {}
  Cm2904ExposureInputs Inputs() const;
  static constexpr BridgedMode kModes[] = {{9568, 6380}, {4784, 3190}, {3184, 2124}};
  static constexpr const BridgedModeTables& kModeTables = kCm2905ModeTables;
  void SetSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  bool Deep() { return PlbIsHighDepth(); }

  uint32_t m_window_x = 0;
  uint32_t m_window_y = 0;
};

}  // namespace ostrel::models::group3
