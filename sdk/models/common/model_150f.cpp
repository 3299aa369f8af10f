#include "models/common/model_150f.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <stdexcept>

#include "base/log/trace_log.h"
#include "base/sensor/sensor_temperature.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/frame/frame_math.h"
#include "models/frame/roi_align.h"
#include "models/common/io_family_sensor_controls.h"
#include "models/common/io_family_timing.h"
#include "models/common/uncooled_c_frame_rows.h"
#include "models/common/uncooled_c_stop_still_forms.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_c {

using uncooled_a::Hold;
using uncooled_a::Page;

namespace {

constexpr HwTriple Pause(uint16_t ms) { return {kTargetWait, kTargetWait, ms}; }

// The sensor maker's set-up: the rows the camera is known to receive first, the
// placeholder rows, then the 5 ms pause.
constexpr auto kStartTable = BridgeSetUpTable<165>(
    std::array{BridgeTriple(4, 0x00, 0x05), BridgeTriple(0x17, 0x03, 0x0F), BridgeTriple(2, 0x05, 0x55)},
    std::array{Pause(5)}, 0x02, 0x19);

constexpr HwTriple kStartClocks[] = {BridgeTriple(4, 0x20, 0x50), BridgeTriple(4, 0x21, 0x16),
                                     BridgeTriple(4, 0x24, 0x50), BridgeTriple(4, 0x25, 0x16), Pause(10)};

constexpr HwTriple kStartTail[] = {BridgeTriple(2, kHold150F, 1), BridgeTriple(2, 0x3C, 0x00), BridgeTriple(2, 0xE2, 0x0C),
                                   BridgeTriple(2, 0xE3, 0x0C), BridgeTriple(2, kHold150F, 0)};

// A time in microseconds as whole microseconds of `lines` x L line clocks.
uint32_t LineMicroseconds(uint64_t lines, uint32_t line_length) {
  return uint32_t(std::min(double(lines) * line_length / kPixelClock150F, 4294967295.0));
}

}  // namespace

HwList& BridgeBytes3(HwList& l, uint8_t page, uint8_t first, uint32_t v) {
  for (uint8_t i = 0; i < 3; ++i) Page(l, page, uint8_t(first + i), (v >> (8 * i)) & 0xFF);
  return l;
}

HwList& BridgeSplit(HwList& l, uint8_t page, uint8_t address, uint32_t v, uint32_t high_mask) {
  Page(l, page, address, v & 0xFF);
  return Page(l, page, uint8_t(address + 1), (v >> 8) & high_mask);
}

// ---- Exposure ---------------------------------------------------------------------------

Exposure150F ExposureOf150F(const ExposureInputs150F& in) {
  Exposure150F e;
  // At or below the offset the exposure is the shortest the sensor takes, not t - offset
  // wrapped round to an hour.
  const uint32_t t = in.time_us > in.offset_us ? in.time_us - in.offset_us : 0;
  e.lines = std::max<uint32_t>(uncooled_a::RoundedLines(t, in.pixel_clock, in.line_length), 1);
  e.rate_frame = std::max(FrameLines({.numerator = in.frame_numerator,
                                      .line_length = in.line_length,
                                      .precise = in.precise,
                                      .min_frame = in.vmax_min}),
                          in.vmax_min);
  if (uint64_t(e.lines) + in.margin < e.rate_frame) {
    e.vmax = e.rate_frame;
    e.shs = e.vmax - e.lines;
  } else {
    e.vmax = uint32_t(std::min<uint64_t>(uint64_t(e.lines) + in.margin, in.max_frame_lines));
    e.shs = in.long_shutter != 0 ? in.long_shutter : in.margin;
  }
  e.expo_ticks = TicksOf(t, in.io_clock);
  e.offset_ticks = TicksOf(in.offset_us, in.io_clock);
  e.frame_ticks = TicksOf(double(in.line_length) * in.trigger_frame_lines / in.pixel_clock, in.io_clock);
  e.period_ticks = in.precise == 0 ? 0 : TicksOf(double(10000000u / in.precise), in.io_clock);
  return e;
}

