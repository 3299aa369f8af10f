// The 720 x 540 sensor (chip id 0x287A) on the first cooled board without the I/O
// lines: the monochrome TB48. The sensor sits behind the camera's window (register
// 0x1000 + page, value address << 8 | data); its lines last L + 4 clocks of 50 MHz and
// the camera counts frames in 0x0A00 (0 stops, n frames, 0xFFFF runs). Besides the
// group's controls it sharpens and denoises in the camera.
//
// Not a row of CTb720Io (the same sensor on the board with the I/O block): lines of
// L + 4 clocks at 50 MHz and the frame count 0x0A00, pair lists, and the camera's
// sharpening and denoising, where that class counts lines of a 74.25 MHz clock from the
// precise frame rate, times the exposure in the I/O block and sends bulk pairs.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The exposure may run on the pipeline thread while the caller changes speed, window
// or depth: the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/common/cooled_b_model.h"
#include "models/common/group_b_board_controls.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_b {

struct Sensor720Row {
  FrameRow frame{};
  const BoardControlRow* board = nullptr;
};

extern const Sensor720Row kTB48;

inline constexpr double kLineClock720 = 50.0;  // sensor clocks per microsecond
inline constexpr uint32_t kWidth720 = 720;
inline constexpr uint32_t kHeight720 = 540;

// ---- Arithmetic -----------------------------------------------------------------------

// Sensor register page:address (page << 8 | address) = data through the camera's window.
HwList& Sensor720(HwList& list, uint16_t page_address, uint8_t data);

// The 19 start rows played one by one (camera register 0xFFFF: a sleep of value ms),
// ending in 2:0A = 0, operating, 30 ms and the stream enable 0xEE00 = 1.
const HwList& StartList720();

// The line length of `speed` (any other than 0 and 1: the fastest), doubled on USB 2 in
// high depth.
uint32_t LineLength720(uint16_t speed, bool deep, bool usb3);

struct Ring720 {
  uint16_t frames = 0;  // kept for the real-time switch
  HwList ring;          // 0xB600-0xBE00, one bulk request
  HwList packing;       // 0x5A00-0x5E00, one write each
};
// The frame ring of a w x h window (frame bytes + 4104, 512,000,000 bytes of memory) and
// the packing in 512-byte blocks and 8-byte units.
Ring720 ConfigDdrFrames720(uint32_t w, uint32_t h, bool deep, bool realtime);

struct Exposure720 {
  uint32_t lines = 0;    // g
  uint32_t frame = 0;    // V
  uint32_t shutter = 0;  // s
  HwList list;           // held shutter rows and the frame length, one bulk request
};
// g = t x 50 / (L + 4) + 0.5 (0 past 32 bits, at least 1); below H + 31 lines the frame
// is H + 46 with shutter V - g, else V = g + 15 (saturated) with shutter 15.
Exposure720 ExposureOf720(uint32_t time_us, uint32_t line_length, uint32_t window_height);

// log10(g / 100) x 200 truncated, the gain floored at 100 %.
uint16_t GainCode720(uint32_t gain_percent);
HwList GainList720(uint32_t gain_percent);

// The sharpening strength a as (a / 3) & 0xFF in 0x7800 and 0x4200.
HwList SharpenList720(int32_t strength);

// The 29 denoise rows of `strength`: the range and spatial tables' entries the camera
// takes and the control word last.
HwList DenoiseList720(uint8_t strength);

// The black level as the sensor's 12-bit offset: 4:55 (high nibble) first, then 4:54.
HwList BlackLevelList720(int32_t level, bool deep);

// Top and bottom on 2 rows, left and right on 8 columns, at least 128 x 32, all zero the
// whole frame.
RoiRect AlignRoi720(const RoiRect& rect);

// The sensor window (x, y, w + 16, h + 8) and the camera's 0xA200-0xA800.
HwList WindowList720(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// The sample depth rows, the sensor held in standby around them.
HwList DepthList720(bool deep);

// ---- Driver ----------------------------------------------------------------------------

class CTb720 : public CooledBModel<CTb720> {
 public:
  CTb720(const Sensor720Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTb720() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT SetSharpen(int32_t strength) override;
  HRESULT SetDenoise(uint8_t strength) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // ---- Family routines ------------------------------------------------------------------
  HRESULT SetWindow720(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT WriteDdrFrames720(uint32_t w, uint32_t h);

  // What tests read back.
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }

 private:
  std::atomic<uint32_t> m_line_length{160};
  std::atomic<uint32_t> m_window_w{kWidth720};
  std::atomic<uint32_t> m_window_h{kHeight720};
};

}  // namespace ostrel::models::cooled_b
