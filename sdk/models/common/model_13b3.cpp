#include "models/common/model_13b3.h"

#include <algorithm>

#include "base/log/trace_log.h"
#include "base/usb/usb_requests.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/common/io_family_timing.h"
#include "models/frame/frame_math.h"
#include "models/frame/roi_align.h"
#include "models/common/uncooled_c_frame_rows.h"
#include "models/common/model_1513.h"
#include "models/common/uncooled_c_stop_still_forms.h"
#include "models/common/ddr_frames.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_d {

const uncooled_c::Timing120B kTiming13B3{.shs_long_binned = 14, .readout_lines = {0, 598}, .readout_over_height = 62};

const Row13B3 kCUd07{.label = "CPid13B3"};
const Row13B3 kCUd08{.label = "CPid14C0",
                     .word_0205 = 0x0501,
                     .word_021c = 0x1C10,
                     .usb3_base = {{{280, 548}, {242, 380}}}};
const Row13B3 kCUd09{.label = "CPid13B1", .word_0454 = 0x5401, .binned_min_586 = false, .isp = true};
const Row13B3 kCUd10{.label = "CPid14BE",
                     .word_0205 = 0x0501,
                     .word_021c = 0x1C10,
                     .word_0454 = 0x5401,
                     .usb3_base = {{{280, 548}, {242, 396}}},
                     .binned_min_586 = false,
                     .isp = true};

const FrameRow& FrameRowOf(const Row13B3& row) { return uncooled_c::RequireFrameRow(row.label); }