HwList ShutterList150F(uint32_t shs, uint32_t vmax) {
  HwList l;
  Hold(l, true, kHold150F);
  BridgeBytes3(l, 4, 0x40, shs);
  BridgeBytes3(l, 2, 0xD4, vmax);
  return Hold(l, false, kHold150F);
}

HwList EngineList150F(const Exposure150F& e) {
  HwList l;
  return uncooled_a::AppendEngineTiming(l, kIoLine150F,
                                        {.exposure_ticks = e.expo_ticks,
                                         .offset_ticks = e.offset_ticks,
                                         .readout_ticks = e.frame_ticks,
                                         .period_ticks = e.period_ticks,
                                         .start_line = e.shs});
}

uint64_t StrobeDelayTicks150F(bool trigger, uint32_t delay_us, uint32_t shs, uint32_t line_length, double io_clock) {
  if (trigger) return TicksOf(delay_us, io_clock);
  const uint32_t start = LineMicroseconds(uint64_t(shs) + 4, line_length);
  return delay_us < start ? TicksOf(start - delay_us, io_clock) : 1;
}

uint64_t StrobeDurationTicks150F(bool trigger, uint32_t duration_us, uint32_t vmax, uint32_t line_length,
                                 double io_clock) {
  if (!trigger) {
    const uint32_t frame = LineMicroseconds(vmax, line_length);
    // A frame shorter than a microsecond (no line length yet) leaves no strobe at all.
    if (duration_us >= frame) duration_us = frame == 0 ? 0 : frame - 1;
  }
  return TicksOf(duration_us, io_clock);
}

HwList GainList150F(uint32_t gain_percent) {
  return GainList(GainForm::kBank3401, {.gain = uint16_t(std::min<uint32_t>(gain_percent, 0xFFFF))});
}

HRESULT ConvGain1007(RegisterPort& port, int32_t high) { return port.WriteRegister(0x1007, high != 0 ? 0x1001 : 0x1000); }

// ---- Window, frame memory, line length ----------------------------------------------------

HwList SensorWindowList150F(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  Page(l, 3, 0x04, 0x03);
  BridgeSplit(l, 3, 0x20, x, 0x1F);
  BridgeSplit(l, 3, 0x22, y, 0x0F);
  BridgeSplit(l, 3, 0x24, w + 16, 0x1F);
  BridgeSplit(l, 3, 0x26, h + 8, 0x0F);
  return l.Fpga(0x0800, w / 4).Fpga(0x0900, h).Fpga(0x0A00, 1).Fpga(0x0B00, 0x0022);
}

uint32_t BaseLine150F(bool usb3, bool deep) { return usb3 ? 640 : deep ? 6400 : 3200; }

HwList LineLengthList150F(uint32_t line_length) {
  HwList l;
  Hold(l, true, kHold150F);
  Page(l, 2, 0xD8, line_length & 0xFF);
  Page(l, 2, 0xD9, (line_length >> 8) & 0xFF);
  return Hold(l, false, kHold150F);
}

HwList TriggerSyncList150F(bool on, uint8_t readout_word) {
  HwList l;
  Page(l, 2, 0x00, 1);
  Page(l, 2, 0x0C, 1);
  Hold(l, true, kHold150F);
  Page(l, 6, 0x00, on ? 1 : 0);
  Page(l, 4, 0x30, uint32_t(readout_word + (on ? 2 : 0)));
  Hold(l, false, kHold150F);
  return Page(l, 2, 0x00, 0);
}

// ---- Start-up ------------------------------------------------------------------------------

std::span<const HwTriple> StartTable150F() { return kStartTable; }
std::span<const HwTriple> StartClocks150F() { return kStartClocks; }
std::span<const HwTriple> StartTail150F() { return kStartTail; }

