#include "models/common/model_13d4.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/log/trace_log.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/common/family_2048.h"
#include "models/frame/frame_math.h"
#include "models/common/chip_264a.h"
#include "models/common/model_1209.h"
#include "models/common/model_1264.h"
#include "models/common/model_1455.h"
#include "models/common/model_14d5.h"
#include "models/common/sensor_port_window.h"
#include "models/common/model_1479.h"
#include "models/common/service_aliases.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_e {

namespace {

using uncooled_c::ReadoutOf1455;

// The I/O block of 1455's design (trigger 0xEC00, frames 0xEC03, pulse 0xEC0A, mixed
// 0xEC29, sequencer 0xEC50 / 0xEC52) with its lists going out as register pairs.
constexpr uncooled_a::IoLineRow kIoLine13d4{.form = uncooled_a::IoListForm::kPairs,
                                            .readout = {{0xEC0C, 0xEC25, 0}}};

// ---- Sensor set-up ---------------------------------------------------------------------------

// The set-up's first row as given; the 192 rows after it are placeholder trims of sensor
// page 0x11 from address 0x10 (the sensor maker's values are not part of this
// description, no operation of this driver writes that page, and the simulator takes any
// value); the last row as given.
constexpr ListTriple kHeadSetUp13d4[] = {step::Pair(0x1002, 0x01D0)};
constexpr std::array<ListTriple, 194> SetUpRows13d4() {
  const auto head = uncooled_c::SetUpTable120B<193>(kHeadSetUp13d4);
  std::array<ListTriple, 194> t{};
  for (size_t i = 0; i < head.size(); ++i) t[i] = head[i];
  t[193] = step::Pair(0x1003, 0xEA00);
  return t;
}
constexpr auto kSetUp13d4 = SetUpRows13d4();
static_assert(kSetUp13d4[0].reg == 0x1002 && kSetUp13d4[193].value == 0xEA00);

// The readout mode's rows, one register at a time.
constexpr ListTriple kBinnedMode13d4[] = {step::Pair(0x0400, 1), step::Pair(0x1005, 0x0000),
                                          step::Pair(0x1002, 0x0D11)};
constexpr ListTriple kFullMode13d4[] = {step::Pair(0x0400, 0), step::Pair(0x1005, 0x0003),
                                        step::Pair(0x1002, 0x0D00)};


// 50 ms; standby and depth (answered); the clocks, 10 ms, the set-up and the fixed rows
// (each answered); the readout mode (a refused row ends those rows only); the window; the
// sensor reading out, the colour block and the processor, 0xEE00, 0x1F01, 0x1F02 (each
// answered); in a trigger mode the sensor's switch and the source kept (answered); the
// flush.
constexpr Step kStart13d4[] = {
    step::Wait(50),
    step::Write(0x1002, 0x0001, OnFail::kReturn),
    {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kReturn},
    step::BulkPairs(uncooled_a::kPrefix264a, OnFail::kReturn),
    step::Wait(10),
    step::BulkPairs(kSetUp13d4, OnFail::kReturn),
    step::BulkPairs(uncooled_c::tables1209::kFixedC1260, OnFail::kReturn),
    step::When(step_src::kResolution, Cond::kEqual, 1, 1),
    step::Table(kBinnedMode13d4, OnFail::kIgnore),
    step::When(step_src::kResolution, Cond::kNotEqual, 1, 1),
    step::Table(kFullMode13d4, OnFail::kIgnore),
    step::Body(kBodyWindow13d4, OnFail::kIgnore),
    step::Write(0x1002, 0x0000, OnFail::kReturn),
    step::Wait(25),
    step::Write(0x1002, 0x0A00, OnFail::kReturn),
    step::When(kSrcColour13d4, Cond::kNonZero, 0, 1),
    step::Write(0x8000, 0x0008, OnFail::kReturn),
    step::When(kSrcProcessor13d4, Cond::kNonZero, 0, 1),
    step::Body(kBodyIsp13d4, OnFail::kReturn),
    step::Write(0xEE00, 0x0001, OnFail::kReturn),
    step::Write(0x1F01, 0x0001, OnFail::kReturn),
    step::Write(0x1F02, 0x0000, OnFail::kReturn),
    step::When(step_src::kTrigger, Cond::kNonZero, 0, 2),
    step::Body(uncooled_c::kBodySyncOn1455, OnFail::kIgnore),
    step::Body(kBodySource13d4, OnFail::kReturn),
    {.kind = StepKind::kDdrFlush, .fail = OnFail::kIgnore},
};

// ---- Frame rows ------------------------------------------------------------------------------

// The chip-id poll at 0xFF00, the capability byte (request 0x10), the revision word at
// 0xFE00, whose read answers the open; the 68-byte trailer at 100 ticks a microsecond.
constexpr VersionedTrailer kTrailer13d4[] = {{0, TrailerFromEnd(68, 100.0)}};

constexpr FrameRow FrameRowFor13d4(const Row13d4& row) {
  return {.label = row.label,
          .subsystem = 39,
          .pids = {row.pid, uint16_t(row.pid + 1)},
          .base = SensorBase::kSonyCmos,
          .io = IoMixin::kIoUsb,
          .io_clock = uncooled_c::kIoClock1455,
          .usb = UsbConstantsOf(SensorBase::kSonyCmos),
          .chip_id = 0x264A,
          .open = &uncooled_d::kOpenFf00ByteFe00,
          .trailer = kTrailer13d4,
          .start_form = kOwnForm,
          .stop_form = kOwnForm,
          .caps = kCaps13d4,
          .ring_bytes = kFrameMemoryBytes,
          .ring_margin = kRingMargin};
}

constexpr FrameRow kFrame13d4 = FrameRowFor13d4(kRow13d4);
constexpr FrameRow kFrame140a = FrameRowFor13d4(kRow140a);
constexpr FrameRow kFrame13d2 = FrameRowFor13d4(kRow13d2);

}  // namespace

