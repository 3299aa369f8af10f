// Camera 122B (USB 2 twin 0x122C): a monochrome 2048 x 2046 sensor, binned 2 x 2 to
// 1024 x 1022 at resolution index 1, behind an FPGA that exposes the sensor as plain
// registers (chip id 0x1200 at 0xFF00, 3000 ms, no version word at open). The FPGA
// trains its data link to the sensor at every start (0x7000 starts an attempt, 0x7E00
// reports 1 on the way and 3 when trained), counts exposure in sensor lines of 560
// ticks at 50 ticks a microsecond, and takes the readout pace from a speed level (no
// bandwidth, frame rate or sequencer). It adds a global-reset shutter, a conversion gain
// and its own frame-memory flush at 0xE800.
//
// Arithmetic as free functions answering register lists; start, training, trigger and
// flush run on the frame's step interpreter. Device answers are outside input: a link
// that never reaches state 3 within ten attempts ends the start with 0x8007001F and the
// time-out line; a gain below 100 % is taken as 100 % (the law's negative steps would
// otherwise give the highest gain); the flush releases 0xE800 on every way out; every
// sequence that halts the stream (bLegacyInit(0)) starts it again on every exit.
//
// Not a row of CPid133B (the same 560-tick lines, speed levels and global reset behind the
// series' controller): its FPGA shows the sensor as plain registers with its own training
// (0x7000 / 0x7E00) and flush (0xE800) outside CIoSeries' maps, and reads no version word.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// window size is read by the exposure and speed paths, which may run on the pipeline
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

inline constexpr double kTicks122B = 50.0;
inline constexpr uint32_t kLineTicks122B = 560;  // FPGA ticks per sensor line (11.2 us)
inline constexpr uint32_t kWidth122B = 2048;
inline constexpr uint32_t kHeight122B = 2046;
inline constexpr uint16_t kTrainingAttempts122B = 10;

const FrameRow& FrameRowCPid122B();  // records 938-939

// ---- Exposure, gain ----------------------------------------------------------------------

struct Exposure122B {
  uint32_t lines = 0;  // L = (t x 50 + 280) / 560, the nearest whole line
  uint32_t ticks = 0;  // T = trunc(t x K), saturated at 32 bits
  friend bool operator==(const Exposure122B&, const Exposure122B&) = default;
};
Exposure122B ExposureOf122B(uint32_t time_us, double ticks_per_us = kTicks122B);
// The four pairs: lines at 0x7C00 / 0x7600, ticks at 0xEC05 / 0xEC06 (high word first).
HwList ExposureList122B(const Exposure122B& e);

// The four sensor words in the order they are written: 0x104B, 0x104A, 0x1049, 0x1047, by
// the half-unity step b = (3g / 2 - 100) / 50 of the gain (at least 100 %); conversion gain
// 2 replaces the first three.
HwList GainList122B(uint32_t gain_percent, uint8_t conversion_gain);

// ---- Speed, packing, window, region --------------------------------------------------------

// The readout wait 0x7800 of a speed level (past 3 as 3) by record, resolution and depth.
uint16_t ReadoutWait122B(uint16_t level, bool usb3, uint8_t resolution, bool deep);
// The readout time of a window of `height` rows: trunc((height + 1) x 28000 / K); a K of
// 0 counts nothing.
uint32_t ReadoutTicks122B(uint32_t height, double ticks_per_us = kTicks122B);
// The window's six pairs in their order (0xA800, 0xA400, 0xA600, 0xA200, 0x8000, 0x6200),
// each value doubled when binned (the FPGA counts unbinned pixels).
HwList WindowList122B(uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool binned);
// Edges on 16 columns and even rows; at index 0 at least 32 x 32, at index 1 (binned) at
// least 16 x 16; all zero the whole readout of the index.
RoiRect AlignRoi122B(const RoiRect& rect, uint8_t resolution);
// The readout of a resolution index (0 whole, 1 binned; others as 1).
struct Readout122B {
  uint32_t width = 0, height = 0;
};
Readout122B ReadoutOf122B(uint8_t resolution);

// ---- Driver -------------------------------------------------------------------------------

class CPid122B : public uncooled_a::UncooledModel<CPid122B>, public CIoUsb, public StepHooks {
 public:
  CPid122B(const FrameRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CPid122B() override;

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
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT DdrFlush() override;
  HRESULT SetGlobalReset(int32_t on) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;
  void WriteRoiRegisters(const RoiRect& rect) override;

  // ---- What the anatomy calls --------------------------------------------------------
  // Depth, link training, the window of the resolution, binning, shutter and conversion
  // gain, 0xEE00 = 1, a trigger mode entered again. Only the depth and the training answer.
  HRESULT InitSensor();
  // The frame row's stop form.
  void ShutdownCamera();

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  // ---- Model routines -----------------------------------------------------------------
  // Stored, written (the first failure ends the binned form's writes), then the speed
  // and exposure again; nothing answered.
  void WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // The line packing of a w x h window; the last write answers.
  HRESULT WriteLinePacking(uint32_t w, uint32_t h);
  HRESULT SetSensorTrigger(bool on);

  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint8_t resolution() const { return uint8_t(m_resolution_link); }

 private:
  std::atomic<uint32_t> m_window_w{kWidth122B};
  std::atomic<uint32_t> m_window_h{kHeight122B};
};

}  // namespace ostrel::models::uncooled_f