HwList StartFixedList150F(bool deep) {
  HwList l;
  l.Fpga(0x0200, deep ? 1 : 0);
  Page(l, 2, 0xDC, 0x00);
  Page(l, 7, 0x02, 0x08);
  Page(l, 6, 0x3C, 0xC0);
  Page(l, 4, 0x04, 0x02);
  Page(l, 6, 0x44, 0x02);
  Page(l, 6, 0x45, 0x02);
  Page(l, 4, 0x26, 0x93);
  Page(l, 7, 0xC0, 0x10);
  Page(l, 7, 0xC1, 0x00);
  Page(l, 7, 0x10, 0x01);
  return l.Fpga(0xEC32, 1);
}

// ---- Driver --------------------------------------------------------------------------------

const Row150F kCModel150F{.frame = [] {
  FrameRow f = RequireFrameRow("CModel150F");
  f.caps = kCaps150F;
  return f;
}()};

CModel150F::CModel150F(const Row150F& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CModel150F>(row.frame, model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = m_row.frame.io_clock;
  m_trigger_source = kIoLine150F.software_source;
}

CModel150F::~CModel150F() = default;

uint32_t CModel150F::GetCaps() { return CUsb::GetCaps() | m_frame.caps; }

// ---- Start, stop ----------------------------------------------------------------------------

HRESULT CModel150F::InitSensor() {
  HRESULT hr = Send(HwList().Append(kStartTable));
  if (FAILED(hr)) return hr;
  if (FAILED(hr = Send(HwList().Append(kStartClocks)))) return hr;
  (void)Send(StartFixedList150F(PlbIsHighDepth()));
  (void)Send(HwList().Append(kStartTail));
  const auto& res = Cam::m_model->info.res;
  const OstrelResolution& r = res[m_resolution < std::size(res) ? m_resolution : 0];
  WriteSensorWindow(r.width, r.height, 0, 0);
  if (FAILED(hr = WriteRegister(this, 0x1002, 0x0000))) return hr;
  win::SleepMs(25);
  return WriteRegister(this, 0x1002, 0x0C00);
}

void CModel150F::ShutdownCamera() {
  NoStepHooks hooks;
  (void)RunSteps(*this, hooks, StopForm(m_frame.stop_form));
}

// In trigger mode one dummy frame of 100 us goes out first; the flush discards it.
HRESULT CModel150F::StartSensor() {
  if (Trigger()) {
    HRESULT hr = SetTriggerSync(true);
    if (FAILED(hr)) return hr;
    (void)WriteTriggerSource(kIoLine150F.software_source);
    (void)SetExpoTimeInternal(100);
    if (FAILED(hr = Send(uncooled_a::SoftwarePulseList(kIoLine150F)))) return hr;
    (void)CallExpoProcBoth();
    if (FAILED(hr = CIoUsb::SetTriggerSource(m_trigger_source))) return hr;
    win::SleepMs(5);
  }
  (void)WriteRegister(this, 0xEE00, 1);
  return DdrFlush();
}

HRESULT CModel150F::SetTriggerSync(bool on) {
  HRESULT hr = Send(TriggerSyncList150F(on, m_readout_word));
  if (FAILED(hr)) return hr;
  win::SleepMs(10);
  if (FAILED(hr = WriteRegister(this, 0x1002, 0x0C00))) return hr;
  return WriteRegister(this, kIoLine150F.trigger_mode, on ? 1 : 0);
}

// ---- Window, frame memory, bandwidth, depth ---------------------------------------------------

void CModel150F::WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  (void)Send(SensorWindowList150F(w, h, x, y));
  ConfigDdrFrames(w, h);
  (void)DdrFlush();
}

