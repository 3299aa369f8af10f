// Cameras 1430, 1345 and 10B9 on the CCmos base: one 3.1-megapixel sensor with 8-bit
// registers at 16-bit addresses (written with the CMOS write request, 0x3001 holding each
// group of writes), behind an FPGA that owns the frame length (0x4000 / 0x5000), the line
// length in 27 MHz clocks (0x8000), the output window (0xA200-0xA800), the readout mode
// (0x2000), the frame memory (flush 0xB200, real-time 0xB600, frame size 0x5A00-0x5E00)
// and the frame output (0x0A00). 1430 and 1345 read 2048 x 1536 and the 2x2-binned
// 1024 x 768 on two FPGA generations (below 0x103 the older clock, window and start
// constants); 10B9 adds a 3x3-binned 680 x 510, takes the newer constants on every FPGA,
// its own line lengths and window offsets, and has the software trigger. 1345 adds the
// black level. Open (the FPGA version word from 0xFEFF), frame read, stop and still are
// the frame rows' forms.
//
// One class over three rows; what differs is a column.
//
// Faults mended against the documented behaviour:
// - the identity poll at the start gave up after its 30th attempt and programmed the
//   camera whatever sensor answered: the start now ends with 0x8007001F and the time-out
//   line, nothing written after it (the private flag 0x80000 still accepts any answer);
// - gains below 100 % gave a negative logarithm written as a 16-bit pattern (a huge
//   code): they count as 100 %;
// - a line length of 0 counts one line.
//
// The set-up table C and the mode table E keep the rows the camera is known to send (their
// sizes, first and last rows); the rows between are placeholders on sensor addresses
// 0x3600 and up, which no other write of these cameras touches. Replace them with the
// maker's values when a real camera is at hand.
//
// Not rows of CModel1381 (same register style and start-up shape): the exposure writes
// hold and frame length unchecked before a shutter list whose failure answers, the speed
// sends the frame memory's rows as one FPGA list and real time goes to the base's switch,
// the still forms' set-up step reloads the mode tables and the stop answers S_OK (the
// frame model's forms), the identity wait takes the private flag; 1345's black level and
// 10B9's software trigger are features 1381's rows lack.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed or window: the
// line length and the window height are relaxed atomics, each read once per call.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "models/common/ccmos_frame_model.h"
#include "models/common/cmos_fpga_map.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"

