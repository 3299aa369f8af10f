// Cameras C850 (USB 2 twin D850) and 3850 (twin 4850) on the CCmos base: the 8.5 MP
// sensor with 16-bit registers and values, 3328 x 2548 and 1664 x 1272 binned or skipped
// by the bin/skip mode. The sensor owns the timing: exposure lines 0x3012 over the line
// length 0x300C, the frame length 0x300A in the window; speed changes the clock 0x0306.
// On a USB 2 record the window reads two (index 0) or four (index 1) rows more, which
// travel with each frame; firmware from revision 3 sends one byte after each frame. No
// chip id.
//
// One class over both rows: they differ only in whether the still switch waits before
// its stream-on when the window failed (C850 waits only after a written window).
//
// Not a row of CModelC014 (same timing registers): another sensor, no chip id, a USB 2
// window whose extra rows travel with the frame, no boards or FPGA generations.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// line-length fields are relaxed atomics (the pipeline thread's exposure reads them), as
// is the trailing-byte flag the grab thread reads.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/sensor_bases/ccmos.h"
#include "models/frame/hw_list.h"
#include "models/frame/pl_usb.h"

namespace ostrel::models::cmos_b {

struct RowC850 {
  std::string_view label;
  bool still_waits_always = false;  // the still switch's 30 ms before the stream-on even after a failed window
};
const RowC850& RowCModelC850();  // records 1106, 1107
const RowC850& RowCModel3850();  // records 1163, 1164

// ---- Arithmetic -------------------------------------------------------------------------

// A line count that fits the 16-bit exposure register and the line length it runs at:
// past 0xFFFF the count halves and the line length doubles (the exposure stays).
struct LinesC850 {
  uint32_t lines = 0;
  uint32_t line = 0;
  uint32_t halvings = 0;
  friend bool operator==(const LinesC850&, const LinesC850&) = default;
};
LinesC850 FitLinesC850(uint32_t lines, uint32_t line);

// The clock factor M of a speed level (levels above 3 run as 3).
uint32_t ClockFactorC850(uint16_t level);
// (t x M - 1010) / L, fitted to 16 bits. 0 lines at L = 0, for t x M below 1010 (an
// exposure under the sensor's least, which would wrap) and past 32 bits.
LinesC850 ExposureC850(uint32_t time_us, uint16_t level, uint32_t line);

// The line length of an index, mode and link (index 1: 2040 skipping and 3400 binning on
// USB 3, 4000 on USB 2; else 3470 on USB 3, 7800 on USB 2).
uint32_t LineLengthC850(uint8_t index, bool skip, bool usb3);

// The four colour gains (G, B, R, G) of `percent` by the sensor's coarse/fine code; B and
// R scaled by 1.15 and 1.58; below 100 % counts as 100 %.
std::array<uint16_t, 4> GainCodesC850(uint16_t percent);

// The 13-pair window list of an index and link (0x0104 hold first, release last);
// `width` x `height` is the resolution table's, read from the origin at an index the
// table has no row for.
struct WindowC850 {
  uint16_t x_start, x_end, y_start, y_end, out_w, out_h, read_mode, frame_length;
  friend bool operator==(const WindowC850&, const WindowC850&) = default;
};
WindowC850 WindowOfC850(uint8_t index, bool skip, bool usb3, uint32_t width, uint32_t height);
std::array<uint16_t, 26> WindowPairsC850(const WindowC850& w);

// The start-up table: 25 pairs (clock set-up in the first 9, analogue set-up after).
std::span<const uint16_t> StartTableC850();
// The 8-bit linear look-up table the constructor hands the pipeline.
std::span<const uint8_t, 256> LinearTableC850();

// ---- Driver -------------------------------------------------------------------------------

class CModelC850 : public CCmos, public PlUsb<CModelC850> {
 public:
  CModelC850(const RowC850& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModelC850() override;

  // ---- What PlUsb takes from the sensor class ----------------------------------------
  HRESULT OpenDevice();
  FrameReadPlan FrameRead();

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT SetBinSkipMode(int32_t mode) override;

  // ---- Model routines ----------------------------------------------------------------
  HRESULT WriteExposure(uint32_t time, uint16_t level);
  HRESULT SetLineLength();
  HRESULT SetReadoutWindow();

  uint32_t line_length() const { return m_line.load(std::memory_order_relaxed); }
  uint32_t written_line_length() const { return m_written.load(std::memory_order_relaxed); }
  bool trailing_byte() const { return m_trailing.load(std::memory_order_relaxed); }
  bool usb3() const;

 private:
  uint8_t Index() const { return uint8_t(m_resolution_link); }
  bool Skipping() const { return m_skip.load(std::memory_order_relaxed) != 0; }

  const RowC850& m_row;
  int m_resolution_link = 0;
  std::atomic<uint32_t> m_line{14880};
  std::atomic<uint32_t> m_written{14880};
  std::atomic<bool> m_trailing{false};
};

}  // namespace ostrel::models::cmos_b