const FrameRow& FrameRowOf(const Row13d4& row) {
  if (row.frame != nullptr) return *row.frame;
  if (row.processor) return kFrame13d2;
  return row.colour ? kFrame140a : kFrame13d4;
}

std::span<const ListTriple> SetUpTable13d4() { return kSetUp13d4; }

std::span<const Step> StartList13d4() { return kStart13d4; }

HwList DenoiseList13d4(const Row13d4& row, uint8_t level) {
  HwList shared = cooled_d::DenoiseList(*row.map.image, level);
  if (row.denoise_level == 0) return shared;
  // The monochrome member has no colour block: its level takes the control's place.
  const std::vector<HwTriple>& rows = shared.triples();
  HwList l;
  l.Append(std::span(rows).first(rows.size() - 1));
  return l.Fpga(row.denoise_level, level);
}

// ---- Driver ----------------------------------------------------------------------------------

CPid13D4::CPid13D4(const Row13d4& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CPid13D4>(FrameRowOf(row), model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = m_frame.io_clock;
  m_trigger_source = Io().software_source;
}

CPid13D4::~CPid13D4() = default;

uint32_t CPid13D4::GetCaps() {
  const bool later = m_row.revision_caps && m_version >= kCapsVersion13d4;
  return CUsb::GetCaps() | m_frame.caps | (later ? 0x28u : 0u);
}

const uncooled_a::IoLineRow& CPid13D4::Io() const { return m_row.io != nullptr ? *m_row.io : kIoLine13d4; }

HRESULT CPid13D4::SendList(const HwList& list) {
  return m_row.lists == ListForm13d4::kRegisterList ? SendPairs(list) : SendBulkPairs(list);
}

// ---- Step hooks -----------------------------------------------------------------------------

uint32_t CPid13D4::Source(uint8_t src) {
  switch (src) {
    case step_src::kDepth: return PlbIsHighDepth() ? 1 : 0;
    case uncooled_c::kSrcMode1455: return m_trigger_mode.load(std::memory_order_relaxed);
    case uncooled_c::kSrcMixed1455: return IoLineMixed() ? 1 : 0;
    case kSrcColour13d4: return m_row.colour ? 1 : 0;
    case kSrcProcessor13d4: return m_row.processor ? 1 : 0;
    default: return 0;
  }
}

HRESULT CPid13D4::Body(const Step& step) {
  switch (step.id) {
    case kBodyWindow13d4: {
      const uncooled_c::Readout1455& r = ReadoutOf1455(index());
      ProgramWindow(r.width, r.height, 0, 0);
      return S_OK;
    }
    case uncooled_c::kBodySyncOn1455: return SwitchTriggerMode(true);
    case uncooled_c::kBodySyncOff1455: return SwitchTriggerMode(false);
    case kBodySource13d4: return CIoUsb::SetTriggerSource(m_trigger_source);
    case uncooled_c::kBodySoftware1455: return CIoUsb::SetTriggerSource(Io().software_source);
    case kBodyIsp13d4: return onboard_isp::IspInitByRule(Port(), Cam::m_config, {4, 2});
    case uncooled_c::kBodyCount1455: return SetBurstCount(1);
    case step_body::kExpoBoth: return CallExpoProcBoth();
    default: return E_NOTIMPL;
  }
}

// ---- Start, stop ----------------------------------------------------------------------------

HRESULT CPid13D4::InitSensor() {
  return RunSteps(*this, *this, m_row.start.empty() ? std::span<const Step>(kStart13d4) : m_row.start);
}

void CPid13D4::ShutdownCamera() {
  (void)WriteRegister(this, 0x1002, 0x0001);
  win::SleepMs(10);
}

// Camera 14D5's switch of the same sensor bytes. In pairs: the rows before its pause in one
// pair request, then each row after it alone; as a register list: every row in turn. The
// first failure is answered.
HRESULT CPid13D4::SwitchTriggerMode(bool on) {
  const HwList sync = uncooled_c::TriggerSync14D5(on);
  if (m_row.lists == ListForm13d4::kRegisterList) return SendPairs(sync);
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

void CPid13D4::ProgramWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  const HwList window = uncooled_c::SensorWindowList1455(w, h, x, y, binned(), m_row.map.crop_row, m_row.map.timing);
  if (m_row.lists == ListForm13d4::kRegisterList && binned()) {
    // The crop alone goes register by register, each write tried.
    for (const HwTriple& t : window.triples()) (void)WriteRegister(this, t.reg, t.value);
  } else {
    (void)SendList(window);
  }
  (void)ProgramFrameRing(w, h);
  (void)DdrFlush();
}

HRESULT CPid13D4::ProgramFrameRing(uint32_t w, uint32_t h) {
  const uncooled_c::Ring1455 r =
      uncooled_c::RingOf1455(w, h, PlbIsHighDepth(), m_realtime_on.load(std::memory_order_relaxed) != 0,
                             m_row.map.timing);
  m_ring_depth.store(r.count, std::memory_order_relaxed);
  (void)SendList(r.ring);
  HRESULT hr = S_OK;
  for (const HwTriple& t : r.packing.triples()) hr = WriteRegister(this, t.reg, t.value);
  return hr;
}

// A refused line-length pair request is answered and the frame rate left alone: it would
// be computed for a line length the sensor never took. The register-list form's list (with
// its 0xEC28 row) is not answered, as that FPGA reports nothing of it.
HRESULT CPid13D4::SetBandwidth(uint8_t percent, bool apply) {
  m_min_frame.store(uncooled_c::VmaxMin1455(window_height(), binned()), std::memory_order_relaxed);
  (void)ProgramFrameRing(window_width(), window_height());
  const uint32_t base = uncooled_c::LineLengthBase1455(Usb3(), binned(), PlbIsHighDepth());
  m_reference_line.store(base, std::memory_order_relaxed);
  const uint32_t l = uncooled_c::LineLength1455(base, percent);
  m_line_length.store(l, std::memory_order_relaxed);
  if (m_row.lists == ListForm13d4::kRegisterList) {
    HwList list = uncooled_c::LineLengthList1455(l);
    if (m_row.line_pace[0] != 0) list.Fpga(0xEC28, m_row.line_pace[Usb3() ? 0 : 1]);
    (void)SendPairs(list);
  } else {
    const HRESULT hr = SendBulkPairs(uncooled_c::LineLengthList1455(l));
    if (FAILED(hr)) return hr;
  }
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

// Under the legacy stop (where the row has it), inside the 0xB200 hold: the depth word and
// the bandwidth again.
void CPid13D4::SetHighBitDepth(bool /*deep*/) {
  if (!m_row.legacy_depth) {
    (void)HoldAndSetDepth(PlbIsHighDepth());
    return;
  }
  (void)bLegacyInit(0);
  (void)HoldAndSetDepth(PlbIsHighDepth());
  (void)bLegacyInit(3);
}

HRESULT CPid13D4::SetRealtime(uint8_t mode) {
  m_realtime_on.store(mode, std::memory_order_relaxed);
  return uncooled_d::DdrRealtimeFrames(Port(), mode, ring_depth());
}

RoiRect CPid13D4::AlignRoi(const RoiRect& rect) { return uncooled_c::AlignRoi1455(rect, index()); }

// In the full readout the sensor counts rows from the bottom edge (y = 2048 - bottom).
void CPid13D4::WriteRoiRegisters(const RoiRect& rect) {
  const uncooled_c::Readout1455& r = ReadoutOf1455(index());
  const uncooled_c::WindowPlace120B p =
      uncooled_c::WindowOfRegion120B(uncooled_c::kWindow1262, rect, index(), r.width, r.height);
  ProgramWindow(p.width, p.height, p.x, p.y);
  (void)SetBandwidth(m_bandwidth, true);
}

// ---- Exposure, gain, frame-rate bounds ---------------------------------------------------------

// A refused timing list is answered at once: no strobe is computed for an exposure the
// camera never took. The pre-delay's result is not looked at; the delay's is answered.
HRESULT CPid13D4::SetExpoTimeInternal(uint32_t time) {
  const uint32_t l = line_length();
  const uint32_t tfl = uncooled_c::TriggerFrameLines1455(window_height(), binned());
  m_trigger_frame_lines.store(tfl, std::memory_order_relaxed);
  const uncooled_c::Exposure150F e = uncooled_c::ExposureOf1455(time, l, m_precise, min_frame(), tfl);
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u, loopperiod = %u", "SetExpoTimeInternal", e.rate_frame,
               m_precise, l, uint32_t(SplitTicks(e.period_ticks).value));
  m_vmax.store(e.vmax, std::memory_order_relaxed);
  m_shs.store(e.shs, std::memory_order_relaxed);
  const HRESULT hr = SendBulkPairs(uncooled_c::TimingList1455(e, m_row.map.timing));
  if (FAILED(hr)) return hr;
  (void)WritePreDelayNow();
  return WriteDelayNow();
}

HRESULT CPid13D4::SetExpoGainInternal(uint16_t gain) { return SendBulkPairs(uncooled_c::GainList1455(gain)); }

// A reading below absolute zero (no sensor answering) is refused, the caller's value kept.
HRESULT CPid13D4::GetTemperature(int16_t* temperature) {
  if (temperature == nullptr) return E_POINTER;
  int16_t tenths = 0;
  const Thermometer13d4 read = m_row.thermometer != nullptr ? m_row.thermometer : uncooled_d::ReadTemp111E;
  const HRESULT hr = read(Port(), &tenths);
  return uncooled_c::TemperatureAboveAbsoluteZero(hr, tenths, temperature);
}

uint32_t CPid13D4::GetMaxFrameRate() {
  return uncooled_c::MaxPrecise1455(Trigger(), trigger_frame_lines(), line_length(), min_frame());
}

uint32_t CPid13D4::GetMinFrameRate() {
  return uncooled_c::MinPrecise1455(Trigger(), line_length(), reference_line_length());
}

// ---- Camera-side processing ----------------------------------------------------------------------

// Both registers = strength / 3; the second write answers.
HRESULT CPid13D4::SetSharpen(int32_t strength) {
  const HwList l = cooled_d::UnsharpList(*m_row.map.image, uint16_t(strength));
  HRESULT hr = S_OK;
  for (const HwTriple& t : l.triples()) hr = WriteRegister(this, t.reg, t.value);
  return hr;
}

HRESULT CPid13D4::SetDenoise(uint8_t level) { return SendBulkPairs(DenoiseList13d4(m_row, level)); }

// ---- Strobe ---------------------------------------------------------------------------------------

// Counted back from the exposure start (shutter + 4 lines) in video mode, 1 tick past it.
HRESULT CPid13D4::WritePreDelayNow() {
  return WriteStrobeDelay(uncooled_d::StrobePreDelayTicks1479(strobe_pre_delay(), Trigger(), line_length(), shs()));
}

// Kept below the frame in video mode; a frame of 0 (no exposure yet) caps nothing.
HRESULT CPid13D4::WriteDelayNow() {
  return WriteStrobeDelayAlternate(uncooled_d::StrobeDelayTicks1479(strobe_delay(), Trigger(), line_length(), vmax()));
}

// Negative times are no times: 0.
HRESULT CPid13D4::SetStrobeDelayTime(int32_t microseconds) {
  m_strobe_pre_delay.store(uint32_t(std::max(microseconds, 0)), std::memory_order_relaxed);
  return WritePreDelayNow();
}

HRESULT CPid13D4::SetStrobeDuration(int32_t microseconds) {
  m_strobe_delay.store(uint32_t(std::max(microseconds, 0)), std::memory_order_relaxed);
  return WriteDelayNow();
}

// ---- Trigger, sequencer ------------------------------------------------------------------------

HRESULT CPid13D4::IoLineRearm() { return RunSteps(*this, *this, uncooled_c::RearmList1455()); }

void CPid13D4::SetTriggerMode(uint8_t /*previous*/) { (void)RunSteps(*this, *this, uncooled_c::TriggerModeList1455()); }

HRESULT CPid13D4::SoftwareTrigger(uint16_t count) { return uncooled_a::TriggerFramesIoLine(*this, Io(), count); }

HRESULT CPid13D4::SetSequencerMode(uint8_t mode) { return uncooled_a::SetSequencerIoLine(*this, Io(), mode); }

HRESULT CPid13D4::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return SendList(uncooled_c::SequencerExposureList1455(uint16_t(step), time, m_row.map.timing));
}

HRESULT CPid13D4::SetSequencerGain(uint32_t step, uint32_t gain) {
  return SendList(uncooled_c::SequencerGainList1455(uint16_t(step), gain, m_row.map.timing));
}

}  // namespace ostrel::models::uncooled_e
