// The driver of the 1600 x 1100 bridged-sensor pair (labels CM2802 mono, CM2803
// colour): sensor registers behind camera ports 0x1002-0x1008 (one word: register byte
// high, value low; 0x3401 / 0x3400 on 0x1002 open and close a burst), a 74.0371 MHz
// pixel clock, FPGA timers at 50 ticks per microsecond, up to eight readout windows.
// One class serves both; the row says what the colour model does differently.
//
// Arithmetic is free functions over a snapshot of the driver's values answering
// register lists, tested by tables without a device. ApplyTriggerMode3 and the
// self-trigger mode are bodies later models borrow.
//
// Not a row of CTb1600First (the same 1600 x 1100 sensor, 74.0371 MHz and 50 I/O ticks a
// microsecond, common/family_1600_first.h): the sensor is reached through the ports
// 0x1002-0x1008 in 0x3401 / 0x3400 bursts, not the window registers 0x1000 + page in
// bulk triples, with up to eight readout windows and a self-trigger mode, on SonyUsbDriver.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The strobe delays are written on the I/O-control caller's thread and read by the
// exposure: relaxed atomics, read once per exposure.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/sensor/cio_usb.h"
#include "base/sensor_bases/csony.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/pl_usb.h"
#include "models/frame/step_list.h"
#include "models/group2/cm2801_driver.h"
#include "models/common/sony_usb_driver.h"