namespace {

using step::Pair;

// Driver sources and bodies of the step lists.
constexpr uint8_t kSrcIsp13B3 = 1;
constexpr uint8_t kSrcMode13B3 = 2;
constexpr uint8_t kSrcMixed13B3 = 3;
constexpr uint16_t kBodyWords13B3 = 1;     // the twelve depth and model words
constexpr uint16_t kBodyReadout13B3 = 2;   // readout mode and window of the index
constexpr uint16_t kBodyIsp13B3 = 3;       // the processor: Bayer code 4, demosaic 2
constexpr uint16_t kBodySyncOn13B3 = 4;
constexpr uint16_t kBodySyncOff13B3 = 5;
constexpr uint16_t kBodySoftware13B3 = 6;  // the software trigger source, kept
constexpr uint16_t kBodyDepth13B3 = 7;     // the depth words in standby, one list
constexpr uint16_t kBodyBandwidth13B3 = 8; // the bandwidth again, the frame rate re-applied

constexpr Step Ret13B3(Step s) {
  s.fail = OnFail::kReturn;
  return s;
}
constexpr Step Ign13B3(Step s) {
  s.fail = OnFail::kIgnore;
  return s;
}

// The sensor's clocks on page 2, 0x89-0x8C.
constexpr ListTriple kClocks13B3[] = {Pair(0x1002, 0x89B0), Pair(0x1002, 0x8A0F), Pair(0x1002, 0x8BB0),
                                      Pair(0x1002, 0x8C0C)};
// The sensor maker's set-up rows, sent as they are in this order.
constexpr ListTriple kSetUp13B3[] = {
    Pair(0x100C, 0x0080), Pair(0x1012, 0x0E58), Pair(0x1012, 0x141C), Pair(0x1004, 0x1A00), Pair(0x1004, 0x2602),
    Pair(0x100A, 0x32F5), Pair(0x100A, 0x3300), Pair(0x1012, 0x412A), Pair(0x100F, 0x48A3), Pair(0x100F, 0x4900),
    Pair(0x100F, 0x4A85), Pair(0x100F, 0x4B00), Pair(0x1009, 0x58A3), Pair(0x1009, 0x5900), Pair(0x1009, 0x5A85),
    Pair(0x1009, 0x5B00), Pair(0x1003, 0x6500), Pair(0x1003, 0x6910), Pair(0x1003, 0x6A02), Pair(0x1002, 0x7908),
    Pair(0x100A, 0xA2F6), Pair(0x1012, 0xA206), Pair(0x100A, 0xA300), Pair(0x1002, 0xAF0D), Pair(0x1012, 0xC1F6),
    Pair(0x1012, 0xC70F), Pair(0x1012, 0xC800), Pair(0x1003, 0xC8F3), Pair(0x1003, 0xD0F4)};
static_assert(std::size(kSetUp13B3) == 29);

// InitSensor: standby and depth, the clocks, 10 ms, the set-up rows and the model's words
// (each group one list; a failure ends the start), the readout mode and window (best
// effort), standby off (not looked at), 30 ms, the readout start, whose result is the
// start's; the colour members then start the processor and answer it instead.
constexpr Step kStart13B3[] = {
    Ret13B3(step::Write(0x1002, 0x0001)),
    {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kReturn},
    step::BulkPairs(kClocks13B3),
    step::Wait(10),
    step::BulkPairs(kSetUp13B3),
    step::Body(kBodyWords13B3, OnFail::kReturn),
    Ign13B3(step::Body(kBodyReadout13B3)),
    Ign13B3(step::Write(0x1002, 0x0000)),
    step::Wait(30),
    step::Write(0x1002, 0x0A00),
    step::When(kSrcIsp13B3, Cond::kNonZero, 0, 1),
    step::Body(kBodyIsp13B3),
};

// A mode change under the legacy stop: video switches the sensor's trigger off, the mixed
// flag and the sequencer off and applies exposure and gain again; software trigger
// switches it on with the software source; external trigger on with the mixed flag.
// Then the flush and the legacy start. Nothing is answered: a mode change carries on.
constexpr Step kTriggerMode13B3[] = {
    Ign13B3(step::LegacyInit(0)),
    step::Wait(10),
    step::When(step_src::kVideo, Cond::kNonZero, 0, 4),
    Ign13B3(step::Body(kBodySyncOff13B3)),
    Ign13B3(step::Write(0xEC29, 0)),
    Ign13B3(step::Write(0xEC50, 0)),
    Ign13B3(step::Body(step_body::kExpoBoth)),
    step::When(kSrcMode13B3, Cond::kEqual, 1, 2),
    Ign13B3(step::Body(kBodySyncOn13B3)),
    Ign13B3(step::Body(kBodySoftware13B3)),
    step::When(kSrcMode13B3, Cond::kEqual, 2, 2),
    Ign13B3(step::Body(kBodySyncOn13B3)),
    {.kind = StepKind::kWrite, .reg = 0xEC29, .src = kSrcMixed13B3, .fail = OnFail::kIgnore},
    Ign13B3(step::DdrFlush()),
    Ign13B3(step::LegacyInit(3)),
    step::Wait(10),
};

// The cancel: the legacy stop holds the stream; the trigger switch off, 1 ms, on, 1 ms,
// the flush. The first failure ends it; the legacy start and its 10 ms run on every exit,
// and the failure is still answered.
constexpr Step kRearmSteps13B3[] = {Ret13B3(step::LegacyInit(0)),
                                    step::Wait(10),
                                    step::Body(kBodySyncOff13B3, OnFail::kReturn),
                                    step::Wait(1),
                                    step::Body(kBodySyncOn13B3, OnFail::kReturn),
                                    step::Wait(1),
                                    Ret13B3(step::DdrFlush())};
constexpr Step kRearmClose13B3[] = {Ret13B3(step::LegacyInit(3)), step::Wait(10)};
constexpr StepList kRearm13B3{.steps = kRearmSteps13B3, .close = kRearmClose13B3, .close_from = 0};

// The depth switch inside the stream hold: 0xB200 = 1, 1 ms, the stream reset, 1 ms, the
// depth words, the bandwidth for the new depth, 0xB200 = 0. Nothing is answered.
constexpr Step kDepth13B3[] = {Ign13B3(step::Write(0xB200, 1)),       step::Wait(1),
                               Ign13B3(step::StreamReset()),           step::Wait(1),
                               Ign13B3(step::Body(kBodyDepth13B3)),    Ign13B3(step::Body(kBodyBandwidth13B3)),
                               Ign13B3(step::Write(0xB200, 0))};

}  // namespace

std::span<const ListTriple> StartClocks13B3() { return kClocks13B3; }
std::span<const ListTriple> StartTable13B3() { return kSetUp13B3; }

// ---- Arithmetic and register lists -------------------------------------------------------------

uint32_t BaseLine13B3(const Row13B3& row, bool usb3, uint8_t index, bool deep) {
  const uint8_t i = index == 0 ? 0 : 1;
  if (usb3) return row.usb3_base[i][deep ? 1 : 0];
  return (i == 0 ? 3086u : 1490u) * (deep ? 2u : 1u);
}

