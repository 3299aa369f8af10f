// Cameras 1187 and F510 on the CCmos base: the 5.1 MP sensor with 8-bit register
// addresses and 16-bit values (window 0x01-0x04, blanks 0x05/0x06, exposure 0x08/0x09,
// restart 0x0B, reset 0x0D, clock 0x10-0x12, reduction 0x22/0x23, colour gains 0x2B-0x2E),
// the same sensor as cameras C510 and 120F. Three resolutions: 2592 x 1944 and 1280 x 960 /
// 640 x 480 binned or skipped by the bin/skip mode. The sensor reads the region itself.
// The line length is twice the horizontal blank plus the window width; both follow the
// window. No chip id. Firmware from revision 3 sends one byte after every frame.
//
// One class over the two rows: they differ in their clock tables, blanks, the open (F510
// selects the interface as well), 1187's EEPROM request codes and F510's vertical blank.
//
// Not a row of CModelC510 (same sensor and base): the sensor reads the region itself, so
// window, blanks and line length follow the region.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// blank and window width are written by the window and region (the grab thread while
// streaming) and read by the exposure (the pipeline thread): relaxed atomics, as is the
// trailing-byte flag the grab thread reads.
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

// The clock of a speed level: 12 x multiplier / divider MHz.
struct Clock1187 {
  uint16_t multiplier;
  uint16_t divider;
};

// The window of a resolution index by the bin/skip mode: {binned, skipped}.
struct Window1187 {
  uint16_t blank[2];
};

struct Row1187 {
  std::string_view label;
  const OpenForm* open = nullptr;
  // By index 0-2, each by speed level 0-6: the exposure's pixel clock and the sensor clock.
  std::span<const uint8_t, 7> clock_mhz[3];
  std::span<const Clock1187, 7> clock[3];
  Window1187 window[3] = {};        // horizontal blanks by index
  uint16_t roi_blank_index0 = 0;    // 0x05 of a region at index 0 (0: the table's)
  bool roi_blank_stored = false;    // a region writes the stored blank (else the table's)
  bool vblank_48 = false;           // the window and region write 0x06 = 48 too
  uint8_t eeprom_write = 0;         // EEPROM request codes; 0: the base's
  uint8_t eeprom_read = 0;
};
const Row1187& RowCModel1187();  // record 1054
const Row1187& RowCModelF510();  // record 1117

// ---- Arithmetic -------------------------------------------------------------------------

inline constexpr uint8_t kFirstRow1187[3] = {54, 66, 66};
inline constexpr uint8_t kFirstColumn1187[3] = {16, 32, 32};
inline constexpr uint8_t kScale1187[3] = {1, 2, 4};

// The reduction 0x22/0x23 of `index` (0: none; 0x11 / 0x33 binned, 0x01 / 0x03 skipped).
uint16_t Reduction1187(uint8_t index, bool skip);
// Lines of `time_us` at pixel clock `clk_mhz` over line length `line`: (t x clk + L / 2) / L;
// 0 when L is 0 or the quotient passes 32 bits (2 s, the records' longest exposure, at
// 84 MHz over the shortest line, 1840, is 91305 lines: far below).
uint32_t Lines1187(uint32_t time_us, uint32_t clk_mhz, uint32_t line);
// The clock list of `clock`: 0x10 = 0x51, 0x11 = M x 256 + 1, 0x12 = D - 1, 30 ms, 0x10 = 0x53.
std::array<uint16_t, 10> ClockList1187(const Clock1187& clock);
// The colour gains 0x2B-0x2E of `percent` (below 100 % counts as 100 %): codes halved from
// 64 to 119, unity outside.
std::array<uint16_t, 8> Gain1187Of(uint16_t percent);
// The window rows of `w` x `h` at (x, y) in output pixels at `index`: 0x01-0x04, the
// reduction, 0x05 = `blank`, and 0x06 = 48 where the row says.
HwList WindowList1187(const Row1187& row, uint8_t index, bool skip, uint16_t blank, uint16_t x, uint16_t y,
                      uint16_t w, uint16_t h);

// ---- Driver -------------------------------------------------------------------------------

class CModel1187 : public CCmos, public PlUsb<CModel1187> {
 public:
  CModel1187(const Row1187& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1187() override;

  // ---- What PlUsb takes from the sensor class ----------------------------------------
  HRESULT OpenDevice();
  FrameReadPlan FrameRead();

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- Cam and CUsb slots ------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT SetBinSkipMode(int32_t mode) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  uint8_t GetEepromWriteRequest() const override;
  uint8_t GetEepromReadRequest() const override;

  // ---- Model routines ----------------------------------------------------------------
  HRESULT ExposureToLines(uint32_t time, uint16_t level);
  void SetReadoutWindow();
  // The region's rows (all zero: the whole frame); above index 2 nothing is written.
  HRESULT ApplyRoi(const RoiRect& rect);

  bool trailing_byte() const { return m_trailing.load(std::memory_order_relaxed); }
  uint8_t index() const { return uint8_t(m_resolution_link); }
  uint16_t blank() const { return m_blank.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_width.load(std::memory_order_relaxed); }
  uint32_t line_length() const { return 2u * blank() + window_width(); }
  const Row1187& row() const { return m_row; }

 private:
  bool Skipping() const { return m_skip.load(std::memory_order_relaxed) != 0; }
  uint8_t Capped() const { return index() < 3 ? index() : 0; }

  const Row1187& m_row;
  int m_resolution_link = 0;
  std::atomic<uint16_t> m_blank{0};
  std::atomic<uint32_t> m_window_width{0};
  std::atomic<bool> m_trailing{false};
};

// One class over both rows.
using CModelF510 = CModel1187;

}  // namespace ostrel::models::cmos_b
