#include "models/uncooled_f/model_122f.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/log/trace_log.h"
#include "base/sensor/isp_registers.h"
#include "models/frame/frame_math.h"
#include "models/common/io_family_timing.h"
#include "models/common/onboard_isp.h"
#include "models/common/service_aliases.h"
#include "models/uncooled_f/model_128a.h"
#include "models/uncooled_f/model_12da.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_f {

namespace {

// Bodies of the step lists.
constexpr uint16_t kBodyWindow122F = 1;      // the whole window of the current readout
constexpr uint16_t kBodyIsp122F = 2;         // the colour processor: Bayer 4, demosaic 2
constexpr uint16_t kBodyKeptSource122F = 3;  // the trigger source the I/O part keeps

constexpr Step kDepthWrite122F{.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kIgnore};

// ---- Start tables ------------------------------------------------------------------------

using step::Pair;
using step::Sleep;

constexpr ListTriple kSetUp122F[] = {
    Pair(0x1005, 0x102E), Pair(0x1002, 0x1481), Pair(0x1002, 0x150E), Pair(0x1002, 0x1620), Pair(0x1002, 0x1707),
    Pair(0x1002, 0x187D), Pair(0x1002, 0x1901), Pair(0x1002, 0x1A3B), Pair(0x1019, 0x2406), Pair(0x1019, 0x2506),
    Pair(0x1019, 0x2606), Pair(0x1019, 0x2706), Pair(0x1019, 0x2801), Pair(0x1018, 0x2807), Pair(0x1018, 0x2907),
    Pair(0x1018, 0x2A07), Pair(0x1008, 0x2E68), Pair(0x1016, 0x3000), Pair(0x1018, 0x3434), Pair(0x1016, 0x3C84),
    Pair(0x1016, 0x3D80), Pair(0x1007, 0x4213), Pair(0x1008, 0x4219), Pair(0x1007, 0x4A20), Pair(0x1013, 0x683A),
    Pair(0x1006, 0x8020), Pair(0x1005, 0x902D), Pair(0x1010, 0x9439), Pair(0x1002, 0xB03D), Pair(0x1002, 0xB23E),
    Pair(0x1007, 0xB2CF), Pair(0x1007, 0xB600), Pair(0x1007, 0xBD1C), Pair(0x1007, 0xC03C), Pair(0x1007, 0xC286),
    Pair(0x1007, 0xC499), Pair(0x1007, 0xC6E3), Pair(0x1002, 0xD050), Pair(0x1015, 0xD042), Pair(0x1017, 0xD91F),
    Pair(0x1019, 0xF107), Pair(0x1019, 0xF207), Pair(0x1019, 0xF307), Sleep(5)};
static_assert(std::size(kSetUp122F) == kSetUpRows122F);

constexpr ListTriple kPort1004_122F[] = {Pair(0x1004, 0x1C50), Pair(0x1004, 0x1D16), Pair(0x1004, 0x2050),
                                         Pair(0x1004, 0x2116), Pair(0x1004, 0x2450), Pair(0x1004, 0x2516),
                                         Sleep(5)};

// The readout set-up; 1231's ends 0xB400 where 122F's ends 0xB410.
constexpr std::array<ListTriple, 11> Readout122F(uint16_t b4) {
  return {Pair(0x1004, 0x3019), Pair(0x1002, 0xDC00), Pair(0x1007, 0x0208), Pair(0x1006, 0x3CC0),
          Pair(0x1004, 0x0401), Pair(0x1006, 0x4401), Pair(0x1006, 0x4501), Pair(0x1006, 0x0000),
          Pair(0x1004, 0x2693), Pair(0x1007, b4),     Pair(0x1007, 0xB500)};
}
constexpr auto kReadout122F = Readout122F(0xB410);
constexpr auto kReadout1231 = Readout122F(0xB400);

// The binned readout's mode under the hold; 1231's has 0x3C11 where 122F's has 0x3C02.
constexpr std::array<ListTriple, 10> ModeBinned122F(uint16_t c) {
  return {Pair(0x2000, 0x0001), Pair(0x1002, 0x3401), Pair(0x1002, c),      Pair(0x1004, 0x002C),
          Pair(0x1006, 0x3001), Pair(0x1002, 0xE21A), Pair(0x1002, 0xE312), Pair(0x1003, 0x0400),
          Pair(0x1003, 0x0500), Pair(0x1002, 0x3400)};
}
constexpr auto kModeBinned122F = ModeBinned122F(0x3C02);
constexpr auto kModeBinned1231 = ModeBinned122F(0x3C11);
constexpr ListTriple kModeFull122F[] = {Pair(0x2000, 0x0000), Pair(0x1002, 0x3401), Pair(0x1002, 0x3C00),
                                        Pair(0x1004, 0x0024), Pair(0x1006, 0x3001), Pair(0x1002, 0xE20E),
                                        Pair(0x1002, 0xE30A), Pair(0x1003, 0x0000), Pair(0x1003, 0x0403),
                                        Pair(0x1003, 0x0500), Pair(0x1002, 0x3400)};

// Set-up, port 0x1004, readout (each failure ends the start-up), the depth; the mode table
// of the readout (a failure ends the table only), the window, standby off.
#define OSTREL_START_122F(readout, binned)                                                           \
  step::Table(kSetUp122F, OnFail::kReturn), step::Table(kPort1004_122F, OnFail::kReturn),           \
      step::Table(readout, OnFail::kReturn), kDepthWrite122F,                                        \
      step::When(step_src::kResolution, Cond::kEqual, 1, 1), step::Table(binned, OnFail::kIgnore), \
      step::When(step_src::kResolution, Cond::kNotEqual, 1, 1),                                     \
      step::Table(kModeFull122F, OnFail::kIgnore), IgnoredF(step::Body(kBodyWindow122F)),           \
      step::Write(0x1002, 0x0000, OnFail::kIgnore), step::Wait(50),                                  \
      step::Write(0x1002, 0x1000, OnFail::kIgnore)

// 122F: streaming, then a trigger mode entered again; nothing after the readout is looked at.
constexpr Step kStartUp122F[] = {
    OSTREL_START_122F(kReadout122F, kModeBinned122F),
    step::Write(0xEE00, 0x0001, OnFail::kIgnore),
    step::When(step_src::kTrigger, Cond::kNonZero, 0, 3),
    IgnoredF(step::Body(kBodySensorTriggerOnF)),
    IgnoredF(step::Body(kBodyKeptSource122F)),
    IgnoredF(step::DdrFlush()),
    step::Result0(),
};
// 1231: the colour processor (its failure answered), streaming, then the trigger mode
// entered again with each failure answered.
constexpr Step kStartUp1231[] = {
    OSTREL_START_122F(kReadout1231, kModeBinned1231),
    step::Body(kBodyIsp122F, OnFail::kReturn),
    step::Write(0xEE00, 0x0001, OnFail::kIgnore),
    step::When(step_src::kTrigger, Cond::kNonZero, 0, 3),
    step::Body(kBodySensorTriggerOnF, OnFail::kReturn),
    step::Body(kBodyKeptSource122F, OnFail::kReturn),
    ReturnedF(step::DdrFlush()),
    step::Result0(),
};
#undef OSTREL_START_122F

// 1231's depth switch under the legacy stop: the depth, the bandwidth with the frame rate,
// the flush; nothing looked at, the legacy start on every exit.
constexpr Step kDepthSteps1231[] = {IgnoredF(step::LegacyInit(0)), step::Wait(10), kDepthWrite122F,
                                    IgnoredF(step::Body(step_body::kBandwidthKeep)), IgnoredF(step::DdrFlush()),
                                    step::Wait(10)};
constexpr StepList kDepth1231{.steps = kDepthSteps1231, .close = kLegacyStartCloseF, .close_from = 0};

// ---- Rows ---------------------------------------------------------------------------------------

// The chip-id poll at 0xFFFF for 3 s, the capability byte (request 0x10), the version at 0xFEFF.
constexpr OpenForm kOpen342A{.chip_reg = 0xFFFF, .limit_ms = 3000, .tail = kTailByteFeff12DA};
constexpr VersionedTrailer kTrailer122F[] = {{0, TrailerFromEnd(68, 103.846)}};

constexpr CapsFromVersion kCaps122F[] = {{0x0108, 0x1}, {0x0200, 0x30000002}};
constexpr CapsFromVersion kCaps1231[] = {{0x0108, 0x1}};

constexpr FrameRow FrameRow122F(std::string_view label, uint16_t pid) {
  return {.label = label,
          .subsystem = 40,
          .pids = {pid, uint16_t(pid + 1)},
          .base = SensorBase::kSonyCmos,
          .io = IoMixin::kIoUsb,
          .io_clock = kTicks122F,
          .usb = UsbConstantsOf(SensorBase::kSonyCmos),
          .chip_id = 0x342A,
          .open = &kOpen342A,
          .trailer = kTrailer122F,
          .start_form = kOwnForm,
          .stop_form = kOwnForm};
}

constexpr Row122F kRow122F{.frame = FrameRow122F("CPid122F", 0x122F),
                           .caps = kCaps122F,
                           .start = kStartUp122F,
                           .cancel = kCancelF,
                           .window_a800 = 8};
constexpr Row122F kRow1231{.frame = FrameRow122F("CPid1231", 0x1231),
                           .caps = kCaps1231,
                           .start = kStartUp1231,
                           .cancel = kCancelPastFlushF,
                           .window_a800 = 10,
                           .binned_window_as_list = true,
                           .depth_under_legacy_stop = true};

uint32_t Ticks122F(double microseconds) { return uint32_t(SplitTicks(TicksOf(microseconds, kTicks122F)).value); }

}  // namespace

