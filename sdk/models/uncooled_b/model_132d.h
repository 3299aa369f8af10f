// CModel132D: the 1280 x 1024 uncooled camera on the I/O-line series' controller (chip id
// 0x1200 at 0xFF00, version word 0xFE00) with two readouts (full frame and 2 x 2 binned
// 640 x 512), four speeds and the I/O lines. Unlike the 2048 x 2048 members it keeps the
// frame length in the FPGA (0x4000 / 0x6000) against a line length it sets per speed
// (0x8000), counts trigger frames at 0x0A00, paces the frame memory at 0x5000 (0 in a
// trigger mode and for real-time frames) and sharpens on the camera (0x4200). The
// series' bodies serve where the operation is the same: sample depth, frame-memory
// flush, sequencer switch, soft restart, monitor value, denoise weights and stop.
//
// Threads: as CIoSeries; the line length and the readout height are relaxed atomics,
// read once per exposure.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "models/frame/hw_list.h"
#include "models/frame/roi_align.h"
#include "models/common/io_series.h"

namespace ostrel::models::uncooled_b {

extern const SeriesRow kCModel132D;

inline constexpr uint32_t kWidth132D = 1280;
inline constexpr uint32_t kHeight132D = 1024;
inline constexpr uint32_t kSensorSet132D = 235;  // pairs of the sensor's start-up set

// ---- Arithmetic -----------------------------------------------------------------------

// Exposure lines E = t x clock / L + 0.5 (0 for L 0, saturated at 32 bits), the frame length
// F and the shutter S of readout height R: F = R + 31 + ((1024 - R) mod 3) on 32 bits;
// shorter exposures count back S = F - E, longer ones stretch F = E + 2 (at most
// 0x0FFFFFFF) with S 0.
struct Exposure132D {
  uint32_t lines = 0, frame = 0, shutter = 0;
  friend bool operator==(const Exposure132D&, const Exposure132D&) = default;
};
Exposure132D ExposureOf132D(uint32_t time_us, double clock, uint32_t line_length,
                            uint32_t readout_height);
// The sensor's shutter bytes 0x100B-0x100E and the FPGA frame length 0x4000 (high) /
// 0x6000 (low), in that order.
HwList ExposureList132D(const Exposure132D& e);
// A sequencer step of window height H: F = H + 30 below H + 28 lines, else as the
// exposure stretches it; 0xEC52 = step, 0xEC38 / 0xEC39 = S, 0xEC43 / 0xEC44 = F.
HwList StepExposureList132D(uint32_t step, uint32_t time_us, double clock, uint32_t line_length,
                            uint32_t window_height);

// The analogue gain codes A (0x111F) and B (0x1120): 40 / 4 at the HDR conversion gain,
// else v = lround((g - 50) x 0.04) with g floored to 100 %: A = max(v, 4), B = v
// bounded to 2..15.
struct Gain132D {
  uint16_t a = 0, b = 0;
  friend bool operator==(const Gain132D&, const Gain132D&) = default;
};
Gain132D GainOf132D(uint16_t gain_percent, bool hdr);

// The line length of a speed (past 3 as 3): one table on USB 3 and binned, by depth on
// USB 2 at full frame.
uint32_t LineLength132D(uint16_t speed, bool usb3, bool binned, bool deep);

// The window of w x h at (x, y) in the readout: the eight registers in their order.
HwList WindowList132D(uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool binned);

// Rows on 4, columns on 8 (top and left down, bottom and right up), at least 128 x 32
// grown away from the nearer edge; all zero the whole frame of `width` x `height`.
RoiRect AlignRoi132D(const RoiRect& rect, uint32_t width, uint32_t height);

// The board temperature in tenths of a degree of the raw 0x0988 (low) / 0x0989 (high)
// answers.
int16_t Temperature132D(uint16_t low, uint16_t high);

// ---- Driver ----------------------------------------------------------------------------

class CModel132D : public CIoSeries {
 public:
  CModel132D(const SeriesRow& row, const ModelRecord* model, Implcfg* config,
             const std::string& path);
  ~CModel132D() override;

  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  // Run when a stream starts: in a trigger mode re-armed; then the flush, answered.
  HRESULT StartSensor() override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  // 0xAE00 = the conversion gain, then the gain again, whose result is answered.
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetRealtime(uint8_t mode) override;
  // 0x4200 = strength / 3; strengths outside 0..500 are refused.
  HRESULT SetSharpen(int32_t strength) override;
  // The series' 28 weights and the coefficient routine's control value at 0xF800.
  HRESULT SetDenoise(uint8_t strength) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  // Depth, window, readout mode, conversion gain, the sensor set, the free-running
  // frames, the init command, 0xEE00 = 1 (answered).
  HRESULT InitSensor() override;
  // Stored and written, the speed again (forced) and the flush, whose result it keeps.
  void SetWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y) override;
  HRESULT WriteWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y);
  // The frame-memory ring of w x h and the transfer blocks; the last write's result.
  HRESULT SetTransferBlocks132D(uint16_t w, uint16_t h);

  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t readout_height() const { return m_readout_height.load(std::memory_order_relaxed); }
  uint16_t pacing() const { return m_pacing; }
  uint32_t ModeWidth() const { return binned() ? kWidth132D / 2 : kWidth132D; }
  uint32_t ModeHeight() const { return binned() ? kHeight132D / 2 : kHeight132D; }

 private:
  // The trigger's re-arm: a short exposure, the frame count stopped and set to one, the
  // flush; the first failed request (the exposure's result is not looked at).
  HRESULT ArmTrigger();

  std::atomic<uint32_t> m_line_length{1600};
  std::atomic<uint32_t> m_readout_height{kHeight132D};
  uint16_t m_pacing = 0;
  bool m_realtime_on = false;  // frames taken as they come: the ring paces nothing
};

}  // namespace ostrel::models::uncooled_b