namespace ostrel::models::cmos_a {

inline constexpr uint32_t kStartLine1430 = 1000;
inline constexpr uint16_t kStartHeight1430 = 1536;
inline constexpr uint16_t kStartWidth1430 = 2048;
inline constexpr uint16_t kNewFpga1430 = 0x0103;
inline constexpr double kClock1430 = 27.0;  // FPGA clocks a microsecond
inline constexpr uint32_t kFrameAdd1430 = 145;
inline constexpr ShutterMargin kMargin1430{};  // 10 lines: the shutter's least and the frame's test
inline constexpr uint16_t kIdentity1430 = 0x0900;
inline constexpr uint16_t kIdentityTries1430 = 30;
inline constexpr uint32_t kIdentityPause1430 = 30;

struct Size1430 {
  uint16_t width = 0, height = 0;
};

// Line lengths by FPGA generation (0 below 0x103, 1 from it), speed level (0, 1, 2) and
// resolution.
using Lines1430 = std::array<std::array<std::array<uint16_t, 3>, 3>, 2>;

struct Row1430 {
  std::string_view label;  // the frame row's class name
  uint8_t resolutions = 2;
  std::array<Size1430, 3> sizes{};
  uint16_t identity_reg = 0x3016;
  bool version_branches = true;  // false: the newer constants on every FPGA
  bool frame_memory = true;      // own flush; real-time and frame size written with the speed
  bool black_level = false;
  bool trigger = false;
  Lines1430 lines{};
  // Window: X = k x + x_add, W = k w + w_add (k = index + 1); M, and N by generation.
  std::array<uint16_t, 3> x_add{8, 8, 8};
  std::array<uint16_t, 3> w_add{};
  std::array<uint16_t, 3> window_m{};
  std::array<std::array<uint16_t, 3>, 2> window_n{};
  std::span<const ListTriple> mode_table{};   // table E
  std::span<const ListTriple> mode_select{};  // table D
  uint8_t release_first = 0xE5, release_second = 0xA5;  // the newer start table's 0x3044
  // Region rounding grids and the least size.
  int32_t grid_x = 16, grid_y = 16, min_w = 368, min_h = 304;
};
const Row1430& RowCModel1430();  // record 699
const Row1430& RowCModel1345();  // record 1053
const Row1430& RowCModel10B9();  // record 784
const FrameRow& FrameRowOf(const Row1430& row);

// ---- Arithmetic -------------------------------------------------------------------------

// What the rules read of the camera's state.
struct State1430 {
  uint8_t resolution = 0;
  uint16_t version = kNewFpga1430;
  uint32_t line = kStartLine1430;
  uint32_t height = kStartHeight1430;
  uint32_t width = kStartWidth1430;
  uint8_t realtime = 0;
};
bool NewConstants1430(const Row1430& row, uint16_t version);

struct Exposure1430 {
  uint32_t lines = 0;
  ShutterTiming timing{};
  HwList frame = CmosRows();  // hold and frame length, results not looked at
  HwList list = CmosRows();   // shutter bytes and release: its result answers
};
Exposure1430 ExposureOf1430(const Row1430& row, const State1430& s, uint32_t time_us);
HwList GainList1430(uint16_t percent);
uint16_t LineLength1430(const Row1430& row, const State1430& s, uint16_t level);
// The speed's rows: frame memory (1430, 1345), then the line length whose result answers.
HwList SpeedFrameRows1430(const Row1430& row, const State1430& s);
// The ten sensor rows of the window (hold first) and the FPGA window after them.
HwList WindowSensorRows1430(const Row1430& row, const State1430& s, uint32_t w, uint32_t h, uint32_t x, uint32_t y);
HwList WindowFpgaRows1430(const Row1430& row, const State1430& s, uint32_t w, uint32_t h);
RoiRect AlignRoi1430(const Row1430& row, uint8_t resolution, const RoiRect& in);
// The readout-mode rows of LoadModeTables after the window; the last row's result answers.
HwList ReadoutRows1430(const Row1430& row, uint8_t resolution);

std::span<const ListTriple> SetupTable1430();  // table C, 82 pairs
std::span<const ListTriple> ModeTable1430(const Row1430& row);  // table E, 27 pairs

// ---- Driver -------------------------------------------------------------------------------

class CModel1430 : public CCmosFrameModel<CModel1430> {
 public:
  CModel1430(const Row1430& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1430() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetBlackLevel(int32_t level) override;
  void SetTriggerMode(uint8_t mode) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  HRESULT DdrFlush() override;
  HRESULT SetRealtime(uint8_t mode) override;

  // ---- Model routines ----------------------------------------------------------------
  HRESULT InitSensor();
  HRESULT LoadModeTables();
  HRESULT SetReadoutWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y);
  HRESULT SetupStep() { return LoadModeTables(); }
  HRESULT Body(const Step& step) override;

  const Row1430& row() const { return m_row; }
  uint32_t line_length() const { return m_line.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_height.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_width.load(std::memory_order_relaxed); }
  State1430 State() const;

 private:
  const Row1430& m_row;
  std::atomic<uint32_t> m_line{kStartLine1430};
  std::atomic<uint32_t> m_height{kStartHeight1430};
  std::atomic<uint32_t> m_width{kStartWidth1430};
  uint8_t m_realtime_flag = 0;
};

// One class over the three rows.
using CModel1345 = CModel1430;
using CModel10B9 = CModel1430;

}  // namespace ostrel::models::cmos_a