const Row122F& RowCPid122F() { return kRow122F; }
const Row122F& RowCPid1231() { return kRow1231; }
std::span<const ListTriple> SetUpTable122F() { return kSetUp122F; }

// ---- Exposure ------------------------------------------------------------------------------

Exposure122F ExposureOf122F(const ExposureInputs122F& in) {
  Exposure122F e;
  // Below 31 us the camera's 32-bit difference would wrap to a frame of minutes: it counts
  // as 0, one line.
  const uint32_t s = in.time_us > kExposureOffset122F ? in.time_us - kExposureOffset122F : 0;
  const double h = double(in.line_length);
  const double lines = in.line_length == 0 ? 0.0 : double(s) * kPixelMhz122F / h + 0.5;
  e.lines = std::max<uint32_t>(lines < 4294967296.0 ? uint32_t(lines) : 0, 1);
  e.exposure = Ticks122F(double(s));
  e.readout = Ticks122F(h * double(in.binned ? 2500 : 4910) / kPixelMhz122F);
  const uint32_t margin = in.binned ? 26 : 14;
  uint32_t v = std::max(FrameLines({.numerator = kNumerator122F,
                                    .line_length = in.line_length,
                                    .precise = in.precise,
                                    .min_frame = in.min_frame}),
                        in.min_frame);
  if (uint64_t(e.lines) + margin < v) {
    e.shutter = v - e.lines;
  } else {
    e.shutter = margin;
    v = e.lines >= kLongestFrame122F - margin ? kLongestFrame122F : e.lines + margin;
  }
  e.frame = v;
  return e;
}

