// The four uncooled 720 x 540 cameras on the sensor with chip id 0x287A (Ua02 and Ua03,
// monochrome and colour; Ua29 and Ua30, the same with software trigger and black level):
// one readout mode, 8- or 12-bit samples, the sensor behind the camera's window
// (register 0x1000 + page, value address << 8 | data), lines of L clocks at 74 per
// microsecond, the frame count in 0x0A00 (0 stops, n frames, 0xFFFF runs), four bytes
// after every frame.
//
// Not a row of CUa06 (chip_273a.h), the same window register style: one readout mode and no
// still switch, three depth words, and the software trigger and black level of Ua29 / Ua30.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed, window or
// depth: the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_a {

// What sets the members apart.
struct Row287a {
  FrameRow frame{};
  bool trigger = false;     // software trigger and black level (Ua29, Ua30)
  bool table_size = false;  // the full frame from the resolution table, not the constants (Ua30)
};

extern const Row287a kUa02;
extern const Row287a kUa03;
extern const Row287a kUa29;
extern const Row287a kUa30;

inline constexpr uint32_t kWidth287a = 720;
inline constexpr uint32_t kHeight287a = 540;
inline constexpr uint32_t kLineClock287a = 74;  // clocks per microsecond of the line length
inline constexpr uint32_t kInitialLine287a = 246;

// ---- Arithmetic -----------------------------------------------------------------------

// The line length of a speed level on a USB 3 or USB 2 record at 8 bits or high depth;
// levels past 2 take 246 in every case.
uint32_t LineLength287a(uint16_t level, bool usb3, bool deep);

// The exposure at line length L in a window of `height` lines: V0 = height + 46,
// margin 15.
ShutterTiming Exposure287a(uint32_t time_us, uint32_t line_length, uint32_t height);

// The sample-depth words 2:0C, 2:16 and 3:82 as camera pairs.
struct DepthWords287a {
  uint16_t w0c, w16, w82;
};
DepthWords287a DepthWordsOf287a(bool deep);

// The depth switch inside the hold: 0x0200, the three words, 2:0C and 2:16 once more.
HwList DepthList287a(bool deep);

// The sensor's window (x, y, w + 16, h + 8 on page 5) and the camera's 0xA200-0xA800.
HwList WindowList287a(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// Left and right on 4 columns, top and bottom on 4 rows, at least 260 x 32.
RoiRect AlignRoi287a(const RoiRect& rect, int32_t width, int32_t height);

// The black level's 12 bits at 4:54 (bits 0-7) and 4:55 (bits 8-11), inside the hold.
HwList BlackLevelList287a(int32_t level);

// ---- Driver ----------------------------------------------------------------------------

class CUa287a : public UncooledModel<CUa287a>, public StepHooks {
 public:
  CUa287a(const Row287a& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CUa287a() override;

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
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // The window writer: H = h, the twelve pairs one by one (the first failure ends them
  // and lands in `pairs`), then the speed with force, whose result is answered.
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y, HRESULT* pairs = nullptr);

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  const Row287a& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }

 private:
  struct Size {
    int32_t width, height;
  };
  Size FullSize() const;

  const Row287a& m_row;
  std::atomic<uint32_t> m_line_length{kInitialLine287a};
  std::atomic<uint32_t> m_window_h{kHeight287a};
  HRESULT m_window_result = S_OK;  // the start's window pairs, for the trigger members' answer
};

}  // namespace ostrel::models::uncooled_a