namespace ostrel::models::group2 {

inline constexpr double kCm2802IoClock = 50.0;
inline constexpr double kCm2802PixelClock = 74.0371;  // MHz: t us = t x 74.0371 / L lines

struct Cm2802Row {
  std::string_view label;  // the frame row's
  bool short_exposure = false;       // 5 us and less take the sensor's short-exposure set-up
  bool wide_formats = false;         // formats 14-18: doubled minimum frame, taller window, 0x0B00 = 20
  bool rgb_line_tripled = false;     // format 8 (RGB) triples the base line length
  uint32_t window_width_add = 8;     // width value = w + this (the last of a list: + 16)
  uint32_t window_height_pad = 0;    // height value = round16(h + pad) + extra
  uint32_t window_height_extra = 16;
  bool ring_by_format = false;       // frame bytes by pixel format (3x RGB, 2x format 2), else by depth
  bool roi_list = false;             // up to eight windows
  bool self_trigger = false;         // trigger mode 4 and its sensing window
  bool low_power = false;            // the sensor's low-power switch
  std::span<const Step> format_switch{};
  std::span<const Step> start{};
  std::span<const Step> start_close{};  // after the window
};

extern const Cm2802Row kCM2802;
extern const Cm2802Row kCM2803;

// ---- Arithmetic ----------------------------------------------------------------------------

inline constexpr bool Cm2802WideFormat(uint8_t format) { return format >= 14 && format <= 18; }

struct Cm2802Timing {
  uint32_t line_length = 640;
  uint32_t min_frame = 1172;
  uint32_t precise = 0;      // frames per second x 10; 0 before the first frame-rate set
  bool short_form = false;   // the row has the short-exposure set-up
  bool short_now = false;    // the sensor is in it
};

struct Cm2802Exposure {
  bool short_path = false;
  bool restore = false;  // leaving the short set-up first
  uint16_t code_a = 0, code_b = 0;
  uint32_t exposure_ticks = 0;
  uint32_t offset_ticks = 0;
  uint32_t lines = 0;
  uint32_t frame_length = 0;
  uint32_t shutter = 24;
  uint32_t loop_ticks = 0;
  friend bool operator==(const Cm2802Exposure&, const Cm2802Exposure&) = default;
};

Cm2802Exposure Cm2802ExposureOf(const Cm2802Timing& timing, uint32_t time_us);
// The 18-word short-exposure table (codes a, b) or, with `restore`, the normal one.
HwList Cm2802ShortList(uint16_t code_a, uint16_t code_b, bool restore);
HwList Cm2802ShutterList(uint32_t shutter, uint32_t frame_length);
HwList Cm2802TimerList(const Cm2802Timing& timing, const Cm2802Exposure& e);
// Sequencer exposure ticks: (t - 5) x 50, 0 for 5 us and less.
uint32_t Cm2802SequencerTicks(uint32_t time_us);

HwList Cm2802GainList(int32_t code);

uint32_t Cm2802BaseLine(bool usb3, uint8_t format, bool rgb_tripled);
uint32_t Cm2802MinFrame(uint32_t height, uint8_t format, bool wide_formats);
uint32_t Cm2802LineLength(uint32_t base, uint32_t percent);
uint16_t Cm2802TimingCode(uint32_t line_length);
HwList Cm2802BandwidthList(uint32_t line_length);

// Precise frame-rate bounds; `loop` for the trigger modes' loop form.
uint32_t Cm2802MaxPrecise(bool loop, uint32_t loop_length, uint32_t line_length, uint32_t min_frame);
uint32_t Cm2802MinPrecise(bool loop, uint32_t line_length, uint32_t base_line);

// Strobe delay ticks; the video forms keep the delay inside the frame.
uint32_t Cm2802Strobe0Ticks(uint32_t us, bool trigger, uint32_t shutter, uint32_t line_length);
uint32_t Cm2802Strobe1Ticks(uint32_t us, bool trigger, uint32_t frame_length, uint32_t line_length);

HwList Cm2802WindowList(const Cm2802Row& row, uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t format,
                        bool self_trigger_mode);
RingRegisters Cm2802Ring(const Cm2802Row& row, uint32_t w, uint32_t h, bool deep, uint8_t format, uint8_t realtime);

// The multi-window list as (register, value) pairs of one bulk; E_INVALIDARG and
// nothing for an empty list or more windows than the eight the registers hold.
HRESULT Cm2802RoiListPairs(std::span<const RoiRect> rects, const RoiRect& bounding, std::vector<uint16_t>& pairs);

HwList Cm2802LowPowerList(bool on);

// The self-trigger record as the pipeline base keeps it, little-endian: the sensing
// window (offsets 0-15), two thresholds in per mille of the window's pixels (16, 20),
// exposure in us (24), gain in percent (28) and two frame counts (30, 32). The sensor
// takes the counts as its two 16-bit settings and each threshold as a pixel count.
struct Cm2802SelfTrigger {
  uint32_t left = 0, top = 0, width = 0, height = 0;
  uint32_t threshold[2] = {0, 0};
  uint32_t time_us = 0;
  uint16_t gain = 0;
  uint16_t count[2] = {0, 0};
};
Cm2802SelfTrigger Cm2802SelfTriggerOf(const uint8_t* record);
// One burst of 36 words: the window (left down to 8, width up to 32, height up to
// 16), counts, threshold pixel counts, shutter row, frame length and gain code.
HwList Cm2802SelfTriggerList(const Cm2802Timing& timing, const Cm2802SelfTrigger& s);

// ---- The driver ------------------------------------------------------------------------

class CM2802 : public SonyUsbDriver<CM2802>, public PlUsb<CM2802> {
 public:
  CM2802(const Cm2802Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CM2802() override;


  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();

  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT StartSensor() override;
  void SetPixelFormat(uint8_t previous) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  void WriteRoiListRegisters(const RoiRect* rects, uint32_t count, const RoiRect& bounding) override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  CapabilityList GetCapabilityList() override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  HRESULT SetStrobeDelayTime(int32_t microseconds) override;
  HRESULT SetLowPower(int32_t mode) override;
  HRESULT CheckRoiList(RoiRect* bounding, const RoiRect* rects, uint32_t count) override;
  HRESULT SetSelfTrigger(const uint8_t* settings) override;

  // The trigger switch: the sensor's trigger input on (1) or off (0), then 0xEC00.
  HRESULT ApplyTriggerMode3(uint8_t on);
  // The multi-window write's answer (the slot reports nothing).
  HRESULT WriteRoiList(std::span<const RoiRect> rects, const RoiRect& bounding);

  const Cm2802Row& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length; }
  uint32_t min_frame() const { return m_min_frame; }
  uint32_t window_width() const { return m_window_width; }
  uint32_t window_height() const { return m_window_height; }
  uint16_t ring_length() const { return m_ring_length; }

 private:
  class Steps;
  Cm2802Timing Snapshot() const;
  RoiRect CurrentRoi() const;
  HRESULT Pulse();
  HRESULT PulseWhenSoftware();
  HRESULT Strobe0(uint32_t us);
  HRESULT Strobe1(uint32_t us);
  HRESULT WriteTicks(uint16_t high_reg, uint32_t ticks);
  void SetSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT ConfigDdrFrames(uint32_t w, uint32_t h);
  HRESULT RunList(const StepList& list);

  const Cm2802Row& m_row;
  uint8_t m_realtime = 0;
  bool m_short = false;
  uint8_t m_switch_on = 0;  // ApplyTriggerMode3's argument for its step list
  uint32_t m_line_length = 640;
  uint32_t m_window_width = 1600;
  uint32_t m_window_height = 1100;
  uint32_t m_min_frame = 1172;
  uint32_t m_base_line = 640;
  uint32_t m_shutter = 12;
  uint32_t m_frame_length = 0;
  uint16_t m_ring_length = 0;
  std::atomic<uint32_t> m_strobe0_us{0};
  std::atomic<uint32_t> m_strobe1_us{0};
};

}  // namespace ostrel::models::group2