uint32_t MinFrame13B3(const Row13B3& row, uint8_t index, uint32_t window_h) {
  return index != 0 && row.binned_min_586 ? 586 : window_h + 46;
}

HwList LineLengthList13B3(uint32_t line_length) {
  HwList l;
  uncooled_a::Hold(l, true);
  uncooled_a::Page(l, 2, 0x14, line_length & 0xFF);
  uncooled_a::Page(l, 2, 0x15, (line_length >> 8) & 0xFF);
  return uncooled_a::Hold(l, false);
}

HwList SensorWindow13B3(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  if (index == 0) {
    // The sensor reads every column (x and the width go to the FPGA only) and the rows
    // from y.
    uncooled_a::SensorWindow5(l, 1440, h, 0, y);
    return l.Fpga(0xA200, w / 4).Fpga(0xA400, h).Fpga(0xA600, (x + 8) / 4).Fpga(0xA800, 10);
  }
  return l.Fpga(0xA200, w / 4).Fpga(0xA400, h).Fpga(0xA600, (x + 4) / 4).Fpga(0xA800, y + 10);
}

HwList StartWords13B3(const Row13B3& row, bool deep) {
  HwList l;
  l.Fpga(0x1002, row.word_0205);
  uncooled_a::Page(l, 2, 0x0C, deep ? 0x01 : 0x02);
  uncooled_a::Page(l, 2, 0x0E, 0x01);
  uncooled_a::Page(l, 2, 0x16, deep ? 0x01 : 0x02);
  uncooled_a::Page(l, 2, 0x1B, 0x00);
  l.Fpga(0x1002, row.word_021c);
  uncooled_a::Page(l, 2, 0x36, 0xC0);
  uncooled_a::Page(l, 2, 0xB0, 0x00);
  l.Fpga(0x1004, row.word_0454);
  uncooled_a::Page(l, 4, 0x55, 0x00);
  uncooled_a::Page(l, 4, 0x12, 0x08);
  return uncooled_a::Page(l, 2, 0x22, 0xF0);
}

HwList DepthList13B3(bool deep) {
  HwList l;
  uncooled_a::Page(l, 2, 0x00, 1);
  l.Fpga(0x0200, deep ? 1 : 0);
  uncooled_a::Page(l, 2, 0x0C, deep ? 0x01 : 0x02);
  uncooled_a::Page(l, 2, 0x16, deep ? 0x01 : 0x02);
  return uncooled_a::Page(l, 2, 0x00, 0);
}

uint64_t SequencerTicks13B3(uint32_t time_us, double io_clock) {
  return TicksOf(time_us > kSequencerOffsetUs13B3 ? double(time_us - kSequencerOffsetUs13B3) : 0.0, io_clock);
}

// ---- Driver ------------------------------------------------------------------------------------

