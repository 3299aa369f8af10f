// CM2904: the cooled 6224 x 4168 monochrome camera whose FPGA bridges every sensor
// register (bridge register 0x1000 + page carries (register << 8) | data), with full,
// 2 x 2 and 3 x 3 readouts, the bandwidth-driven line length, an exposure timer in I/O
// ticks, a long-exposure trigger set-up from 5 s on, an exposure sequencer, the frame
// memory and the I/O block's trigger logic.
//
// Exposure, gain, frame timing, window and sequencer entries are free functions
// answering register lists; the mode tables are data.
//
// Not a row of one class with CM2905 (bridged_driver.h serves what the two share): the
// line here follows the bandwidth percentage over a base line, the frame follows the
// frame-rate control with a minimum of the window + 56 lines and gives the frame-rate
// bounds, and the camera has the long-exposure set-up with its doubled trigger count
// and a still switch in standby; CM2905 computes none of these.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The line length and minimum frame length are relaxed atomics (auto exposure runs the
// exposure on the pipeline thread).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/pl_usb.h"
#include "models/group3/bridged_driver.h"
#include "models/group3/cm2904_arithmetic.h"

namespace ostrel::models::group3 {

// ---- Row -----------------------------------------------------------------------------

struct Cm2904Row {
  FrameRow frame;
};
extern const Cm2904Row kCM2904;

// ---- Driver --------------------------------------------------------------------------

// The tables of the three modes.
extern const BridgedModeTables kCm2904ModeTables;

class Cm2904Driver : public BridgedDriver<Cm2904Driver>, public PlUsb<Cm2904Driver> {
 public:
  Cm2904Driver(const Cm2904Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~Cm2904Driver() override;

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t flag);

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  using BridgedDriver<Cm2904Driver>::AlignRoi;  // the bridged boards' alignment
  HRESULT SetHeat(int32_t level) override;
  HRESULT SetTecEnable(int32_t on) override;
  using BridgedDriver<Cm2904Driver>::SetTECTarget;  // the cooler's, not the pipeline's of that name
  HRESULT SetFanSpeed(int32_t speed) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT SetLowNoiseInternal(int32_t on) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetBurstCount(uint16_t count) override;

  // What tests read back.
  uint32_t min_frame() const { return m_min_frame.load(std::memory_order_relaxed); }
  bool long_exposure() const { return m_long_exposure != 0; }

 private:
  friend class BridgedDriver<Cm2904Driver>;
  static constexpr uint16_t kVersionRegister = 0xFEFF;
  uint8_t SoftwareModeSource() const { return kSoftwareSource; }
  // The count, twice less one in the long-exposure set-up.
  HRESULT WriteTriggerCount(uint16_t count);
  // Leaving trigger mode ends the long-exposure set-up with a short exposure and a pulse.
  void LeaveTriggerSetUp();
  Cm2904ExposureInputs Inputs() const;
  static constexpr BridgedMode kModes[] = {{6224, 4168}, {3104, 2084}, {2064, 1386}};
  static constexpr const BridgedModeTables& kModeTables = kCm2904ModeTables;
  void SetSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT SetFrameTiming3(uint32_t bandwidth, bool reapply);
  HRESULT SwitchLongExposure(uint32_t time);
  HRESULT WriteTriggerFrames();
  bool Deep() { return PlbIsHighDepth(); }

  std::atomic<uint32_t> m_min_frame{4224};
  uint32_t m_base_line = 1200;
  uint8_t m_long_exposure = 0;
};

}  // namespace ostrel::models::group3
