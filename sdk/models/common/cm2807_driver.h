// The 3840 x 2160 pair on one sensor (chip id 0x585A): CM2807 monochrome and CM2808
// colour. One class over two rows; the rows carry what the two members do differently
// (the capability constant and its newer-FPGA bit, the bit-range register, how the
// start-up ends). The line length is counted in I/O clock ticks (24 per microsecond)
// and the frame length follows from 240,000,000 / (precise x line length).
//
// The arithmetic (exposure, sequencer entry, line length, frame ring and packing,
// region, window, temperature) is free functions over a snapshot of the driver's
// values, so the tables of cases test it without a device.
//
// Not a row of Cm2901Driver (cm2901_driver.h), its sibling on Cm2807Base (the base both run
// on): this pair writes its own window rows and ring and has the sequencer and bit range,
// where CM2901 takes group 1's D21 forms, a cooler and a still switch. cooled_b's TB21 and
// group C's C24 call the pair's bodies.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The timing members the exposure reads are relaxed atomics (auto exposure runs the
// exposure on the pipeline thread), and one exposure reads them once.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cio_usb.h"
#include "base/sensor_bases/csony.h"
#include "base/usb/vendor_request.h"
#include "models/frame/frame_math.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/pl_usb.h"
#include "models/frame/roi_align.h"
#include "models/common/sony_usb_driver.h"
#include "models/common/io_family_timing.h"
#include "models/common/trigger_steps.h"
#include "win/clock.h"

