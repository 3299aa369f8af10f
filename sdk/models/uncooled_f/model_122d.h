// Camera 122D (USB 2 twin 0x122E): a monochrome 7904 x 5432 sensor behind an FPGA that
// exposes its controls as plain registers (chip id 0x0806 at 0xFF00, the capability byte,
// the version word at 0xFE00). The FPGA's link to the sensor is trained at every start
// (0x7400 = 0xFFFF, 0x7000 = 1, 10 ms, 0x7E00 reads 1 once trained), the exposure is
// counted in lines of the speed level's line length (clocks of 41.67 MHz, 12 / 500 us
// each) and the readout pace is a speed level instead of a bandwidth.
//
// Arithmetic as free functions answering register lists; start, training and trigger run
// on the frame's step interpreter. Device answers are outside input: a link that never
// reports 1 within five attempts ends the start with 0x8007001F and the time-out line; a
// line length of 0 counts no lines and no readout; every sequence that halts the stream
// (bLegacyInit(0)) starts it again on every exit.
//
// Not a row of CPid122B (the other link-trained camera, whose trailer, counted trigger
// and speed table form it shares): its own sensor, open and training (0x7400, five
// attempts), lines of the speed's length at 41.67 MHz, no global reset, conversion gain
// or flush of its own.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// line length and window size are read by the exposure, which may run on the pipeline
// thread: relaxed atomics, each read once.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "base/sensor/cio_usb.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/roi_align.h"
#include "models/frame/step_list.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_f {

inline constexpr double kTicks122D = 50.0;
inline constexpr double kLineClock122D = 41.67;  // MHz of the line length's clocks
inline constexpr uint32_t kWidth122D = 7904;
inline constexpr uint32_t kHeight122D = 5432;
inline constexpr uint16_t kTrainingAttempts122D = 5;

const FrameRow& FrameRowCPid122D();  // records 940-941

// ---- Exposure, gain -------------------------------------------------------------------------

struct ExposureInputs122D {
  uint32_t time_us = 0;
  uint32_t line_length = 0;  // H
  uint32_t window_height = 0;
  double ticks_per_us = kTicks122D;
};
struct Exposure122D {
  uint32_t lines = 0;    // L = (t x 500 + 6H) / 12H; 0 for H 0 or past 32 bits
  uint32_t ticks = 0;    // E = trunc(t x K)
  uint32_t readout = 0;  // R = trunc((h + 4) x H (32 bits) x K / 41.67)
  friend bool operator==(const Exposure122D&, const Exposure122D&) = default;
};
Exposure122D ExposureOf122D(const ExposureInputs122D& in);
// The six pairs: lines at 0x7C00 / 0x7600, ticks at 0xEC05 / 0xEC06, readout at 0xEC24 /
// 0xEC25 (high word first).
HwList ExposureList122D(const Exposure122D& e);

// The gain code: 4 below 230 %, one more at each of 230, 270, 300, 330, 370, 400, 430,
// 470, 500, 530, 570 and 600 % and above (the gain as 16 bits).
uint16_t GainCodeOf122D(uint32_t gain_percent);
// (0x1115, code x 4 + 1), (0x1116, code).
HwList GainList122D(uint32_t gain_percent);

// ---- Speed, window, region ---------------------------------------------------------------------

struct Speed122D {
  uint16_t line_length = 0;
  uint16_t wait = 0;  // 0x7800
  friend bool operator==(const Speed122D&, const Speed122D&) = default;
};
// The line length and readout wait of a speed level (past 3 as 3) by record and depth.
Speed122D SpeedOf122D(uint16_t level, bool usb3, bool deep);
// 0xA200 = w / 8, 0xA400 = h + 2, 0xA600 = x / 8, 0xA800 = y.
HwList WindowList122D(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// The group's grid (16 columns, 4 rows) with at least 32 x 32; all zero the whole sensor.
RoiRect AlignRoi122D(const RoiRect& rect);

// ---- Driver -------------------------------------------------------------------------------

class CPid122D : public uncooled_a::UncooledModel<CPid122D>, public CIoUsb, public StepHooks {
 public:
  CPid122D(const FrameRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CPid122D() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  void SetPixelFormat(uint8_t previous) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;

  // ---- What the anatomy calls --------------------------------------------------------
  // 0xE800 = 0, depth, link training, the sensor table, the window, 0xEE00 = 1, a trigger
  // mode entered again. The first write, training and table answer.
  HRESULT InitSensor();
  // The frame row's stop form: 0x8A00 pulsed, 1.1 s in all.
  void ShutdownCamera();

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  // ---- Model routines -----------------------------------------------------------------
  // Stored, written one by one (not looked at), then the speed and exposure again.
  void WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT WriteFrameGeometry(uint32_t w, uint32_t h);
  HRESULT SetSensorTrigger(bool on);

  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }

 private:
  std::atomic<uint32_t> m_line_length{910};
  std::atomic<uint32_t> m_window_w{kWidth122D};
  std::atomic<uint32_t> m_window_h{kHeight122D};
};

}  // namespace ostrel::models::uncooled_f
