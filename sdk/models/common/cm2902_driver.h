// CM2902: the cooled 6064 x 4040 colour camera whose FPGA bridges every sensor register
// (page registers 0x1000-0x1008 carry (sensor register << 8) | data), with full,
// 2 x 2 and 3 x 3 readouts, a frame-memory ring, low-noise mode, conversion gain and a
// single-frame trigger that arms long exposures. No I/O part: the frame gate 0x0100
// doubles as the trigger count.
//
// Exposure, gain, line length, window, ring and region are free functions answering
// register lists, so their tables need no device; start, stop, flush and the trigger
// arming are step lists for the frame's interpreter.
//
// Not a row of CCooledD11 (cooled_d/colour_6064.h), the same 6064 x 4040 size and readouts:
// here no I/O block, the frame gate 0x0100 doubling as the trigger count and a single-frame
// trigger arming long exposures, where D11 runs group C's second map with its trigger
// block.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The line length and frame length are relaxed atomics: auto exposure runs the
// exposure on the pipeline thread while the speed setter may change them.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "base/sensor_bases/csony.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/pl_usb.h"

namespace ostrel::models::group3 {

// ---- Arithmetic ----------------------------------------------------------------------

// One sensor register write through the bridge: page register 0x1000, value r << 8 | d.
constexpr HwTriple Cm2902Bridge(uint8_t reg, uint8_t data) {
  return {kTargetFpga, 0x1000, uint16_t(reg << 8 | data)};
}

struct Cm2902ExposureInputs {
  uint32_t line_length = 0;    // ticks; 0 (not yet set) programs one line
  uint32_t window_height = 0;
  uint8_t resolution = 0;      // 0 full, 1 2 x 2, 2 3 x 3
  bool low_noise = false;      // 36 ticks per microsecond instead of 72
};
struct Cm2902ExposureResult {
  uint32_t lines = 0;   // L
  uint32_t frame = 0;   // V
  uint32_t shutter = 0; // S
  uint64_t period = 0;  // line length x V
  HwList list;
};
Cm2902ExposureResult Cm2902Exposure(const Cm2902ExposureInputs& in, uint32_t time_us);

// The six triples of the 12-bit inverse gain code (0 at 100 %); the extra stage from 3580 on.
HwList Cm2902GainList(uint16_t percent, bool conversion_gain);

// The line length of a speed level (0 to 9) by connection, resolution and depth.
uint32_t Cm2902LineLength(bool usb3, uint8_t resolution, bool deep, uint16_t speed);

// The sensor and FPGA window rows of a window at resolution `index`.
HwList Cm2902WindowList(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// The frame-memory ring of a window: frames it holds and its eight triples.
struct Cm2902Ring {
  uint16_t count = 0;
  HwList list;
};
Cm2902Ring Cm2902RingOf(uint32_t width, uint32_t height, bool deep, bool realtime);

// The region a request becomes at a resolution of `width` x `height`: top/bottom on 4
// rows, left/right on 16 columns, at least `min_width` x `min_height` (grown towards the
// larger margin); all zero is the whole frame. Several boards of this group share it.
RoiRect AlignRoiGrown(const RoiRect& rect, int32_t width, int32_t height, int32_t min_width, int32_t min_height);
// CM2902's: at least 96 x 32.
inline RoiRect Cm2902AlignRoi(const RoiRect& rect, int32_t width, int32_t height) {
  return AlignRoiGrown(rect, width, height, 96, 32);
}

// The camera-side wait of a stretched single frame in ms: the frame period less 50 ms,
// 0 for frames shorter than 50 ms (a 16-bit wrap would hold the camera for a minute).
uint16_t Cm2902SingleFrameWait(uint32_t frame, uint32_t line_length, bool low_noise);

// The three-write conversion-gain list (sensor page 0x1005).
HwList Cm2902ConversionGainList(bool on);

// The black-level pair (sensor 0x5C, 0x5D); 8-bit levels scaled by 64 and offset by 32.
HwList Cm2902BlackLevelList(uint16_t level, bool deep);

// ---- Row -----------------------------------------------------------------------------

struct Cm2902Row {
  FrameRow frame;
};
extern const Cm2902Row kCM2902;

// ---- Driver --------------------------------------------------------------------------

class Cm2902Driver : public CSonyCmos, public PlUsb<Cm2902Driver> {
 public:
  Cm2902Driver(const Cm2902Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~Cm2902Driver() override;

  // ---- What PlUsb takes from the sensor class ----------------------------------------
  HRESULT OpenDevice();
  FrameReadPlan FrameRead();

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetLedState(uint8_t index, uint16_t state, uint16_t period) override;
  HRESULT SetTaillight(int32_t on) override;
  HRESULT SetHeat(int32_t level) override;
  HRESULT SetTecEnable(int32_t on) override;
  HRESULT SetTECTarget(int16_t target) override;
  HRESULT SetFanSpeed(int32_t speed) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  int32_t GetTecVoltage() override;
  HRESULT SetLowNoiseInternal(int32_t on) override;
  HRESULT DdrFlush() override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // What tests read back.
  uint16_t version() const { return m_version; }
  bool cooler_on() const { return m_cooler_on; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t frame_length() const { return m_frame_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_width; }
  uint32_t window_height() const { return m_window_height; }
  uint16_t ring_count() const { return m_ring_count; }

 private:
  class Steps;
  HRESULT InitSensor();
  void WriteModeTable();
  HRESULT WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT SetupDdrRing(uint32_t width, uint32_t height);
  HRESULT Send(const HwList& list);
  bool Usb3() const;
  bool Deep() { return PlbIsHighDepth(); }

  const Cm2902Row& m_row;
  int m_resolution_link = 0;
  uint16_t m_version = 0;
  bool m_cooler_on = false;  // set only once the cooler was switched on
  std::atomic<uint32_t> m_line_length{1200};
  uint32_t m_window_width = 0;
  uint32_t m_window_height = 0;
  uint32_t m_window_x = 0;
  uint32_t m_window_y = 0;
  uint16_t m_ring_count = 0;
  std::atomic<uint32_t> m_frame_length{0};
  uint8_t m_realtime_on = 0;
};

}  // namespace ostrel::models::group3
