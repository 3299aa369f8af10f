#include "models/uncooled_f/model_1284.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/log/trace_log.h"
#include "models/cooled_a/cooled_factory.h"
#include "models/frame/frame_math.h"
#include "models/group1/io_family_timing.h"
#include "models/onboard_isp/cmodel_isp_bodies.h"
#include "models/uncooled_c/model_14e5.h"
#include "models/uncooled_d/service_aliases.h"
#include "models/uncooled_e/model_13c6.h"
#include "models/uncooled_f/model_128a.h"
#include "models/uncooled_f/model_12da.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_f {

namespace {

constexpr uint16_t kBodyWindow1284 = 1;  // the whole window of the current readout
constexpr uint16_t kBodyIsp1284 = 2;     // the colour processor: Bayer 4, demosaic 2
constexpr double kPixelMhz1284 = 74.25;
constexpr uint32_t kLongestFrame1284 = 0xFFFFFF;

// ---- Start tables ------------------------------------------------------------------------

// The sensor set-up, 152 writes and the 5 ms pause. The first three and the last two are
// the camera's; the 147 between them are placeholders on port 0x1018 (offsets 0x00-0x92,
// value 0), a port no row of this driver writes. Their values are the sensor maker's;
// replace them when a real camera is at hand (the simulator takes any).
constexpr std::array<ListTriple, kSetUpWrites1284 + 1> kSetUp1284 = [] {
  std::array<ListTriple, kSetUpWrites1284 + 1> t{};
  t[0] = step::Pair(0x1004, 0x0005);
  t[1] = step::Pair(0x1017, 0x030F);
  t[2] = step::Pair(0x1002, 0x0555);
  for (size_t i = 3; i + 3 < t.size(); ++i) t[i] = step::Pair(0x1018, uint16_t((i - 3) << 8));
  t[kSetUpWrites1284 - 2] = step::Pair(0x1013, 0xF600);
  t[kSetUpWrites1284 - 1] = step::Pair(0x1013, 0xF8FB);
  t[kSetUpWrites1284] = step::Sleep(5);
  return t;
}();
static_assert(kSetUp1284[149].value == 0x9200 && kSetUp1284[151].value == 0xF8FB);

constexpr ListTriple kPortExtra1284[] = {step::Pair(0x1004, 0x2050), step::Pair(0x1004, 0x2116),
                                         step::Pair(0x1004, 0x2450), step::Pair(0x1004, 0x2516), step::Sleep(10)};
constexpr ListTriple kReadout1284[] = {
    step::Pair(0x1002, 0xDC00), step::Pair(0x1007, 0x0208), step::Pair(0x1006, 0x3CC0), step::Pair(0x1004, 0x0401),
    step::Pair(0x1006, 0x4401), step::Pair(0x1006, 0x4501), step::Pair(0x1004, 0x2693), step::Pair(0x1007, 0xC010),
    step::Pair(0x1007, 0xC100), step::Pair(0x1007, 0x1001)};
constexpr ListTriple kLineFull1284[] = {step::Pair(0x1002, 0x3401), step::Pair(0x1002, 0x3C00),
                                        step::Pair(0x1002, 0xE20C), step::Pair(0x1002, 0xE308),
                                        step::Pair(0x1002, 0x3400)};
constexpr ListTriple kLineBinned1284[] = {step::Pair(0x1002, 0x3401), step::Pair(0x1002, 0x3C11),
                                          step::Pair(0x1002, 0xE20E), step::Pair(0x1002, 0xE30A),
                                          step::Pair(0x1002, 0x3400)};

// Set-up, port extra, depth and readout one register at a time, each failure ending the
// start-up; the readout's line length (a failure ends the table only); from FPGA 0x0700
// the readout mode word; the window; standby off; master start (not looked at); the colour
// processor, whose result is the answer.
constexpr Step kStartUp1284[] = {
    step::Table(kSetUp1284, OnFail::kReturn),
    step::Table(kPortExtra1284, OnFail::kReturn),
    {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kReturn},
    step::Table(kReadout1284, OnFail::kReturn),
    step::When(step_src::kResolution, Cond::kEqual, 1, 1),
    step::Table(kLineBinned1284, OnFail::kIgnore),
    step::When(step_src::kResolution, Cond::kNotEqual, 1, 1),
    step::Table(kLineFull1284, OnFail::kIgnore),
    step::When(step_src::kVersion, Cond::kAtLeast, kByteMemoryFrom1284, 1),
    {.kind = StepKind::kWrite, .reg = 0x2000, .src = step_src::kResolution, .fail = OnFail::kIgnore},
    IgnoredF(step::Body(kBodyWindow1284)),
    step::Write(0x1002, 0x0000, OnFail::kIgnore),
    step::Wait(25),
    step::Write(0x1002, 0x0C00, OnFail::kIgnore),
    step::Result0(),
    step::Body(kBodyIsp1284, OnFail::kKeep),
};

// ---- Row ------------------------------------------------------------------------------------------

// The chip-id poll at 0xFFFF, the capability byte (request 0x10), the version at 0xFEFF.
constexpr uncooled_d::ServiceOpen OpenUSB428AFfff{0x428A, kOpenFfffByteFeff12DA};
constexpr VersionedTrailer kTrailer1284[] = {{0, TrailerFromEnd(68, 103.846)},
                                             {kByteMemoryFrom1284, TrailerFromEnd(68, 100.0)}};
constexpr CapsFromVersion kCaps1284[] = {{0x0108, 0x1}, {0x0200, 0x30000002}};

constexpr Row1284 kRow1284{.frame = {.label = "CPid1284",
                                     .subsystem = 40,
                                     .pids = {0x1284, 0x1285},
                                     .base = SensorBase::kSonyCmos,
                                     .io = IoMixin::kIoUsb,
                                     .io_clock = kTicks1284,
                                     .usb = UsbConstantsOf(SensorBase::kSonyCmos),
                                     .chip_id = OpenUSB428AFfff.chip_id,
                                     .open = &OpenUSB428AFfff.form,
                                     .trailer = kTrailer1284,
                                     .start_form = kOwnForm,
                                     .stop_form = kOwnForm,
                                     .ring_bytes = kFrameMemoryBytes,
                                     .ring_margin = kRingMargin},
                           .start = kStartUp1284};

uint32_t Ticks1284(double microseconds) { return uint32_t(SplitTicks(TicksOf(microseconds, kTicks1284)).value); }

}  // namespace

