// The uncooled camera on the sibling of the 0x294A sensor, chip id 0x492A (Ua27, 8256 x
// 5616): the same sensor register map with four readout modes (full, 2 x 2, and two small
// modes), lines of L clocks at 19.872 per microsecond, the frame length kept by the camera
// (0x4000 / 0x5000), the frame count in 0x0A00 (0 stops, 0xFFFF runs), a hardware reset
// at every start, short sensor lists by request 0x26 and long ones by request 0xDA, and a
// 68-byte trailer whose tick count runs at 96.875 per microsecond. What it shares with the
// 0x294A camera (gain code, hold, line-length and window pairs, black level, prologue)
// are that camera's bodies over this sensor's rows.
//
// Not a row of CUa28 (common/chip_294a.h), whose bodies it calls over its own rows: the
// frame length is the camera's (0x4000 / 0x5000), not the sensor's 20 bits, a hardware
// reset opens every start and its long lists go by request 0xDA, not 0xDB.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed, window or
// depth: the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/common/chip_294a.h"
#include "models/common/uncooled_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::uncooled_a {

inline constexpr uint16_t kChipId492a = 0x492A;
inline constexpr uint8_t kModes492a = 4;
inline constexpr uint32_t kInitialLine492a = 430;
inline constexpr double kLineClock492a = 19.872;

struct Row492a {
  FrameRow frame{};
};

extern const Row492a kUa27;

// ---- Arithmetic -----------------------------------------------------------------------

// lines = trunc(t x 19.872 / L + 0.5) (0 past 32 bits and at L 0), at least 4, counted back
// from V0 = H + 172 (index 0), H / 2 + 100 (index 1) or 1200 with margin 12; V saturates at
// 32 bits.
ShutterTiming Exposure492a(uint32_t time_us, uint32_t line_length, uint8_t index, uint32_t window_h);
// The four sensor pairs of the shutter inside the hold.
HwList ShutterList492a(uint32_t shutter);

// The camera's line length by level (levels past 2 as 2), index and depth, x 12 on a record
// that is not a USB 3 record.
uint32_t LineLength492a(uint16_t level, bool usb3, uint8_t index, bool deep);
// The sensor's own line length: 2500 deep or 1320 at indices 1 and 3, else 0.
uint32_t SensorLine492a(uint8_t index, bool deep);

HwList SensorWindow492a(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y);
HwList CameraWindow492a(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// Columns on 8, rows on 4, at least 120 x 64; all zero the whole frame.
RoiRect AlignRoi492a(const RoiRect& rect, int32_t width, int32_t height);

// t x f(old) / f(new), f = 1.125 at index 0, else 3.885 with the conversion gain set and 1.
uint32_t StillExposure492a(uint32_t time_us, uint8_t from, uint8_t to, bool cg);

// The mode list of each index (201, 169, 178, 178 pairs).
std::span<const uint16_t> ModeList492a(uint8_t index);

// ---- Driver ----------------------------------------------------------------------------

class CUa27 : public UncooledModel<CUa27> {
 public:
  CUa27(const Row492a& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CUa27() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetRealtime(uint8_t mode) override;
  // The version word at 0xFEFF, read at each call.
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // The start sequence from the hardware reset; the first failing checked step is answered.
  HRESULT PowerUpSensor();
  void WriteReadoutMode();
  void WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  uint8_t index() const { return uint8_t(m_resolution_link); }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }

 private:
  const OstrelResolution& IndexSize() const;
  void WriteLinePacking();
  HRESULT SendRegBulk(std::span<const uint16_t> pairs);

  std::atomic<uint32_t> m_line_length{kInitialLine492a};
  std::atomic<uint32_t> m_window_w{8256};
  std::atomic<uint32_t> m_window_h{5616};
};

}  // namespace ostrel::models::uncooled_a
