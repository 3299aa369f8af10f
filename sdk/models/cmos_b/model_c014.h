// The 14 MP USB 3 cameras with the 0x2Exx sensor on the CCmos base: C014 (also CB14; USB 2
// twins D014, DB14), 3014 (3B14; 4014, 4B14) and 3BB4 (4BB4), one class over their rows. Three
// resolutions (4096 x 3286, and 2 x 2 or 4 x 4 binned or skipped by the bin/skip flag);
// the sensor owns the timing: exposure in lines at 0x3012, line length 0x300C by record,
// level, index, bin/skip and board. The second board (told by the opened product id)
// starts the sensor with another interface set-up and clock, reads four columns more and
// lets the FPGA remove them (FPGA 0x0000). 3014 reads its FPGA version at open on the
// second board: versions 0x0500-0x0FFF crop by the FPGA window (0xA200-0xA800, readout
// mode 0x2000) and end each frame with 52 bytes. 3BB4 always has the second board's
// geometry and reads its version, waits for exactly 0x2E01, has a start-up table of its
// own, changes speed by the sensor clock (0x0306) with the line length set by the
// resolution, and has its own gain code.
//
// Faults mended against the documented behaviour:
// - gains below 100 % count as 100 % (GainToCode2);
// - a line length of 0 exposes no line instead of dividing by it;
// - a sensor whose id never reads 0x2Exx ends the start after 3 s with 0x8007001F and
//   the time-out line, nothing written after it.
//
// Not a row of CModelA014 (same sensor, USB 2): the board is the product id's, 3014 crops
// by the newer FPGA's window, and 3BB4 changes speed by the sensor clock.
//
// Threads: not locked; the camera object serialises open, start, stop and settings;
// ReadFrame runs on the grab thread and reads only the FPGA version, set at open. The
// line-length fields are relaxed atomics: auto exposure runs on the pipeline thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/sensor_bases/ccmos.h"
#include "models/frame/hw_list.h"
#include "models/frame/pl_usb.h"

namespace ostrel::models::cmos_b {

struct RowC014 {
  std::string_view label;
  std::array<uint16_t, 2> second_board_pids{};  // the opened ids of the second board
  bool fpga_version = false;     // reads the FPGA version at open (second board)
  bool legacy_start = false;     // legacy step 3 before the start on the second board
  bool line_before_write = false;  // the speed stores its line length before writing it
  // The second board's geometry whatever the product id, the version read at every open,
  // only 0x2E01 accepted, and speed by the sensor clock (3BB4).
  bool clock_speed = false;
};

const RowC014& RowCModelC014();  // records 1110, 1111
const RowC014& RowCModel3014();  // 1167, 1168
const RowC014& RowCModel3BB4();  // 1169, 1170

inline constexpr uint16_t kChipIdC014 = 0x2E00;  // high byte only
inline constexpr uint16_t kChipId3BB4 = 0x2E01;  // exactly
inline constexpr uint32_t kStartLineC014 = 4500;

// ---- Arithmetic ------------------------------------------------------------------------

// An exposure in lines, the line length it runs at and the rows it writes.
struct ExposureC014 {
  uint32_t lines = 0;
  uint32_t line = 0;
  friend bool operator==(const ExposureC014&, const ExposureC014&) = default;
};
// lines = trunc((t x k - 1340) / LL), 0 when negative or at LL = 0; halved while above
// 0xFFFF with the line length doubled.
ExposureC014 ExposureOfC014(uint32_t time_us, bool second_board, uint32_t line);
// 3BB4: lines = (t x M - 1340) / LL in integers, M = 63, 90, 120, 150 by speed level (a
// level above 3 counts as 3), 0 at LL = 0 or t x M <= 1340; the same doubling.
ExposureC014 ExposureOf3BB4(uint32_t time_us, uint16_t level, uint32_t line);
// 0x300C = the line when it differs from `written`, then 0x3012 = lines.
HwList ExposureListC014(const ExposureC014& e, uint32_t written);

// The line length of a speed level: by the record's link, the level, the index, the
// bin/skip flag and the board; a level above 3 or an index above 2 gives 4500.
uint32_t LineLengthC014(bool usb3, uint16_t level, uint8_t index, bool skip, bool second_board);

// 3BB4's line length by resolution: 0 for an index that keeps the current one.
uint32_t LineLength3BB4(bool usb3, uint8_t index, bool skip);
// 3BB4's 0x0306 clock of a speed level; 0 above 3 (no write).
uint16_t SensorClock3BB4(uint16_t level);

// The sensor window of a resolution index, the board's four extra columns included.
struct WindowC014 {
  uint16_t x_start = 0, x_end = 0, y_start = 0, y_end = 0;
  uint16_t width = 0, height = 0;  // the sensor's output
  uint16_t read_mode = 0, frame_length = 0;
  friend bool operator==(const WindowC014&, const WindowC014&) = default;
};
// `width` x `height`: the resolution's size, read from the origin at an index beyond 2.
WindowC014 WindowOfC014(uint8_t index, bool skip, bool second_board, uint16_t width, uint16_t height);
// The 13 sensor pairs of a window, streaming off first (3BB4: the 12 without it).
HwList WindowListC014(const WindowC014& w, bool stream_off = true);

// 3BB4's gain code: v = g x 92 / 100 (g below 100 taken as 100); 0x1000 + v to 63,
// 0x1080 + v / 2 to 126, 0x1100 + v / 4 to 252, 0x1180 + v / 8 to 504, 0x1200 + v / 16 to
// 1008, above that 0x105C.
uint16_t GainToCode3(uint16_t gain_percent);

// The gain list: green, blue (x 1.15), red (x 1.58), green, held around it, by `code`.
HwList GainListC014(uint16_t gain_percent, uint16_t (*code)(uint16_t) = nullptr);

// The clock table of the board and link, held, streaming off first.
HwList ClockListC014(bool usb3, bool second_board);

// Whether an FPGA version crops by the FPGA window (0x0500-0x0FFF).
bool FpgaWindowC014(uint16_t version);

// ---- Driver ------------------------------------------------------------------------------

class CModelC014 : public CCmos, public PlUsb<CModelC014> {
 public:
  CModelC014(const RowC014& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModelC014() override;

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
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // What tests read back.
  uint32_t line_length() const { return m_line.load(std::memory_order_relaxed); }
  uint32_t written_line_length() const { return m_written.load(std::memory_order_relaxed); }
  uint16_t fpga_version() const { return m_version; }
  bool second_board() const;
  bool fpga_window() const {
    return m_row.fpga_version && (second_board() || m_row.clock_speed) && FpgaWindowC014(m_version);
  }
  bool usb3() const;

 private:
  HRESULT InitSensor();
  HRESULT WriteExposure(uint32_t time, uint16_t level);
  void WriteStillExposures();
  HRESULT SetReadoutWindow();
  // 3BB4's own steps.
  HRESULT Start3BB4(uint8_t resolution);
  HRESULT SwitchStill3BB4(uint8_t still);
  HRESULT SetSensorClock3BB4(uint16_t level);
  void SetLineLength3BB4();
  // The second board's geometry: by product id, always on 3BB4.
  bool Geometry2() const { return m_row.clock_speed || second_board(); }
  uint16_t RunWord() const { return second_board() ? 0x001E : 0x10DE; }

  const RowC014& m_row;
  int m_resolution_link = 0;
  uint16_t m_version = 0;
  std::atomic<uint32_t> m_line{kStartLineC014};
  std::atomic<uint32_t> m_written{kStartLineC014};
};

}  // namespace ostrel::models::cmos_b