const Row1284& RowCPid1284() { return kRow1284; }
std::span<const ListTriple> SetUpTable1284() { return {kSetUp1284.data(), kSetUpWrites1284}; }

// ---- Exposure ------------------------------------------------------------------------------

Exposure1284 ExposureOf1284(const ExposureInputs1284& in) {
  Exposure1284 e;
  // Below 5 us the camera's 32-bit difference would wrap to a frame of minutes.
  const uint32_t t5 = in.time_us > 5 ? in.time_us - 5 : 0;
  const double h = double(in.line_length);
  const double lines = in.line_length == 0 ? 0.0 : double(t5) * kPixelMhz1284 / h + 0.5;
  e.lines = std::max<uint32_t>(lines < 4294967296.0 ? uint32_t(lines) : 0, 1);
  e.exposure = Ticks1284(double(t5));
  const uint32_t readout = Ticks1284((double(in.window_height) + 60.0) * h / kPixelMhz1284);
  const uint32_t min_wait = Ticks1284(h * (in.binned ? 19.0 : 17.0) / kPixelMhz1284);
  const uint64_t whole = TicksOf(double(in.time_us), kTicks1284);
  e.wait = uint64_t(readout) > whole + min_wait ? uint32_t(readout - whole) : min_wait;
  uint32_t v = FrameLength128A(in.line_length, in.precise, in.min_frame);
  if (uint64_t(e.lines) + 12 < v) {
    e.shutter = v - e.lines;
  } else {
    e.shutter = in.binned ? 14 : 12;
    v = e.lines >= kLongestFrame1284 - 12 ? kLongestFrame1284 : e.lines + 12;
  }
  e.frame = v;
  return e;
}