CPid13B3::CPid13B3(const Row13B3& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CPid13B3>(FrameRowOf(row), model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = m_frame.io_clock;
  m_trigger_source = uncooled_c::kIoLine14D5.software_source;
  m_window.line_length = 424;
  m_window.width = 1440;
  m_window.height = 1080;
  m_window.min_frame = 1126;
  m_window.base_line = 424;
}

CPid13B3::~CPid13B3() = default;

const OstrelResolution& CPid13B3::IndexSize() const {
  const auto& res = Cam::m_model->info.res;
  return res[index() < std::size(res) ? index() : 0];
}

uint32_t CPid13B3::GetCaps() { return CUsb::GetCaps() | kCaps13B3; }

// ---- Step hooks ---------------------------------------------------------------------------------

uint32_t CPid13B3::Source(uint8_t src) {
  switch (src) {
    case step_src::kDepth: return PlbIsHighDepth() ? 1 : 0;
    case kSrcIsp13B3: return m_row.isp ? 1 : 0;
    case kSrcMode13B3: return m_trigger_mode.load(std::memory_order_relaxed);
    case kSrcMixed13B3: return m_mixed_trigger.load(std::memory_order_relaxed) != 0 ? 1 : 0;
    default: return 0;
  }
}

HRESULT CPid13B3::Body(const Step& step) {
  switch (step.id) {
    case kBodyWords13B3: return SendBulkPairs(StartWords13B3(m_row, PlbIsHighDepth()));
    case kBodyReadout13B3: WriteReadoutMode(); return S_OK;
    case kBodyIsp13B3: return onboard_isp::IspInitByRule(Port(), Cam::m_config, {.bayer = 4, .demosaic = 2});
    case kBodySyncOn13B3: return SetTriggerSync(true);
    case kBodySyncOff13B3: return SetTriggerSync(false);
    case kBodySoftware13B3: return CIoUsb::SetTriggerSource(uncooled_c::kIoLine14D5.software_source);
    case kBodyDepth13B3: return SendBulkPairs(DepthList13B3(PlbIsHighDepth()));
    case kBodyBandwidth13B3: return SetBandwidth(m_bandwidth, true);
    case step_body::kExpoBoth: return CallExpoProcBoth();
    default: return E_NOTIMPL;
  }
}

// ---- Start and stop ----------------------------------------------------------------------------

HRESULT CPid13B3::InitSensor() { return RunSteps(*this, *this, kStart13B3); }

HRESULT CPid13B3::StartSensor() {
  return uncooled_c::StartWithTriggerShot(*this, uncooled_c::kIoLine14D5, uncooled_a::PulseForm::kRegisterByRegister);
}

// The roster's stop form (sensor standby, 10 ms); its results are not looked at.
void CPid13B3::ShutdownCamera() {
  NoStepHooks none;
  (void)RunSteps(*this, none, uncooled_c::StopForm(m_frame.stop_form));
}

// ---- Readout mode, window, frame memory, bandwidth, depth, region --------------------------------

void CPid13B3::WriteReadoutMode() {
  (void)SendBulkPairs(uncooled_c::ReadoutMode14D5(index()));
  const OstrelResolution& r = IndexSize();
  WriteSensorWindow(r.width, r.height, 0, 0);
}

void CPid13B3::WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window.width.store(w, std::memory_order_relaxed);
  m_window.height.store(h, std::memory_order_relaxed);
  (void)SendBulkPairs(SensorWindow13B3(index(), w, h, x, y));
  (void)ConfigDdrFrames(w, h);
  (void)DdrFlush();
}

HRESULT CPid13B3::ConfigDdrFrames(uint32_t w, uint32_t h) {
  uint16_t depth = 0;
  const HRESULT hr = uncooled_d::ConfigDdrFrames(Port(), uint16_t(w), uint16_t(h), PlbIsHighDepth(),
                                                 m_realtime_on.load(std::memory_order_relaxed) != 0, depth);
  m_ring_count.store(depth, std::memory_order_relaxed);
  return hr;
}

// The frame minimum, the ring and the line length follow the kept window; a refused
// packing or line-length write is answered with nothing re-applied.
HRESULT CPid13B3::SetBandwidth(uint8_t percent, bool apply) {
  const uint32_t w = window_width(), h = window_height();
  const bool deep = PlbIsHighDepth();
  m_window.min_frame.store(MinFrame13B3(m_row, index(), h), std::memory_order_relaxed);
  HRESULT hr = ConfigDdrFrames(w, h);
  if (FAILED(hr)) return hr;
  const uint32_t base = BaseLine13B3(m_row, Usb3(), index(), deep);
  const uint32_t l = LineLengthFor(base, percent);
  m_window.base_line.store(base, std::memory_order_relaxed);
  m_window.line_length.store(l, std::memory_order_relaxed);
  if (FAILED(hr = SendBulkPairs(LineLengthList13B3(l)))) return hr;
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

// The deep flag is not looked at: the pipeline has switched the format already, and high
// depth also needs the sensor's bit depth.
void CPid13B3::SetHighBitDepth(bool /*deep*/) { (void)RunSteps(*this, *this, kDepth13B3); }

RoiRect CPid13B3::AlignRoi(const RoiRect& rect) {
  const OstrelResolution& r = IndexSize();
  return AlignRegion(rect, {.column_step = 16, .row_step = 4, .min_width = 128, .min_height = 32}, int32_t(r.width),
                     int32_t(r.height));
}

// All zero (or a region off the frame): the whole frame of the index. At index 0 the
// sensor counts rows from the bottom edge.
void CPid13B3::WriteRoiRegisters(const RoiRect& rect) {
  const OstrelResolution& full = IndexSize();
  const RoiRect g = RegionOrFrame(rect, full.width, full.height);
  const uint32_t y = index() == 0 ? kFullHeight13B3 - uint32_t(g.bottom) : uint32_t(g.top);
  WriteSensorWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), uint32_t(g.left), y);
  (void)SetBandwidth(m_bandwidth, true);
}

