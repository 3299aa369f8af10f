// The third revision of the 4128 x 2808 colour camera on the later board without the
// I/O block: TB25. The version word read at open picks the firmware generation: from
// 0x0303 on the camera paces the frames itself (frame length 0x4000 / 0x5000 in lines
// of 0x8000 ticks of its 20 MHz clock) and counts triggered frames at 0x0A00; before it
// the sensor keeps the timing (60 clocks a microsecond) and a trigger re-runs the
// start-up, as on TB34 and TB35 (family_4128.h, whose tables, window form, gain and
// region rule this class shares). The readout rate goes by bandwidth, with a precise
// frame-rate control.
//
// Not a row of CTb4128 (the same sensor and tables): the version word at open picks two
// firmware generations, the later one pacing frames in the camera and counting triggered
// frames at 0x0A00, and the readout rate goes by bandwidth with a precise frame rate,
// where CTb4128 has one generation, its sensor timing and speed levels.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The exposure may run on the pipeline thread while the caller changes bandwidth or
// window: the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "models/cooled_b/family_4128.h"

namespace ostrel::models::cooled_b {

extern const Sensor4128Row kTB25;

inline constexpr uint16_t kNewGeneration4128 = 0x0303;

// ---- Arithmetic -----------------------------------------------------------------------

struct Timing4128Rev3 {
  bool new_generation = false;
  uint32_t line_length = 0;
  uint32_t line_length_base = 0;
  uint32_t frame_length_base = 0;
  uint32_t precise = 0;
};
constexpr uint32_t ClockOf4128Rev3(bool new_generation) { return new_generation ? 20 : 60; }
constexpr uint64_t FrameRateConstant4128Rev3(bool new_generation) { return ClockOf4128Rev3(new_generation) * 10000000ull; }

// The bandwidth's line lengths: the base at 100 % by generation, link, mode and depth
// (doubled once more on USB 2 at high depth), and the line length of `percent` (0 and 1
// count as 2): even, between 2 and 0xFFFE.
uint32_t LineLengthBase4128Rev3(bool new_generation, uint8_t mode, bool deep, bool usb3);
uint32_t LineLength4128Rev3(uint32_t base, uint8_t percent);
// The base frame length: half the window and 100 in modes 0 and 1, else 1200.
uint32_t FrameLengthBase4128Rev3(uint8_t mode, uint32_t window_height);
// Frame-rate bounds in tenths of a frame per second; 0 while a divisor is 0.
uint32_t PreciseMax4128Rev3(const Timing4128Rev3& t);
uint32_t PreciseMin4128Rev3(const Timing4128Rev3& t);

struct Exposure4128Rev3 {
  uint32_t lines = 0;
  uint32_t frame = 0;       // V, or VMAX
  uint32_t shutter = 0;     // SHS
  uint32_t multiplier = 0;  // old generation: 0x3E7 while the frame length counts thousands
  HwList sensor{kTargetSensor20};
  bool camera_frame = false;  // new generation: the frame length goes to 0x4000 / 0x5000
};
// A line length of 0 counts one line; a precise value of 0 keeps the base frame length.
Exposure4128Rev3 ExposureOf4128Rev3(uint32_t time_us, const Timing4128Rev3& t);

// The settle time after the start-up.
uint32_t SettleMs4128Rev3(uint8_t mode, bool deep, bool usb3);

// ---- Driver ----------------------------------------------------------------------------

class CTb4128Rev3 : public CooledBModel<CTb4128Rev3> {
 public:
  CTb4128Rev3(const Sensor4128Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTb4128Rev3() override;

  // ---- What PlUsb takes from the sensor class ----------------------------------------
  std::span<const VersionedTrailer> Trailers() const { return m_row.trailer; }

  // ---- Handle operations -------------------------------------------------------------
  // Pipeline step 1, the start-up, and once it succeeded the fan level at 0x0C00.
  HRESULT StartCamera(uint8_t resolution);
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- Cam slots ---------------------------------------------------------------------
  int32_t ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t mode) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // ---- Family routines ------------------------------------------------------------------
  HRESULT WriteModeTable4128();
  HRESULT SetWindow4128(uint32_t w, uint32_t h, uint32_t c, uint32_t d);

  // What tests read back.
  bool NewGeneration() const { return m_version >= kNewGeneration4128; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t frame_length_base() const { return m_frame_length_base.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  bool trigger_init() const { return m_trigger_init != 0; }

 private:
  uint8_t Mode() const { return uint8_t(m_resolution); }
  Timing4128Rev3 Timing() const;
  void StopForTrigger();
  // The legacy stop, the start-up, the region size, the flush and the legacy start;
  // the first failure of the steps before the legacy start is answered.
  HRESULT Restart();

  const Sensor4128Row& m_row;
  std::atomic<uint32_t> m_line_length{2320};
  std::atomic<uint32_t> m_line_length_base{736};
  std::atomic<uint32_t> m_frame_length_base{1200};
  std::atomic<uint32_t> m_window_h{2808};
  uint8_t m_trigger_init = 0;
};

}  // namespace ostrel::models::cooled_b