HwList ExposureList1284(const Exposure1284& e) {
  HwList l;
  AppendShutterAndFrameF(l, e.shutter, e.frame);
  AppendPairF(l, 0xEC05, 0xEC06, e.exposure);
  l.Fpga(0xEC26, uint16_t(kTicks1284 * 5.0));
  return AppendPairF(l, 0xEC24, 0xEC25, e.wait);
}

// ---- Window, frame memory, bandwidth -------------------------------------------------------

HwList WindowList1284(bool binned, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  if (binned) {
    // The sensor reads its whole array; the FPGA crops.
    return l.Fpga(0x1003, 0x0400).Fpga(0x1003, 0x0500).Fpga(0xA200, w / 4).Fpga(0xA400, h).Fpga(0xA600, x / 4 + 2).Fpga(
        0xA800, y + 16);
  }
  l.Fpga(0x1003, 0x0403);
  AppendSensorWindowF(l, w, h, x, y, 0x0F);
  return l.Fpga(0xA200, w / 4).Fpga(0xA400, h).Fpga(0xA600, 0x0002).Fpga(0xA800, 0x0014);
}

FrameSlots1284 FrameSlotsOf1284(uint32_t w, uint32_t h, bool deep, uint16_t version) {
  const uint64_t pixels = uint64_t(w) * h;
  const RingLayout r = version < kByteMemoryFrom1284 ? FrameRing(deep ? pixels : pixels / 2, 2056, 256000000)
                                                      : FrameRing(deep ? pixels * 2 : pixels, kRingMargin);
  return {.frame_units = r.slot_bytes, .slots = r.depth};
}

uint32_t MinFrame1284(bool binned, uint32_t window_height) { return binned ? 1156 : window_height + 56; }

uint32_t LineLengthBase1284(bool binned, bool usb3, bool deep) {
  if (usb3) {
    if (binned) return deep ? 632 : 480;
    return deep ? 1280 : 640;
  }
  const uint32_t base = binned ? 3568 : 6580;
  return deep ? base * 2 : base;
}

uint16_t ReadoutWait1284(bool usb3, bool deep) {
  if (usb3) return deep ? 1000 : 40;
  return deep ? 4000 : 2000;
}

HwList SensorTriggerList1284(bool on) {
  return SensorTriggerList128A(on, false).Wait(10).Fpga(0x1002, 0x0C00).Fpga(0xEC00, on ? 1 : 0);
}

// ---- Driver ------------------------------------------------------------------------------------

