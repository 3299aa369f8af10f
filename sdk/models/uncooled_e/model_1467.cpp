#include "models/uncooled_e/model_1467.h"

#include <array>

#include "base/log/trace_log.h"
#include "models/frame/frame_math.h"
#include "models/common/io_family_timing.h"
#include "models/common/model_14d9.h"
#include "models/common/service_aliases.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_e {

namespace {

// Driver sources of the step lists.
constexpr uint8_t kSrcMode1467 = 1;    // the kept trigger mode
constexpr uint8_t kSrcBinned1467 = 2;  // 1 at resolution index 1
// Driver bodies of the step lists.
constexpr uint16_t kBodyWindow1467 = 1;   // the window step with the resolution's whole frame
constexpr uint16_t kBodyExpo1001467 = 2;  // a 100 us exposure to re-arm on
constexpr uint16_t kBodyArm1467 = 3;      // the re-arm chain
constexpr uint16_t kBodySource1467 = 4;   // the kept trigger source written again
constexpr uint16_t kBodyEnter1467 = 5;    // trigger modes 1 and 2
constexpr uint16_t kBodyLeave1467 = 6;    // video mode

constexpr Step Ret1467(Step s) {
  s.fail = OnFail::kReturn;
  return s;
}
constexpr Step Ign1467(Step s) {
  s.fail = OnFail::kIgnore;
  return s;
}

struct Resolution1467 {
  uint32_t width, height;
};
constexpr Resolution1467 kResolutions1467[] = {{800, 600}, {400, 300}};

// ---- Sensor table -----------------------------------------------------------------------------

// The rows the camera is known to receive, ascending. Among them the registers later
// steps write again: the exposure offset 0x100B-0x100E, the row window 0x1016-0x1018, the
// HDR gain pair 0x111F / 0x1120, the start-up pulses' 0x11C2 / 0x11D5 / 0x11D7 and 0x1000.
constexpr ListTriple kGiven1467[] = {
    {kTargetFpga, 0x1000, 0x12}, {kTargetFpga, 0x1001, 0x30}, {kTargetFpga, 0x1002, 0x0C},
    {kTargetFpga, 0x1003, 0xFF}, {kTargetFpga, 0x1004, 0x07}, {kTargetFpga, 0x100B, 0x00},
    {kTargetFpga, 0x100C, 0x00}, {kTargetFpga, 0x100D, 0x00}, {kTargetFpga, 0x100E, 0x00},
    {kTargetFpga, 0x1016, 0x38}, {kTargetFpga, 0x1017, 0xD0}, {kTargetFpga, 0x1018, 0x12},
    {kTargetFpga, 0x111F, 0x3E}, {kTargetFpga, 0x1120, 0x02}, {kTargetFpga, 0x116E, 0x35},
    {kTargetFpga, 0x11C2, 0x8F}, {kTargetFpga, 0x11D5, 0x00}, {kTargetFpga, 0x11D7, 0x20},
    {kTargetFpga, 0x11DA, 0x00}, {kTargetFpga, 0x11DB, 0x00}, {kTargetFpga, 0x11DC, 0x00}};
constexpr size_t kTableRows1467 = 382;

// 381 ascending rows: the given ones and, from 0x1005 up, placeholder writes of 0 to
// registers no step of the driver writes; their values are the sensor maker's set-up
// (replace them when a real camera is at hand; the simulator takes any). Then 0x116E a
// second time.
constexpr std::array<ListTriple, kTableRows1467> MakeSensorTable1467() {
  std::array<ListTriple, kTableRows1467> t{};
  size_t n = 0, given = 0;
  size_t placeholders = kTableRows1467 - 1 - std::size(kGiven1467);
  for (uint32_t reg = 0x1000; reg <= 0x11DC; ++reg) {
    if (given < std::size(kGiven1467) && kGiven1467[given].reg == reg) {
      t[n++] = kGiven1467[given++];
    } else if (placeholders > 0) {
      t[n++] = {kTargetFpga, uint16_t(reg), 0};
      --placeholders;
    }
  }
  t[n] = {kTargetFpga, 0x116E, 0x3D};
  return t;
}
constexpr auto kSensorTable1467 = MakeSensorTable1467();
static_assert(kSensorTable1467[kTableRows1467 - 2].reg == 0x11DC && kSensorTable1467[kTableRows1467 - 1].reg == 0x116E);

// The binned readout's switch, then the window step.
constexpr ListTriple kResolution1467[] = {{kTargetFpga, 0x0400, 0, kSrcBinned1467},
                                          {kTargetFpga, 0x0D00, 0, kSrcBinned1467},
                                          {kTargetFpga, 0x0E00, 0}};
// The sensor out of its set-up, the frame output running, the stream on.
constexpr ListTriple kRun1467[] = {step::Pair(0x1000, 0x10),   step::Pair(0x1F04, 1), step::Pair(0x0100, 0xFFFF),
                                   step::Pair(0x1C00, 0),      step::Pair(0x1B00, 1), step::Pair(0xEE00, 1)};

// InitSensor: 1 ms; the sample depth and conversion gain (not looked at); the sensor
// table, the start-up pulses (each failure ends the start); 3 ms; the readout mode and
// its whole window (not looked at); the run rows one by one, a failure ending the start.
constexpr Step kInit1467[] = {step::Wait(1),
                              Step{.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth,
                                   .fail = OnFail::kIgnore},
                              Step{.kind = StepKind::kWrite, .reg = 0x0C00, .src = step_src::kConversionGain,
                                   .fail = OnFail::kIgnore},
                              step::Triples(kSensorTable1467),
                              step::Table(cooled_c::kStartupPulses800, OnFail::kReturn),
                              step::Wait(3),
                              step::Triples(kResolution1467, OnFail::kIgnore),
                              Ign1467(step::Body(kBodyWindow1467)),
                              step::Table(kRun1467, OnFail::kReturn)};

// The re-arm chain: a short exposure to arm on (not looked at), the frame output stopped
// and armed, the flush, the ordinary exposure and gain (not looked at), the engine on.
constexpr Step kArm1467[] = {Ign1467(step::Body(kBodyExpo1001467)),
                             step::Write(kFrameOutput1467, 0, OnFail::kReturn),
                             step::Write(kFrameOutput1467, 1, OnFail::kReturn),
                             Ret1467(step::DdrFlush()),
                             Ign1467(step::Body(step_body::kExpoBoth)),
                             step::Write(0xEC00, 1, OnFail::kReturn)};
// Free run: the flush, the frame output running, the engine off; the first failure ends it.
constexpr Step kFreeRun1467[] = {Ret1467(step::DdrFlush()), step::Write(kFrameOutput1467, 0xFFFF, OnFail::kReturn),
                                 step::Write(0xEC00, 0, OnFail::kReturn)};

// StartSensor: in a trigger mode the chain and the kept source (each failure answered),
// then the flush, which answers.
constexpr Step kStart1467[] = {step::When(step_src::kTrigger, Cond::kNonZero, 0, 2),
                               step::Body(kBodyArm1467, OnFail::kReturn),
                               step::Body(kBodySource1467, OnFail::kReturn),
                               Ret1467(step::DdrFlush())};

// A mode change under the stream pause: video runs free with the mixed flag and the
// sequencer off (exposure and gain again once that went through); software trigger arms
// with the software source, external trigger with the mixed flag. Nothing answered; 50 ms,
// and the pause is lifted on every exit.
constexpr Step kTriggerModeSteps1467[] = {Ign1467(step::Pause(1)),
                                          step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
                                          Ign1467(step::Body(kBodyLeave1467)),
                                          step::When(kSrcMode1467, Cond::kEqual, 1, 1),
                                          Ign1467(step::Body(kBodyEnter1467)),
                                          step::When(kSrcMode1467, Cond::kEqual, 2, 1),
                                          Ign1467(step::Body(kBodyEnter1467)),
                                          step::Wait(50)};
constexpr Step kTriggerModeClose1467[] = {Ign1467(step::Pause(0))};
constexpr StepList kTriggerMode1467{.steps = kTriggerModeSteps1467, .close = kTriggerModeClose1467, .close_from = 0};

// Count 0: under the stream pause, 10 ms, the re-arm chain, the flush. The first failure
// ends it and is answered; the pause is lifted, with its 10 ms, on every exit.
constexpr Step kRearmSteps1467[] = {Ret1467(step::Pause(1)), step::Wait(10), step::Body(kBodyArm1467, OnFail::kReturn),
                                    Ret1467(step::DdrFlush())};
constexpr Step kRearmClose1467[] = {Ret1467(step::Pause(0)), step::Wait(10)};
constexpr StepList kRearm1467{.steps = kRearmSteps1467, .close = kRearmClose1467, .close_from = 0};

// ---- Row --------------------------------------------------------------------------------------

// The chip id read every 10 ms for 2 s, then the capability byte (request 0x10) and the
// version word at 0xFE00, whose read answers the open.
constexpr OpenForm kOpen1467{.chip_reg = 0xFF00, .first_wait_ms = 10, .interval_ms = 10,
                             .tail = uncooled_d::kTailByteFe00};
// The 68-byte trailer: the counter and the 100 MHz tick count.
constexpr VersionedTrailer kTrailer1467[] = {{0, TrailerFromEnd(68, 100.0)}};

constexpr Row1467 kRow1467{.frame = {.label = "CPid1467",
                                     .subsystem = 39,
                                     .pids = {0x1467, 0x1468},
                                     .base = SensorBase::kSonyCmos,
                                     .io = IoMixin::kIoUsb,
                                     .io_clock = kClock1467,
                                     .usb = UsbConstantsOf(SensorBase::kSonyCmos),
                                     .chip_id = 0x1605,
                                     .open = &kOpen1467,
                                     .trailer = kTrailer1467,
                                     .start_form = kOwnForm,
                                     .stop_form = kOwnForm,
                                     .caps = kCaps1467,
                                     .ring_bytes = kFrameMemoryBytes,
                                     .ring_margin = kRingMargin}};

}  // namespace

