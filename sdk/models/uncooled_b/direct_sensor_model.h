// The directly addressed 0x230A / 0x230B boards with two read-out modes (cameras 1007,
// 10F6 and 100B): one driver over a row. The driver addresses the sensor by its 16-bit
// register addresses (request 0x26); resolution index 0 is the full frame, index 1 the
// half-size mode (binned, or on boards with the bin/skip choice skipped as the
// pipeline's setting says). The FPGA holds the frame length (0x4000 / 0x5000), the line
// length (0x8000) and the window (0xA200-0xA800); 0x0A00 counts the frames to stream.
//
// A row gives the board's step lists and read-out rows, its clocks and frame bases, the
// FPGA window's units, the region rules, and the sensor's computations that really
// differ between the sensors these boards carry: the shutter and gain lists, the
// sensor window, the line lengths, the black level's scale and the count-back rule.
//
// Frames: as FrameMarkerModel says (a torn frame is dropped while the frame-marker flag
// is set).
//
// Not rows of CBoard230bModel (the same addressing on the later board generation): the
// frame-marker open and read against that family's, and two readout modes with their
// frame bases and count-back rule in the row.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed or window: the
// members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/uncooled_model.h"
#include "models/uncooled_b/frame_marker_model.h"

namespace ostrel::models::uncooled_b {

// Sources and bodies the rows' step lists name.
namespace direct_step {
inline constexpr uint8_t kSrcFan = 1;       // 1 when the pipeline's fan level is not 0
inline constexpr uint8_t kSrcCg = 2;        // 16 while a conversion gain is chosen, else 0
inline constexpr uint8_t kSrcCgDepth = 3;   // that plus 1 on the deep path
inline constexpr uint8_t kSrcBinned = 4;    // 1 in the half mode while binning
inline constexpr uint16_t kBodyStartTable = 1;  // the row's start table, the first failure answered
inline constexpr uint16_t kBodySetup = 2;       // the rows after it, the first failure answered
inline constexpr uint16_t kBodyReadout = 3;     // WriteResolutionTable
inline constexpr uint16_t kBodySpeed = 4;       // the pipeline's speed with force
inline constexpr uint16_t kBodyExposure = 5;    // the exposure of 1 ms
inline constexpr uint16_t kBodySensorRows = 6;  // the row's extra sensor rows, up to the first refusal
}  // namespace direct_step

// Step lists joined into one (each part's skips stay within it).
template <size_t... N>
constexpr std::array<Step, (N + ...)> JoinSteps(const Step (&... parts)[N]) {
  std::array<Step, (N + ...)> out{};
  size_t i = 0;
  ((std::copy(parts, parts + N, out.begin() + i), i += N), ...);
  return out;
}

// Where a short exposure's shutter counts from: up to (kLastLine) or below (kFrameEnd)
// base - `short_lines` lines the shutter is base - lines - 1 (the 0x3054 sensor) or
// base - lines (the 3040 x 2048 sensor); beyond, `long_margin` in a frame of lines +
// `long_margin`.
enum class CountBackFrom : uint8_t { kLastLine, kFrameEnd };

// Clocks a microsecond of an exposure line; `line_scale` lines the clock is counted over.
struct LineClock {
  double per_us = 0;
  uint32_t line_scale = 1;
};

struct DirectSensorRow {
  FrameRow frame{};
  uint32_t width = 0, height = 0;  // the full frame; the half mode halves both
  // Start and stop (the start's step lists name direct_step's sources and bodies).
  std::span<const Step> start{};
  std::span<const Step> stop{};
  std::span<const uint16_t> start_table{};  // sensor (address, value) pairs, 0xFFFF pauses
  std::span<const uint16_t> setup{};        // the rows after it
  std::span<const uint16_t> sensor_rows{};  // kBodySensorRows
  // The read-out rows of the full frame, the binned and the skipped half mode.
  std::span<const Step> readout_full{}, readout_binned{}, readout_skipped{};
  // The bin/skip choice (without it the half mode bins and the switch is the base's):
  // the legacy stop, the half mode's rows to skipping or to binning, then the tail,
  // which answers.
  bool bin_skip = false;
  std::span<const Step> to_skipping{}, to_binning{}, switch_tail{};
  // The conversion-gain word at this sensor register (0: the base's answer).
  uint16_t conversion_gain_reg = 0;
  uint16_t (*conversion_gain_word)(int32_t gain, uint8_t mode, bool deep, bool skip) = nullptr;
  // The depth switch stops and restarts the legacy stream around the start-up.
  bool depth_legacy_restart = false;
  // Exposure: the clocks by read-out [full, binned, skipped][8 bits, deep]; the frame
  // base of the full frame (its window's height + the pad), the half mode's and higher
  // indexes'; whether a refused shutter list answers (and leaves the frame length).
  LineClock clocks[3][2]{};
  uint32_t frame_pad = 0, half_frame = 0, higher_frame = 0;
  CountBackFrom count_back = CountBackFrom::kLastLine;
  uint32_t short_lines = 7, long_margin = 8;
  bool shutter_answers = false;
  // The sensor's lists.
  HwList (*shutter)(uint32_t shutter) = nullptr;
  HwList (*gain)(uint32_t gain_percent) = nullptr;
  HwList (*sensor_window)(uint32_t w, uint32_t h, uint32_t x, uint32_t y) = nullptr;
  // The line length of a speed; the full frame's from the mode-0 window width.
  uint32_t (*line_length)(uint16_t level, bool usb3, uint8_t mode, bool deep, bool skip, uint32_t width) = nullptr;
  // The black level's pairs; `high_conversion` is bit 0 of `conversion_bit_reg` as read
  // first (0: nothing read, false).
  HwList (*black_level)(int32_t level, uint8_t mode, bool deep, bool high_conversion) = nullptr;
  uint16_t conversion_bit_reg = 0;
  // The FPGA window: width / `column_unit`; at index 0 column `column_base` and row 22,
  // elsewhere x / unit + base and y + `half_row_base`.
  uint32_t column_unit = 1, column_base = 0, half_row_base = 0;
  // Regions: columns on `column_step`, rows on 2; at index 0 at least min_width x min_height.
  int32_t column_step = 4, min_width = 0, min_height = 0;
};

inline constexpr uint32_t kInitialLineDirect = 1008;

// A frame row with another open (the boards that read the frame-marker byte before the
// chip id, as the 0x230B window boards read their version byte).
inline FrameRow FrameRowWithOpen(FrameRow row, const OpenForm* open) {
  row.open = open;
  return row;
}

// ---- Arithmetic -----------------------------------------------------------------------

// The exposure's lines, t x K / (scale x L) rounded (0 past 32 bits and for L 0, then 1),
// counted back from the frame base of the mode.
uncooled_a::ShutterTiming ExposureDirect(const DirectSensorRow& row, uint32_t time_us, uint32_t line_length,
                                         uint8_t mode, bool deep, bool skip, uint32_t mode0_height);
// The FPGA's words: width, height, column and row.
HwList CameraWindowDirect(const DirectSensorRow& row, uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t mode);
// In mode 0 all zero the whole frame and at least the row's size, grown toward the side
// with room; in the half mode only the rounding.
RoiRect AlignRoiDirect(const DirectSensorRow& row, const RoiRect& rect, uint8_t mode);

// ---- Driver ----------------------------------------------------------------------------

class CDirectSensorModel : public FrameMarkerModel<CDirectSensorModel>, public StepHooks {
 public:
  CDirectSensorModel(const DirectSensorRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CDirectSensorModel() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetBinSkipMode(int32_t mode) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT SetFanSpeed(int32_t speed) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // The window of the current mode (nothing looked at), kept, then the speed with force,
  // which answers.
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // The mode's read-out rows, then its whole window.
  void WriteResolutionTable();

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  const DirectSensorRow& row() const { return m_row; }
  uint8_t mode() const { return uint8_t(m_resolution_link); }
  bool skip() const { return m_row.bin_skip && m_skip.load(std::memory_order_relaxed) != 0; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t mode0_width() const { return m_mode0_w.load(std::memory_order_relaxed); }
  uint32_t mode0_height() const { return m_mode0_h.load(std::memory_order_relaxed); }
  uint32_t mode1_width() const { return m_mode1_w.load(std::memory_order_relaxed); }
  uint32_t mode1_height() const { return m_mode1_h.load(std::memory_order_relaxed); }

 private:
  HRESULT SendSensorTable(std::span<const uint16_t> pairs);

  const DirectSensorRow& m_row;
  std::atomic<uint32_t> m_line_length{kInitialLineDirect};
  std::atomic<uint32_t> m_mode0_w;
  std::atomic<uint32_t> m_mode0_h;
  std::atomic<uint32_t> m_mode1_w;
  std::atomic<uint32_t> m_mode1_h;
};

}  // namespace ostrel::models::uncooled_b
