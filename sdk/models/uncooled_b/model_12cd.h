// CModel12CD: the uncooled 5280 x 3956 colour camera whose sensor takes 8-bit values at
// 16-bit addresses through the FPGA's sensor window. Five readouts: full, a 3952-wide
// square, 2 x 2, 3 x 3 and 9 x 9 line reduction. The board answers chip id 0x1258, paces
// the frames (frame length 0x4000 / 0x5000 in lines of the 0x8000 line length at 36 per
// microsecond), counts released frames in 0x0A00 (0 stops, n frames, 0xFFFF runs), keeps
// them in its frame memory and sends a 68-byte trailer whose frame counter sits 20 bytes
// and whose 100 MHz tick count 12 bytes before the end.
//
// Board and sensor are the cooled 5280 x 3956 camera's first board
// (common/family_a9.h): line lengths, gain code, conversion-gain rows, black level,
// region rule, window rows, the start-up steps, the counted trigger with its long single
// frame above 5 s and the flush are those bodies. Its own: the readout tables, an
// exposure of at least one line, the start with a 100 us dummy frame in trigger mode,
// the board thermometer and fan, and the stop.
//
// Not a row of cooled_a's CTecA9 (the cooled camera on the same board and sensor): the
// uncooled base without its cooler and still switch, its own readout tables, and the start,
// exposure floor, thermometer, fan and stop named above.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed or window:
// line length and frame height are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_b {

struct Row12CD {
  FrameRow frame{};  // the roster's row
};

extern const Row12CD kCModel12CD;

// ---- Arithmetic -----------------------------------------------------------------------

struct Exposure12CD {
  uint32_t lines = 0;    // n, at least 1
  uint32_t frame = 0;    // V
  uint32_t shutter = 0;  // S
  HwList list;           // sensor 0x207 / 0x208, then 0x4000 = V high, 0x5000 = V low
};
// n = (36 t + L / 2) / L in 64 bits (none for L 0 or past 32 bits, then at least 1),
// counted back from height + 34 (2 x height + 40 at resolution 2) with a two-line margin.
Exposure12CD ExposureOf12CD(uint32_t time_us, uint32_t line_length, uint32_t height, uint8_t resolution);

// The gain code 4095 - 409500 / g, g below 100 % as 100 %, into both copies of the gain
// register pair (0x275 / 0x276 and 0x277 / 0x278).
HwList GainList12CD(uint16_t gain_percent);

// The line length of speed `level` at `resolution`, doubled on the high-depth path.
uint32_t LineLength12CD(uint16_t level, uint8_t resolution, bool deep, bool usb3);

// The readout register 0x2000 and the sensor table of `resolution` (55 rows for the
// full, square and 2 x 2 readouts, 51 for 3 x 3 and 9 x 9).
uint16_t ReadoutMode12CD(uint8_t resolution);
HwList ReadoutTable12CD(uint8_t resolution);

// ---- Driver ----------------------------------------------------------------------------

class CModel12CD : public uncooled_a::UncooledModel<CModel12CD> {
 public:
  CModel12CD(const Row12CD& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel12CD() override;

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
  HRESULT SetFanSpeed(int32_t speed) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT DdrFlush() override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // 0x2000, the readout's table (a refused row ends it silently), then the full window.
  HRESULT WriteResolutionTable();
  // The window rows and line packing, in video mode the stream again, then the speed
  // with force, whose result is answered.
  HRESULT SetWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t frame_height() const { return m_frame_height.load(std::memory_order_relaxed); }
  bool long_exposure() const { return m_long_exposure; }

 private:
  class Steps;
  uint8_t Index() const { return m_resolution <= 4 ? uint8_t(m_resolution) : 0; }
  HRESULT SendExposure(uint32_t time);
  HRESULT WriteConversionGainRows(bool high);

  std::atomic<uint32_t> m_line_length{1000};
  std::atomic<uint32_t> m_frame_height{3956};
  uint16_t m_window_w = 5280, m_window_x = 0, m_window_y = 0;
  bool m_long_exposure = false;
};

}  // namespace ostrel::models::uncooled_b