const Row1467& RowCPid1467() { return kRow1467; }

std::span<const ListTriple> SensorTable1467() { return kSensorTable1467; }

// ---- Arithmetic ------------------------------------------------------------------------------

// The offset's ticks are a tick count like the others: saturated at their 32 bits rather
// than wrapped, so a long offset never reads as a short one.
HwList ExposureList1467(const cooled_c::Exposure800& e, uint32_t line_length, uint32_t min_frame) {
  const uint32_t s = e.shutter;
  const TickWords expo = SplitTicks(e.ticks, TickWidth::k48);
  const TickWords offset = SplitTicks(uint64_t(line_length) * s, TickWidth::k32);
  const TickWords period = SplitTicks(uint64_t(min_frame) * line_length, TickWidth::k48);
  HwList l;
  l.Fpga(0x100B, s & 0xFF).Fpga(0x100C, (s >> 8) & 0xFF).Fpga(0x100D, (s >> 16) & 0xFF).Fpga(0x100E, (s >> 24) & 0x0F);
  l.Fpga(0x0500, e.frame >> 16).Fpga(0x0600, e.frame & 0xFFFF);
  l.Fpga(0xEC05, expo.top).Fpga(0xEC06, expo.high).Fpga(0xEC10, expo.low);
  l.Fpga(0xEC30, offset.high).Fpga(0xEC31, offset.low);
  return l.Fpga(0xEC24, period.top).Fpga(0xEC0C, period.high).Fpga(0xEC25, period.low);
}