HRESULT CPid13B3::SetRealtime(uint8_t mode) {
  m_realtime_on.store(mode, std::memory_order_relaxed);
  return uncooled_a::SetDdrRealtimeIoLine(Port(), mode, ring_count());
}

HRESULT CPid13B3::GetTemperature(int16_t* temperature) {
  if (temperature == nullptr) return E_POINTER;
  return ReadSensorTemperature(Port(), temperature, kOnChipTemperature301E);
}

// ---- Exposure, gain, frame-rate bounds ------------------------------------------------------------

HRESULT CPid13B3::SetExpoTimeInternal(uint32_t time) {
  const uint32_t l = line_length(), floor_lines = min_frame();
  const uncooled_c::Exposure120B e = uncooled_c::ExposureOf120B(kTiming13B3, {.time_us = time,
                                                      .line_length = l,
                                                      .precise = m_precise,
                                                      .min_frame = floor_lines,
                                                      .index = index(),
                                                      .window_height = window_height(),
                                                      .io_clock = m_clock_factor});
  const uint32_t floor = std::max(
      FrameLines({.numerator = kFrameNumerator13B3, .line_length = l, .precise = m_precise, .min_frame = floor_lines}),
      floor_lines);
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal", floor, m_precise, l);
  return SendBulkPairs(uncooled_c::ExposureList120B(kTiming13B3, e));
}

HRESULT CPid13B3::SetExpoGainInternal(uint16_t gain) { return SendBulkPairs(uncooled_c::GainList120B(kTiming13B3, gain)); }

uint32_t CPid13B3::GetMaxFrameRate() { return MaxPreciseOf(kFrameNumerator13B3, min_frame(), line_length()); }

uint32_t CPid13B3::GetMinFrameRate() { return MinPreciseOf(kFrameNumerator13B3, base_line(), 0xFFFFE); }

// ---- Trigger, sequencer ------------------------------------------------------------------------------

// The switch's rows up to its wait go as one list, the rest one by one.
HRESULT CPid13B3::SetTriggerSync(bool on) {
  const HwList sync = uncooled_c::TriggerSync14D5(on);
  const auto& rows = sync.triples();
  const auto wait = std::find_if(rows.begin(), rows.end(), [](const HwTriple& t) { return t.target == kTargetWait; });
  HwList group;
  group.Append({rows.begin(), wait});
  HRESULT hr = SendBulkPairs(group);
  if (FAILED(hr)) return hr;
  if (wait == rows.end()) return hr;
  win::SleepMs(wait->value);
  for (auto t = wait + 1; t != rows.end(); ++t) {
    if (FAILED(hr = WriteRegister(this, t->reg, t->value))) return hr;
  }
  return hr;
}

HRESULT CPid13B3::IoLineRearm() { return RunSteps(*this, *this, kRearm13B3); }

void CPid13B3::SetTriggerMode(uint8_t /*previous*/) { (void)RunSteps(*this, *this, kTriggerMode13B3); }

HRESULT CPid13B3::SoftwareTrigger(uint16_t count) {
  return uncooled_a::TriggerFramesIoLine(*this, uncooled_c::kIoLine14D5, count);
}

HRESULT CPid13B3::SetSequencerMode(uint8_t mode) { return uncooled_a::SetSequencerIoLine(*this, uncooled_c::kIoLine14D5, mode); }

HRESULT CPid13B3::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return uncooled_a::SendIoList(
      Port(), uncooled_c::kIoLine14D5,
      uncooled_a::SequencerExposureList(uncooled_c::kIoLine14D5, step, SequencerTicks13B3(time, m_clock_factor)));
}

// The step and its gain code + 1 as one list.
HRESULT CPid13B3::SetSequencerGain(uint32_t step, uint32_t gain) {
  return uncooled_a::SendIoList(Port(), uncooled_c::kIoLine14D5,
                                uncooled_a::SequencerGainList(uncooled_c::kIoLine14D5, step, gain));
}

}  // namespace ostrel::models::uncooled_d
