// The uncooled 3072 x 2048 camera on the sensor with chip id 0x230B that programs it by
// the sensor's own 16-bit I2C addresses (Ua18, one USB 2 record): the full frame or the
// 2 x 2 binned frame by resolution index (the still switch changes it while streaming),
// 8- or 12-bit samples, lines at 43.2 clocks per microsecond, a 68-byte trailer with the
// frame counter and a time stamp in 100 MHz ticks, and three accessories the camera
// board drives: a focus motor, a light source and a board thermometer.
//
// The focus motor's position lives in the camera (0xBE00, 32 counts a step); the driver
// keeps none.
//
// Not a row of uncooled_b's CBoard230bModel (the same sensor addressing, 0x0A00 frame
// count and FPGA frame-length words): its speed writes the window's line packing
// (0x5C00 / 0x5E00) before the line length, the sensor's window is written at the binned
// index too, a depth change resets the stream and flushes the frame memory, and it drives
// a focus motor and a light source.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed, window or
// focus: the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "models/common/chip_230b_open.h"
#include "models/common/uncooled_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"

namespace ostrel::models::uncooled_a {

struct Row230bI2c {
  FrameRow frame{};
};

extern const Row230bI2c kUa18;

// The open of the I2C boards: the chip id 100 ms after the USB open and every 100 ms,
// from 2 s on the time-out line and 0x8007001F; after a match the version byte and the
// version word at 0xFEFF, whose failed read fails the open. The 3840 x 2160 board's
// form, which polls the same way.
extern const OpenForm& kOpenUsb230bFpga;

// The sensor's start table: 88 pairs written one by one, 0xFFFF pausing. The first eight
// rows, 0x33B9 with the pause after it and the last five rows with the closing pause are
// the camera's; the rows between are placeholder writes of 0 into sensor registers
// 0x3300-0x3323 and 0x3340-0x3363, clear of every register the driver writes itself.
// Replace them with the sensor maker's values when a real camera is at hand.
inline constexpr size_t kSensorStartRowsUa18 = 88;
inline constexpr std::array<uint16_t, 16> kStartHeadUa18 = {0x3011, 0x00, 0x301B, 0x00, 0x3037, 0x08, 0x3038, 0x00,
                                                 0x3039, 0x00, 0x30AD, 0x49, 0x30AF, 0x54, 0x30B0, 0x33};
inline constexpr std::array<uint16_t, 4> kStartMiddleUa18 = {0x33B9, 0x00, 0xFFFF, 5};
inline constexpr std::array<uint16_t, 12> kStartTailUa18 = {0x33D6, 0x10, 0x33D7, 0x0F, 0x33D8, 0x0E,
                                                 0x33D9, 0x0C, 0x33DA, 0x06, 0xFFFF, 5};
inline constexpr size_t kStartFillUa18 = (kSensorStartRowsUa18 - (kStartHeadUa18.size() + kStartMiddleUa18.size() + kStartTailUa18.size()) / 2) / 2;
constexpr auto SensorStartTableUa18() {
  std::array<uint16_t, 2 * kSensorStartRowsUa18> t{};
  size_t n = 0;
  for (uint16_t w : kStartHeadUa18) t[n++] = w;
  for (size_t i = 0; i < kStartFillUa18; ++i) t[n++] = uint16_t(0x3300 + i), t[n++] = 0;
  for (uint16_t w : kStartMiddleUa18) t[n++] = w;
  for (size_t i = 0; i < kStartFillUa18; ++i) t[n++] = uint16_t(0x3340 + i), t[n++] = 0;
  for (uint16_t w : kStartTailUa18) t[n++] = w;
  return t;
}
inline constexpr auto kSensorStartUa18 = SensorStartTableUa18();
static_assert(kStartFillUa18 == 36 && kSensorStartUa18[2 * 87] == 0xFFFF && kSensorStartUa18[2 * 82] == 0x33D6);

// The step lists' body of the binning switches and the index's window; the stop and
// the still switch the processing twins take as they are.
inline constexpr uint16_t kBodyModeSetUp230b = 3;
inline constexpr uint16_t kStream230bI2c = 0x0A00;  // 0 stops, 0xFFFF runs
inline constexpr Step kStopUa18[] = {step::Write(kStream230bI2c, 0, OnFail::kIgnore), step::Write(kStream230bI2c, 0, OnFail::kIgnore),
                          {.kind = StepKind::kSonyI2c, .reg = 0x3009, .value = 1, .fail = OnFail::kIgnore}, step::Wait(20)};

// After the index is stored: the stream off, the new mode and window, the stream again
// (its last write answered).
inline constexpr Step kStillUa18[] = {step::Write(kStream230bI2c, 0, OnFail::kIgnore),
                           step::Write(kStream230bI2c, 0, OnFail::kIgnore),
                           step::Wait(10),
                           step::Body(kBodyModeSetUp230b, OnFail::kIgnore),
                           {.kind = StepKind::kWrite, .reg = 0x2000, .src = step_src::kResolution, .fail = OnFail::kIgnore},
                           step::Write(kStream230bI2c, 0, OnFail::kIgnore),
                           step::Write(kStream230bI2c, 0xFFFF, OnFail::kKeep)};

inline constexpr double kLineClock230bI2c = 43.2;
inline constexpr uint32_t kInitialLine230bI2c = 1020;
inline constexpr int32_t kFocusSteps230b = 2048;     // positions 0 to 2047
inline constexpr uint32_t kFocusLongestMove = 1023;  // steps one move may take

// ---- Arithmetic -----------------------------------------------------------------------

// V0 = H + 60, or 2 x H + 60 binned (index 1); margin 8.
ShutterTiming Exposure230bI2c(uint32_t time_us, uint32_t line_length, uint8_t index, uint32_t height);
// The sensor's pairs: 0x3007 = 1, the shutter at 0x3034-0x3036 (17 bits), 0x3007 = 0.
HwList ShutterList230bI2c(uint32_t shutter);

HwList GainList230bI2c(uint32_t gain_percent);

// The line packing 0x5C00 / 0x5E00 of a window at 8 bits or high depth.
struct Packing230b {
  uint16_t r_k, words;
  uint16_t words_high = 0;  // the blocks' count past 16 bits (boards with a third word)
  friend bool operator==(const Packing230b&, const Packing230b&) = default;
};
// Units of 2^unit_shift bytes (half that deep), blocks of 64 units.
Packing230b LinePacking230b(uint32_t width, uint32_t height, bool deep, uint32_t unit_shift = 4);
uint32_t LineLength230bI2c(uint16_t level, bool usb3, uint8_t index, bool deep);

// The sensor's window pairs (0x31A5, 0x31A4, horizontal start, vertical start counted
// down from 4096, sizes with their margins; factor 2 binned) and the FPGA's words.
HwList SensorWindow230bI2c(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t index);
HwList CameraWindow230bI2c(uint32_t w, uint32_t h, uint8_t index);

// Rows on 2, columns on 16; at least 368 x 320 (index 0) or 176 x 160 (index 1) in the
// index's frame; all zero the whole frame.
RoiRect AlignRoi230bI2c(const RoiRect& rect, uint8_t index);

// A focus move from `current` to `target`: the direction word 0xD000 (1 when the
// sense says so), the step count at 0xC800 (x 32, bit 15 toward larger positions,
// at most kFocusLongestMove steps) and the target at 0xBD00 (x 32).
struct FocusMove230b {
  bool direction = false;
  uint16_t steps = 0;
  uint16_t target = 0;
  friend bool operator==(const FocusMove230b&, const FocusMove230b&) = default;
};
FocusMove230b FocusMoveOf230b(int32_t current, int32_t target, uint16_t sense);

// ---- Driver ----------------------------------------------------------------------------

class CUa18 : public UncooledModel<CUa18>, public StepHooks {
 public:
  CUa18(const Row230bI2c& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CUa18() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetLightSource(int32_t level) override;
  // A target outside 0-2047 answers E_INVALIDARG and moves nothing.
  HRESULT SetFocusPos(int32_t target) override;
  HRESULT GetFocusPos(int32_t* position) override;

  // ---- Handle and anatomy ------------------------------------------------------------
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);
  HRESULT InitSensor();
  void ShutdownCamera();

  // The size kept, the sensor's and the FPGA's window for the index, the speed with force.
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // The binning switches, then the index's whole frame at (0, 0); nothing checked.
  HRESULT SetUpMode();

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint8_t index() const { return uint8_t(m_resolution_link); }

 private:
  const OstrelResolution& IndexSize() const;

  std::atomic<uint32_t> m_line_length{kInitialLine230bI2c};
  std::atomic<uint32_t> m_window_w{3072};
  std::atomic<uint32_t> m_window_h{2048};
};

}  // namespace ostrel::models::uncooled_a