HwList ExposureList122F(const Exposure122F& e) {
  HwList l;
  AppendShutterAndFrameF(l, e.shutter, e.frame);
  AppendPairF(l, 0xEC05, 0xEC06, e.exposure);
  l.Fpga(0xEC26, uint16_t(kExposureOffset122F * kTicks122F));
  return AppendPairF(l, 0xEC24, 0xEC25, e.readout);
}

// ---- Window, region, bandwidth, trigger ----------------------------------------------------------

HwList WindowList122F(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint16_t a800) {
  HwList l;
  AppendSensorWindowF(l, w, h, x, y, 0x1F);
  return l.Fpga(0xA200, w / 4).Fpga(0xA400, h).Fpga(0xA600, 2).Fpga(0xA800, a800);
}

HwList BinnedWindowList122F(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  return HwList().Fpga(0xA200, w / 4).Fpga(0xA400, h).Fpga(0xA600, (x + 8) / 4).Fpga(0xA800, y + 10);
}

RoiRect AlignRoi122F(const RoiRect& rect, bool binned) {
  if (binned) {
    // The rounding only: no minimum, nothing widened.
    RoiRect r = rect;
    r.left = r.left / 16 * 16;
    r.top = r.top / 4 * 4;
    if (r.right % 16 != 0) r.right = (r.right / 16 + 1) * 16;
    if (r.bottom % 4 != 0) r.bottom = (r.bottom / 4 + 1) * 4;
    return r;
  }
  constexpr RoiGrid kFull{.column_step = 16, .row_step = 4, .min_width = 32, .min_height = 32};
  return AlignRegion(rect, kFull, int32_t(kWidth122F), int32_t(kHeight122F));
}

