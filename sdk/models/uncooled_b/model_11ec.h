// CModel11EC (monochrome) and CModel11E6 (colour): the 5440 x 3648 sensor of 8-bit paged
// registers (model_11a0.h) on the second camera board, whose FPGA answers chip id 0x183C
// at 0xFFFF. The sensor, its start-up table, run control, gain code and the FPGA's
// registers are the first board's; the board adds a transfer-block count per frame
// (0x5A00 / 0x5C00 / 0x5E00 between 0xE800 = 0 and 1), a frame-memory flush in every
// trigger change and a single long exposure above 5 s (0xB600 armed, 0xE600 held).
// Those trigger lists, the readout-mode rows, the window writer, the depth switch and
// the line-length rule are the ones the cooled 5440 x 3648 camera's first board runs
// (cooled_a/family_a8.h).
//
// Readouts by index: 0 full 5440 x 3648, 1 the 4096 x 2160 crop, 2 binned 2 x 2
// (2736 x 1824), 3 binned 3 x 3 (1824 x 1216). One class serves both models; what
// differs is row data: the exposure law (48 t rounded counted from the window height +
// 80 on 11E6; (41 t - k) / L from the height + 60 on 11EC), the line lengths (11E6's
// scale with the full window's width, 11EC's do not), the full window's rows at high
// depth (11E6 programs only the FPGA's output window there, 11EC also the sensor's row
// crop) and the smallest region height (160 and 32 rows).
//
// Not a row of CModel11A0 (same sensor, start-up, gain code and FPGA registers): the second
// board's transfer blocks, flush in every trigger change and long exposure above 5 s, and
// the cooled 5440 x 3648 camera's exposure laws, trigger lists and window writer.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed or window: the
// members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_b {

inline constexpr uint32_t kInitialLine11EC = 2320;
inline constexpr uint32_t kInitialFrameHeight11EC = 3728;
// A single triggered frame longer than this runs the long exposure.
inline constexpr uint32_t kLongExposure11EC = 5000000;

enum class Law11EC : uint8_t {
  k48Rounded,  // n = (48 t + L / 2) / L, from the window height + 80 (11E6)
  k41Offset,   // n = (41 t - k) / L, k = 209 / 157 / 135, from the window height + 60 (11EC)
};

// Line lengths by speed 0-3 (any other 2160), USB 3 or USB 2, readout 0-3, {8 bits, deep}.
using LineTable11EC = std::array<std::array<std::array<std::array<uint16_t, 2>, 4>, 2>, 4>;

struct Row11EC {
  FrameRow frame{};                       // the roster's row
  Law11EC law = Law11EC::k48Rounded;
  const LineTable11EC* lines = nullptr;   // null: the first board's width-scaled lengths
  bool deep_full_crop = true;             // the full window's sensor rows also at high depth
  int32_t min_roi_height = 32;
};

extern const Row11EC kCModel11EC;
extern const Row11EC kCModel11E6;
extern const LineTable11EC kLines11EC;

// ---- Arithmetic -----------------------------------------------------------------------

// The exposure in lines counted back from the readout's frame (margin 15; readout 3
// at least 8 lines): line length 0 gives 4 lines, 11EC's offset never wraps below 0 and
// its product never wraps at 32 bits.
uncooled_a::ShutterTiming Exposure11EC(Law11EC law, uint32_t time_us, uint32_t line_length, uint8_t index,
                                       uint32_t frame_height);
// Sensor 0:0B / 0:0C the shutter, 0x4000 / 0x5000 the frame length.
HwList ExposureList11EC(const uncooled_a::ShutterTiming& timing);
// The line length of a member's speed level at readout `index` (the full readout of the
// width-scaled form follows `width`).
uint32_t LineLength11EC(const Row11EC& row, uint16_t level, uint8_t index, bool usb3, bool deep, uint32_t width);
// 11E6's window rows: the first board's, except the full readout at high depth, which
// programs only the output window (w / 4, h, x / 4 + 30, y + 41).
HwList WindowRows11E6(uint8_t index, bool deep, uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// Left on 8 columns and top on 4 rows down, right and bottom up; in the full readout
// then at least 240 x `min_height` inside 5440 x 3648 (all zero: the whole frame).
RoiRect AlignRoi11EC(const RoiRect& rect, uint8_t index, int32_t min_height, int32_t width, int32_t height);

// ---- Driver ----------------------------------------------------------------------------

class CModel11EC : public uncooled_a::UncooledModel<CModel11EC>, public StepHooks {
 public:
  CModel11EC(const Row11EC& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel11EC() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT SetFanSpeed(int32_t speed) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // The window kept (its height as the full readout's frame height), the trigger
  // stopped, the window rows, the speed again, the transfer blocks; video mode runs
  // again. Answers the transfer blocks' release.
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // The readout-mode rows of the current index, its whole window, the speed.
  HRESULT WriteResolutionTable();

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  const Row11EC& row() const { return m_row; }
  uint8_t mode() const { return uint8_t(m_resolution); }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t frame_height() const { return m_frame_height.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  bool long_exposure() const { return m_long_exposure; }

 private:
  const ResolutionEntry& Resolution() const;

  const Row11EC& m_row;
  std::atomic<uint32_t> m_line_length{kInitialLine11EC};
  std::atomic<uint32_t> m_frame_height{kInitialFrameHeight11EC};
  std::atomic<uint32_t> m_window_w{5440};
  uint32_t m_window_h = 3648, m_window_x = 0, m_window_y = 0;
  bool m_long_exposure = false;
};

}  // namespace ostrel::models::uncooled_b
