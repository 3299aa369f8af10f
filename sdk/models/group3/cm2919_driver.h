// CM2914, CM2918 and CM2919: monochrome short-wave infrared cameras of one sensor family
// and FPGA design (2048 x 1536, and 2560 x 2048 with CM2918's cooler), full and 2 x 2
// binned readouts, 8-bit and deep samples (packed 12-bit on CM2914), an overclocked
// 8-bit readout (CM2914, CM2919), line length by bandwidth, exposure as shutter and
// frame-length lines plus FPGA ticks, gain in 0.1 dB, multi-region windows, and
// triggers primed by a pair of short frames. The sensor sits behind the FPGA's window:
// camera register 0x10HH = (LL << 8) | D writes D to sensor register 0xHHLL. One class
// over three model rows.
//
// Also used by other models: the open (chip id 0x992B), the standby stop (0x1002 = 1)
// and the sensor trigger switch.
//
// Not a row of Cm2913Driver (the same sensor family, window and timing hold): triple
// bursts instead of the pair request, a sensor clock that follows the overclocked 8-bit
// readout, the black level and a pixel-format switch; see cm2913_driver.h.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/pl_usb.h"
#include "models/common/sony_usb_driver.h"

namespace ostrel::models::group3 {

// Base line lengths at 100 % bandwidth on a USB 3 record.
struct Cm2919BaseLines {
  uint32_t binned = 489;
  uint32_t packed = 0;  // packed 12-bit (0: as deep)
  uint32_t deep = 964;
  uint32_t plain = 550;
};

enum class Cm2919DepthSwitch : uint8_t {
  kHighBitDepth,          // the deep switch with the overclock write
  kHighBitDepthNoClock,   // the deep switch without it
  kPixelFormat,           // a pixel-format switch (three formats)
};

// What tells the three models apart.
struct Cm2919Model {
  uint32_t start_line = 488;          // line length, base and the window at start
  uint32_t start_width = 2592;
  uint32_t start_height = 2056;
  uint32_t start_timer_frame = 2140;
  uint32_t start_min_frame = 2056;
  uint32_t overclock_w = 861300000;   // ten times the overclocked clock in Hz; 0: no overclock
  uint32_t binned_frame = 1116;       // timer and minimum frame length of the binned readout
  Cm2919DepthSwitch depth = Cm2919DepthSwitch::kHighBitDepth;
  Cm2919BaseLines usb3{};
  bool packed_memory = false;         // the frame memory takes the packing register 0xEF00
  uint16_t column_offset = 4;         // 0x0A00 = x / 4 + this (full readout)
  uint16_t binned_column_offset = 1;
  uint16_t sensor_id = 0x3E0;
  std::span<const HwTriple> start_b{};
  bool denoise_off_at_start = true;   // the closing table's 0x8000 = 8
  bool denoise = true;
  bool cooler = false;
  bool priming_wait = true;           // the software-mode priming waits 30 ms
  bool source_before_expo = true;     // the start sets the source before the exposure re-apply
  bool cancel_flushes_first = true;   // the cancel flushes and waits before the stop table
  uint16_t stop_second_wait = 20;
};

// The sensor clock: P in MHz and W = 10 x the clock in Hz.
struct Cm2919Clock {
  double p = 74.25;
  uint32_t w = 742500000;
};
Cm2919Clock Cm2919ClockOf(const Cm2919Model& model, bool overclocked);

// ---- Arithmetic ----------------------------------------------------------------------

struct Cm2919ExposureInputs {
  uint32_t time_us = 0;
  uint32_t precise = 0;        // 0.1 frames per second
  uint32_t line_length = 488;
  uint32_t min_frame = 2056;
  uint8_t resolution = 0;
  uint32_t window_height = 2048;
  uint32_t binned_frame = 1116;
  Cm2919Clock clock{};
};
struct Cm2919Exposure {
  HwList list;                 // the 15-triple burst
  uint32_t timer_frame = 0;    // C
  uint32_t frame_length = 0;   // B
  uint32_t shutter = 0;        // D
  uint32_t lines = 0;          // v
};
Cm2919Exposure Cm2919ExposureOf(const Cm2919ExposureInputs& in);

HwList Cm2919GainList(uint32_t gain);

// The line length of a bandwidth percentage on a base (even, 2 to 65534).
uint32_t Cm2919LineLength(uint32_t base, uint32_t percent);
struct Cm2919LineInputs {
  uint8_t resolution = 0;
  uint8_t format = 0;
  bool deep = false;
  bool usb3 = true;
};
uint32_t Cm2919BaseLine(const Cm2919Model& model, const Cm2919LineInputs& in);
HwList Cm2919LineList(uint32_t line_length);

// Frame-rate bounds in 0.1 frames per second.
struct Cm2919RateInputs {
  bool trigger = false;
  uint32_t timer_frame = 2140;
  uint32_t min_frame = 2056;
  uint32_t line_length = 488;
  uint32_t base_line = 488;
  Cm2919Clock clock{};
};
uint32_t Cm2919MaxPrecise(const Cm2919RateInputs& in);
uint32_t Cm2919MinPrecise(const Cm2919RateInputs& in);

// The sensor and FPGA window of w x h at (x, y).
HwList Cm2919WindowList(const Cm2919Model& model, uint8_t resolution, uint16_t w, uint16_t h, uint16_t x, uint16_t y);

// The frame memory of a w x h window.
struct Cm2919Ring {
  uint16_t count = 0;
  HwList list;
};
Cm2919Ring Cm2919DdrRing(const Cm2919Model& model, uint32_t width, uint32_t height, uint8_t format, bool deep,
                         bool realtime);

// Columns on a 16 grid, at least 128 x 8, inside the resolution.
RoiRect Cm2919AlignRoi(const RoiRect& rect, int32_t width, int32_t height);

// The regions the sensor's window registers hold.
inline constexpr uint32_t kCm2919MaxRegions = 8;
// The multi-region pairs (register, value) for `count` regions and their bounding box.
HwList Cm2919RoiListPairs(const RoiRect* rects, uint32_t count, const RoiRect& bounding);

// The sensor's trigger switch (m 0 or 1).
HwList Cm2919SensorTriggerList(uint8_t mode);
// The priming pair of frames; `wait`: the 30 ms camera wait before the count comes back.
HwList Cm2919PrimingList(uint16_t burst_count, bool wait);

// Tenths of a degree from the thermometer's low and high bytes.
int16_t Cm2919Temperature(uint8_t lo, uint8_t hi);

// ---- Rows ----------------------------------------------------------------------------

struct Cm2919Row {
  FrameRow frame;
  Cm2919Model model;
};
extern const Cm2919Row kCM2914;
extern const Cm2919Row kCM2918;
extern const Cm2919Row kCM2919;

// The start tables B of the three models (for the tests).
std::span<const HwTriple> Cm2919StartB(const Cm2919Row& row);

// ---- Driver --------------------------------------------------------------------------

class Cm2919Driver : public group2::SonyUsbDriver<Cm2919Driver>, public PlUsb<Cm2919Driver> {
 public:
  Cm2919Driver(const Cm2919Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~Cm2919Driver() override;

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetPixelFormat(uint8_t format) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  HRESULT CheckRoiList(RoiRect* bounding, const RoiRect* rects, uint32_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  void WriteRoiListRegisters(const RoiRect* rects, uint32_t count, const RoiRect& bounding) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetRealtime(uint8_t mode) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetDenoise(uint8_t strength) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  HRESULT SetOverclock(int32_t value) override;
  uint8_t HasOverClock() override;
  HRESULT SetTecEnable(int32_t on) override;
  HRESULT SetTECTarget(int16_t target) override;
  HRESULT SetFanSpeed(int32_t speed) override;
  int32_t GetTecVoltage() override;

  // What tests read back.
  uint32_t line_length() const { return m_line_length; }
  uint32_t base_line() const { return m_base_line; }
  uint32_t window_width() const { return m_window_width; }
  uint32_t window_height() const { return m_window_height; }
  uint32_t min_frame() const { return m_min_frame; }
  uint32_t timer_frame() const { return m_timer_frame; }
  uint16_t ring_count() const { return m_ring_count; }
  bool cooler_on() const { return m_cooler_on; }

 private:
  HRESULT InitSensor();
  void SetSensorWindow(uint16_t width, uint16_t height, uint16_t x, uint16_t y);
  void ConfigDdrFrames(uint32_t width, uint32_t height);
  HRESULT SetSensorTriggerMode(uint8_t mode);
  HRESULT Priming(bool wait);
  HRESULT PulseIfSoftware();
  HRESULT CoolerOff();
  void SwitchDepth();
  Cm2919Clock Clock() const;
  bool Overclocked() const;
  uint32_t BlackLevelValue(int32_t level) const;

  const Cm2919Row& m_row;
  uint32_t m_line_length;
  uint32_t m_window_width;
  uint32_t m_window_height;
  uint16_t m_ring_count = 0;
  uint32_t m_min_frame;
  uint32_t m_base_line;
  uint32_t m_timer_frame;
  uint8_t m_realtime_on = 0;
  bool m_cooler_on = false;  // set only once the cooler was switched on
};

}  // namespace ostrel::models::group3
