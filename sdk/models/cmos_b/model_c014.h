// The 14 MP USB 3 cameras with the 0x2Exx sensor on the CCmos base: C014 (also CB14; USB 2
// twins D014, DB14) and 3014 (3B14; 4014, 4B14), one class over their rows. Three
// resolutions (4096 x 3286, and 2 x 2 or 4 x 4 binned or skipped by the bin/skip flag);
// the sensor owns the timing: exposure in lines at 0x3012, line length 0x300C by record,
// level, index, bin/skip and board. The second board (told by the opened product id)
// starts the sensor with another interface set-up and clock, reads four columns more and
// lets the FPGA remove them (FPGA 0x0000). 3014 reads its FPGA version at open on the
// second board: versions 0x0500-0x0FFF crop by the FPGA window (0xA200-0xA800, readout
// mode 0x2000) and end each frame with 52 bytes.
//
// Faults mended against the documented behaviour:
// - gains below 100 % count as 100 % (GainToCode2);
// - a line length of 0 exposes no line instead of dividing by it;
// - a sensor whose id never reads 0x2Exx ends the start after 3 s with 0x8007001F and
//   the time-out line, nothing written after it.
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
};

const RowC014& RowCModelC014();  // records 1110, 1111
const RowC014& RowCModel3014();  // 1167, 1168

inline constexpr uint16_t kChipIdC014 = 0x2E00;  // high byte only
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
// 0x300C = the line when it differs from `written`, then 0x3012 = lines.
HwList ExposureListC014(const ExposureC014& e, uint32_t written);

// The line length of a speed level: by the record's link, the level, the index, the
// bin/skip flag and the board; a level above 3 or an index above 2 gives 4500.
uint32_t LineLengthC014(bool usb3, uint16_t level, uint8_t index, bool skip, bool second_board);

// The sensor window of a resolution index, the board's four extra columns included.
struct WindowC014 {
  uint16_t x_start = 0, x_end = 0, y_start = 0, y_end = 0;
  uint16_t width = 0, height = 0;  // the sensor's output
  uint16_t read_mode = 0, frame_length = 0;
  friend bool operator==(const WindowC014&, const WindowC014&) = default;
};
// `width` x `height`: the resolution's size, read from the origin at an index beyond 2.
WindowC014 WindowOfC014(uint8_t index, bool skip, bool second_board, uint16_t width, uint16_t height);
// The 13 sensor pairs of a window, streaming off first.
HwList WindowListC014(const WindowC014& w);

// The gain list: green, blue (x 1.15), red (x 1.58), green, held around it.
HwList GainListC014(uint16_t gain_percent);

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
  bool fpga_window() const { return m_row.fpga_version && second_board() && FpgaWindowC014(m_version); }
  bool usb3() const;

 private:
  HRESULT InitSensor();
  HRESULT WriteExposure(uint32_t time);
  void SetReadoutWindow();
  uint16_t RunWord() const { return second_board() ? 0x001E : 0x10DE; }

  const RowC014& m_row;
  int m_resolution_link = 0;
  uint16_t m_version = 0;
  std::atomic<uint32_t> m_line{kStartLineC014};
  std::atomic<uint32_t> m_written{kStartLineC014};
};

}  // namespace ostrel::models::cmos_b
