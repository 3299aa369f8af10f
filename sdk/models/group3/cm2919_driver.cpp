/*
 * Turns camera settings into register bursts for a sensor that sits behind an FPGA. StartCamera
 * picks the readout and loads the sensor, StartSensor arms the trigger if one is in use, and
 * StopCamera returns the sensor to standby. The arithmetic lies in free functions fed with the
 * model row and the present state; the methods gather the inputs, send the resulting list and keep
 * the results that later calls need. Window height, line length and minimum frame are such shared
 * state, so a new region, depth or overclock setting passes through SetBandwidth, which derives
 * them again before the frame rate is re-applied.
 */
#include "models/group3/cm2919_driver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "base/log/trace_log.h"
#include "base/plbase/pixel_formats.h"
#include "base/sensor/capability.h"
#include "base/sensor/roi.h"
#include "catalogue/model_pixel_format.h"
#include "models/frame/gain_codes.h"
#include "models/frame/open_form.h"
#include "models/frame/usb_constants.h"
#include "models/common/cooler.h"
#include "models/common/cooler_forms.h"
#include "models/common/register_pairs.h"
#include "win/clock.h"

namespace ostrel::models::group3 {

namespace {

// The trigger source that needs a pulse from the host; StartSensor and SetTriggerMode also select
// it while they prime the sensor.
constexpr uint8_t kSoftwareSource2919 = 5;
constexpr uint32_t kCapSequencerSensor = 0x10000;  // the record's flag bit 56
constexpr uint64_t kFlagBit56 = 1ull << 56;

constexpr HwTriple T(uint16_t reg, uint16_t value) {
  return {kTargetFpga, reg, value};
}
// A pause inside a burst, carried as a triple whose target and register both hold the wait marker,
// so it keeps its place between the writes around it.
constexpr HwTriple Wait(uint16_t ms) {
  return {kTargetWait, kTargetWait, ms};
}

// ---- Sensor tables ---------------------------------------------------------------------

constexpr HwTriple kStartA[] = {T(0x1004, 0x2050), T(0x1004, 0x2116), T(0x1004, 0x2456), T(0x1004, 0x2558), Wait(10)};
static_assert(std::size(kStartA) == 5);

// Ends the sensor load, so the order matters. By the 0x10HH rule, 0x1002 = 0x0000 clears sensor
// register 0x0200, the standby bit InitSensor set at its start, and 0x1006 = 0x0000 leaves the
// sensor free-running. The 0x8000 entry must stay last, because InitSensor drops it by sending 20
// triples instead of 21.
constexpr HwTriple kClosing[] = {T(0x1004, 0x0024), T(0x1006, 0x3001), T(0x1007, 0xC86F), T(0x1002, 0xDC01),
                                 T(0x1002, 0xE308), T(0x1002, 0xE626), T(0x1004, 0x0402), T(0x1004, 0x2692),
                                 T(0x1004, 0x3029), T(0x1004, 0x3100), T(0x1006, 0x0000), T(0x1006, 0x3CC0),
                                 T(0x1006, 0x4401), T(0x1006, 0x4502), T(0x1007, 0xC010), T(0x1007, 0xC100),
                                 T(0x1002, 0x0000), T(0x1002, 0x0C00), Wait(80),          T(0xEE00, 0x0001),
                                 T(0x8000, 0x0008)};
static_assert(std::size(kClosing) == 21);

// One low-high-low pulse on 0xEC0A; starting and ending at 0 gives each trigger its own rising
// edge.
constexpr HwTriple kPulse2919[] = {T(0xEC0A, 0), T(0xEC0A, 1), T(0xEC0A, 0)};

}  // namespace

// ---- Driver --------------------------------------------------------------------------

Cm2919Driver::Cm2919Driver(const Cm2919Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : group2::SonyUsbDriver<Cm2919Driver>(row.frame, model, config, path, kSoftwareSource2919),
      PlUsb<Cm2919Driver>(model, config),
      m_row(row),
      m_line_length(row.model.start_line),
      m_window_width(row.model.start_width),
      m_window_height(row.model.start_height),
      m_min_frame(row.model.start_min_frame),
      m_base_line(row.model.start_line),
      m_timer_frame(row.model.start_timer_frame) {
  PlBase::m_sensor = this;
}

Cm2919Driver::~Cm2919Driver() = default;

// The row's fixed capabilities plus two bits that depend on the opened camera: the sequencer bit
// from the record's flags, and the feature bit once the feature level is high enough.
uint32_t Cm2919Driver::GetCaps() {
  uint32_t caps = m_frame.caps;
  if ((ModelFlags() & kFlagBit56) != 0) caps |= kCapSequencerSensor;
  if (feature_level() >= kFeatureLevelCaps) caps |= kCapFeatureLevel;
  return caps;
}

// The overclock holds only for the 8-bit readout. In deep mode the user's choice stays in
// m_overclock but has no effect on the clock until the depth goes back.
bool Cm2919Driver::Overclocked() const {
  return !PlbIsHighDepth() && m_overclock != 0 && m_row.model.overclock_w != 0;
}

Cm2919Clock Cm2919Driver::Clock() const {
  return Cm2919ClockOf(m_row.model, Overclocked());
}

// Scales a level to the sensor's units: in 8-bit mode it is multiplied by 16, so 50 becomes 800
// (0x320), while deep mode takes it as it is. The cut to 16 bits keeps the high part within one
// byte, so it cannot spill into the 0xC1 address half of the register write.
uint32_t Cm2919Driver::BlackLevelValue(int32_t level) const {
  return uint16_t(PlbIsHighDepth() ? level : level * 16);
}

// ---- Start and stop ---------------------------------------------------------------------

HRESULT Cm2919Driver::StartCamera(uint8_t resolution) {
  // Must come first: it settles m_resolution, from which InitSensor picks the mode rows and the
  // window size.
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  return InitSensor();
}

// Loads the sensor from standby to free-running: start tables, readout mode, full window, closing
// table, black level, then the identity check. A failed table ends the start at once. Trigger mode
// is left to StartSensor, since the closing table would undo it.
HRESULT Cm2919Driver::InitSensor() {
  win::SleepMs(10);
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)WriteRegister(this, 0x1002, 1);
  // Rows without an overclock never get this write. The others get it even for 0, so a clock
  // setting from an earlier run does not survive.
  if (m_row.model.overclock_w != 0) (void)WriteRegister(this, 0x1F02, Overclocked() ? 1 : 0);
  HRESULT hr = Send(HwList().Append(kStartA));
  if (FAILED(hr)) return hr;
  hr = Send(HwList().Append(m_row.model.start_b));
  if (FAILED(hr)) return hr;
  // The readout's mode rows and its whole window.
  HwList mode;
  // Resolution 1 is the 2 x 2 binned readout. Sensor register 0x0304 receives the region enable
  // bits: 0x03 switches on one region for the full readout, 0 none for the binned one.
  if (m_resolution == 1) {
    mode.Fpga(0x1003, 0x0400).Fpga(0x1002, 0x3C11).Fpga(0x0400, 1);
  } else {
    mode.Fpga(0x1003, 0x0403).Fpga(0x1002, 0x3C00).Fpga(0x0400, 0);
  }
  (void)Send(mode);
  SetSensorWindow(uint16_t(GetBinnedWidth()), uint16_t(GetBinnedHeight()), 0, 0);
  // The shorter span leaves out the last triple, 0x8000 = 8, on rows that do not want it at start.
  const std::span<const HwTriple> closing(kClosing, m_row.model.denoise_off_at_start ? 21 : 20);
  hr = Send(HwList().Append(closing));
  if (FAILED(hr)) return hr;
  // Has to follow the closing table, which itself writes 0x0010 to the same two black level
  // registers and would overwrite the user's level.
  const uint32_t b = BlackLevelValue(m_black_level);
  (void)WriteRegister(this, 0x1007, uint16_t(0xC000 | (b & 0xFF)));
  (void)WriteRegister(this, 0x1007, uint16_t(0xC100 | (b >> 8)));
  // Firmware below 0x0101 (257) skips the identity check and counts as started.
  if (m_version < 257) return S_OK;
  uint16_t low = 0, high = 0;
  if (FAILED(ReadRegister(this, 0x1315, &low)) || FAILED(ReadRegister(this, 0x1316, &high))) {
    OSTREL_TRACE_ERROR("%s: sensor id unread", "InitSensor");
    return HRESULT(0x8007001F);
  }
  // The id has ten bits: two from 0x1316 and eight from 0x1315. For 0x3E0 the camera answers 3 and
  // 0xE0; higher bits of either answer are masked off.
  const uint16_t id = uint16_t((high & 3) << 8 | (low & 0xFF));
  if (id != m_row.model.sensor_id) {
    OSTREL_TRACE_ERROR("%s: sensor id 0x%x", "InitSensor", unsigned(id));
    return HRESULT(0x8007001F);
  }
  return S_OK;
}

HRESULT Cm2919Driver::StopCamera() {
  (void)WriteRegister(this, 0x1002, 1);  // sensor standby
  return S_OK;
}

// In video mode this only flushes the frame memory. In trigger mode the sensor is first primed
// with the software source and a 10 us exposure, then the chosen source and the real exposure are
// put back. The row decides whether the exposure returns before or after the source. The flush
// comes last, so frames from the priming do not remain in memory.
HRESULT Cm2919Driver::StartSensor() {
  if (Trigger()) {
    HRESULT hr = SetSensorTriggerMode(1);
    if (FAILED(hr)) return hr;
    (void)WriteTriggerSource(kSoftwareSource2919);
    (void)SetExpoTimeInternal(10);
    hr = Priming(false);
    if (FAILED(hr)) return hr;
    if (!m_row.model.source_before_expo) (void)CallExpoProcBoth();
    // Relies on WriteTriggerSource having left m_trigger_source alone, because that field still
    // names the source the user chose.
    hr = SetTriggerSource(m_trigger_source);
    if (FAILED(hr)) return hr;
    win::SleepMs(10);
    if (m_row.model.source_before_expo) (void)CallExpoProcBoth();
  }
  return DdrFlush();
}

// ---- Window and frame memory ----------------------------------------------------------------

void Cm2919Driver::ConfigDdrFrames(uint32_t width, uint32_t height) {
  // The ring depends on window, format, depth and realtime mode, so this has to run again after a
  // change of any of the first four.
  const Cm2919Ring r =
      Cm2919DdrRing(m_row.model, width, height, m_pixel_format, PlbIsHighDepth(), m_realtime_on != 0);
  // Kept because SetRealtime needs the count again when realtime mode is switched off.
  m_ring_count = r.count;
  (void)Send(r.list);
}

// The size is stored before anything is sent, since SetBandwidth and the exposure take the height
// from these fields. The frame memory is laid out anew and flushed after the window, as older
// frames have another size. Callers that change the height while running follow up with
// SetBandwidth.
void Cm2919Driver::SetSensorWindow(uint16_t width, uint16_t height, uint16_t x, uint16_t y) {
  m_window_width = width;
  m_window_height = height;
  (void)Send(Cm2919WindowList(m_row.model, m_resolution, width, height, x, y));
  ConfigDdrFrames(width, height);
  (void)DdrFlush();
}

// Realtime mode writes 0 as the ring count; leaving it restores the count ConfigDdrFrames last
// computed.
HRESULT Cm2919Driver::SetRealtime(uint8_t mode) {
  m_realtime_on = mode;
  return WriteRegister(this, 0xB600, mode != 0 ? 0 : m_ring_count);
}

RoiRect Cm2919Driver::AlignRoi(const RoiRect& rect) {
  return Cm2919AlignRoi(rect, int32_t(GetBinnedWidth()), int32_t(GetBinnedHeight()));
}

void Cm2919Driver::WriteRoiRegisters(const RoiRect& rect) {
  RoiRect r = rect;
  // An all-zero rectangle stands for the whole readout, not for an empty window.
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) {
    r = {0, 0, int32_t(GetBinnedWidth()), int32_t(GetBinnedHeight())};
  }
  // SetBandwidth has to follow, because the minimum frame length comes from the new height: 64
  // rows give 64 + 92 = 156 lines.
  SetSensorWindow(uint16_t(r.right - r.left), uint16_t(r.bottom - r.top), uint16_t(r.left), uint16_t(r.top));
  (void)SetBandwidth(m_bandwidth, true);
}