HwList GainList1467(uint32_t gain_percent, bool hdr) {
  const cooled_c::Gain800 g = hdr ? cooled_c::Gain800{62, 2} : cooled_c::GainOf800(gain_percent);
  return HwList().Fpga(0x111F, g.fine).Fpga(0x1120, g.coarse);
}

// ---- Driver -------------------------------------------------------------------------------------

CPid1467::CPid1467(const Row1467& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CPid1467>(row.frame, model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = kClock1467;
  m_trigger_source = m_row.io.software_source;
}

CPid1467::~CPid1467() = default;

uint32_t CPid1467::GetCaps() { return CUsb::GetCaps() | m_frame.caps; }

uint32_t CPid1467::ResolutionWidth() const { return kResolutions1467[Index()].width; }
uint32_t CPid1467::ResolutionHeight() const { return kResolutions1467[Index()].height; }

// ---- Step hooks ---------------------------------------------------------------------------------

uint32_t CPid1467::Source(uint8_t src) {
  switch (src) {
    case step_src::kDepth: return PlbIsHighDepth() ? 1 : 0;
    case step_src::kConversionGain: return PlbGetCG();
    case kSrcBinned1467: return Index();
    case kSrcMode1467: return m_trigger_mode.load(std::memory_order_relaxed);
    default: return 0;
  }
}

HRESULT CPid1467::Body(const Step& step) {
  switch (step.id) {
    case kBodyWindow1467: WriteWindow(ResolutionWidth(), ResolutionHeight(), 0, 0); return S_OK;
    case kBodyExpo1001467: return SetExpoTimeInternal(100);
    case step_body::kExpoBoth: return CallExpoProcBoth();
    case kBodyArm1467: return IoLineTriggerWriter(true);
    case kBodySource1467: return CIoUsb::SetTriggerSource(m_trigger_source);
    case kBodyEnter1467:
      uncooled_a::EnterTriggerModeIoLine(*this, m_row.io, uint8_t(Source(kSrcMode1467)));
      return S_OK;
    case kBodyLeave1467: {
      (void)IoLineTriggerWriter(false);
      const HRESULT hr = uncooled_a::LeaveTriggerWritesIoLine(*this, m_row.io);
      if (SUCCEEDED(hr)) (void)CallExpoProcBoth();
      return hr;
    }
    default: return E_NOTIMPL;
  }
}

// ---- Start, stop --------------------------------------------------------------------------------

HRESULT CPid1467::InitSensor() { return RunSteps(*this, *this, kInit1467); }

HRESULT CPid1467::StartSensor() { return RunSteps(*this, *this, kStart1467); }

void CPid1467::ShutdownCamera() {
  (void)WriteRegister(this, kFrameOutput1467, 0);
  win::SleepMs(10);
}

// ---- Window, frame memory, bandwidth, depth ----------------------------------------------------

void CPid1467::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  (void)Send(cooled_c::WindowList800(w, h, x, y, Index()));
  (void)WriteFrameMemory(w, h);
  (void)DdrFlush();
}

