// The 14 MP USB 2 cameras with the 0x2Exx sensor on the CCmos base: A014, F014 and FC15,
// one class over their rows. The sensor has 16-bit registers and values (window
// 0x0344-0x034E, read mode 0x3040, frame length 0x300A, line length 0x300C, exposure
// lines 0x3012, colour gains 0x3056-0x305C under the group hold 0x0104, stream 0x0100,
// reset 0x0103); frames of width x height bytes come on bulk IN pipe 2.
//
// A014 and F014 read 4096 x 3288 and its 2x and 4x reductions, binned or skipped, at six
// speed levels, on either of two boards the camera reports at open (request 0x2E): the
// second board has its own interface set-up, reads four more columns, keeps one exposure
// clock factor for every level and drops the first of the two frames a still reads. The
// two differ in the exposure's rounding and in what a failing clock row on the second
// board does. FC15 reads eight centred crops at two speed levels, always with the
// second board's set-up, and has no still or bin/skip choice.
//
// Not a row of CModelC014 (same sensor, USB 3): the board is asked by request 0x2E, not
// told by the product id; no FPGA window or version; FC15's centred crops.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The line length is written by the speed (pipeline thread) and read by the exposure
// (pipeline thread); the board flag is written once at open and read by the grab
// thread's frame plan: relaxed atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/sensor_bases/ccmos.h"
#include "models/frame/hw_list.h"
#include "models/frame/pl_usb.h"

namespace ostrel::models::cmos_b {

enum class RoundingA014 : uint8_t {
  kNearest,    // (t x M + LL / 2) / LL in 64-bit integers
  kTruncated,  // trunc(t x M / LL) in doubles
};

// A centred crop of FC15: the sensor window before the raise of x end by 4, its
// reduction k (1, 3, 7), the frame length and the mode request's value.
struct CropA014 {
  uint16_t x_start, x_end, y_start, y_end;
  uint8_t k;
  uint16_t frame_length;
  uint8_t mode;
};

struct RowA014 {
  std::string_view label;
  RoundingA014 rounding = RoundingA014::kNearest;
  // The board is the camera's answer at open; else the second board's set-up always.
  bool reads_board = true;
  // On the second board a failing clock row ends only the clock table (F014).
  bool second_clock_failure_goes_on = false;
  // FC15: the crops by resolution index, its clock factor and its line lengths by speed
  // level (empty: the reduction window, the level table and the board's factor).
  std::span<const CropA014> crops{};
  uint32_t clock_factor = 0;
  std::span<const uint16_t> line_lengths{};
};
const RowA014& RowCModelA014();  // record 1096
const RowA014& RowCModelF014();  // record 1121
const RowA014& RowCModelFC15();  // record 1097

// ---- Arithmetic -------------------------------------------------------------------------

// Pixel clocks per microsecond of the exposure (M): 36 on the second board, 60, 84, 84, 96,
// 96, 96 by level on the first (96 above level 5).
uint32_t ClockFactorA014(bool second_board, uint16_t level);
// The exposure lines of `time_us`; 0 when `line` is 0 or the count passes 32 bits.
uint32_t LinesA014(uint32_t time_us, uint32_t factor, uint32_t line, RoundingA014 rounding);
// What 0x3012 holds: the lines, saturated at 65535 (only the first board's level 5 at the
// 4x reduction passes 16 bits, from about 1.91 s).
uint16_t ExposureRegisterA014(uint32_t lines);
// The line length 0x300C of a level and index; the second board doubles it when binning
// at index 1 or 2. Other levels and indexes take 4500.
uint32_t LineLengthA014(bool second_board, uint16_t level, uint8_t index, bool binning);
// The first board's clock multiplier 0x0306 of a level (128 above level 5).
uint16_t ClockMultiplierA014(uint16_t level);
// FC15's line length of a level from the row's list (4500 past it).
uint32_t CropLineLengthA014(const RowA014& row, uint16_t level);

// The sensor window of A014 and F014 at an index: the area read, output size, frame
// length and read mode (with 0x3016 on the first board).
struct WindowA014 {
  uint16_t x_start, x_end, y_start, y_end, width, height, frame_length, read_mode;
  uint16_t subsampling;  // 0x3016 on the first board: 0x0212 binning at index 1 or 2, else 0x0111
};
// `width` x `height` is the resolution's, for an index past 2 (read from the origin).
WindowA014 WindowOfA014(bool second_board, uint8_t index, bool binning, uint16_t width, uint16_t height);
// The six gain pairs: green, blue (x 1.515), red (x 1.56), green under the group hold.
HwList GainListA014(uint16_t gain_percent);
// FC15's window list of 13 pairs for a crop.
HwList CropListA014(const CropA014& crop, uint16_t width, uint16_t height);

// ---- Driver -------------------------------------------------------------------------------

class CModelA014 : public CCmos, public PlUsb<CModelA014> {
 public:
  CModelA014(const RowA014& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModelA014() override;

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

  // ---- Model routines ----------------------------------------------------------------
  HRESULT WriteExposure(uint32_t time, uint16_t level);
  HRESULT SetReadoutWindow();

  // The second board: the camera's answer at open, or the row's fixed set-up.
  bool second_board() const { return !m_row.reads_board || m_board.load(std::memory_order_relaxed); }
  uint32_t line_length() const { return m_line.load(std::memory_order_relaxed); }
  uint8_t index() const { return uint8_t(m_resolution_link); }
  const RowA014& row() const { return m_row; }

 private:
  HRESULT InitSensor();
  HRESULT WriteSetUp();
  bool Binning() const { return m_skip.load(std::memory_order_relaxed) == 0; }

  const RowA014& m_row;
  int m_resolution_link = 0;
  std::atomic<uint32_t> m_line{4500};
  std::atomic<bool> m_board{false};
};

using CModelF014 = CModelA014;
using CModelFC15 = CModelA014;

}  // namespace ostrel::models::cmos_b
