// Cameras 117D (four readouts: 3072 x 2160, 2592 x 1944, 3072 x 1728, 2160 x 2160) and
// 117C (ids 0x117C and 0x1220; 3840 x 2160 and the binned 1920 x 1080) on the CCmos base:
// one sensor that the host reaches only through the FPGA's bridge registers
// (fpga_bridge_sensor.h): 0x1000 carries the mode, window, shutter (0x0C/0x0D) and gain
// (0x0A/0x0B) registers, 0x1001, 0x1003, 0x1005 and 0x1006 further groups. The FPGA runs
// the frame output (0x0A00), the readout select (0x2000), the frame length (0x4000 high,
// 0x5000 low), the line length (0x8000) and the output window (0xA200-0xA800). Open,
// frame read, stop and still are the frame rows' (FPGA identity 0x326A / 0x274A for 2 s).
//
// One class over two rows: the frame length of the fixed readouts, the gain law, the
// line lengths by speed and readout, the clock rows of the start, the mode tables, the
// window of the readouts other than the first and the full size that regions are
// centred in are columns. The 52-row base table keeps the rows the camera is known to
// send; the rows between are placeholders (see the table).
//
// Rules kept: a line length of 0 exposes no line (then the 4-line minimum); a gain below
// 100 % counts as 100 %; the gain's two writes both go out and the first failure is
// answered.
//
// Not a row of CModel132A (the other bridge sensor on the frame model): readout modes with
// their tables, a region window and its own gain law.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed or window: the
// line length and window height are relaxed atomics, each read once per call.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "models/cmos_a/fpga_bridge_sensor.h"
#include "models/common/ccmos_frame_model.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cmos_a {

inline constexpr uint32_t kStartLine117D = 1900;
inline constexpr uint32_t kMinLines117D = 4;
inline constexpr uint32_t kShutterMargin117D = 12;  // lines between shutter and frame end
inline constexpr uint16_t kFullHeight117D = 2160;
inline constexpr uint32_t kBaseRows117D = 52;

struct Size117D {
  uint16_t width = 0;
  uint16_t height = 0;
};

enum class GainLaw117D : uint8_t {
  kInverse1_2,        // (1 - 100 / (1.2 g)) x 2048
  kNegativeQuotient,  // -204800 / g
};

// The window of readouts 1 and up: 0xA200 = W / unit, 0xA400 = H, 0xA600 = (x + x_add) /
// unit, 0xA800 = y + y_add; `from_2` false: readouts 2 and up write none.
struct ReducedWindow117D {
  uint16_t unit = 6;
  uint16_t x_add = 12;
  uint16_t y_add = 30;
  bool from_2 = true;
};

struct Row117D {
  std::string_view label;  // the frame row's class name
  uint8_t resolutions = 0;
  std::array<Size117D, 4> sizes{};
  // The frame length of readout r (0: twice the window height + 142).
  std::array<uint32_t, 4> fixed_frame{};
  GainLaw117D gain = GainLaw117D::kInverse1_2;
  // Line length by speed level (1, 2, and 0 with 3 and above) and readout.
  std::array<std::array<uint16_t, 4>, 3> lines{};
  // The clock rows of the start by readout: XX and YY of 0x2C/0x2D, 0x4A/0x4B (0x1003) and
  // 0xB6/0xB7, 0xB8/0xB9 (0x1005).
  std::array<uint8_t, 4> clock_xx{};
  std::array<uint8_t, 4> clock_yy{};
  // The mode table of readout r (empty: none written).
  std::array<std::span<const FpgaRow>, 4> modes{};
  // The first readout's window: xs = x + start_add, xe = x + W + end_add.
  uint16_t start_add = 384;
  uint16_t end_add = 408;
  ReducedWindow117D reduced{};
  uint16_t full_width = 3072;  // regions of the first readout are centred in full_width x 2160
  uint32_t start_height = 2160;
};
const Row117D& RowCModel117D();  // record 416
const Row117D& RowCModel117C();  // record 417 (ids 0x117C, 0x1220)
const FrameRow& FrameRowOf(const Row117D& row);

// ---- Arithmetic -------------------------------------------------------------------------

// Exposure of `time_us` at line length `line` (0 included): lines, frame length D and
// shutter S, and the four rows {0x1000 0x0C/0x0D shutter, 0x4000 / 0x5000 D}.
struct Exposure117D {
  uint32_t lines = 0;
  uint32_t frame = 0;
  uint32_t shutter = 0;
  HwList list;
};
Exposure117D ExposureOf117D(const Row117D& row, uint8_t resolution, uint32_t window_height, uint32_t line,
                            uint32_t time_us);
// The gain code of `percent` by the row's law, and its two rows (0x0A low byte, 0x0B bits 8-10).
uint16_t GainCode117D(const Row117D& row, uint16_t percent);
HwList GainList117D(const Row117D& row, uint16_t percent);
uint16_t LineLength117D(const Row117D& row, uint16_t level, uint8_t resolution);
// The window rows of ProgramWindow(W, H, x, y) at readout r (the speed step after them is
// the driver's).
HwList WindowList117D(const Row117D& row, uint8_t resolution, uint16_t w, uint16_t h, uint16_t x, uint16_t y);
RoiRect AlignRoi117D(const Row117D& row, uint8_t resolution, const RoiRect& in);

// The start's tables: the 16-row start table, the eight clock rows of readout r, the
// 52-row base table (two waits among them).
std::span<const FpgaRow> StartTable117D();
HwList ClockList117D(const Row117D& row, uint8_t resolution);
std::span<const FpgaRow> BaseTable117D();

// ---- Driver -------------------------------------------------------------------------------

class CModel117D : public CCmosFrameModel<CModel117D> {
 public:
  CModel117D(const Row117D& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel117D() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;

  // ---- Model routines ----------------------------------------------------------------
  HRESULT InitSensor();
  // The mode table of the current readout (stopping quietly at a failure), then its full
  // window at 0, 0.
  HRESULT ProgramMode();
  // Window rows, then the speed step (line length and exposure again), whose result answers.
  HRESULT ProgramWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y);
  HRESULT SetupStep() { return ProgramMode(); }

  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  const Row117D& row() const { return m_row; }

 private:
  const Row117D& m_row;
  std::atomic<uint32_t> m_line_length{kStartLine117D};
  std::atomic<uint32_t> m_window_h;
};

// One class over both rows.
using CModel117C = CModel117D;

}  // namespace ostrel::models::cmos_a
