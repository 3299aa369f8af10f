#include "models/common/model_1455.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "base/log/trace_log.h"
#include "base/usb/usb_requests.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/common/io_family_timing.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "models/common/chip_264a.h"
#include "models/common/io_line_design.h"
#include "models/common/uncooled_c_frame_rows.h"
#include "models/common/model_1209.h"
#include "models/common/model_1264.h"
#include "models/common/model_14d5.h"
#include "models/common/sensor_port_window.h"
#include "models/common/uncooled_c_stop_still_forms.h"

namespace ostrel::models::uncooled_c {

namespace {

constexpr uint16_t kPort1455 = 0x1002;    // the sensor's timing port
constexpr uint16_t kWindow1455 = 0x1005;  // the sensor's window port

uint16_t Hi1455(uint64_t v) { return uint16_t((v >> 16) & 0xFFFF); }
uint16_t Lo1455(uint64_t v) { return uint16_t(v & 0xFFFF); }

// t - 14 us in engine ticks, 0 at or below the offset, saturated at 32 bits.
uint32_t EngineTicks1455(uint32_t time_us) {
  const uint32_t t = time_us > kOffsetUs1455 ? time_us - kOffsetUs1455 : 0;
  return uint32_t(SplitTicks(TicksOf(t, kIoClock1455)).value);
}

}  // namespace

const Readout1455& ReadoutOf1455(uint8_t index) { return kReadouts1455[index < 2 ? index : 0]; }

uint32_t TriggerFrameLines1455(uint32_t window_height, bool binned) { return binned ? 1080 : window_height + 60; }

uint32_t VmaxMin1455(uint32_t window_height, bool binned) { return binned ? 1070 : window_height + 46; }

Exposure150F ExposureOf1455(uint32_t time_us, uint32_t line_length, uint32_t precise, uint32_t vmax_min,
                            uint32_t trigger_frame_lines) {
  return ExposureOf150F({.time_us = time_us,
                         .line_length = line_length,
                         .precise = precise,
                         .vmax_min = vmax_min,
                         .trigger_frame_lines = trigger_frame_lines,
                         .margin = kMarginLines1455,
                         .offset_us = kOffsetUs1455,
                         .io_clock = kIoClock1455,
                         .pixel_clock = kPixelClock1455,
                         .frame_numerator = kFrameNumerator1455,
                         .max_frame_lines = kMaxFrameLines1455,
                         .long_shutter = kShutterLines1455});
}

HwList TimingList1455(const Exposure150F& e, const FpgaMap1455& map) {
  const uint32_t ticks = uint32_t(SplitTicks(e.expo_ticks).value);
  const uint32_t readout = uint32_t(SplitTicks(e.frame_ticks).value);
  const uint32_t loop = uint32_t(SplitTicks(e.period_ticks).value);
  HwList l;
  l.Fpga(kPort1455, 0x0801);
  l.Fpga(kPort1455, 0x8D00 | (e.shs & 0xFF)).Fpga(kPort1455, 0x8E00 | ((e.shs >> 8) & 0xFF));
  l.Fpga(kPort1455, 0x8F00 | ((e.shs >> 16) & 0x0F));
  l.Fpga(kPort1455, 0x1000 | (e.vmax & 0xFF)).Fpga(kPort1455, 0x1100 | ((e.vmax >> 8) & 0xFF));
  l.Fpga(kPort1455, 0x1200 | ((e.vmax >> 16) & 0x0F));
  l.Fpga(kPort1455, 0x0800);
  l.Fpga(map.ticks_high, Hi1455(ticks)).Fpga(map.ticks_low, Lo1455(ticks));
  l.Fpga(0xEC26, uint32_t(SplitTicks(e.offset_ticks).value));
  l.Fpga(map.readout_high, Hi1455(readout)).Fpga(map.readout_low, Lo1455(readout));
  l.Fpga(0xEC35, Hi1455(loop)).Fpga(0xEC36, Lo1455(loop));
  return l.Fpga(0xEC30, Hi1455(e.shs)).Fpga(0xEC31, Lo1455(e.shs));
}

uint32_t StrobeDelayTicks1455(bool trigger, uint32_t delay_us, uint32_t shs, uint32_t line_length) {
  return StrobeDelay0Ticks(kPixelClock1455, kIoClock1455, trigger, shs, line_length, delay_us);
}

uint32_t StrobeDurationTicks1455(bool trigger, uint32_t duration_us, uint32_t vmax, uint32_t line_length) {
  return StrobeDelay1Ticks(kPixelClock1455, kIoClock1455, trigger, vmax, line_length, duration_us);
}

HwList StrobeList1455(uint16_t high, uint16_t low, uint32_t ticks) {
  HwList l;
  return l.Fpga(high, Hi1455(ticks)).Fpga(low, Lo1455(ticks));
}

HwList GainList1455(uint32_t gain_percent) {
  return GainList(GainForm::kD12, {.gain = uint16_t(std::min<uint32_t>(gain_percent, 0xFFFF))});
}

HwList SequencerExposureList1455(uint16_t index, uint32_t time_us, const FpgaMap1455& map) {
  const uint32_t ticks = EngineTicks1455(time_us);
  HwList l;
  return l.Fpga(map.seq_step, index).Fpga(map.seq_ticks_high, Hi1455(ticks)).Fpga(map.seq_ticks_low, Lo1455(ticks));
}

HwList SequencerGainList1455(uint16_t index, uint32_t gain_percent, const FpgaMap1455& map) {
  HwList l;
  l.Fpga(map.seq_step, index);
  if (map.seq_gain_high != 0) l.Fpga(map.seq_gain_high, 0);
  return l.Fpga(map.seq_gain_low, uint16_t(GainCodeOf(kTenthDbGain, gain_percent) + 1));
}

uint32_t LineLengthBase1455(bool usb3, bool binned, bool deep) {
  if (usb3) return binned ? 792 : 996;
  return (binned ? 2600u : 5200u) * (deep ? 2u : 1u);
}

uint32_t LineLength1455(uint32_t base, uint8_t percent) { return LineLengthFor(base, percent); }

HwList LineLengthList1455(uint32_t line_length) {
  HwList l;
  return l.Fpga(kPort1455, 0x0801)
      .Fpga(kPort1455, 0x1400 | (line_length & 0xFF))
      .Fpga(kPort1455, 0x1500 | ((line_length >> 8) & 0xFF))
      .Fpga(kPort1455, 0x0800);
}

uint32_t MaxPrecise1455(bool trigger, uint32_t trigger_frame_lines, uint32_t line_length, uint32_t vmax_min) {
  if (trigger) return uncooled_a::TriggerPreciseMax(kPixelClock1455, trigger_frame_lines, line_length);
  return MaxPreciseOf(kFrameNumerator1455, vmax_min, line_length);
}

uint32_t MinPrecise1455(bool trigger, uint32_t line_length, uint32_t line_length_base) {
  if (trigger) return uncooled_a::TriggerPreciseMin(kPixelClock1455, line_length);
  return ::ostrel::MinPreciseOf(kFrameNumerator1455, line_length_base, kLargestFrame1455);
}

Ring1455 RingOf1455(uint32_t w, uint32_t h, bool deep, bool realtime, const FpgaMap1455& map) {
  Ring1455 r;
  if (map.ring_words) {
    // One word a sample deep, two samples a word at 8 bits.
    const uint32_t p = w * h;
    const RingLayout ring = FrameRing(deep ? p : p / 2, map.ring_margin, map.ring_memory);
    r.count = ring.depth;
    r.ring.Fpga(0xB600, realtime ? 0 : ring.depth).Fpga(0xB800, ring.slot_bytes & 0xFFF8);
    r.ring.Fpga(0xBA00, ring.slot_bytes >> 16).Fpga(0xBC00, ring.ring_bytes & 0xFFFF).Fpga(0xBE00, ring.ring_bytes >> 16);
  } else {
    const Ring ring = ComputeRing(RingForm::kD,
                                  {.width = w, .height = h, .deep = deep, .realtime = realtime, .margin = kRingMargin1455});
    r.count = ring.count;
    r.ring = ring.bulk;
  }
  const LinePackingValues packing = LinePacking(w, h, deep);
  r.packing.Fpga(map.packing[0], packing.word).Fpga(map.packing[1], packing.rows);
  return r;
}

HwList SensorWindowList1455(uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool binned, uint32_t crop_row,
                            const FpgaMap1455& map) {
  const auto& [crop_w, crop_h, crop_x, crop_y] = map.crop;
  HwList l;
  if (binned) {
    return l.Fpga(crop_w, w >> 2).Fpga(crop_h, h).Fpga(crop_x, (x + map.crop_column_bias) >> 2).Fpga(crop_y, y + crop_row);
  }
  l.Fpga(kWindow1455, 0x1000 | (x & 0xFF)).Fpga(kWindow1455, 0x1100 | ((x >> 8) & 0x1F));
  l.Fpga(kWindow1455, 0x1200 | (y & 0xFF)).Fpga(kWindow1455, 0x1300 | ((y >> 8) & 0x0F));
  l.Fpga(kWindow1455, 0x1400 | ((w + 20) & 0xFF)).Fpga(kWindow1455, 0x1500 | (((w + 20) >> 8) & 0x1F));
  l.Fpga(kWindow1455, 0x1600 | ((h + 10) & 0xFF)).Fpga(kWindow1455, 0x1700 | (((h + 10) >> 8) & 0x0F));
  return l.Fpga(crop_w, w >> 2).Fpga(crop_h, h).Fpga(crop_x, map.crop_column_full).Fpga(crop_y, crop_row);
}

RoiRect AlignRoi1455(const RoiRect& in, uint8_t index) {
  const Readout1455& r = ReadoutOf1455(index);
  return AlignRegion(in, {.column_step = 16, .row_step = 1, .min_width = 256, .min_height = 32}, r.width, r.height);
}

// ---- Driver --------------------------------------------------------------------------------

namespace {

// `s` with what its failure does.
constexpr Step Fail1455(Step s, OnFail fail) {
  s.fail = fail;
  return s;
}

// A sensor table of host pairs as the FPGA's bulk triples (one request).
template <size_t N>
constexpr std::array<ListTriple, N> Bulk1455(std::span<const ListTriple, N> rows) {
  std::array<ListTriple, N> t{};
  for (size_t i = 0; i < N; ++i) t[i] = {kTargetFpga, rows[i].reg, rows[i].value};
  return t;
}
constexpr auto kClocks1455 = Bulk1455(std::span(uncooled_a::kPrefix264a));
// 1262's set-up: the 194 rows of its table B, and its fixed rows.
constexpr auto kSetUp1455 = Bulk1455(std::span(tables1209::kSetUpB1262));
constexpr auto kFixed1455 = Bulk1455(std::span(tables1209::kFixedC1260));
static_assert(kSetUp1455.size() == 194 && kFixed1455.size() == 11);
constexpr ListTriple kBinned1455[] = {{kTargetFpga, 0x0400, 1}, {kTargetFpga, 0x1005, 0x0000},
                                      {kTargetFpga, 0x1002, 0x0D11}};
constexpr ListTriple kFull1455[] = {{kTargetFpga, 0x0400, 0}, {kTargetFpga, 0x1005, 0x0003},
                                    {kTargetFpga, 0x1002, 0x0D00}};
constexpr ListTriple kRun1455[] = {step::Pair(0x1002, 0x0000), step::Sleep(25), step::Pair(0x1002, 0x0A00),
                                   step::Pair(0x8000, 8)};

// 50 ms, standby and depth (answered), the clocks (10 ms), the set-up (answered), the
// fixed rows and the readout mode, the window, the run rows and the processor with its
// three writes (answered); in a trigger mode the sensor's switch and the source kept
// (answered); the flush.
constexpr Step kStart1455[] = {
    step::Wait(50),
    step::Write(0x1002, 0x0001, OnFail::kReturn),
    {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kReturn},
    step::Triples(kClocks1455, OnFail::kIgnore),
    step::Wait(10),
    step::Triples(kSetUp1455, OnFail::kReturn),
    step::Triples(kFixed1455, OnFail::kIgnore),
    step::When(step_src::kResolution, Cond::kEqual, 1, 1),
    step::Triples(kBinned1455, OnFail::kIgnore),
    step::When(step_src::kResolution, Cond::kNotEqual, 1, 1),
    step::Triples(kFull1455, OnFail::kIgnore),
    step::Body(kBodyWindow1455, OnFail::kIgnore),
    step::Table(kRun1455, OnFail::kReturn),
    step::Body(kBodyIsp1455, OnFail::kReturn),
    step::Write(0xEE00, 1, OnFail::kReturn),
    step::Write(0x1F01, 1, OnFail::kReturn),
    step::Write(0x1F02, 0, OnFail::kReturn),
    step::When(step_src::kTrigger, Cond::kNonZero, 0, 2),
    step::Body(kBodySyncOn1455, OnFail::kIgnore),
    step::Body(kBodySource1455, OnFail::kReturn),
    Fail1455(step::DdrFlush(), OnFail::kIgnore),
};

// A mode change under the legacy stop. Video: the flush and the legacy start first, then
// mixed flag and sequencer off, exposure and gain again and the sensor free running.
// Software trigger: the switch on with the software source; external: on with the mixed
// flag. In a trigger mode then exposure and gain, the flush, 10 ms, the legacy start.
// Nothing is answered.
constexpr Step kTriggerMode1455[] = {
    Fail1455(step::LegacyInit(0), OnFail::kIgnore),
    step::Wait(10),
    step::When(step_src::kVideo, Cond::kNonZero, 0, 6),
    Fail1455(step::DdrFlush(), OnFail::kIgnore),
    Fail1455(step::LegacyInit(3), OnFail::kIgnore),
    step::Write(0xEC29, 0, OnFail::kIgnore),
    step::Write(0xEC50, 0, OnFail::kIgnore),
    step::Body(step_body::kExpoBoth, OnFail::kIgnore),
    step::Body(kBodySyncOff1455, OnFail::kIgnore),
    step::When(kSrcMode1455, Cond::kEqual, 1, 2),
    step::Body(kBodySyncOn1455, OnFail::kIgnore),
    step::Body(kBodySoftware1455, OnFail::kIgnore),
    step::When(kSrcMode1455, Cond::kEqual, 2, 2),
    step::Body(kBodySyncOn1455, OnFail::kIgnore),
    {.kind = StepKind::kWrite, .reg = 0xEC29, .src = kSrcMixed1455, .fail = OnFail::kIgnore},
    step::When(step_src::kTrigger, Cond::kNonZero, 0, 4),
    step::Body(step_body::kExpoBoth, OnFail::kIgnore),
    Fail1455(step::DdrFlush(), OnFail::kIgnore),
    step::Wait(10),
    Fail1455(step::LegacyInit(3), OnFail::kIgnore),
};

// A count of 0: under the legacy stop the switch off, one frame per trigger, 1 ms, the
// switch on, the flush. The first failure ends it; the legacy start and 10 ms run on
// every exit, so the stream never stays stopped, and the failure is still answered.
constexpr Step kRearmSteps1455[] = {
    Fail1455(step::LegacyInit(0), OnFail::kReturn),
    step::Wait(10),
    step::Body(kBodySyncOff1455, OnFail::kReturn),
    step::Body(kBodyCount1455, OnFail::kReturn),
    step::Wait(1),
    step::Body(kBodySyncOn1455, OnFail::kReturn),
    Fail1455(step::DdrFlush(), OnFail::kReturn),
};
constexpr Step kRearmClose1455[] = {Fail1455(step::LegacyInit(3), OnFail::kReturn), step::Wait(10)};
constexpr StepList kRearm1455{.steps = kRearmSteps1455, .close = kRearmClose1455, .close_from = 0};

// The sensor's trigger bytes: standby, 0x0B and 0xAE = on, run.
HwList TriggerBytes1455(bool on) {
  HwList l;
  return l.Fpga(kPort1455, 0x0A01)
      .Fpga(kPort1455, 0x0001)
      .Fpga(kPort1455, 0x0B00 | (on ? 1 : 0))
      .Fpga(kPort1455, 0xAE00 | (on ? 1 : 0))
      .Fpga(kPort1455, 0x0000);
}

}  // namespace

// The monochrome camera of the family has no colour block: its level takes the control's
// place.
HwList DenoiseList1455(const Row1455& row, uint8_t level) {
  HwList shared = cooled_d::DenoiseList(*row.image, level);
  if (row.denoise_level == 0) return shared;
  const std::vector<HwTriple>& rows = shared.triples();
  HwList l;
  l.Append(std::span(rows).first(rows.size() - 1));
  return l.Fpga(row.denoise_level, level);
}

std::span<const Step> StartList1455() { return kStart1455; }
std::span<const Step> TriggerModeList1455() { return kTriggerMode1455; }
const StepList& RearmList1455() { return kRearm1455; }

namespace {

const FrameRow kFrame1455 = [] {
  FrameRow f = RequireFrameRow("CModel1455");
  f.caps = kCaps1455;
  return f;
}();

}  // namespace

const Row1455 kCModel1455{.frame = &kFrame1455, .thermometer = uncooled_a::GetTemperature121E};

CModel1455::CModel1455(const Row1455& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CModel1455>(*row.frame, model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = m_frame.io_clock;
  m_trigger_source = m_row.io->software_source;
}

CModel1455::~CModel1455() = default;

uint32_t CModel1455::GetCaps() {
  const bool later = m_row.revision_caps && m_version >= kCapsVersion1455;
  return CUsb::GetCaps() | m_frame.caps | (later ? 0x28u : 0u);
}

HRESULT CModel1455::SendBulk(const HwList& list) {
  return m_row.lists == ListForm1455::kBridgeTriples ? Send(list) : SendBulkPairs(list);
}

HRESULT CModel1455::SendList(const HwList& list) {
  switch (m_row.lists) {
    case ListForm1455::kBridgeTriples: return Send(list);
    case ListForm1455::kBulkPairs: return SendBulkPairs(list);
    case ListForm1455::kRegisterList: return SendPairs(list);
  }
  return E_UNEXPECTED;
}

// ---- Step hooks -----------------------------------------------------------------------------

uint32_t CModel1455::Source(uint8_t src) {
  switch (src) {
    case step_src::kDepth: return PlbIsHighDepth() ? 1 : 0;
    case kSrcMode1455: return m_trigger_mode.load(std::memory_order_relaxed);
    case kSrcMixed1455: return IoLineMixed() ? 1 : 0;
    case kSrcColour1455: return m_row.colour ? 1 : 0;
    case kSrcProcessor1455: return m_row.processor ? 1 : 0;
    default: return 0;
  }
}

HRESULT CModel1455::Body(const Step& step) {
  switch (step.id) {
    case kBodyWindow1455: {
      const Readout1455& r = ReadoutOf1455(index());
      WriteSensorWindow(r.width, r.height, 0, 0);
      return S_OK;
    }
    case kBodySyncOn1455: return SetTriggerSync(true);
    case kBodySyncOff1455: return SetTriggerSync(false);
    case kBodySource1455: return CIoUsb::SetTriggerSource(m_trigger_source);
    case kBodySoftware1455: return CIoUsb::SetTriggerSource(m_row.io->software_source);
    case kBodyIsp1455: return onboard_isp::IspInitByRule(Port(), Cam::m_config, {4, 2});
    case kBodyCount1455: return SetBurstCount(1);
    case step_body::kExpoBoth: return CallExpoProcBoth();
    default: return E_NOTIMPL;
  }
}

// ---- Start, stop ----------------------------------------------------------------------------

HRESULT CModel1455::InitSensor() {
  return RunSteps(*this, *this, m_row.start.empty() ? std::span<const Step>(kStart1455) : m_row.start);
}

void CModel1455::ShutdownCamera() {
  NoStepHooks none;
  (void)RunSteps(*this, none, StopForm(m_frame.stop_form));
}

HRESULT CModel1455::SetTriggerSync(bool on) {
  switch (m_row.lists) {
    case ListForm1455::kBridgeTriples: {
      (void)Send(TriggerBytes1455(on));
      win::SleepMs(5);
      const HRESULT hr = WriteRegister(this, kPort1455, 0x0A00);
      if (FAILED(hr)) return hr;
      return WriteRegister(this, m_row.io->trigger_mode, on ? 1 : 0);
    }
    case ListForm1455::kRegisterList: return SendPairs(TriggerSync14D5(on));
    case ListForm1455::kBulkPairs: break;
  }
  const HwList sync = TriggerSync14D5(on);
  const std::vector<HwTriple>& rows = sync.triples();
  const auto pause = std::find_if(rows.begin(), rows.end(), [](const HwTriple& t) { return t.target == kTargetWait; });
  HwList head;
  head.Append(std::span(rows.begin(), pause));
  HRESULT hr = SendBulkPairs(head);
  for (auto it = pause; SUCCEEDED(hr) && it != rows.end(); ++it) {
    if (it->target == kTargetWait) {
      win::SleepMs(it->value);
    } else {
      hr = WriteRegister(this, it->reg, it->value);
    }
  }
  return hr;
}

// ---- Window, frame memory, bandwidth, depth ---------------------------------------------------

void CModel1455::WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  const HwList window = SensorWindowList1455(w, h, x, y, binned(), m_row.crop_row, m_row.timing);
  if (m_row.lists == ListForm1455::kRegisterList && binned()) {
    // The crop alone goes register by register, each write tried.
    for (const HwTriple& t : window.triples()) (void)WriteRegister(this, t.reg, t.value);
  } else {
    (void)SendList(window);
  }
  ConfigDdrFrames(w, h);
  (void)DdrFlush();
}

void CModel1455::ConfigDdrFrames(uint32_t w, uint32_t h) {
  const Ring1455 r =
      RingOf1455(w, h, PlbIsHighDepth(), m_realtime_on.load(std::memory_order_relaxed) != 0, m_row.timing);
  m_ring_count.store(r.count, std::memory_order_relaxed);
  (void)SendList(r.ring);
  for (const HwTriple& t : r.packing.triples()) (void)WriteRegister(this, t.reg, t.value);
}

// A refused line-length list is answered and the exposure not applied again: it would be
// computed for a line length the sensor never took. The register-list form's list (with
// its 0xEC28 row) is not answered, as that FPGA reports nothing of it.
HRESULT CModel1455::SetBandwidth(uint8_t percent, bool apply) {
  m_vmax_min.store(VmaxMin1455(window_height(), binned()), std::memory_order_relaxed);
  ConfigDdrFrames(window_width(), window_height());
  const uint32_t base = LineLengthBase1455(Usb3(), binned(), PlbIsHighDepth());
  m_line_base.store(base, std::memory_order_relaxed);
  const uint32_t l = LineLength1455(base, percent);
  m_line_length.store(l, std::memory_order_relaxed);
  HwList list = LineLengthList1455(l);
  if (m_row.lists == ListForm1455::kRegisterList) {
    if (m_row.line_pace[0] != 0) list.Fpga(0xEC28, m_row.line_pace[Usb3() ? 0 : 1]);
    (void)SendPairs(list);
  } else {
    const HRESULT hr = SendList(list);
    if (FAILED(hr)) return hr;
  }
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

// Under the legacy stop (where the row has it), inside the 0xB200 hold: the depth word and
// the line length.
void CModel1455::SetHighBitDepth(bool /*deep*/) {
  if (!m_row.legacy_depth) {
    (void)HoldAndSetDepth(PlbIsHighDepth());
    return;
  }
  (void)bLegacyInit(0);
  (void)HoldAndSetDepth(PlbIsHighDepth());
  (void)bLegacyInit(3);
}

HRESULT CModel1455::SetRealtime(uint8_t mode) {
  m_realtime_on.store(mode, std::memory_order_relaxed);
  return uncooled_a::SetDdrRealtimeIoLine(Port(), mode, ring_count());
}

RoiRect CModel1455::AlignRoi(const RoiRect& rect) { return AlignRoi1455(rect, index()); }

// At full resolution the sensor counts rows from the bottom edge, as 1262's.
void CModel1455::WriteRoiRegisters(const RoiRect& rect) {
  const Readout1455& r = ReadoutOf1455(index());
  const WindowPlace120B p = WindowOfRegion120B(kWindow1262, rect, index(), r.width, r.height);
  WriteSensorWindow(p.width, p.height, p.x, p.y);
  (void)SetBandwidth(m_bandwidth, true);
}

// ---- Exposure, gain, frame-rate bounds ---------------------------------------------------------

// The timing list's failure is answered (an exposure the camera never took is no
// success); the strobe follows the new shutter unless the row ends there.
HRESULT CModel1455::SetExpoTimeInternal(uint32_t time) {
  const uint32_t l = line_length();
  const uint32_t tfl = TriggerFrameLines1455(window_height(), binned());
  m_trigger_frame_lines.store(tfl, std::memory_order_relaxed);
  const Exposure150F e = ExposureOf1455(time, l, m_precise, vmax_min(), tfl);
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u, loopperiod = %u", "SetExpoTimeInternal", e.rate_frame,
               m_precise, l, uint32_t(SplitTicks(e.period_ticks).value));
  m_vmax.store(e.vmax, std::memory_order_relaxed);
  m_shs.store(e.shs, std::memory_order_relaxed);
  const HRESULT timing = SendBulk(TimingList1455(e, m_row.timing));
  if (FAILED(timing) && m_row.timing_failure_ends) return timing;
  (void)WriteStrobeDelayNow();
  const HRESULT strobe = WriteStrobeDurationNow();
  return FAILED(timing) ? timing : strobe;
}

HRESULT CModel1455::SetExpoGainInternal(uint16_t gain) { return SendBulk(GainList1455(gain)); }

// A reading below absolute zero (no sensor answering) is refused, never reported as a
// temperature.
HRESULT CModel1455::GetTemperature(int16_t* temperature) {
  if (temperature == nullptr) return E_POINTER;
  if (m_row.thermometer == nullptr) return E_NOTIMPL;
  int16_t tenths = 0;
  const HRESULT hr = m_row.thermometer(Port(), &tenths);
  return TemperatureAboveAbsoluteZero(hr, tenths, temperature);
}

uint32_t CModel1455::GetMaxFrameRate() {
  return MaxPrecise1455(Trigger(), trigger_frame_lines(), line_length(), vmax_min());
}

uint32_t CModel1455::GetMinFrameRate() { return MinPrecise1455(Trigger(), line_length(), line_length_base()); }

// ---- Camera-side processing ----------------------------------------------------------------------

// Both registers = strength / 3, one by one; the second write answers.
HRESULT CModel1455::SetSharpen(int32_t strength) {
  if (m_row.image == nullptr) return Cam::SetSharpen(strength);
  const HwList l = cooled_d::UnsharpList(*m_row.image, uint16_t(strength));
  HRESULT hr = S_OK;
  for (const HwTriple& t : l.triples()) hr = WriteRegister(this, t.reg, t.value);
  return hr;
}

HRESULT CModel1455::SetDenoise(uint8_t level) {
  if (m_row.image == nullptr) return Cam::SetDenoise(level);
  return SendBulk(DenoiseList1455(m_row, level));
}

// ---- Strobe ---------------------------------------------------------------------------------

HRESULT CModel1455::WriteStrobeDelayNow() {
  return WriteStrobeDelay(m_row.strobe_delay(Trigger(), strobe_delay(), shs(), line_length()));
}

HRESULT CModel1455::WriteStrobeDurationNow() {
  return WriteStrobeDelayAlternate(m_row.strobe_duration(Trigger(), strobe_duration(), vmax(), line_length()));
}

// Negative times are no times: 0.
HRESULT CModel1455::SetStrobeDelayTime(int32_t microseconds) {
  m_strobe_delay.store(uint32_t(std::max(microseconds, 0)), std::memory_order_relaxed);
  return WriteStrobeDelayNow();
}

HRESULT CModel1455::SetStrobeDuration(int32_t microseconds) {
  m_strobe_duration.store(uint32_t(std::max(microseconds, 0)), std::memory_order_relaxed);
  return WriteStrobeDurationNow();
}

// ---- Trigger, sequencer ------------------------------------------------------------------------

HRESULT CModel1455::IoLineRearm() { return RunSteps(*this, *this, kRearm1455); }

void CModel1455::SetTriggerMode(uint8_t /*previous*/) { (void)RunSteps(*this, *this, kTriggerMode1455); }

HRESULT CModel1455::SoftwareTrigger(uint16_t count) { return uncooled_a::TriggerFramesIoLine(*this, *m_row.io, count); }

HRESULT CModel1455::SetSequencerMode(uint8_t mode) { return uncooled_a::SetSequencerIoLine(*this, *m_row.io, mode); }

HRESULT CModel1455::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return SendList(SequencerExposureList1455(uint16_t(step), time, m_row.timing));
}

HRESULT CModel1455::SetSequencerGain(uint32_t step, uint32_t gain) {
  return SendList(SequencerGainList1455(uint16_t(step), gain, m_row.timing));
}

}  // namespace ostrel::models::uncooled_c
