// The cameras of the 0x230B board generation whose sensor the driver writes on its own
// 16-bit addresses (request 0x26, one register a request): one driver, CBoard230bModel,
// over a row per camera.
// - 115A, 11CA (colour), 115C and 11CC (monochrome): 3040 x 2048 on the 0x230B sensor,
//   a half-size mode of 1520 x 1024 (model_115a.h).
// - 1162: colour 1280 x 960 on the 0x224A sensor, its half mode binned or skipping as
//   the pipeline's bin/skip setting says, the sensor's conversion gain (model_1162.h).
// - 1176 (colour) and 1178 (monochrome): 720 x 540 on the 0x287A sensor, one readout,
//   the sensor's own thermometer (model_1176.h).
// - 115E, 1160 (the 0x290A sensor) and 117A (0x385A): 1920 x 1080, one readout, the
//   conversion gain switchable (model_115e.h).
// - 12DE: 1920 x 1080 on the 0x462A sensor of 115E's register family, its depth word
//   written after the camera's window (model_12de.h).
// The FPGA holds the frame length (0x4000 / 0x5000) in lines of the line length
// (0x8000) and the window (0xA200-0xA800); 0x0A00 counts the frames to stream (the
// board family's operations, family_230b.h).
//
// A row gives the sensor's start-up, readout rows, bin/skip switch and depth switch as
// step lists over the bodies and sources below, where these sensors differ in the order
// and choice of their register steps; its clocks and frame bases, the exposure's
// registers and which of two orders they go in, the FPGA window's units and the region
// grids; and the sensor's own tables and lists (line lengths, gain, black level, sensor
// window, conversion word). What stays computed here is the same for all of them.
//
// Not rows of CDirectSensorModel (the same 16-bit sensor addressing on the 0x230A / 0x230B
// boards): the board family's open, frame read and 0x0A00 trigger (family_230b.h) against
// that driver's frame-marker open and read.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed or window: the
// members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/common/uncooled_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/roi_align.h"
#include "models/frame/step_list.h"
#include "models/uncooled_b/family_230b.h"

