// Cameras A010 and F010 (10 MP), F800 (8 MP), F900 (9 MP) and 1188 (10 MP) on the CCmos
// base: one sensor with 16-bit registers (0x2C in the first byte of register 0x0000), three
// resolutions (full, and reduced two or four times each way, binned or skipped by the
// bin/skip mode) and six speed levels. The whole timing follows the readout window: the
// region writes window, frame length and line length for the index, level and mode, then
// the exposure again. A new level or mode only marks the region for rewriting.
//
// One class over the five rows: they differ in their window origins, line-length
// constants, open, gain code, exposure clock, clock table, soft reset and default window.
//
// Not a row of CModel1148 (16-bit registers, same base): the whole timing follows the
// region's readout window, and a new level or mode waits for the region write.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// line length is written by the region and the still window (the grab thread while
// streaming) and read by the exposure (the pipeline thread): a relaxed atomic.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/sensor_bases/ccmos.h"
#include "models/frame/hw_list.h"
#include "models/frame/open_form.h"
#include "models/frame/pl_usb.h"

namespace ostrel::models::cmos_b {

enum class GainCodeA010 : uint8_t {
  kRange,  // GainToRangeCode
  kCode,   // the coarse/fine code of the C2630 sensors' gain word
};

struct OriginA010 {
  uint16_t x;
  uint16_t y;
};

struct RowA010 {
  std::string_view label;
  const OpenForm* open = nullptr;
  OriginA010 origin[3] = {};            // window origin by index
  uint16_t line_constant[3][6] = {};    // c(index, level) of the line length
  GainCodeA010 gain = GainCodeA010::kRange;
  uint16_t clock_per_us = 96;           // exposure clocks per microsecond
  std::span<const uint16_t> clock{};    // the clock table, {register, value} words
  bool soft_reset = true;               // at start and stop
  uint16_t line_preset = 9000;
  uint16_t default_line[3] = {};        // the still window's line length by index
};
const RowA010& RowCModelA010();  // record 1095
const RowA010& RowCModelF010();  // record 1120
const RowA010& RowCModelF800();  // record 1118
const RowA010& RowCModelF900();  // record 1119
const RowA010& RowCModel1188();  // record 1047

// The 8-bit raw curve the pipeline maps samples through when its curve is on.
std::span<const uint8_t, 256> RawCurveA010();
// The clock table of the four 10 MP-class rows and 1188's, and the start table.
std::span<const uint16_t> ClockTableA010();
std::span<const uint16_t> ClockTable1188();
std::span<const uint16_t> StartTableA010();

// ---- Arithmetic -------------------------------------------------------------------------

// Lines of `time_us` at `clock_per_us` over line length `line`: (t x clk + L / 2) / L.
// 0 when L is 0; past 16 bits the count stays at 65535 (0x3012 holds 16 bits: a long
// exposure must not wrap into a short one).
uint16_t LinesA010(uint32_t time_us, uint32_t clock_per_us, uint16_t line);
// The line length the exposure counts in: doubled (16 bits) when binning below index 0.
uint16_t ExposureLineA010(uint16_t line, uint8_t index, bool skip);
// The four colour-gain rows 0x3056-0x305C of `percent` (below 100 % counts as 100 %),
// inside the grouped-parameter hold 0x0104.
std::array<uint16_t, 12> GainRowsA010(const RowA010& row, uint16_t percent);

// The window of `w` x `h` at (`left`, `top`) in output pixels at `index` (0-2).
struct WindowA010 {
  uint16_t x_start, x_end, y_start, y_end;
  uint16_t read_mode;   // 0x3040
  uint16_t mode_3016;
  uint16_t frame_length;
  uint16_t line_length;
};
WindowA010 WindowOfA010(const RowA010& row, uint8_t index, bool skip, uint16_t level, uint16_t left, uint16_t top,
                        uint16_t w, uint16_t h);
// The region's window list (0x0104 hold to 0x300A) of `win` and its size.
HwList WindowListA010(const WindowA010& win, uint16_t w, uint16_t h);

// ---- Driver -------------------------------------------------------------------------------

class CModelA010 : public CCmos, public PlUsb<CModelA010> {
 public:
  CModelA010(const RowA010& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModelA010() override;

  // ---- What PlUsb takes from the sensor class ----------------------------------------
  HRESULT OpenDevice();
  FrameReadPlan FrameRead();
  HRESULT SetSpeed(uint16_t speed, bool force) override;

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- Cam and CUsb slots ------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetBinSkipMode(int32_t mode) override;
  void WriteRoiRegisters(const RoiRect& rect) override;

  // ---- Model routines ----------------------------------------------------------------
  // The region's window, frame and line length (all zero: the whole frame); above index 2
  // nothing is written. Answers the exposure push.
  HRESULT ApplyRoi(const RoiRect& rect);
  // The still's full-frame window with the row's fixed line length.
  HRESULT SetDefaultWindow();

  uint8_t index() const { return uint8_t(m_resolution_link); }
  uint16_t line_length() const { return m_line.load(std::memory_order_relaxed); }
  const RowA010& row() const { return m_row; }

 private:
  bool Skipping() const { return m_skip.load(std::memory_order_relaxed) != 0; }
  HRESULT SoftReset();

  const RowA010& m_row;
  int m_resolution_link = 0;
  std::atomic<uint16_t> m_line{0};
};

// One class over the five rows.
using CModelF010 = CModelA010;
using CModelF800 = CModelA010;
using CModelF900 = CModelA010;
using CModel1188 = CModelA010;

}  // namespace ostrel::models::cmos_b