uint32_t MinFrame122F(bool binned, uint32_t window_height) { return binned ? 2494 : window_height + 52; }

uint32_t LineLengthBase122F(bool binned, bool usb3, bool deep) {
  uint32_t base = binned ? 645 : 1251;
  if (!usb3) base *= 12;
  return deep ? base * 2 : base;
}

uint16_t ReadoutWait122F(bool usb3, bool deep) {
  if (usb3) return deep ? 1400 : 20;
  return deep ? 16000 : 2000;
}

HwList SensorTriggerList122F(bool on) {
  const uint16_t v = on ? 1 : 0;
  return HwList()
      .Fpga(0x1002, 0x0001)
      .Fpga(0x1002, 0x1001)
      .Fpga(0x1002, 0x3401)
      .Fpga(0x1004, uint16_t(0x3019 + 2 * v))
      .Fpga(0x1006, v)
      .Fpga(0x1002, 0x3400)
      .Fpga(0x1002, 0x0000)
      .Wait(30)
      .Fpga(0x1002, 0x1000)
      .Fpga(0xEC00, v);
}

// ---- Driver ------------------------------------------------------------------------------------

CPid122F::CPid122F(const Row122F& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CPid122F>(row.frame, model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = kTicks122F;
  m_trigger_source = kGroupFIo.software_source;
}

CPid122F::~CPid122F() = default;

uint32_t CPid122F::GetCaps() { return CUsb::GetCaps() | CapsOfVersion(m_row.caps, m_version); }

uint32_t CPid122F::Source(uint8_t src) {
  switch (src) {
    case step_src::kDepth: return PlbIsHighDepth() ? 1 : 0;
    case kSrcTriggerModeF: return m_trigger_mode.load(std::memory_order_relaxed);
    default: return 0;
  }
}

HRESULT CPid122F::Body(const Step& step) {
  switch (step.id) {
    case kBodyWindow122F:
      WriteSensorWindow(Binned() ? kBinnedWidth122F : kWidth122F, Binned() ? kBinnedHeight122F : kHeight122F, 0, 0);
      return S_OK;
    case kBodyIsp122F: return IspInit(Port(), onboard_isp::IspEnableDecision(Cam::m_config), 4, 2);
    case kBodyKeptSource122F: return CIoUsb::SetTriggerSource(m_trigger_source);
    case kBodySensorTriggerOnF: return SetSensorTrigger(true);
    case kBodySensorTriggerOffF: return SetSensorTrigger(false);
    case kBodySoftwareSourceF: return CIoUsb::SetTriggerSource(kGroupFIo.software_source);
    case kBodyMixedFlagF: return WriteRegister(this, kGroupFIo.mixed, IoLineMixed() ? 1 : 0);
    case step_body::kBandwidthKeep: return SetBandwidth(m_bandwidth, true);
    case step_body::kExpoBoth: return CallExpoProcBoth();
    default: return E_NOTIMPL;
  }
}

// ---- Start, stop ------------------------------------------------------------------------------------

HRESULT CPid122F::InitSensor() { return RunSteps(*this, *this, m_row.start); }

// Standby; not looked at.
void CPid122F::ShutdownCamera() { (void)WriteRegister(this, 0x1002, 0x0001); }

// ---- Window, bandwidth, depth, region ---------------------------------------------------------------

void CPid122F::WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  if (!Binned()) {
    (void)SendPairs(WindowList122F(w, h, x, y, m_row.window_a800));
  } else if (m_row.binned_window_as_list) {
    (void)SendPairs(BinnedWindowList122F(w, h, x, y));
  } else {
    // Four single writes: each goes out whatever the one before answered.
    const HwList crop = BinnedWindowList122F(w, h, x, y);
    for (const HwTriple& t : crop.triples()) (void)WriteRegister(this, t.reg, t.value);
  }
  (void)WriteFrameGeometry(w, h);
}

HRESULT CPid122F::WriteFrameGeometry(uint32_t w, uint32_t h) {
  const LinePackingValues p = LinePacking(w, h, PlbIsHighDepth());
  (void)WriteRegister(this, 0x5C00, p.word);
  return WriteRegister(this, 0x5E00, p.rows);
}

