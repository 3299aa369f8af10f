// CM2908: the cooled 8900 x 9120 monochrome camera whose FPGA times exposure, line and
// frame in its own clock ticks (the sensor has no shutter register here), with a frame
// memory, an optional GPS receiver (a 132-byte footer with the position block, and
// triggers fired at scheduled times), 8- and 16-bit samples, bandwidth and frame-rate
// control, the I/O block's trigger logic with frame counts, a sequencer, real-time mode,
// cooler, fan, heater and the sensor's own thermometer. One resolution, no region: the
// window is always the whole sensor.
//
// Not a row of Cm2903Driver (the other group-3 camera whose FPGA times the exposure,
// with the same GPS footer): here the exposure is counted in the FPGA's ticks over a line
// length set by bandwidth, the gain is a 6-bit code in the sensor's two gain registers and
// the GPS schedules triggers, where CM2903 sends microseconds and reads two readouts.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The GPS word is written at start and read by the frame read on the grab thread (the
// start precedes the stream), and the line length by the exposure on the pipeline
// thread: relaxed atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "base/plbase/frame_trailer.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/pl_usb.h"
#include "models/common/sony_usb_driver.h"

namespace ostrel::models::group3 {

// ---- Arithmetic ----------------------------------------------------------------------

// Exposure ticks of `time_us` less the camera's 8 us: 64-bit, saturated at 32 bits, 0
// below 8 us.
uint32_t Cm2908ExposureTicks(uint32_t time_us);
// The seven-triple exposure burst: exposure, its 400-tick lead, line period (H sensor
// ticks of 74.25 MHz) and frame period of precise value `precise` (0: the camera's
// shortest frame) in I/O ticks.
HwList Cm2908ExposureList(uint32_t time_us, uint32_t line_length, uint32_t precise);

// The line length of a bandwidth (percent): the base of the port and depth, halved in
// trigger mode, scaled, at most 65534, even, 2 at least; a bandwidth of 0 the slowest line.
uint32_t Cm2908LineLength(bool usb3, bool eight_bit, bool trigger, uint32_t bandwidth);
uint32_t Cm2908BaseLine(bool usb3, bool eight_bit, bool trigger);
// The four sensor writes of a line length.
HwList Cm2908LineLengthList(uint32_t line_length);

// Frame-rate bounds in 0.1 frames per second.
struct Cm2908RateInputs {
  bool trigger = false;
  bool pair_format = false;  // pixel format 17 (two reads per frame)
  uint32_t line_length = 9222;
  uint32_t frame_length = 9222;
  uint32_t base_line = 9222;
};
uint32_t Cm2908MaxPrecise(const Cm2908RateInputs& in);
uint32_t Cm2908MinPrecise(const Cm2908RateInputs& in);

// The gain as a 6-bit code c (0 at 100 %, `max_percent` 63), in the sensor's two gain
// registers without touching their address bytes.
uint8_t Cm2908GainCode(uint32_t percent, uint32_t max_percent);
HwList Cm2908GainList(uint32_t percent, uint32_t max_percent);

// The sensor thermometer's two bytes in tenths of a degree (1/8-degree steps, signed).
int16_t Cm2908Temperature(uint8_t lo, uint8_t hi);

// The footer of a frame: 132 bytes with the position block at 64 when a receiver
// answered at start, else 68 (sequence number at 48, tick count / 100 at 56 in both).
const TrailerForm& Cm2908Footer(bool receiver);

// The trigger switch of the sensor and the I/O block (six triples).
HwList Cm2908TriggerSwitchList(bool on);

// A scheduled trigger's time as the nine-triple burst (no nanoseconds).
HwList Cm2908TimedTriggerList(uint32_t index, const DateTimeParts& t);

// ---- Row -----------------------------------------------------------------------------

struct Cm2908Row {
  FrameRow frame;
};
extern const Cm2908Row kCM2908;

// ---- Driver --------------------------------------------------------------------------

class Cm2908Driver : public group2::SonyUsbDriver<Cm2908Driver>, public PlUsb<Cm2908Driver> {
 public:
  Cm2908Driver(const Cm2908Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~Cm2908Driver() override;

  // The footer by the GPS word the start read (hides the folder's form).
  FrameReadPlan FrameRead();

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT StartSensor() override;
  void SetPixelFormat(uint8_t format) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  HRESULT SetHeat(int32_t level) override;
  HRESULT SetTecEnable(int32_t on) override;
  HRESULT SetTECTarget(int16_t target) override;
  HRESULT SetFanSpeed(int32_t speed) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  int32_t GetTecVoltage() override;
  HRESULT DdrFlush() override;
  HRESULT SetRealtime(uint8_t mode) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  HRESULT SetTimedTriggerNum(uint32_t count) override;
  HRESULT SetTimedTriggerHigh(uint32_t index, uint64_t time) override;

  // What tests read back.
  uint16_t gps_word() const { return m_gps.load(std::memory_order_relaxed); }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t frame_length() const { return m_frame_length; }
  bool cooler_on() const { return m_cooler_on; }

 private:
  HRESULT InitSensor();
  HRESULT ApplyTriggerMode6(bool on);
  void ReapplyDepth();
  HRESULT PulseIfSoftware();
  Cm2908RateInputs RateInputs() const;
  uint16_t DepthValue() const;

  std::atomic<uint32_t> m_line_length{9222};
  uint32_t m_frame_length = 9222;
  uint32_t m_base_line = 9222;
  std::atomic<uint16_t> m_gps{0};
  bool m_cooler_on = false;  // set only once the cooler was switched on
};

}  // namespace ostrel::models::group3
