// CM2913, CM2920 and CM2921: the cooled short-wave infrared cameras of one sensor
// family and one FPGA design (2048 x 1536 and 2560 x 2048 sensors), with full and 2 x 2
// readouts, several regions at once, the camera-side sharpening and denoise, a
// sensor-side thermometer and the first cooler-controller registers (0x4000,
// 0xA000-0xF000). One class over three model rows: the rows carry the table of what
// CM2920 and CM2921 do differently.
//
// Sensor registers are reached through the FPGA's window: camera register 0x10HH with
// (LL << 8) | D writes D to sensor register 0xHHLL. Timing writes are held between
// {0x1002, 0x3409} and {0x1002, 0x3408}. Register lists go out as the pair request.
//
// Not a row of Cm2919Driver (the same sensor family, window and 0x3409 / 0x3408 hold):
// its lists go as the pair request where CM2919 sends triple bursts, its sensor clock is
// fixed where CM2919's follows the overclock, and it adds sharpening and the output
// switch. The laws share a shape: a row would take those as columns.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/register_port.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/pl_usb.h"
#include "models/common/sony_usb_driver.h"

namespace ostrel::models::group3 {

// What tells the three models apart.
struct Cm2913Model {
  uint32_t width = 2048;              // full readout; the binned one is half of each
  uint32_t height = 1536;
  uint32_t start_line = 489;          // line length, window and frame lengths before the first start
  uint32_t start_window_width = 2048;
  uint32_t start_window_height = 1536;
  uint32_t start_min_frame = 1528;
  uint32_t start_timer_frame = 1528;
  uint32_t binned_frame = 860;        // minimum and timer frame length of the 2 x 2 readout
  uint32_t base_usb3 = 489;           // line length at 100 % on USB 3, full readout, 8-bit
  uint32_t base_usb3_deep = 800;      // the same at high depth
  bool even_frame = false;            // frame length rounded up to even
  bool long_start_table = true;       // start table B with its two extra rows
  bool sleep_first = false;           // the 10 ms start pause before table A, not after it
  uint16_t identity_mask = 3;         // high bits of the sensor identity kept
  uint16_t identity = 0x3E1;
  uint32_t external_priming_us = 50;  // exposure of the two priming frames in external trigger mode
};

// ---- Arithmetic ----------------------------------------------------------------------

inline constexpr double kCm2913SensorClockMhz = 74.25;

// The exposure steps these boards and the nine-sensor mosaic share (sensor clock 74.25
// MHz, a 52-line shutter margin, the camera's 8 us offset):
struct SensorClockExposure {
  uint32_t offset_us = 0;  // the time less 8 us, 0 below
  uint32_t lines = 0;      // at least one line
  uint32_t frame = 0;      // the frame given, or lines + 52 (0xFFFFFF at most) when they do not fit
  uint32_t shutter = 0;    // frame - lines, or 52
};
SensorClockExposure SensorClockExposureOf(uint32_t time_us, uint32_t line_length, uint32_t frame);
// 742,500,000 / (frames x line length x precise) lines, at least `min_frame`.
uint32_t PreciseFrameLength(uint32_t line_length, uint32_t precise, uint32_t frames_per_frame, uint32_t min_frame);
// The FPGA's exposure, frame and period timer words (0xEC05/06, 0xEC26, 0xEC24/25,
// 0xEC35/36), saturated at 32 bits.
struct ExposureTimerInputs {
  uint32_t offset_us = 0;
  uint32_t line_length = 0;
  uint32_t timer_frame = 0;
  uint32_t precise = 0;
  double io_clock = 50.0;
};
HwList& AppendExposureTimers(HwList& list, const ExposureTimerInputs& in);
// A 24-bit sensor value as three window rows of `reg`: (base, base + 0x100, base + 0x200)
// with its low, middle and high byte.
HwList& AppendSensorTriple(HwList& list, uint16_t reg, uint16_t base, uint32_t value);
// The sensor's and the FPGA's switch between free-running and triggered readout.
HwList SensorTriggerModeList(uint16_t mode);

struct Cm2913Timing {
  uint32_t line_length = 490;
  uint32_t precise = 1;
  uint32_t min_frame = 1628;
  uint32_t window_height = 1536;
  bool binned = false;
  uint32_t binned_frame = 860;
  bool even_frame = false;
  double io_clock = 50.0;
};
struct Cm2913Exposure {
  uint32_t lines = 0;        // N, at least one line
  uint32_t frame = 0;        // V
  uint32_t shutter = 0;      // S
  uint32_t timer_frame = 0;  // F
  HwList list;               // the 15 pairs
};
// Exposure of `time_us`: lines of the sensor clock, frame length, shutter and the FPGA
// timer words, as the pairs the camera takes.
Cm2913Exposure Cm2913ExposureOf(const Cm2913Timing& timing, uint32_t time_us);

HwList Cm2913GainList(uint32_t gain_percent);

// The line length at 100 % for the readout, depth and USB speed.
uint32_t Cm2913BaseLine(const Cm2913Model& model, bool usb3, bool binned, bool deep);
// base x 100 / percent, even, 2 to 65534; a percentage of 0 gives the slowest line.
uint32_t Cm2913LineLength(uint32_t base, uint32_t percent);
HwList Cm2913LineList(uint32_t line_length);

// Frame-rate bounds in 0.1 frame per second.
uint32_t Cm2913MaxPrecise(bool trigger, uint32_t timer_frame, uint32_t min_frame, uint32_t line_length);
uint32_t Cm2913MinPrecise(bool trigger, uint32_t line_length, uint32_t base_line);

// The frame ring of a w x h window: the five ring pairs and the three block writes.
struct Cm2913Ring {
  uint16_t count = 0;
  HwList frames;
  HwList blocks;
};
Cm2913Ring Cm2913RingOf(uint32_t width, uint32_t height, bool deep, bool realtime);

// The sensor window and FPGA crop of one region (the sensor part only at full readout).
HwList Cm2913WindowList(bool binned, uint32_t width, uint32_t height, uint32_t x, uint32_t y);

// Left and right on the 8-pixel grid, at least 128 x 8, all-zero the full window.
RoiRect Cm2913AlignRoi(const RoiRect& rect, int32_t width, int32_t height);

// The region registers hold this many regions (two enable bits each in 16 bits).
inline constexpr uint32_t kCm2913MaxRegions = 8;
// The multi-region burst; empty for 0 regions or more than the registers hold.
HwList Cm2913RegionList(std::span<const RoiRect> regions, const RoiRect& bounding);

// Sequencer entries: exposure ticks (0 below 8 us) and the gain code + 1.
HwList Cm2913SequencerExpoList(uint32_t entry, uint32_t time_us, double io_clock);
HwList Cm2913SequencerGainList(uint32_t entry, uint32_t gain_percent);

// The sensor thermometer: 9-bit signed degrees and three fraction bits.
double Cm2913TemperatureOf(uint16_t low, uint16_t high);

// The black level as the two sensor rows (12-bit scale: x 16 at 8 bits).
HwList Cm2913BlackLevelList(uint32_t level, bool deep);

// The camera-side denoise: 29 pairs of range and spatial weights and the answer word.
HwList Cm2913DenoiseList(uint8_t level);

// I/O control switch of the boards that keep it at 0x7F00.
HRESULT SetIoControlSwitch(RegisterPort& port, bool on);

// ---- Rows ----------------------------------------------------------------------------

struct Cm2913Row {
  FrameRow frame;
  Cm2913Model model;
};
extern const Cm2913Row kCM2913;
extern const Cm2913Row kCM2920;
extern const Cm2913Row kCM2921;

// Start table B as sent (89 or 87 pairs).
std::span<const uint16_t> Cm2913StartTableB(const Cm2913Model& model);

// ---- Driver --------------------------------------------------------------------------

class Cm2913Driver : public group2::SonyUsbDriver<Cm2913Driver>, public PlUsb<Cm2913Driver> {
 public:
  Cm2913Driver(const Cm2913Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~Cm2913Driver() override;

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  HRESULT CheckRoiList(RoiRect* bounding, const RoiRect* rects, uint32_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  void WriteRoiListRegisters(const RoiRect* rects, uint32_t count, const RoiRect& bounding) override;
  HRESULT SetTecEnable(int32_t on) override;
  HRESULT SetTECTarget(int16_t target) override;
  HRESULT SetFanSpeed(int32_t speed) override;
  int32_t GetTecVoltage() override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT SetRealtime(uint8_t mode) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetSharpen(int32_t strength) override;
  HRESULT SetDenoise(uint8_t strength) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  HRESULT SetOutputSwitch(bool on) override;

  // What tests read back.
  uint32_t line_length() const { return m_line; }
  uint32_t window_width() const { return m_window_width; }
  uint32_t window_height() const { return m_window_height; }
  uint32_t min_frame() const { return m_min_frame; }
  uint16_t ddr_count() const { return m_ddr_count; }
  uint8_t cooler_mode() const { return m_cooler_mode; }

 private:
  bool Binned() const { return m_resolution != 0; }
  uint32_t ResolutionWidth() const { return Binned() ? m_row.model.width / 2 : m_row.model.width; }
  uint32_t ResolutionHeight() const { return Binned() ? m_row.model.height / 2 : m_row.model.height; }
  HRESULT InitSensor();
  void SetWindowAndCrop(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  void SetupFrameRing(uint32_t w, uint32_t h);
  HRESULT SetSensorTriggerMode(uint16_t mode);
  HRESULT PrimingBurst();
  HRESULT SoftwarePulse();
  // The cooler controller's switch 0x4000: the mode byte is cleared before an off
  // write and set only once an on write went through.
  HRESULT SetCoolerSwitch(uint8_t value);
  HRESULT CoolerAndFanOff();

  const Cm2913Row& m_row;
  uint32_t m_line;
  uint32_t m_window_width;
  uint32_t m_window_height;
  uint16_t m_ddr_count = 0;
  uint32_t m_min_frame;
  uint32_t m_base_line;
  uint32_t m_timer_frame;
};

}  // namespace ostrel::models::group3
