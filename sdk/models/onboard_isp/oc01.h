// The colour 1440 x 1080 camera with on-camera processing on the 0x273A sensor (Oc01,
// the colour twin of Ua06): the same full and 2 x 2 readout modes and window, but the
// sensor clocked from the processor board (49.5 clocks per microsecond), its own line
// lengths, the high-depth sensor settings whatever the format (a format change writes
// 0x0200 and the speed alone), the processor set-up at the end of every start, and the
// 52-byte trailer below version 0x0202 and from 0x1000, the 60-byte one with time stamp
// (96.002 MHz) and sequence number in between. The mode is the resolution index (0
// full, 1 2 x 2); the still switch stores it too.
//
// Not a row of COc05 (oc05.h): the 0x273A sensor goes through the camera's window and its
// shutter counts back at 49.5 clocks a microsecond with Ua06's window, where 0x123A takes
// its own I2C addresses and a window whose rows count from the bottom.
//
// Threads: not locked, the shared members relaxed atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/onboard_isp.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::onboard_isp {

struct RowOc01 {
  FrameRow frame{};
  ProcessorRow processor{};
};

extern const RowOc01 kOc01;

inline constexpr double kLineClockOc01 = 49.5;
inline constexpr uint32_t kInitialLineOc01 = 736;

// ---- Arithmetic -----------------------------------------------------------------------

// The line length of a level on a USB 3 or USB 2 record in mode 0 or 1, doubled in high
// depth on both links (660 outside the table, doubled too).
uint32_t LineLengthOc01(uint16_t level, bool usb3, uint8_t mode, bool deep);

// The exposure: lines = t x 49.5 / L + 0.5, counted back from V0 (586 in mode 1, else
// height + 46) with margin 15; a line length of 0 counts as one line.
uncooled_a::ShutterTiming ExposureOc01(uint32_t time_us, uint32_t line_length, uint8_t mode, uint32_t height);

// The window of modes 0 and 1 as the 0x273A camera writes it; no words for other modes.
HwList WindowListOc01(uint8_t mode, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// Left on 8 columns and top on 4 rows down, right and bottom up; in mode 0 then at least
// 272 x 32 inside 1440 x 1080 (all zero the whole frame), in mode 1 the rounding alone.
RoiRect AlignRoiOc01(const RoiRect& rect, uint8_t mode);

// ---- Driver ----------------------------------------------------------------------------

class COc01 : public uncooled_a::UncooledModel<COc01>, public StepHooks {
 public:
  COc01(const RowOc01& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~COc01() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT GetTemperature(int16_t* temperature) override;

  // ---- Handle and anatomy ------------------------------------------------------------
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);
  HRESULT InitSensor();
  void ShutdownCamera();

  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT WriteReadoutMode();

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint8_t mode() const { return uint8_t(m_resolution_link); }
  bool in_range() const { return VersionInRange(m_row.processor, m_version); }

 private:
  const RowOc01& m_row;
  std::atomic<uint32_t> m_line_length{kInitialLineOc01};
  std::atomic<uint32_t> m_window_h{1080};
};

}  // namespace ostrel::models::onboard_isp