HRESULT Cm2919Driver::CheckRoiList(RoiRect* bounding, const RoiRect* rects, uint32_t count) {
  // The sensor holds eight regions (two enable bits each in a 16-bit mask).
  if (count > kCm2919MaxRegions) return E_INVALIDARG;
  return CheckRoiN(bounding, rects, count, 8, 4, 8, 4);
}

// Writes several regions at once. The frame memory holds their bounding box, so window size, ring
// and rate all follow the box and not the sum of the regions. This path does not use
// SetSensorWindow and therefore repeats its storing, ring setup and flush. No regions, or a null
// list, brings back the full window.
void Cm2919Driver::WriteRoiListRegisters(const RoiRect* rects, uint32_t count, const RoiRect& bounding) {
  if (count == 0 || rects == nullptr) {
    SetSensorWindow(uint16_t(GetBinnedWidth()), uint16_t(GetBinnedHeight()), 0, 0);
    (void)SetBandwidth(m_bandwidth, true);
    return;
  }
  // A longer list than the sensor holds is refused before anything is written.
  if (count > kCm2919MaxRegions) {
    OSTREL_TRACE_ERROR("%s: %u regions", "ApplyRoiN", count);
    return;
  }
  (void)SendRegisterPairs(*this, Cm2919RoiListPairs(rects, count, bounding));
  m_window_width = uint32_t(bounding.right - bounding.left);
  m_window_height = uint32_t(bounding.bottom - bounding.top);
  ConfigDdrFrames(m_window_width, m_window_height);
  (void)DdrFlush();
  (void)SetBandwidth(m_bandwidth, true);
}