void CModel150F::ConfigDdrFrames(uint32_t w, uint32_t h) {
  const Ring ring = ComputeRing(RingForm::kA, {.width = w,
                                               .height = h,
                                               .deep = PlbIsHighDepth(),
                                               .realtime = m_realtime_on.load(std::memory_order_relaxed) != 0});
  m_ring_count = ring.count;
  (void)Send(ring.bulk);
  for (const auto& pair : ring.packing) {
    if (pair) (void)WriteRegister(this, (*pair)[0], (*pair)[1]);
  }
}

// A refused line-length list is answered: the exposure would otherwise be computed for
// a line length the sensor never took.
HRESULT CModel150F::SetBandwidth(uint8_t percent, bool apply) {
  m_vmax_min.store(window_height() + 76, std::memory_order_relaxed);
  ConfigDdrFrames(window_width(), window_height());
  const uint32_t l = LineLengthFor(BaseLine150F(Usb3(), PlbIsHighDepth()), percent);
  m_line_length.store(l, std::memory_order_relaxed);
  const HRESULT hr = Send(LineLengthList150F(l));
  if (FAILED(hr)) return hr;
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

// The stream paused and held while the depth word and the line length change.
void CModel150F::SetHighBitDepth(bool /*deep*/) {
  (void)Pause(1);
  (void)HoldAndSetDepth(PlbIsHighDepth());
  (void)Pause(0);
}

HRESULT CModel150F::SetRealtime(uint8_t mode) {
  m_realtime_on.store(mode, std::memory_order_relaxed);
  return uncooled_a::SetDdrRealtimeIoLine(Port(), mode, m_ring_count);
}

// ---- Exposure, gain, frame-rate bounds ---------------------------------------------------------

HRESULT CModel150F::SetExpoTimeInternal(uint32_t time) {
  const uint32_t l = line_length();
  const uint32_t tfl = window_height() + 100;
  m_trigger_frame_lines.store(tfl, std::memory_order_relaxed);
  const Exposure150F e = ExposureOf150F({.time_us = time,
                                         .line_length = l,
                                         .precise = m_precise,
                                         .vmax_min = vmax_min(),
                                         .trigger_frame_lines = tfl,
                                         .io_clock = m_clock_factor});
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u, loopperiod = %u", "SetExpoTimeInternal", e.rate_frame,
               m_precise, l, uint32_t(std::min<uint64_t>(e.period_ticks, 0xFFFFFFFFu)));
  m_vmax.store(e.vmax, std::memory_order_relaxed);
  m_shs.store(e.shs, std::memory_order_relaxed);
  HwList list = ShutterList150F(e.shs, e.vmax);
  list.Append(EngineList150F(e).triples());
  const HRESULT hr = Send(list);
  if (FAILED(hr)) return hr;
  return WriteStrobe();
}

HRESULT CModel150F::SetExpoGainInternal(uint16_t gain) { return Send(GainList150F(gain)); }

HRESULT CModel150F::SetConversionGain(int32_t mode) { return ConvGain1007(Port(), mode); }

HRESULT CModel150F::GetTemperature(int16_t* temperature) {
  if (temperature == nullptr) return E_POINTER;
  return ReadSensorTemperature(Port(), temperature, kOnChipTemperature1007);
}

uint32_t CModel150F::GetMaxFrameRate() {
  if ((GetCaps() & 0x40) != 0 && Trigger()) {
    return uncooled_a::TriggerPreciseMax(kPixelClock150F, trigger_frame_lines(), line_length());
  }
  return MaxPreciseOf(kFrameNumerator150F, vmax_min(), line_length());
}

uint32_t CModel150F::GetMinFrameRate() {
  if ((GetCaps() & 0x40) != 0 && Trigger()) return uncooled_a::TriggerPreciseMin(kPixelClock150F, line_length());
  return 1;
}

// ---- Strobe ---------------------------------------------------------------------------------