CPid1284::CPid1284(const Row1284& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CPid1284>(row.frame, model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = kTicks1284;
  m_trigger_source = kGroupFIo.software_source;
}

CPid1284::~CPid1284() = default;

uint32_t CPid1284::GetCaps() { return CUsb::GetCaps() | CapsOfVersion(kCaps1284, m_version); }

uint32_t CPid1284::Source(uint8_t src) {
  switch (src) {
    case step_src::kDepth: return PlbIsHighDepth() ? 1 : 0;
    case step_src::kVersion: return m_version;
    case kSrcTriggerModeF: return m_trigger_mode.load(std::memory_order_relaxed);
    default: return 0;
  }
}

HRESULT CPid1284::Body(const Step& step) {
  switch (step.id) {
    case kBodyWindow1284:
      WriteSensorWindow(Binned() ? kBinnedWidth1284 : kWidth1284, Binned() ? kBinnedHeight1284 : kHeight1284, 0, 0);
      return S_OK;
    case kBodyIsp1284: return onboard_isp::IspInitByRule(Port(), Cam::m_config, {.bayer = 4, .demosaic = 2});
    case kBodySensorTriggerOnF: return SetSensorTrigger(true);
    case kBodySensorTriggerOffF: return SetSensorTrigger(false);
    case step_body::kExpoBoth: return CallExpoProcBoth();
    default: return E_NOTIMPL;
  }
}

// ---- Start, stop ------------------------------------------------------------------------------------

HRESULT CPid1284::InitSensor() { return RunSteps(*this, *this, m_row.start); }

// Standby, 10 ms; not looked at.
void CPid1284::ShutdownCamera() {
  (void)WriteRegister(this, 0x1002, 0x0001);
  win::SleepMs(10);
}

// In a trigger mode one short software-triggered frame settles the sensor, then exposure,
// gain and the kept source again; every mode then sets the stream going (not looked at) and
// answers the flush.
HRESULT CPid1284::StartSensor() {
  if (Trigger()) {
    HRESULT hr = SetSensorTrigger(true);
    if (FAILED(hr)) return hr;
    (void)CIoUsb::WriteTriggerSource(kGroupFIo.software_source);
    (void)SetExpoTimeInternal(100);
    hr = uncooled_a::SendSoftwarePulse(Port(), kGroupFIo, uncooled_a::PulseForm::kRegisterByRegister);
    if (FAILED(hr)) return hr;
    (void)CallExpoProcBoth();
    hr = CIoUsb::SetTriggerSource(m_trigger_source);
    if (FAILED(hr)) return hr;
    win::SleepMs(5);
  }
  (void)WriteRegister(this, 0xEE00, 1);
  return DdrFlush();
}

// ---- Window, frame memory, bandwidth, depth, region ---------------------------------------------------

void CPid1284::WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  (void)SendPairs(WindowList1284(Binned(), w, h, x, y));
  (void)WriteFrameGeometry(w, h);
  if (FrameSlots()) (void)DdrFlush();
}

HRESULT CPid1284::WriteFrameGeometry(uint32_t w, uint32_t h) {
  const bool deep = PlbIsHighDepth();
  if (FrameSlots()) {
    const FrameSlots1284 s = FrameSlotsOf1284(w, h, deep, m_version);
    m_slots.store(s.slots, std::memory_order_relaxed);
    (void)SendPairs(FrameSlotList128A({.frame_bytes = s.frame_units, .slots = s.slots}, m_realtime != 0));
  }
  const LinePackingValues p = LinePacking(w, h, deep);
  (void)WriteRegister(this, 0x5C00, p.word);
  return WriteRegister(this, 0x5E00, p.rows);
}

// The shortest frame follows the readout and the kept window, the line length the readout,
// record, depth and level. The first failed write is answered, and the frame rate is then
// left as it was.
HRESULT CPid1284::SetBandwidth(uint8_t percent, bool apply) {
  m_min_frame.store(MinFrame1284(Binned(), window_height()), std::memory_order_relaxed);
  HRESULT hr = WriteFrameGeometry(window_width(), window_height());
  const bool deep = PlbIsHighDepth();
  const uint32_t base = LineLengthBase1284(Binned(), Usb3(), deep);
  m_base.store(base, std::memory_order_relaxed);
  const uint32_t l = LineLengthFor(base, percent);
  m_line_length.store(l, std::memory_order_relaxed);
  const HRESULT list = SendPairs(BandwidthList128A(l, ReadoutWait1284(Usb3(), deep)));
  if (SUCCEEDED(hr)) hr = list;
  if (FAILED(hr)) return hr;
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

void CPid1284::SetHighBitDepth(bool /*deep*/) { (void)HoldAndSetDepth(PlbIsHighDepth()); }
void CPid1284::SetPixelFormat(uint8_t /*previous*/) { (void)HoldAndSetDepth(PlbIsHighDepth()); }

HRESULT CPid1284::SetRealtime(uint8_t mode) {
  m_realtime = mode;
  if (!FrameSlots()) return CUsb::SetRealtime(mode);
  return uncooled_a::SetDdrRealtimeIoLine(Port(), mode, frame_slots());
}

RoiRect CPid1284::AlignRoi(const RoiRect& rect) {
  return Binned() ? AlignRoiF(rect, kBinnedWidth1284, kBinnedHeight1284) : AlignRoiF(rect, kWidth1284, kHeight1284);
}

// All zero (or off the sensor): the whole readout. The full readout counts rows from the
// bottom edge (its image is flipped against the sensor rows). Nothing is answered.
void CPid1284::WriteRoiRegisters(const RoiRect& rect) {
  const uint32_t width = Binned() ? kBinnedWidth1284 : kWidth1284;
  const uint32_t height = Binned() ? kBinnedHeight1284 : kHeight1284;
  const RoiRect g = RegionOrFrame(rect, width, height);
  const uint32_t y = Binned() ? uint32_t(g.top) : height - uint32_t(g.bottom);
  WriteSensorWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), uint32_t(g.left), y);
  (void)SetBandwidth(m_bandwidth, true);
}