namespace ostrel::models::group2 {

// ---- Arithmetic ----------------------------------------------------------------------

// The driver's values one exposure or window change reads.
struct Cm2807Timing {
  uint32_t line_length = 240;  // I/O clock ticks
  uint32_t min_frame = 2250;
  uint32_t precise = 0;  // 0 before the first frame-rate set: the minimum frame length
  uint8_t mode = 0;      // resolution index: 0 full, 1 binned
};

// The live exposure: 14 triples (sensor hold, shutter, release; frame length; exposure
// ticks saturated at 32 bits; shutter ticks; the readout value).
ExposureResult Cm2807Exposure(const Cm2807Timing& in, uint32_t time_us);

// A sequencer entry: shutter at least 8 lines, the frame length capped at 0xFFFFF.
struct SequencerEntry {
  uint32_t lines = 0;
  uint32_t frame_length = 0;
  uint32_t shutter = 0;
  uint64_t ticks = 0;
  HwList list;  // register/value rows (target 0) in the order they are written
};
SequencerEntry Cm2807SequencerEntry(const Cm2807Timing& in, uint32_t index, uint32_t time_us);

// The gain list: 0.3 dB steps, x 1.67 with the high conversion gain.
HwList Cm2807GainList(uint16_t gain, uint8_t conversion_gain);

// Line length at 100 % bandwidth by connection, mode and depth.
uint32_t Cm2807BaseLine(bool usb3, uint8_t mode, bool deep);
// The minimum frame length of a window height in `mode`.
uint32_t Cm2807MinFrame(uint8_t mode, uint32_t window_height);

// The frame ring and the line packing of a window: the ring bulk, then the packing rows
// written one by one (three from FPGA version 1026, two before).
struct Cm2807Ring {
  RingLayout ring;
  HwList bulk;
  HwList packing;  // target 0: written one register at a time
};
Cm2807Ring Cm2807RingOf(uint32_t width, uint32_t height, bool deep, bool realtime,
                        uint16_t fpga_version);

// Region alignment of `mode`: 16 x 4 steps; in mode 0 at least 304 x 372, all-zero is
// the full frame.
RoiRect Cm2807AlignRoi(const RoiRect& request, uint8_t mode);

// The window rows of `mode` (x counted from the right edge in mode 0).
HwList Cm2807WindowList(uint8_t mode, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// The window a region asks for in `mode`: all-zero is the mode's full frame; the full
// readout is mirrored, so its x counts from the right edge.
struct WindowRequest {
  uint32_t w = 0, h = 0, x = 0, y = 0;
};
WindowRequest RoiWindow(const RoiRect& rect, uint8_t mode);

// The on-board thermometer at 0x1F09, tenths of a degree.
int16_t Cm2807SensorTenths(uint16_t raw);

// The black-level value of the sensor's 0x30DC/0x30DD pair: level x 4 at 8 bits,
// level / 4 (16 bits) with deep samples.
uint32_t BlackLevelValue(int32_t level, bool deep);

// ---- Streaming bodies of the drivers on this sensor (this pair and the cooled CM2901) --
// `D` is the driver class: a CUsb with the Cam, CIoUsb and pipeline members it names.

// One software trigger pulse (0xEC0A = 0, 1, 0) in one register-pair transfer.
HRESULT SoftwarePulse(CUsb& usb);

// On: gate stopped, frame memory flushed, trigger enabled; off: flushed, gate running,
// trigger disabled. The first failure is returned.
template <class D>
HRESULT TriggerEnableBody(D& d, bool on) {
  HRESULT hr = S_OK;
  if (on) {
    if (FAILED(hr = WriteRegister(&d, 0x0100, 0))) return hr;
    if (FAILED(hr = d.DdrFlush())) return hr;
  } else {
    if (FAILED(hr = d.DdrFlush())) return hr;
    if (FAILED(hr = WriteRegister(&d, 0x0100, 0xFFFF))) return hr;
  }
  return WriteRegister(&d, 0xEC00, on ? 1 : 0);
}

// The first push after the sensor start: the trigger armed (trigger modes) or the gate
// running, then the exposure, a flush and the stream enable, whose result is returned.
template <class D>
HRESULT StartStreamBody(D& d) {
  HRESULT hr = S_OK;
  if (d.m_trigger_mode.load(std::memory_order_relaxed) != 0) {
    if (FAILED(hr = TriggerEnableBody(d, true))) return hr;
    if (FAILED(hr = d.SetTriggerSource(d.m_trigger_source))) return hr;
  } else {
    if (FAILED(hr = d.DdrFlush())) return hr;
    if (FAILED(hr = WriteRegister(&d, 0x0100, 0xFFFF))) return hr;
    if (FAILED(hr = WriteRegister(&d, 0xEC00, 0))) return hr;
  }
  (void)d.CallExpoProcBoth();
  if (FAILED(hr = d.DdrFlush())) return hr;
  return WriteRegister(&d, 0xEE00, 1);
}

// The trigger count: 0xFFFF runs free, 0 drops a pending trigger and re-arms with an
// empty memory, any other count sets the burst and pulses when the source is the
// software line (or external and software are mixed).
template <class D>
HRESULT TriggerCountBody(D& d, uint16_t count) {
  HRESULT hr = S_OK;
  if (count == 0xFFFF) {
    if (FAILED(hr = d.DdrFlush())) return hr;
    if (FAILED(hr = WriteRegister(&d, 0x0100, 0xFFFF))) return hr;
    return WriteRegister(&d, 0xEC00, 0);
  }
  if (count == 0) return RearmTriggerPaused(d, 0x0100);
  if (FAILED(hr = d.SetBurstCount(count))) return hr;
  if (d.m_trigger_source == 5 || d.m_mixed_trigger.load() != 0) return SoftwarePulse(d);
  return S_OK;
}

// The trigger-mode switch of the cooled drivers on this sensor (the mode already
// stored): paused; video mode runs the gate free with the trigger off and 0xEC29
// cleared, software trigger mode arms the trigger on the software source; then the
// flush and the pause released. Nothing is reported.
template <class D>
void TriggerModeBody(D& d) {
  (void)d.Pause(1);
  win::SleepMs(10);
  const uint8_t mode = d.m_trigger_mode.load(std::memory_order_relaxed);
  if (mode == 0) {
    if (SUCCEEDED(d.DdrFlush()) && SUCCEEDED(WriteRegister(&d, 0x0100, 0xFFFF))) (void)WriteRegister(&d, 0xEC00, 0);
    (void)WriteRegister(&d, 0xEC29, 0);
  } else if (mode == 1) {
    (void)TriggerEnableBody(d, true);
    (void)d.SetTriggerSource(5);
  }
  (void)d.DdrFlush();
  (void)d.Pause(0);
  win::SleepMs(10);
}

// Conversion gain on the sensor (0x3030), then the gain again with the new factor.
template <class D>
HRESULT ConversionGainBody(D& d, int32_t gain) {
  (void)WriteSonyI2C(&d, 0x3030, gain != 0 ? 1 : 0);
  return d.CallExpoProcGain();
}

// The black level into the sensor's pair; the second write answers.
template <class D>
HRESULT BlackLevelBody(D& d, int32_t level) {
  const uint32_t v = BlackLevelValue(level, d.PlbIsHighDepth());
  (void)WriteSonyI2C(&d, 0x30DC, v & 0xFF);
  return WriteSonyI2C(&d, 0x30DD, (v >> 8) & 3);
}

// The depth while the frame memory is held and the stream paused; the bandwidth (line
// length and ring of the new depth) follows. Nothing is reported.
template <class D>
void HeldDepthBody(D& d, bool deep) {
  (void)d.Pause(1);
  (void)WriteRegister(&d, 0xB200, 1);
  win::SleepMs(1);
  (void)WriteRegister(&d, 0x0200, deep ? 1 : 0);
  (void)d.SetBandwidth(d.m_bandwidth, true);
  (void)WriteRegister(&d, 0xB200, 0);
  (void)d.Pause(0);
}

// ---- The base of the drivers on this sensor (this pair and the cooled CM2901) --------

// What the drivers on this sensor share: the line timing, window and ring state and the
// slots over it. `D` is the driver on PlUsb<D>; it writes its own window rows
// (SetSensorWindow) and frame ring (ConfigDdrFrames) and befriends this class for them.
template <class D>
class Cm2807Base : public SonyUsbDriver<D> {
  using Base = SonyUsbDriver<D>;

 public:
  HRESULT SetExpoGainInternal(uint16_t gain) override {
    return Send(Cm2807GainList(gain, Self().PlbGetCG()));
  }
  // The minimum frame and ring of the current window, then the line length at `percent`
  // into 0x0700, the frame rate again when `apply`, and the gain.
  HRESULT SetBandwidth(uint8_t percent, bool apply) override {
    D& d = Self();
    m_min_frame = Cm2807MinFrame(d.m_resolution, m_window_height);
    (void)d.ConfigDdrFrames(m_window_width, m_window_height);
    m_base_line = Cm2807BaseLine(Usb3(), d.m_resolution, d.PlbIsHighDepth());
    const uint32_t line = LineLengthFor(m_base_line, percent);
    m_line_length = line;
    (void)WriteRegister(this, 0x0700, uint16_t(line));
    if (apply) (void)d.SetPrecise(d.m_precise);
    return d.CallExpoProcGain();
  }
  uint32_t GetMaxFrameRate() override {
    return MaxPreciseOf(240000000, min_frame(), line_length());
  }
  uint32_t GetMinFrameRate() override { return MinPreciseOf(240000000, m_base_line, 0xFFFFFFFE); }
  HRESULT SetRealtime(uint8_t mode) override {
    m_realtime_on = mode;
    return WriteRegister(this, 0xB600, mode != 0 ? 0 : m_ring_count);
  }
  RoiRect AlignRoi(const RoiRect& rect) override { return Cm2807AlignRoi(rect, Self().m_resolution); }
  void WriteRoiRegisters(const RoiRect& rect) override {
    D& d = Self();
    const WindowRequest w = RoiWindow(rect, d.m_resolution);
    d.SetSensorWindow(w.w, w.h, w.x, w.y);
    (void)SetBandwidth(d.m_bandwidth, true);
  }
  HRESULT SetConversionGain(int32_t gain) override { return ConversionGainBody(Self(), gain); }
  HRESULT SetBlackLevel(int32_t level) override { return BlackLevelBody(Self(), level); }
  HRESULT StartSensor() override { return StartStreamBody(Self()); }
  HRESULT SoftwareTrigger(uint16_t count) override { return TriggerCountBody(Self(), count); }
  // The trigger re-arm's enable step.
  HRESULT SetTriggerEnable(bool on) { return TriggerEnableBody(Self(), on); }

  // What tests read back.
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t min_frame() const { return m_min_frame.load(std::memory_order_relaxed); }
  uint16_t ring_count() const { return m_ring_count; }
  uint32_t window_width() const { return m_window_width; }
  uint32_t window_height() const { return m_window_height; }

 protected:
  static constexpr uint8_t kSoftwareSource = 5;

  Cm2807Base(const FrameRow& frame, const ModelRecord* model, Implcfg* config,
             const std::string& path)
      : Base(frame, model, config, path, kSoftwareSource) {}
  using Base::Send;
  using Base::Usb3;

  D& Self() { return static_cast<D&>(*this); }
  const D& Self() const { return static_cast<const D&>(*this); }
  // The values one exposure or window change reads, each read once.
  Cm2807Timing Snapshot() const {
    return {.line_length = line_length(),
            .min_frame = min_frame(),
            .precise = Self().m_precise,
            .mode = Self().m_resolution};
  }
  uint8_t m_realtime_on = 0;
  std::atomic<uint32_t> m_line_length{240};
  std::atomic<uint32_t> m_min_frame{2250};
  uint32_t m_window_width = 3840;
  uint32_t m_window_height = 2160;
  uint32_t m_base_line = 240;
  uint16_t m_ring_count = 0;
};

// ---- Rows ----------------------------------------------------------------------------

struct Cm2807Row {
  FrameRow frame;
  uint32_t caps_new_fpga = 0;    // added from FPGA version 1029 on (the monochrome member)
  bool bit_range = false;        // SetBitRange writes 0x5900 (the monochrome member)
  bool release_wait = false;     // the release table ends with a camera-side 20 ms wait
  bool isp_after_start = false;  // the colour member ends its start-up with the ISP set-up
};

extern const Cm2807Row kCM2807;
extern const Cm2807Row kCM2808;

// ---- Driver --------------------------------------------------------------------------

class Cm2807Driver : public Cm2807Base<Cm2807Driver>, public PlUsb<Cm2807Driver> {
 public:
  Cm2807Driver(const Cm2807Row& row, const ModelRecord* model, Implcfg* config,
               const std::string& path);
  ~Cm2807Driver() override;

  // ---- What PlUsb takes from the sensor class ----------------------------------------
  HRESULT OpenDevice();

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  HRESULT SetBitRange(int32_t value) override;

  // What tests read back.
  const Cm2807Row& row() const { return m_row; }
  uint32_t variant() const { return m_variant; }

 private:
  friend class Cm2807Base<Cm2807Driver>;
  class Steps;
  HRESULT SendPairs(const HwList& list);
  HRESULT InitSensor();
  void WriteModeTable();
  void SetSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT ConfigDdrFrames(uint32_t width, uint32_t height);

  const Cm2807Row& m_row;
  uint32_t m_variant = 0;
};

}  // namespace ostrel::models::group2
