// The CM2818 driver: a 5120 x 5120 monochrome sensor (modes 1 and 2 read 2560 x 2560
// and 1664 x 1664) whose 16-bit registers sit at FPGA registers 0x1000 and up, and
// whose ADC outputs the FPGA trains at every start. Exposure is a 16-bit count times a
// unit chosen from the time, the speed level, the mode and the depth (the sensor counts
// 1/18 us); the frame count register is scaled by the window area; gain has seven
// fractional bits.
//
// Not a row of Cm2804Driver (the nearest board: an ADC link trained at every start and a
// frame count register, common/cm2804_driver.h): its exposure is a 16-bit count times a
// unit chosen by time, speed, mode and depth, where CM2804 counts lines of 534 ticks; its
// frame count scales with the window area and its gain has seven fractional bits.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
#pragma once

#include <cstdint>
#include <string>

#include "base/sensor/cio_usb.h"
#include "base/sensor_bases/csony.h"
#include "models/frame/frame_math.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/pl_usb.h"
#include "models/frame/roi_align.h"
#include "models/frame/step_list.h"
#include "models/common/sony_usb_driver.h"

namespace ostrel::models::group2 {

// What the exposure of the current settings reads.
struct Cm2818Settings {
  uint8_t mode = 0;   // resolution index 0 .. 2
  uint16_t speed = 0;
  bool deep = false;
  bool trigger = false;
  uint32_t window_width = 5120;
  uint32_t window_height = 5120;
};

struct Cm2818Exposure {
  uint32_t e = 0, u = 0, f = 0;  // count, unit, frame count (16-bit values)
  uint64_t t = 0, v = 0, p = 0;  // frame, exposure and period ticks before saturation
  uint32_t s = 0;                // window-scaled frame count
  HwList list;
};
Cm2818Exposure Cm2818ExposureOf(const Cm2818Settings& s, uint32_t time_us);
// The sensor control word of 0x10C0 (the driver writes it, then it + 1 to latch).
uint16_t Cm2818ControlWord(uint8_t mode, bool trigger);
// The gain value: whole percent hundreds in bits 7-11, seven binary fraction digits.
uint16_t Cm2818GainValue(uint32_t gain_percent);
// Window registers of w x h at (x, y) in `mode`; `first_row` receives register 0x1101's value.
HwList Cm2818WindowList(uint8_t mode, uint32_t width, uint32_t height, uint32_t x, uint32_t y, uint16_t& first_row);
struct Cm2818Ring {
  RingLayout ring{};
  HwList ring_list;
  HwList packing_list;
};
Cm2818Ring Cm2818RingOf(uint32_t width, uint32_t height, bool deep, bool realtime);
// Tenths of a degree from the 0x1261 reading.
int16_t Cm2818TemperatureTenths(uint16_t raw);
inline constexpr RoiGrid kCm2818Grid{.column_step = 64, .row_step = 4, .min_width = 128, .min_height = 32};

struct Cm2818Row {
  FrameRow frame;
  uint32_t start_window = 0;
  std::array<uint32_t, 3> area_divisor_columns{};  // the mode's full width / 64
  std::array<uint32_t, 3> area_divisor_rows{};     // the mode's full height
};
extern const Cm2818Row kCm2818;

class Cm2818Driver : public SonyUsbDriver<Cm2818Driver>, public PlUsb<Cm2818Driver> {
 public:
  Cm2818Driver(const Cm2818Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~Cm2818Driver() override;

  // ---- Handle operations ------------------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();

  // ---- Cam slots --------------------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetPixelFormat(uint8_t previous) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  // ---- The model's own steps --------------------------------------------------------------
  HRESULT InitSensor();
  HRESULT SetSensorWindow(uint32_t width, uint32_t height, uint32_t x, uint32_t y);
  HRESULT ConfigDdrFrames(uint32_t width, uint32_t height);
  HRESULT ApplyTriggerMode(bool on);

  uint32_t window_width() const { return m_window_width; }
  uint32_t window_height() const { return m_window_height; }
  uint16_t ring_frames() const { return m_ring_frames; }
  uint16_t training_state() const { return m_training_state; }

 private:
  class Steps;
  bool Deep() const { return PlbIsHighDepth(); }
  uint32_t FullWidth() const;
  uint32_t FullHeight() const;
  Cm2818Settings Snapshot() const;
  HRESULT Pulse();

  uint8_t m_realtime_mode = 0;
  uint16_t m_training_state = 0;
  uint32_t m_window_width;
  uint32_t m_window_height;
  uint16_t m_ring_frames = 0;
};

}  // namespace ostrel::models::group2