// ---- Exposure, gain, rate, depth -------------------------------------------------------------

HRESULT Cm2919Driver::SetExpoTimeInternal(uint32_t time) {
  const Cm2919Exposure e = Cm2919ExposureOf({.time_us = time,
                                             .precise = m_precise,
                                             .line_length = m_line_length,
                                             .min_frame = m_min_frame,
                                             .resolution = m_resolution,
                                             .window_height = m_window_height,
                                             .binned_frame = m_row.model.binned_frame,
                                             .clock = Clock()});
  m_timer_frame = e.timer_frame;
  return Send(e.list);
}

HRESULT Cm2919Driver::SetExpoGainInternal(uint16_t gain) {
  return Send(Cm2919GainList(gain));
}

// Derives the frame minimum, ring, base line and line length in one go, so it also serves as the
// refresh after a change of window, depth or clock. With `apply` false it stops after the line
// registers and leaves the frame rate to the caller.
HRESULT Cm2919Driver::SetBandwidth(uint8_t percent, bool apply) {
  // The binned readout has a fixed minimum. The full one needs 92 lines beyond the window: 2048
  // rows give 2140.
  m_min_frame = m_resolution == 1 ? m_row.model.binned_frame : m_window_height + 92;
  ConfigDdrFrames(m_window_width, m_window_height);
  m_base_line = Cm2919BaseLine(m_row.model, {.resolution = m_resolution,
                                             .format = m_pixel_format,
                                             .deep = PlbIsHighDepth(),
                                             .usb3 = Usb3()});
  m_line_length = Cm2919LineLength(m_base_line, percent);
  const HRESULT hr = Send(Cm2919LineList(m_line_length));
  if (FAILED(hr)) return hr;
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

uint32_t Cm2919Driver::GetMaxFrameRate() {
  return Cm2919MaxPrecise({.trigger = Trigger(),
                           .timer_frame = m_timer_frame,
                           .min_frame = m_min_frame,
                           .line_length = m_line_length,
                           .base_line = m_base_line,
                           .clock = Clock()});
}

uint32_t Cm2919Driver::GetMinFrameRate() {
  return Cm2919MinPrecise({.trigger = Trigger(),
                           .timer_frame = m_timer_frame,
                           .min_frame = m_min_frame,
                           .line_length = m_line_length,
                           .base_line = m_base_line,
                           .clock = Clock()});
}

// Both depth and pixel-format changes end here. The new depth is read from PlbIsHighDepth, not
// from the callers' arguments, so it must be in place before the call. 0xB200 is held at 1 while
// depth, clock and line length change and is released only after they agree.
void Cm2919Driver::SwitchDepth() {
  const bool deep = PlbIsHighDepth();
  HwList hold;
  (void)Send(hold.Fpga(0xB200, 1).Fpga(0x0200, deep ? 1 : 0));
  if (m_row.model.depth != Cm2919DepthSwitch::kHighBitDepthNoClock) {
    (void)WriteRegister(this, 0x1F02, !deep && m_overclock != 0 ? 1 : 0);
  }
  (void)SetBandwidth(m_bandwidth, true);
  win::SleepMs(1);
  (void)WriteRegister(this, 0xB200, 0);
}

void Cm2919Driver::SetHighBitDepth(bool /*deep*/) {
  SwitchDepth();
}

void Cm2919Driver::SetPixelFormat(uint8_t /*format*/) {
  SwitchDepth();
}

// The choice is stored in either depth, but the clock register is written only in 8-bit mode; in
// deep mode SwitchDepth writes it on the way back. SetBandwidth follows because the timing depends
// on the clock.
HRESULT Cm2919Driver::SetOverclock(int32_t value) {
  if (m_row.model.overclock_w == 0) return E_NOTIMPL;
  m_overclock = uint8_t(value != 0 ? 1 : 0);
  if (!PlbIsHighDepth()) (void)WriteRegister(this, 0x1F02, value != 0 ? 1 : 0);
  return SetBandwidth(m_bandwidth, true);
}

uint8_t Cm2919Driver::HasOverClock() {
  return m_row.model.overclock_w != 0 ? 1 : 0;
}

HRESULT Cm2919Driver::SetConversionGain(int32_t gain) {
  return WriteRegister(this, 0x1007, gain != 0 ? 0x1001 : 0x1000);
}

// Sends the low byte, then the high byte. Level 10 in 8-bit mode is 160, so the writes are 0xC0A0
// and 0xC100.
HRESULT Cm2919Driver::SetBlackLevel(int32_t level) {
  const uint32_t v = BlackLevelValue(level);
  (void)WriteRegister(this, 0x1007, uint16_t(0xC000 | (v & 0xFF)));
  return WriteRegister(this, 0x1007, uint16_t(0xC100 | (v >> 8)));
}

HRESULT Cm2919Driver::SetDenoise(uint8_t strength) {
  if (!m_row.model.denoise) return CSonyCmos::SetDenoise(strength);
  return Send(DenoiseList(strength));
}

// ---- Trigger ---------------------------------------------------------------------------

HRESULT Cm2919Driver::SetSensorTriggerMode(uint8_t mode) {
  return Send(Cm2919SensorTriggerList(mode));
}

HRESULT Cm2919Driver::Priming(bool wait) {
  return Send(Cm2919PrimingList(m_burst_count, wait));
}

// Hardware sources fire by themselves, so without mixed triggering this sends nothing and still
// succeeds.
HRESULT Cm2919Driver::PulseIfSoftware() {
  if (m_trigger_source != kSoftwareSource2919 && m_mixed_trigger.load(std::memory_order_relaxed) == 0) return S_OK;
  return Send(HwList().Append(kPulse2919));
}

// Switches a running stream to the mode already stored in m_trigger_mode; the argument is not
// used. The stream is paused first, and each branch, the default included, must release it again.
void Cm2919Driver::SetTriggerMode(uint8_t /*previous*/) {
  (void)Pause(1);
  win::SleepMs(10);
  switch (m_trigger_mode.load(std::memory_order_relaxed)) {
    // Back to video: mixed triggering and the sequencer are turned off, and the normal exposure
    // replaces whatever they used.
    case 0:
      (void)DdrFlush();
      (void)Pause(0);
      (void)WriteRegister(this, 0xEC29, 0);
      (void)WriteRegister(this, 0xEC50, 0);
      (void)CallExpoProcBoth();
      (void)SetSensorTriggerMode(0);
      return;
    // Software mode selects its source for good, so unlike the next case it has nothing to restore
    // after priming.
    case 1:
      (void)SetSensorTriggerMode(1);
      (void)SetTriggerSource(kSoftwareSource2919);
      (void)SetExpoTimeInternal(10);
      (void)Priming(m_row.model.priming_wait);
      (void)CallExpoProcBoth();
      (void)DdrFlush();
      (void)Pause(0);
      return;
    // Hardware mode borrows the software source for the priming pair and sets the user's source
    // only once the exposure is back.
    case 2:
      (void)SetSensorTriggerMode(1);
      (void)WriteRegister(this, 0xEC29, m_mixed_trigger.load(std::memory_order_relaxed) != 0 ? 1 : 0);
      (void)WriteTriggerSource(kSoftwareSource2919);
      (void)SetExpoTimeInternal(10);
      (void)Priming(false);
      (void)CallExpoProcBoth();
      (void)SetTriggerSource(m_trigger_source);
      (void)DdrFlush();
      win::SleepMs(10);
      (void)Pause(0);
      return;
    default: (void)Pause(0); return;
  }
}

// 0xFFFF runs until cancelled, 0 cancels, and any other count asks for that many frames. The count
// is written before the pulse, which starts the frames. Success codes other than S_OK are folded
// into S_OK.
HRESULT Cm2919Driver::SoftwareTrigger(uint16_t count) {
  if (count == 0xFFFF) {
    HRESULT hr = WriteRegister(this, 0xEC03, 0xFFFF);
    if (FAILED(hr)) return hr;
    hr = PulseIfSoftware();
    return FAILED(hr) ? hr : S_OK;
  }
  if (count == 0) {
    // Triggered frames stopped: the gate off and on again with the documented waits. A
    // failure ends it, releasing the pause so that the stream does not stay held.
    HRESULT hr = Pause(1);
    if (FAILED(hr)) return hr;
    // Hands back the first failure, not the result of the unpause.
    const auto release = [this](HRESULT failure) {
      (void)Pause(0);
      return failure;
    };
    if (m_row.model.cancel_flushes_first) {
      if (FAILED(hr = DdrFlush())) return release(hr);
      win::SleepMs(10);
    }
    HwList stop;
    stop.Wait(10).Fpga(0xEC00, 0).Wait(m_row.model.stop_second_wait).Fpga(0xEC00, 1);
    if (FAILED(hr = Send(stop))) return release(hr);
    if (FAILED(hr = DdrFlush())) return release(hr);
    if (FAILED(hr = Pause(0))) return hr;
    win::SleepMs(10);
    return S_OK;
  }
  HRESULT hr = SetBurstCount(count);
  if (FAILED(hr)) return hr;
  hr = PulseIfSoftware();
  return FAILED(hr) ? hr : S_OK;
}

// ---- Sequencer ---------------------------------------------------------------------------

HRESULT Cm2919Driver::SetSequencerMode(uint8_t mode) {
  const HRESULT hr = WriteRegister(this, 0xEC50, mode);
  if (FAILED(hr)) return hr;
  // Leaving the sequencer re-applies the normal exposure and gain in place of its entries.
  if (mode == 0) (void)CallExpoProcBoth();
  return S_OK;
}

HRESULT Cm2919Driver::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  // Below 8 us the difference would wrap to the longest entry: none instead.
  const uint32_t ticks = time < 8 ? 0 : uint32_t(std::trunc(double(time - 8) * 50.0));
  HwList l;
  return Send(l.Fpga(0xEC52, step).Fpga(0xEC44, ticks >> 16).Fpga(0xEC46, ticks & 0xFFFF));
}