HRESULT CPid1284::GetTemperature(int16_t* temperature) { return uncooled_e::ReadTemp3E8A(Port(), temperature); }

// ---- Exposure, gain, frame-rate bounds ---------------------------------------------------------

HRESULT CPid1284::SetExpoTimeInternal(uint32_t time) {
  const ExposureInputs1284 in{.time_us = time,
                              .line_length = line_length(),
                              .precise = m_precise,
                              .min_frame = min_frame(),
                              .window_height = window_height(),
                              .binned = Binned()};
  const Exposure1284 e = ExposureOf1284(in);
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal",
               FrameLength128A(in.line_length, in.precise, in.min_frame), in.precise, in.line_length);
  return SendBulkPairs(ExposureList1284(e));
}

HRESULT CPid1284::SetExpoGainInternal(uint16_t gain) { return SendBulkPairs(GainList128A(gain)); }

uint32_t CPid1284::GetMaxFrameRate() { return uncooled_d::MaxFrameRate742M(min_frame(), line_length()); }

uint32_t CPid1284::GetMinFrameRate() { return uncooled_d::MinFrameRate742M(m_base.load(std::memory_order_relaxed)); }

// ---- Trigger, sequencer ---------------------------------------------------------------------------------

HRESULT CPid1284::SetSensorTrigger(bool on) { return SendPairs(SensorTriggerList1284(on)); }

HRESULT CPid1284::IoLineRearm() { return RunSteps(*this, *this, kCancelF); }

// Under the legacy stop; a trigger mode entered from video switches the sensor's trigger on,
// one entered from the other trigger mode keeps it; the stream starts again in every mode.
void CPid1284::SetTriggerMode(uint8_t previous) {
  uncooled_c::SwitchTriggerMode14E5(*this, kGroupFIo, previous, true);
}

HRESULT CPid1284::SoftwareTrigger(uint16_t count) {
  return uncooled_a::TriggerFramesIoLine(*this, HostPairIoRowF(kTicks1284), count);
}

HRESULT CPid1284::SetSequencerMode(uint8_t mode) { return uncooled_a::SetSequencerIoLine(*this, kGroupFIo, mode); }

HRESULT CPid1284::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return SendPairs(SequencerExposureFromF(kTicks1284, step, time, 5));
}

HRESULT CPid1284::SetSequencerGain(uint32_t step, uint32_t gain) {
  return SendPairs(uncooled_a::SequencerGainList(kGroupFIo, step, gain));
}

}  // namespace ostrel::models::uncooled_f

ostrel::ICam* ostrel::factory::M1284(const char* id, ostrel::Implcfg* config, const ::ModelInfo* model) {
  return ostrel::models::cooled_a::NewCooledCamera<ostrel::models::uncooled_f::CPid1284>(
      ostrel::models::uncooled_f::RowCPid1284(), id, config, model);
}