// The shortest frame follows the readout and the kept window, the line length the readout,
// record, depth and level. The first failed write is answered, and the frame rate is then
// left as it was.
HRESULT CPid122F::SetBandwidth(uint8_t percent, bool apply) {
  m_min_frame.store(MinFrame122F(Binned(), window_height()), std::memory_order_relaxed);
  HRESULT hr = WriteFrameGeometry(window_width(), window_height());
  const bool deep = PlbIsHighDepth();
  const uint32_t base = LineLengthBase122F(Binned(), Usb3(), deep);
  m_base.store(base, std::memory_order_relaxed);
  const uint32_t l = LineLengthFor(base, percent);
  m_line_length.store(l, std::memory_order_relaxed);
  const HRESULT list = SendPairs(BandwidthList128A(l, ReadoutWait122F(Usb3(), deep)));
  if (SUCCEEDED(hr)) hr = list;
  if (FAILED(hr)) return hr;
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

void CPid122F::ChangeDepth() {
  if (m_row.depth_under_legacy_stop) {
    (void)RunSteps(*this, *this, kDepth1231);
    return;
  }
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)SetBandwidth(m_bandwidth, true);
}
void CPid122F::SetHighBitDepth(bool /*deep*/) { ChangeDepth(); }
void CPid122F::SetPixelFormat(uint8_t /*previous*/) { ChangeDepth(); }

RoiRect CPid122F::AlignRoi(const RoiRect& rect) { return AlignRoi122F(rect, Binned()); }

// All zero (or off the sensor): the whole readout. The full readout counts rows from the
// bottom edge. The line length and frame rate follow; nothing is answered.
void CPid122F::WriteRoiRegisters(const RoiRect& rect) {
  const uint32_t width = Binned() ? kBinnedWidth122F : kWidth122F;
  const uint32_t height = Binned() ? kBinnedHeight122F : kHeight122F;
  const RoiRect g = RegionOrFrame(rect, width, height);
  const uint32_t y = Binned() ? uint32_t(g.top) : height - uint32_t(g.bottom);
  WriteSensorWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), uint32_t(g.left), y);
  (void)SetBandwidth(m_bandwidth, true);
}

HRESULT CPid122F::GetTemperature(int16_t* temperature) {
  return ReadSensorTemperature(Port(), temperature, kThermometer122F);
}

// ---- Exposure, gain, frame-rate bounds ---------------------------------------------------------

HRESULT CPid122F::SetExpoTimeInternal(uint32_t time) {
  const ExposureInputs122F in{.time_us = time,
                              .line_length = line_length(),
                              .precise = m_precise,
                              .min_frame = min_frame(),
                              .binned = Binned()};
  const Exposure122F e = ExposureOf122F(in);
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal",
               std::max(FrameLines({.numerator = kNumerator122F,
                                    .line_length = in.line_length,
                                    .precise = in.precise,
                                    .min_frame = in.min_frame}),
                        in.min_frame),
               in.precise, in.line_length);
  return SendBulkPairs(ExposureList122F(e));
}

HRESULT CPid122F::SetExpoGainInternal(uint16_t gain) { return SendBulkPairs(GainList128A(gain)); }

uint32_t CPid122F::GetMaxFrameRate() { return uncooled_d::MaxFrameRate742M(min_frame(), line_length()); }

uint32_t CPid122F::GetMinFrameRate() { return uncooled_d::MinFrameRate742M(m_base.load(std::memory_order_relaxed)); }

// ---- Trigger, sequencer ---------------------------------------------------------------------------------

HRESULT CPid122F::SetSensorTrigger(bool on) { return SendPairs(SensorTriggerList122F(on)); }

HRESULT CPid122F::IoLineRearm() { return RunSteps(*this, *this, m_row.cancel); }

void CPid122F::SetTriggerMode(uint8_t /*previous*/) { (void)RunSteps(*this, *this, kTriggerModeF); }

HRESULT CPid122F::SoftwareTrigger(uint16_t count) {
  return uncooled_a::TriggerFramesIoLine(*this, HostPairIoRowF(kTicks122F), count);
}

HRESULT CPid122F::SetSequencerMode(uint8_t mode) { return uncooled_a::SetSequencerIoLine(*this, kGroupFIo, mode); }

HRESULT CPid122F::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return SendPairs(SequencerExposureFromF(kTicks122F, step, time, kExposureOffset122F));
}

HRESULT CPid122F::SetSequencerGain(uint32_t step, uint32_t gain) {
  return SendPairs(uncooled_a::SequencerGainList(kGroupFIo, step, gain));
}

}  // namespace ostrel::models::uncooled_f
