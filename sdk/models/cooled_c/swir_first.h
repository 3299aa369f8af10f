// The first generation of the 1280 x 1024 short-wave infrared camera (CCooledC28): the
// family's sensor (swir_family.h) without the I/O mix-in, its readout speed chosen by a
// speed level, no frame-rate setting of its own (the frame is the window + 46 lines unless
// an exposure stretches it), no overclock, sequencer, low noise or region lists.
//
// Two boards, told apart by the version word read at open:
//   the old board (below 0x0300) counts exposure lines at 50 MHz with the line length + 4,
//     keeps the frame length in 0xAC00 / 0xAE00 and releases frames by the count 0x0A00;
//   the new board (0x0300 on) is programmed like the family: the sensor's frame length,
//     the trigger block 0xEC00-0xEC26 with its source written directly.
//
// Not a row of CCooledC17 (the same sensor): no I/O mix-in (CooledModel, not
// GroupCModel), a speed level instead of a frame rate, no overclock, sequencer, low
// noise or region lists, and an old board that counts lines at 50 MHz and releases
// frames by the count 0x0A00.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "models/common/cooled_model.h"
#include "models/cooled_c/swir_family.h"

namespace ostrel::models::cooled_c {

extern const SwirRow kC28;

inline constexpr uint16_t kSwirNewBoardFrom = 0x0300;

// The line length of speed `level` (past 2 as 2) on the board: over USB 3 by depth, over
// USB 2 by resolution, doubled there in high depth.
uint32_t SwirFirstLineLength(uint16_t level, bool new_board, bool usb3, bool deep, bool binned);

struct SwirFirstExposure {
  uint32_t lines = 0;
  uint32_t vmax = 0;      // frame length in lines
  uint32_t shutter = 0;   // shutter start line
  uint32_t readout = 0;   // lines of one readout (new board's readout time)
  bool fits = true;
  uint64_t expo_ticks = 0;     // new board: (t - 8) at 50 ticks a microsecond
  uint64_t readout_ticks = 0;  // new board: the readout at 50 ticks a microsecond
};
// `time_us` on the board: lines on the old board at 50 MHz over L + 4, on the new one of
// t - 8 us at 74.25 MHz over L (8 us or less, or a line length of 0, counts no lines:
// never a wrapped difference); the frame the window + 46 lines, stretched to lines + 15
// (0xFFFFFFFF from 0xFFFFFFF0) with shutter 15 when the exposure does not fit.
SwirFirstExposure SwirFirstExposureOf(uint32_t time_us, uint32_t line_length, uint32_t window_height, bool binned,
                                      bool new_board);
// Old board (8 pairs): the shutter in a register hold, the frame in 0xAE00 / 0xAC00,
// 0x7E00 = fits. New board (14 pairs): the family's exposure list without the frame
// period, 0x7E00 = fits while anti-shutter is on.
HwList SwirFirstExposureList(const SwirFirstExposure& e, bool new_board, bool anti_shutter);

// The full-resolution window of the family's sensor without its register hold (12 pairs,
// written one by one), or the binned camera window.
HwList SwirFirstWindowList(uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool binned);
// The closing rows of the start-up, with its 30 ms and 0xEE00 = 1.
HwList SwirFirstClosingList();
// The depth set's first five rows and 0x193C (0xF0 on the old board, 0xC0 on the new).
HwList SwirFirstDepthRows(bool wide, bool new_board);

// CCooledC28 over its row.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed or window: the
// members those paths share are relaxed atomics, each read once per call.
class CCooledC28 : public cooled_a::CooledModel<CCooledC28> {
 public:
  static constexpr uint32_t kCaps = 0x128;  // denoise, anti-shutter

  CCooledC28(const SwirRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CCooledC28() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool wide) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetTecEnable(int32_t on) override;
  HRESULT SetTECTarget(int16_t target) override;
  HRESULT SetFanSpeed(int32_t speed) override;
  // The board has no heater.
  HRESULT SetHeat(int32_t /*level*/) override { return E_NOTIMPL; }
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetSharpen(int32_t strength) override;
  HRESULT SetDenoise(uint8_t strength) override;
  HRESULT SetAntiShutter(int32_t mode) override;
  int32_t GetTecVoltage() override;

  // ---- What CooledModel calls ---------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // ---- Model routines --------------------------------------------------------------------
  // The window, then the speed again (ring and line length) and the flush, whose result
  // is answered.
  HRESULT SetWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT ConfigFrameRing(uint32_t w, uint32_t h);

  bool NewBoard() const { return m_version >= kSwirNewBoardFrom; }
  uint16_t ring_frames() const { return m_ring_frames; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  // For tests of the zero-divisor rule.
  void StoreLineLength(uint32_t line) { m_line_length.store(line, std::memory_order_relaxed); }

 private:
  bool Binned() const { return m_resolution == 1; }

  const SwirRow& m_row;
  std::atomic<uint32_t> m_line_length{656};
  std::atomic<uint32_t> m_window_w{1280};
  std::atomic<uint32_t> m_window_h{1024};
  uint16_t m_ring_frames = 0;
};

}  // namespace ostrel::models::cooled_c
