// The uncooled 1440 x 1080 camera on the sensor with chip id 0x273A (Ua06, monochrome):
// a full readout mode and a 2 x 2 mode at half the width and height, between which the
// camera switches for still capture; 8- or 12-bit samples; the sensor behind the
// camera's window as on the 0x287A cameras, lines of L clocks at 73.84 per microsecond,
// the frame count in 0x0A00, four bytes after every frame. The mode is the resolution
// index (0 full, 1 2 x 2); the still switch stores it too.
//
// Not a row of CUa287a (chip_287a.h), the same window register style: a second readout mode
// with its own line lengths, V0 and camera-only window, nine depth words instead of three,
// and a still switch that rescales the exposure; no trigger or black level.
//
// Threads: as the 0x287A class: not locked, the shared members relaxed atomics.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_a {

struct Row273a {
  FrameRow frame{};
};

extern const Row273a kUa06;

inline constexpr uint16_t kChipId273a = 0x273A;
inline constexpr uint32_t kWidth273a = 1440;
inline constexpr uint32_t kHeight273a = 1080;
inline constexpr double kLineClock273a = 73.84;
inline constexpr uint32_t kInitialLine273a = 736;

// The 0x273A open: chip id at 0xFFFF every 100 ms for 2 s, then the version byte
// (request 0x10, left at 0 when the request fails); no version word.
extern const OpenForm kOpenUsb273a;

// ---- Arithmetic -----------------------------------------------------------------------

// The line length of a level on a USB 3 or USB 2 record in mode 0 or 1 at 8 bits or high
// depth (USB 2 doubles every value, 660 included, in high depth).
uint32_t LineLength273a(uint16_t level, bool usb3, uint8_t mode, bool deep);

// The exposure: V0 586 in mode 1, else height + 46; margin 15.
ShutterTiming Exposure273a(uint32_t time_us, uint32_t line_length, uint8_t mode, uint32_t height);

// The nine sample-depth words (page register, value) in their order: 2:0C, 2:16, 12:0E,
// 12:41, the three page-3 words, 3:82, 12:A2.
using DepthWords273a = std::array<std::array<uint16_t, 2>, 9>;
DepthWords273a DepthWordsOf273a(bool deep);

// The depth switch: 0x0200 = the flag, then the nine words.
HwList DepthList273a(bool flag, bool deep);

// The window: mode 0 the sensor's window and the camera's 0xA200-0xA800 (offsets 1, 14);
// other modes the camera's four words alone, offset (x + 8) / 8 and y + 12.
HwList WindowList273a(uint8_t mode, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// Left on 8 columns and top on 4 rows down, right and bottom up; in mode 0 then at least
// 520 x 32 inside 1440 x 1080 (all zero the whole frame), in mode 1 the rounding alone.
RoiRect AlignRoi273a(const RoiRect& rect, uint8_t mode);

// The still switch's exposure: 4 x e into mode 0, e / 4 into any other.
uint32_t StillExposure273a(uint32_t time_us, uint8_t new_mode);

// ---- Driver ----------------------------------------------------------------------------

class CUa06 : public UncooledModel<CUa06>, public StepHooks {
 public:
  CUa06(const Row273a& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CUa06() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;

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

 private:
  const OstrelResolution& ModeSize() const;

  std::atomic<uint32_t> m_line_length{kInitialLine273a};
  std::atomic<uint32_t> m_window_h{kHeight273a};
  uint32_t m_still_exposure = 0;  // the still switch's exposure, for its step list
};

}  // namespace ostrel::models::uncooled_a
