// The colour 2048 x 1536 camera with on-camera processing on the 0x123A sensor (Oc05,
// the processor-board twin of Ua12): the sensor on its own 16-bit addresses with 8-bit
// values (request 0x26, single and as pair lists), the line length in the camera
// (0x8000) and the frame length in 0x4000 / 0x5000, two readouts (index 0 the full
// 2048 x 1536 frame with a sensor window whose rows count from the bottom, index 1 a
// 1920 x 1080 readout cut by the camera alone), and the processor set-up in its
// model-written form at the end of every start: Bayer and demosaic codes 4 and 4 with
// 0xEE00 for version words 0x0200-0x0FFF, the legacy codes 1 and 1 without 0xEE00 below
// and from 0x1000. The frames end in the 52-byte trailer out of range, in the 60-byte
// one with time stamp (96.002 MHz) and sequence number in range. No still readout: the
// still switch is the base's, which does nothing.
//
// Not a row of COc01 (oc01.h): the 0x123A sensor takes its own 16-bit I2C addresses, its
// full window counts rows from the bottom and its second readout is cut by the camera
// alone, where 0x273A goes through the camera's window with Ua06's window law.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// members the exposure reads (line length, window height) are relaxed atomics.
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

struct RowOc05 {
  FrameRow frame{};
  ProcessorRow processor{};
};

extern const RowOc05 kOc05;

inline constexpr uint16_t kChipIdOc05 = 0x123A;
inline constexpr uint32_t kInitialLineOc05 = 330;
inline constexpr uint32_t kFullHeightOc05 = 1536;

// ---- Arithmetic -----------------------------------------------------------------------

// The exposure: lines = trunc(f x 27 x t / L + 0.5) in double precision with f 0.917 at
// index 1 and 1 otherwise (0 past 32 bits and for L 0, which never divides), at least 1;
// below H + 90 lines VMAX is H + 100 and SHS = VMAX - lines, from there VMAX = lines + 10
// and SHS 10 (H the window height).
uncooled_a::ShutterTiming ExposureOc05(uint32_t time_us, uint32_t line_length, uint8_t index,
                                       uint32_t window_height);

// The hold 0x3001 = 1, SHS at 0x301E-0x3020 (one bit in the last) as sensor rows, VMAX
// at the camera's 0x4000 (high 16 bits) and 0x5000 (low 16 bits), then the hold's release.
HwList ExposureListOc05(const uncooled_a::ShutterTiming& timing);

// The line length of a level on USB 3 at index 0 and 1: 540 / 660, 390 / 510, 330 / 420,
// 330 / 330 past level 2; USB 2 five times the USB 3 value at index 0, four times at
// index 1.
uint32_t LineLengthOc05(uint16_t level, bool usb3, uint8_t index);

// Left and right on 8 columns, top and bottom on 4 rows (down, up); at index 0 then all
// zero the whole frame and at least 400 x 320 inside 2048 x 1536, grown toward the side
// with room; at index 1 the rounding alone.
RoiRect AlignRoiOc05(const RoiRect& rect, uint8_t index);

// The window of `w` x `h` at x, y: at index 0 the sensor's nine rows (0x3036 = 0x0C, x,
// y, w + 32 and h + 32, low byte first) and the camera's width / 8, height and starts 2
// and 15; at any other index only the camera's rows with starts (x + 8) / 8 and y + 19.
HwList WindowListOc05(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// ---- Driver ----------------------------------------------------------------------------

class COc05 : public uncooled_a::UncooledModel<COc05>, public StepHooks {
 public:
  COc05(const RowOc05& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~COc05() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;

  // ---- Anatomy -------------------------------------------------------------------------
  // The power-up (start sequence) at the current index; the stop.
  HRESULT InitSensor();
  void ShutdownCamera();

  // The window kept (index 0: its height; elsewhere 1080), its rows (results not looked
  // at), then the speed again with force, whose result is answered.
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint8_t index() const { return uint8_t(m_resolution_link); }
  bool in_range() const { return VersionInRange(m_row.processor, m_version); }

 private:
  // Each run of sensor rows as one pair list, camera rows one by one with their results
  // not looked at; with `checked` a failed run ends the list. The last run's result.
  HRESULT SendRuns(const HwList& list, bool checked);
  HRESULT WriteReadoutMode();

  const RowOc05& m_row;
  std::atomic<uint32_t> m_line_length{kInitialLineOc05};
  std::atomic<uint32_t> m_window_h{kFullHeightOc05};
};

}  // namespace ostrel::models::onboard_isp