HRESULT CPid1467::WriteFrameMemory(uint32_t w, uint32_t h) {
  const uncooled_c::DdrFrames5 m =
      uncooled_c::DdrFrames5Of(w, h, PlbIsHighDepth(), m_realtime_on.load(std::memory_order_relaxed) != 0);
  m_ring_depth.store(m.count, std::memory_order_relaxed);
  return uncooled_c::ConfigDdrFrames5(Port(), m);
}

// The first refused write (the frame memory's packing, the line length) is answered and
// the frame rate left alone: it would otherwise be computed for a line length the camera
// does not have.
HRESULT CPid1467::SetBandwidth(uint8_t percent, bool apply) {
  const uint32_t h = window_height();
  m_min_frame.store(cooled_c::MinFrame800(h, Index()), std::memory_order_relaxed);
  HRESULT hr = WriteFrameMemory(window_width(), h);
  const uint32_t base = cooled_c::BaseLine800(Usb3(), Index(), PlbIsHighDepth(), false);
  m_line_base.store(base, std::memory_order_relaxed);
  const uint32_t l = LineLengthFor(base, percent);
  m_line_length.store(l, std::memory_order_relaxed);
  const HRESULT line = WriteRegister(this, 0x0700, uint16_t(l));
  if (SUCCEEDED(hr)) hr = line;
  if (FAILED(hr)) return hr;
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

void CPid1467::SetHighBitDepth(bool /*deep*/) {
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)SetBandwidth(m_bandwidth, true);
}