namespace ostrel::models::uncooled_b {

// Sources and bodies the rows' step lists name.
namespace board230b_step {
inline constexpr uint8_t kSrcCg = 1;       // 16 while a conversion gain is chosen, else 0
inline constexpr uint8_t kSrcCgDepth = 2;  // that plus 1 on the deep path
inline constexpr uint16_t kBodySensorTable = 1;  // the step's table as sensor pairs (sources added, 0xFFFF
                                                 // pauses), the first refusal ending it and answered
inline constexpr uint16_t kBodyReadout = 2;      // the mode's readout rows, then its whole window
inline constexpr uint16_t kBodyReadoutRows = 3;  // the mode's readout rows alone
inline constexpr uint16_t kBodySpeed = 4;        // the pipeline's speed with force
inline constexpr uint16_t kBodyExposure = 5;     // an exposure of 1 ms
inline constexpr uint16_t kBodyResetHw = 6;      // the board's hardware reset
}  // namespace board230b_step

// A sensor table step: `table`'s rows as sensor pairs (see kBodySensorTable).
constexpr Step SensorTable(std::span<const ListTriple> table, OnFail fail) {
  return {.kind = StepKind::kBody, .table = table, .fail = fail, .id = board230b_step::kBodySensorTable};
}
// A sensor register write with its failure rule.
constexpr Step SensorWrite(uint16_t reg, uint16_t value, OnFail fail, uint8_t src = step_src::kNone) {
  return {.kind = StepKind::kSonyI2c, .reg = reg, .value = value, .src = src, .fail = fail};
}
// A (register, value) word table as sensor rows.
template <size_t N>
constexpr std::array<ListTriple, N> SensorRows(std::span<const uint16_t> words) {
  std::array<ListTriple, N> rows{};
  for (size_t i = 0; i < N; ++i) rows[i] = step::Pair(words[2 * i], words[2 * i + 1]);
  return rows;
}

// The order of the exposure's registers: all of them inside the sensor's hold, the hold
// and shutter as one list, its release last and answered (kFrameInHold); the same rows
// each written on its own, the release answering (kEachWrite); the shutter's hold and
// release as one list, then the frame length, whose low word answers (kFrameAfterHold);
// or that, then the release once more as a write of its own, which answers
// (kReleaseAgain).
enum class ExposureOrder230b : uint8_t { kFrameInHold, kEachWrite, kFrameAfterHold, kReleaseAgain };
// The exposure's lines: (t x clock + L / 2) / L in integers (0 past 32 bits), or
// trunc(t x clock / L + 0.5) in double precision (0 past 32 bits), for a clock that is
// no whole number.
enum class LineRounding230b : uint8_t { kInteger, kDouble };
// The depth change: the whole start-up again inside the legacy stop and start, the
// exposure and gain re-applied in one of two orders; or the row's depth steps.
enum class DepthChange230b : uint8_t { kRestartGainThenTime, kRestartTimeThenGain, kSteps };
// The thermometer: the sensor base's answer, the board's, or the sensor's own (a pulse on
// 0x301D, then 0x301E and 0x301F read on request 0x27).
enum class Thermometer230b : uint8_t { kNone, kBoard, kSensor };

struct Board230bRow {
  FrameRow frame{};                // the roster's row
  uint32_t width = 0, height = 0;  // the full frame; the half mode halves both
  bool half_mode = false;          // resolution indexes past 0 read the half mode
  bool bin_skip = false;           // the half mode skips while the pipeline's m_skip is set
  // Start and stop: the start's steps; the stop's standby register (0: none) and wait.
  std::span<const Step> start{};
  uint16_t standby = 0;
  uint32_t standby_wait_ms = 0;
  HRESULT start_sensor = S_FALSE;  // what StartSensor answers (no write either way)
  // The readout rows of the full frame, the binned and the skipped half mode; the
  // bin/skip switch (empty: the sensor base's answer); the depth change.
  std::span<const Step> readout_full{}, readout_binned{}, readout_skipped{};
  std::span<const Step> bin_skip_switch{};
  DepthChange230b depth = DepthChange230b::kSteps;
  std::span<const Step> depth_steps{};
  // Exposure: lines of `clock` units a microsecond, rounded as `rounding`, counted back
  // from the full frame's window height + `frame_pad`, or from `half_frame` in the half
  // mode; below base - `short_lines` lines the shutter is base - lines - `short_trim`,
  // otherwise `long_margin` in a frame of lines + `long_margin` (0xFFFFFFFF past 32 bits,
  // and from `saturated_from` lines where that is not 0). The shutter's three bytes from
  // `shutter_reg` (the third masked by `shutter_top_mask`) inside the hold at `hold`.
  double clock = 0;
  LineRounding230b rounding = LineRounding230b::kInteger;
  uint32_t initial_line = 0;  // the line length before the first speed
  uint32_t frame_pad = 0, half_frame = 0;
  uint32_t short_lines = 0, long_margin = 0, short_trim = 0, saturated_from = 0;
  ExposureOrder230b exposure_order = ExposureOrder230b::kFrameInHold;
  uint16_t hold = 0, shutter_reg = 0;
  uint32_t shutter_top_mask = 0;
  // The sensor's lists and tables.
  HwList (*gain)(uint32_t gain_percent) = nullptr;
  HwList (*black_level)(int32_t level, uint8_t mode, bool deep) = nullptr;
  uint32_t (*line_length)(uint16_t level, bool usb3, uint8_t mode, bool deep, bool skip) = nullptr;
  // The line length of the pipeline's stored level rather than of the level the speed
  // slot is called with (the two differ only for a caller of the slot itself).
  bool line_of_stored_speed = false;
  HwList (*sensor_window)(uint32_t w, uint32_t h, uint32_t x, uint32_t y) = nullptr;  // the full frame's
  // The conversion word at this register (null: the sensor base's answer).
  uint16_t conversion_gain_reg = 0;
  uint16_t (*conversion_gain_word)(int32_t gain, uint8_t mode, bool deep) = nullptr;
  // The FPGA window: width / `column_unit`, height; in the full frame column
  // `full_column` and row `full_row`, in the half mode x / unit + 2 and y + `half_row`.
  // Then, for `window_depth_reg` not 0, that sensor register = 1 in high depth, else 0.
  uint32_t column_unit = 0, full_column = 2, full_row = 0, half_row = 0;
  uint16_t window_depth_reg = 0;
  // Regions in the full frame and in the half mode.
  RoiGrid full_grid{}, half_grid{};
  Thermometer230b thermometer = Thermometer230b::kNone;
};

// ---- Arithmetic -----------------------------------------------------------------------

// The exposure's lines, shutter and frame length in `mode` (0: full frame, whose window
// is `mode0_height` high).
uncooled_a::ShutterTiming Exposure230b(const Board230bRow& row, uint32_t time_us, uint32_t line_length,
                                       uint8_t mode, uint32_t mode0_height);
// The exposure's rows in the order kFrameInHold sends them: hold = 1, the shutter's three
// bytes, the frame length at 0x4000 / 0x5000, hold = 0.
HwList HeldExposureList(const Board230bRow& row, const uncooled_a::ShutterTiming& timing);
// The FPGA's window words: width, height, column and row.
HwList CameraWindow230b(const Board230bRow& row, uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t mode);
// In the full frame all zero the whole frame and at least the grid's size, grown toward
// the side with room; in the half mode its grid over the half frame.
RoiRect AlignRoi230b(const Board230bRow& row, const RoiRect& rect, uint8_t mode);

// ---- Driver ----------------------------------------------------------------------------

class CBoard230bModel : public Family230bModel<CBoard230bModel>, public StepHooks {
 public:
  CBoard230bModel(const Board230bRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CBoard230bModel() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetBinSkipMode(int32_t mode) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT GetTemperature(int16_t* temperature) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // The mode's readout rows (nothing looked at), then its whole window.
  void WriteResolutionTable();
  // The window of the current mode (the sensor's only in the full frame, whose height is
  // kept), the row's depth word, then the speed with force; the first failure answers.
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  const Board230bRow& row() const { return m_row; }
  uint8_t mode() const { return m_row.half_mode && m_resolution_link != 0 ? 1 : 0; }
  bool skip() const { return m_row.bin_skip && m_skip.load(std::memory_order_relaxed) != 0; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t mode0_height() const { return m_mode0_h.load(std::memory_order_relaxed); }

 private:
  using Base = Family230bModel<CBoard230bModel>;
  // The mode's readout rows, as the list answers.
  HRESULT WriteReadoutRows();
  HRESULT ReadSensorThermometer(int16_t* temperature);

  const Board230bRow& m_row;
  std::atomic<uint32_t> m_line_length;
  std::atomic<uint32_t> m_mode0_h;
};

}  // namespace ostrel::models::uncooled_b
