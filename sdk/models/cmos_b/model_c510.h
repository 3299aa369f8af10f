// Cameras C510 (USB 2 twin D510) and 3510 (twin 4510, third ids 0x3511 / 0x4511) on the
// CCmos base: the 5.1 MP sensor with 8-bit register addresses and 16-bit values (window
// size 0x03/0x04, blanks 0x05/0x06, exposure 0x08/0x09, restart 0x0B, reset 0x0D, clock
// 0x10-0x12, reduction 0x22/0x23, colour gains 0x2B-0x2E), read out as a fixed 2560-wide
// window: the base's region operations stay, the pipeline cuts the region. Three
// resolutions, 2560 x 1922 and 1280 x 960 / 640 x 480 binned or skipped by the bin/skip
// mode. Line lengths and horizontal blanks differ between the USB 3 record and its USB 2
// twin. No chip id. Firmware from revision 3 sends one byte after every frame.
//
// One class over the two rows: C510 writes its window as one list and ends the start at
// any failure; 3510 writes register by register, ends the start only at the first reset
// write, the clock list and 0x20, and skips 0x0A for ids 0x3511 and 0x4511.
//
// Not a row of CModel1187: a fixed window of the resolution (the pipeline cuts the region)
// and a line length fixed by index, bin/skip mode and record.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// trailing-byte flag is set by the start and read by the grab thread: a relaxed atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/sensor_bases/ccmos.h"
#include "models/frame/hw_list.h"
#include "models/frame/pl_usb.h"

namespace ostrel::models::cmos_b {

struct RowC510 {
  std::string_view label;
  bool window_as_list = true;   // the window in one list (else register by register)
  bool start_strict = true;     // every start write ends the start at its failure
  uint16_t skip_0a_pids[2] = {};  // product ids that leave 0x0A alone
};
const RowC510& RowCModelC510();  // records 1102, 1103
const RowC510& RowCModel3510();  // records 1157, 1158

// ---- Arithmetic -------------------------------------------------------------------------

// The line length in pixel clocks at resolution `index` (above 2: as 0) and bin/skip mode.
uint32_t LineLengthC510(uint8_t index, bool skip, bool usb3);
// Lines of `time_us` at speed `level` and line length `line`: (t x clk + L / 2) / L; 0 when
// L is 0 or the quotient passes 32 bits (1 h at 96 MHz over the shortest line, 1840, is
// 1.9e8 lines: the records' exposure ranges stay far below), and its two rows 0x08/0x09.
uint32_t LinesC510(uint32_t time_us, uint16_t level, uint32_t line);
HwList ExposureListC510(uint32_t lines);
// The window rows of `index` (0x04, 0x03, 0x22, 0x23, 0x05; above 2 none) and 0x06 = 34.
HwList WindowListC510(uint8_t index, bool skip, bool usb3);

// ---- Driver -------------------------------------------------------------------------------

class CModelC510 : public CCmos, public PlUsb<CModelC510> {
 public:
  CModelC510(const RowC510& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModelC510() override;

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
  // The sensor reads its fixed window: the whole frame of the resolution, which the
  // pipeline cuts the region from.
  RoiRect AlignRoi(const RoiRect& rect) override;

  // ---- Model routines ----------------------------------------------------------------
  HRESULT ExposureToLines(uint32_t time, uint16_t level);
  void SetReadoutWindow();

  bool trailing_byte() const { return m_trailing.load(std::memory_order_relaxed); }
  uint8_t index() const { return uint8_t(m_resolution_link); }
  bool usb3() const { return (ModelFlags() & 0x40) != 0; }
  const RowC510& row() const { return m_row; }

 private:
  HRESULT Write(const HwList& rows, bool stop_at_failure);
  bool Skip0A() const;

  const RowC510& m_row;
  int m_resolution_link = 0;
  std::atomic<bool> m_trailing{false};
};

// One class over both rows.
using CModel3510 = CModelC510;

}  // namespace ostrel::models::cmos_b