HRESULT Cm2919Driver::SetSequencerGain(uint32_t step, uint32_t gain) {
  HwList l;
  // The step is selected first, then its value. The entry is the gain code plus one: 200 (20.0 dB)
  // has code 60 and is written as 61.
  return Send(l.Fpga(0xEC52, step).Fpga(0xEC43, uint32_t(GainCodeOf(kTenthDbGain, gain)) + 1));
}

// ---- Thermometer and cooler ---------------------------------------------------------------

HRESULT Cm2919Driver::GetTemperature(int16_t* temperature) {
  if (temperature == nullptr) return E_POINTER;
  HRESULT hr = WriteRegister(this, 0x1007, 0x8832);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = WriteRegister(this, 0x1007, 0x8833))) return hr;
  uint16_t lo = 0, hi = 0;
  if (FAILED(hr = ReadRegister(this, 0x1490, &lo))) return hr;
  if (FAILED(hr = ReadRegister(this, 0x1491, &hi))) return hr;
  *temperature = Cm2919Temperature(uint8_t(lo), uint8_t(hi));
  if (!m_row.model.cooler) return S_OK;
  // The cooler controller regulates on the sensor's reading.
  return WriteRegister(this, cooler_reg::kTemperature, uint16_t(*temperature));
}

// Clears the flag before the write, so the cooler counts as off even when the camera refuses.
// SetTecEnable and SetFanSpeed both start their shutdown here.
HRESULT Cm2919Driver::CoolerOff() {
  win::SleepMs(20);
  m_cooler_on = false;
  const HRESULT hr = WriteRegister(this, cooler_reg::kTemperature, 0);
  win::SleepMs(100);
  return hr;
}