HRESULT CPid1467::SetConversionGain(int32_t gain) {
  (void)WriteRegister(this, 0x0C00, uint16_t(gain & 0xFF));
  return CallExpoProcGain();
}

HRESULT CPid1467::SetRealtime(uint8_t mode) {
  m_realtime_on.store(mode, std::memory_order_relaxed);
  return uncooled_d::DdrRealtimeByPeriod(Port(), mode, ring_depth());
}

HRESULT CPid1467::GetTemperature(int16_t* temperature) { return uncooled_a::ReadBoardTenths(*this, temperature); }

// ---- Exposure, gain, frame-rate bounds ---------------------------------------------------------

HRESULT CPid1467::SetExpoTimeInternal(uint32_t time) {
  const uint32_t line = line_length(), floor = min_frame();
  const cooled_c::Exposure800 e = cooled_c::ExposureOf800(time, line, m_precise, floor);
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal", e.rate_frame, m_precise, line);
  return Send(ExposureList1467(e, line, floor));
}

HRESULT CPid1467::SetExpoGainInternal(uint16_t gain) { return Send(GainList1467(gain, PlbGetCG() == 2)); }

uint32_t CPid1467::GetMaxFrameRate() { return uncooled_d::MaxFrameRate480M(min_frame(), line_length()); }

uint32_t CPid1467::GetMinFrameRate() { return uncooled_d::MinFrameRate480M(line_base()); }

// ---- Trigger, sequencer -------------------------------------------------------------------------

HRESULT CPid1467::IoLineTriggerWriter(bool on) { return RunSteps(*this, *this, on ? std::span<const Step>(kArm1467)
                                                                                 : std::span<const Step>(kFreeRun1467)); }

HRESULT CPid1467::IoLineRearm() { return RunSteps(*this, *this, kRearm1467); }

void CPid1467::SetTriggerMode(uint8_t /*previous*/) { (void)RunSteps(*this, *this, kTriggerMode1467); }

HRESULT CPid1467::SoftwareTrigger(uint16_t count) { return uncooled_a::TriggerFramesIoLine(*this, m_row.io, count); }

HRESULT CPid1467::SetSequencerMode(uint8_t mode) { return uncooled_a::SetSequencerIoLine(*this, m_row.io, mode); }

HRESULT CPid1467::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  const uint32_t line = line_length();
  return Send(cooled_c::StepExposureList800(step, cooled_c::ExposureOf800(time, line, m_precise, min_frame()), line));
}

HRESULT CPid1467::SetSequencerGain(uint32_t step, uint32_t gain) {
  return cooled_c::SeqGainEC42(Port(), step, gain, PlbGetCG() == 2);
}

// ---- Region -------------------------------------------------------------------------------------

RoiRect CPid1467::AlignRoi(const RoiRect& rect) {
  return AlignRegion(rect, kRoiGrid1467, int32_t(ResolutionWidth()), int32_t(ResolutionHeight()));
}

// All zero: the resolution's whole frame; the line length, frame memory and frame rate
// follow the new window.
void CPid1467::WriteRoiRegisters(const RoiRect& rect) {
  const RoiRect g = RegionOrFrame(rect, ResolutionWidth(), ResolutionHeight());
  WriteWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), uint32_t(g.left), uint32_t(g.top));
  (void)SetBandwidth(m_bandwidth, true);
}

}  // namespace ostrel::models::uncooled_e