HRESULT CModel150F::WriteStrobeDelayNow() {
  const uint64_t t = StrobeDelayTicks150F(Trigger(), strobe_delay(), shs(), line_length(), m_clock_factor);
  return WriteStrobeDelay(uint32_t(SplitTicks(t).value));
}

HRESULT CModel150F::WriteStrobeDurationNow() {
  const uint64_t t = StrobeDurationTicks150F(Trigger(), strobe_duration(), vmax(), line_length(), m_clock_factor);
  return WriteStrobeDelayAlternate(uint32_t(SplitTicks(t).value));
}

// The strobe follows the exposure: both rewritten from the stored times; the duration's
// result is answered.
HRESULT CModel150F::WriteStrobe() {
  (void)WriteStrobeDelayNow();
  return WriteStrobeDurationNow();
}

// Negative times are no times: 0.
HRESULT CModel150F::SetStrobeDelayTime(int32_t microseconds) {
  m_strobe_delay.store(uint32_t(std::max(microseconds, 0)), std::memory_order_relaxed);
  return WriteStrobeDelayNow();
}

HRESULT CModel150F::SetStrobeDuration(int32_t microseconds) {
  m_strobe_duration.store(uint32_t(std::max(microseconds, 0)), std::memory_order_relaxed);
  return WriteStrobeDurationNow();
}

// ---- Trigger, sequencer ------------------------------------------------------------------------

// Trigger mode left and entered again with a count of 1 after 1 ms.
HRESULT CModel150F::IoLineRearm() { return uncooled_a::RearmIoLine(*this, *this, 1); }

void CModel150F::SetTriggerMode(uint8_t previous) {
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  (void)Pause(1);
  win::SleepMs(10);
  if (mode == 0) {
    (void)DdrFlush();
    (void)Pause(0);
    (void)uncooled_a::LeaveTriggerWritesIoLine(*this, kIoLine150F);
    (void)CallExpoProcBoth();
    (void)SetTriggerSync(false);
    return;
  }
  if (mode == 1 || mode == 2) {
    if (previous == 0) (void)SetTriggerSync(true);
    if (mode == 1) {
      (void)CIoUsb::SetTriggerSource(kIoLine150F.software_source);
    } else {
      (void)WriteRegister(this, kIoLine150F.mixed, IoLineMixed() ? 1 : 0);
    }
    (void)CallExpoProcBoth();
    (void)DdrFlush();
    win::SleepMs(10);
  }
  (void)Pause(0);
}

HRESULT CModel150F::SoftwareTrigger(uint16_t count) {
  return uncooled_a::TriggerFramesIoLine(*this, kIoLine150F, count);
}

HRESULT CModel150F::SetSequencerMode(uint8_t mode) { return uncooled_a::SetSequencerIoLine(*this, kIoLine150F, mode); }

HRESULT CModel150F::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  const uint32_t t = time > 5 ? time - 5 : 0;
  return Send(uncooled_a::SequencerExposureList(kIoLine150F, step, ::ostrel::TicksOf(t, m_clock_factor)));
}

HRESULT CModel150F::SetSequencerGain(uint32_t step, uint32_t gain) {
  return Send(uncooled_a::SequencerGainList(kIoLine150F, step, gain));
}

// ---- Region -------------------------------------------------------------------------------

RoiRect CModel150F::AlignRoi(const RoiRect& rect) {
  return AlignRegion(rect, {.column_step = 16, .row_step = 4, .min_width = 256, .min_height = 32}, kWidth150F,
                     kHeight150F);
}

// All zero: the whole frame. The horizontal start counts from the right edge.
void CModel150F::WriteRoiRegisters(const RoiRect& rect) {
  const RoiRect g = RegionOrFrame(rect, kWidth150F, kHeight150F);
  WriteSensorWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), kWidth150F - uint32_t(g.right),
                    uint32_t(g.top));
  (void)SetBandwidth(m_bandwidth, true);
}

}  // namespace ostrel::models::uncooled_c