// Starts from a switched-off cooler each time. The flag is set only when the last write succeeds,
// so a start that breaks off halfway still reads as off.
HRESULT Cm2919Driver::SetTecEnable(int32_t on) {
  if (!m_row.model.cooler) return E_NOTIMPL;
  HRESULT hr = CoolerOff();
  if (FAILED(hr)) return hr;
  win::SleepMs(20);
  if (on == 0) return WriteRegister(this, cooler_reg::kPowerStage, 0);
  constexpr uint16_t kStart[][2] = {{0x4900, 0}, {0x4400, 0}, {0x4800, 50}};
  for (const auto& [reg, value] : kStart) {
    if (FAILED(hr = WriteRegister(this, reg, value))) return hr;
    win::SleepMs(20);
  }
  win::SleepMs(20);
  hr = WriteRegister(this, cooler_reg::kTemperature, 1);
  if (SUCCEEDED(hr)) m_cooler_on = true;
  win::SleepMs(100);
  return hr;
}

HRESULT Cm2919Driver::SetTECTarget(int16_t target) {
  if (!m_row.model.cooler) return E_NOTIMPL;  // no cooler on this model
  return SetTecTarget(Port(), target);
}

// There is a single running speed: any value but 0 writes the same register. Stopping the fan
// turns the cooler off first, so it is not left running without its fan.
HRESULT Cm2919Driver::SetFanSpeed(int32_t speed) {
  if (!m_row.model.cooler) return E_NOTIMPL;
  win::SleepMs(20);
  if (speed != 0) return WriteRegister(this, 0x4900, 0);
  HRESULT hr = CoolerOff();
  if (FAILED(hr)) return hr;
  win::SleepMs(20);
  if (FAILED(hr = WriteRegister(this, cooler_reg::kFanOff, 0))) return hr;
  win::SleepMs(20);
  return WriteRegister(this, cooler_reg::kPowerStage, 0);
}

int32_t Cm2919Driver::GetTecVoltage() {
  if (!m_row.model.cooler) return CSonyCmos::GetTecVoltage();
  return ReadCoolerValue(Port(), m_cooler_on, cooler_reg::kCoolerValue);
}

}  // namespace ostrel::models::group3
