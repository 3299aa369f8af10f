#include "models/uncooled_e/model_13e2.h"

#include <algorithm>
#include <array>

#include "base/log/trace_log.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/frame/roi_align.h"
#include "models/common/io_family_sensor_controls.h"
#include "models/common/step_chain.h"
#include "models/common/io_line_541a.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_e {

using uncooled_a::IoLineRow;
using uncooled_a::IoListForm;

namespace {

constexpr HwTriple Fp(uint16_t reg, uint16_t value) { return {kTargetFpga, reg, value}; }

// Table T1: the sensor's clock set-up; the 149D camera waits 10 ms in the table itself.
constexpr std::array<HwTriple, 18> kTableT1 = {
    Fp(0x1002, 0x14F0), Fp(0x1002, 0x15D2), Fp(0x1002, 0x1680), Fp(0x1002, 0x1818), Fp(0x1002, 0x1903),
    Fp(0x1002, 0x1B2A), Fp(0x1004, 0x1C80), Fp(0x1004, 0x1D05), Fp(0x1004, 0x1E34), Fp(0x1004, 0x1F01),
    Fp(0x1004, 0x2080), Fp(0x1004, 0x2105), Fp(0x1004, 0x2234), Fp(0x1004, 0x2301), Fp(0x1004, 0x2480),
    Fp(0x1004, 0x2514), Fp(0x1004, 0x26B0), Fp(0x1004, 0x2790)};

// Table T2, the sensor's fixed set-up in window order: the rows the camera is known to
// receive first and last, and between them placeholder rows at registers 0xF0-0xFF of
// the windows in between, which no operation of the driver writes (their values are the
// sensor maker's and not part of this description).
constexpr std::array<HwTriple, 120> TableT2() {
  std::array<HwTriple, 120> t{};
  t[0] = Fp(0x1002, 0xE008);
  t[1] = Fp(0x1002, 0xE108);
  t[2] = Fp(0x1004, 0x3350);
  constexpr size_t kFill = 120 - 4;
  constexpr uint16_t kFirst = 0x1005, kLast = 0x101B;
  for (size_t i = 0; i < kFill; ++i) {
    const uint16_t window = uint16_t(kFirst + i * (kLast - kFirst + 1) / kFill);
    t[3 + i] = Fp(window, uint16_t((0xF0 + i % 16) << 8));
  }
  t[119] = Fp(0x101C, 0x340A);
  return t;
}
constexpr auto kTableT2 = TableT2();

// Table T3 by depth (8 bits / high depth in the first six rows and in 0xB400 / 0xB410).
HwList TableT3(bool deep) {
  const auto pick = [deep](uint16_t eight, uint16_t high) { return deep ? high : eight; };
  HwList l;
  l.Fpga(0x1008, pick(0xE81B, 0xE813)).Fpga(0x1016, pick(0x606C, 0x606E)).Fpga(0x1004, pick(0x0024, 0x0014));
  l.Fpga(0x1006, pick(0x3002, 0x3001)).Fpga(0x101B, pick(0x0044, 0x006C)).Fpga(0x101B, pick(0x086E, 0x0868));
  l.Fpga(0x1002, 0xDC00).Fpga(0x1003, 0x0000).Fpga(0x1004, 0x2B06).Fpga(0x1004, 0x0402).Fpga(0x1004, 0x2B06);
  l.Fpga(0x1004, 0x3C31).Fpga(0x1004, 0x3D00).Fpga(0x1004, 0x3E5B).Fpga(0x1006, 0x0000).Fpga(0x1006, 0x3CC0);
  l.Fpga(0x1006, 0x4401).Fpga(0x1007, 0x0208).Fpga(0x1007, pick(0xB400, 0xB410)).Fpga(0x1007, 0xB500);
  l.Fpga(0x1008, 0x0D04).Fpga(0x1009, 0x9728).Fpga(0x100B, 0x0400);
  return l;
}

// The depth rows of the read-out mode that the depth switch rewrites.
HwList DepthModeRows(uint8_t mode, bool deep) {
  const auto pick = [deep](uint16_t eight, uint16_t high) { return deep ? high : eight; };
  HwList l;
  if (mode == 1) {
    return l.Fpga(0x1002, pick(0xE210, 0xE208)).Fpga(0x1002, pick(0xE340, 0xE330)).Fpga(0x1002, 0xE508)
        .Fpga(0x1002, pick(0xE620, 0xE618));
  }
  return l.Fpga(0x1002, pick(0xE208, 0xE204)).Fpga(0x1002, pick(0xE324, 0xE318)).Fpga(0x1002, 0xE504)
      .Fpga(0x1002, pick(0xE610, 0xE60C));
}

constexpr VersionedTrailer kTrailer487a[] = {{0, TrailerFromEnd(68, 120.0)}};
constexpr OpenTailStep kVersionFe00[] = {{.op = OpenTailOp::kVersionWord, .reg = 0xFE00}};
// The chip-id poll at 0xFF00, then the firmware revision word at 0xFE00.
constexpr OpenForm kOpenUsb487a{.chip_reg = 0xFF00, .tail = kVersionFe00};

constexpr FrameRow FrameRow13E2(std::string_view label, uint16_t pid) {
  FrameRow f = uncooled_a::UncooledFrameRow(label, pid, uint16_t(pid + 1), kChipId487a, &kOpenUsb487a, kTrailer487a);
  f.subsystem = 39;
  f.io = IoMixin::kIoUsb;
  f.io_clock = kTicks13E2;
  f.caps = 0x30000043;
  return f;
}

// The 13E2 camera's lists go as register pairs; the 149D camera's as triples.
constexpr IoLineRow kIoPairs{.form = IoListForm::kPairs};

}  // namespace

const Row13E2 kRow13E2{.frame = FrameRow13E2("CPid13E2", 0x13E2),
                       .io = kIoPairs,
                       .initial_min_frame = 3018,
                       .table_t1 = kTableT1,
                       .table_t2 = kTableT2};

const Row13E2 kRow149D{.frame = FrameRow13E2("CPid149D", 0x149D),
                       .io = uncooled_a::kIoLine541a,
                       .initial_min_frame = 2998,
                       .timing_rows = true,
                       .whole_frames_always = true,
                       .start_split = true,
                       .pause_hold = true,
                       .still_rescales = true,
                       .caps_revision = 516,
                       .caps_more = 0x40800000,
                       .table_t1 = kTableT1,
                       .table_t2 = kTableT2};

CPid13E2::CPid13E2(const Row13E2& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CPid13E2>(row.frame, model, config, path), m_row(row), m_min_frame(row.initial_min_frame) {
  m_device = &Port();
  m_clock_factor = kTicks13E2;
  m_trigger_source = row.io.software_source;
}

CPid13E2::~CPid13E2() = default;

uint32_t CPid13E2::GetCaps() {
  uint32_t caps = CUsb::GetCaps() | m_frame.caps;
  if (m_row.caps_revision != 0 && version() >= m_row.caps_revision) caps |= m_row.caps_more;
  return caps;
}

HRESULT CPid13E2::SendTable(const HwList& list) {
  return m_row.io.form == IoListForm::kTriples ? Send(list) : SendBulkPairs(list);
}

HRESULT CPid13E2::HoldStream(bool on) {
  if (m_row.pause_hold) return Pause(on ? 1 : 0);
  return bLegacyInit(on ? 0 : 3);
}

Exposure13E2Inputs CPid13E2::Inputs(uint32_t time) const {
  return {.time_us = time,
          .line_length = line_length(),
          .precise = m_precise,
          .min_frame = min_frame(),
          .window_h = window_height(),
          .mode = mode(),
          .deep = PlbIsHighDepth(),
          .skipping = skipping(),
          .trigger = Trigger(),
          .timing_rows = m_row.timing_rows,
          .strobe_delay_us = strobe_delay(),
          .strobe_duration_us = strobe_duration()};
}

// ---- Start, stop, still -------------------------------------------------------------------

HRESULT CPid13E2::InitSensor() {
  const bool deep = PlbIsHighDepth();
  const bool triples = m_row.io.form == IoListForm::kTriples;
  StepChain c;
  c.Wait(10)
      .Then([&] { return WriteRegister(this, 0x1002, 0x0001); })
      .Then([&] { return WriteRegister(this, 0x0200, deep ? 1 : 0); })
      .Then([&] {
        HwList t1 = HwList().Append(m_row.table_t1);
        if (triples) t1.Wait(10);
        return SendTable(t1);
      })
      .Wait(triples ? 0 : 10)
      .Then([&] { return SendTable(HwList().Append(m_row.table_t2)); })
      .Then([&] {
        const HRESULT hr = SendTable(TableT3(deep));
        return triples ? S_OK : hr;  // the 149D camera carries on past a refused T3
      });
  if (FAILED(c.result())) return c.result();
  ApplyReadoutMode();
  if (triples) {
    const HRESULT t4 =
        Send(HwList().Fpga(0x1002, 0x0000).Wait(10).Fpga(0x1002, 0x1000).Fpga(0xEE00, 1).Fpga(0xEC32, 1));
    return t4;
  }
  c.Then([&] { return WriteRegister(this, 0x1002, 0x0000); })
      .Wait(10)
      .Then([&] { return WriteRegister(this, 0x1002, 0x1000); })
      .Then([&] { return WriteRegister(this, 0xEE00, 0x0001); })
      .Then([&] { return WriteRegister(this, 0xEC32, 0x0001); })
      .Then([&] { return TriggerSetUp(); });
  (void)DdrFlush();
  return c.result();
}

// In a trigger mode: 20 ms, the trigger switch on, the mixed flag, the stored source.
// The 13E2 camera's start does not look at the switch's result.
HRESULT CPid13E2::TriggerSetUp() {
  if (!Trigger()) return S_OK;
  win::SleepMs(20);
  StepChain c;
  c.Then([&] {
     const HRESULT hr = IoLineTriggerWriter(true);
     return m_row.start_split ? hr : S_OK;
   })
      .Then([&] { return WriteRegister(this, m_row.io.mixed, IoLineMixed() ? 1 : 0); })
      .Then([&] { return CIoUsb::SetTriggerSource(m_trigger_source); });
  return c.result();
}

HRESULT CPid13E2::StartSensor() {
  if (!m_row.start_split) return S_OK;
  const HRESULT hr = TriggerSetUp();
  if (FAILED(hr)) return hr;
  return DdrFlush();
}

void CPid13E2::ShutdownCamera() {
  (void)WriteRegister(this, 0x1002, 0x0001);
  win::SleepMs(10);
}

void CPid13E2::ApplyReadoutMode() {
  (void)SendTable(ModeList13E2(mode(), PlbIsHighDepth(), skipping()));
  const Mode13E2& m = kModes13E2[mode()];
  ProgramWindow(m.width, m.height, 0, 0);
}

// The 149D camera carries the exposure by the binning factors (4 binned in mode 1, else
// 1) and writes it; the 13E2 camera applies exposure and gain as they are.
HRESULT CPid13E2::SwitchStill(uint8_t resolution, uint8_t still, uint8_t /*raw*/) {
  const auto factor = [this](uint8_t m) -> uint64_t { return m == 1 && !skipping() ? 4 : 1; };
  uint64_t t = PlbGetExpoTime();
  if (still != 0) t = t * factor(mode()) / factor(resolution);
  const uint8_t to = resolution < kModes13E2.size() ? resolution : 0;
  this->m_resolution = to;
  m_resolution_link = to;
  (void)WriteRegister(this, 0x1002, 0x0001);
  win::SleepMs(10);
  ApplyReadoutMode();
  (void)SetBandwidth(m_bandwidth, false);
  if (m_row.still_rescales) {
    (void)SetExpoTimeInternal(uint32_t(std::min<uint64_t>(t, 0xFFFFFFFF)));
  } else {
    (void)CallExpoProcBoth();
  }
  (void)WriteRegister(this, 0x1002, 0x0000);
  win::SleepMs(10);
  (void)WriteRegister(this, 0x1002, 0x1000);
  return DdrFlush();
}

// ---- Window, frame memory, bandwidth, depth ---------------------------------------------------

// The size is kept even when a write fails: the next exposure and bandwidth use it.
void CPid13E2::ProgramWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  (void)SendTable(Window13E2(mode(), skipping(), w, h, x, y));
  ProgramFrameRing(w, h);
  (void)SetBandwidth(m_bandwidth, false);
  (void)DdrFlush();
}

void CPid13E2::ProgramFrameRing(uint32_t w, uint32_t h) {
  const bool whole = m_row.whole_frames_always || version() >= kWholeFrameRevision13E2;
  const Ring ring = Ring13E2(w, h, PlbIsHighDepth(), m_realtime_on.load(std::memory_order_relaxed) != 0, whole);
  m_ring_count = ring.count;
  (void)SendTable(ring.bulk);
  for (const auto& pair : ring.packing) {
    if (pair) (void)WriteRegister(this, (*pair)[0], (*pair)[1]);
  }
}

HRESULT CPid13E2::SetBandwidth(uint8_t percent, bool apply) {
  const uint8_t m = mode();
  m_min_frame.store(MinFrame13E2(m, skipping(), window_height()), std::memory_order_relaxed);
  ProgramFrameRing(window_width(), window_height());
  const uint32_t base = BaseLine13E2(Usb3(), m, PlbIsHighDepth());
  m_base_line.store(base, std::memory_order_relaxed);
  const LineLength13E2 l = LineLengthOf13E2(base, percent);
  m_line_length.store(l.written, std::memory_order_relaxed);
  const HRESULT hr = SendTable(LineLengthList13E2(l.written));
  if (FAILED(hr)) return hr;
  // The sensor keeps the odd length it was given; the formulas take the even one.
  m_line_length.store(l.kept, std::memory_order_relaxed);
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

// The argument is the depth asked for; the sample-depth register follows the model and
// pixel format.
void CPid13E2::SetHighBitDepth(bool deep) {
  (void)WriteRegister(this, 0xB200, 1);
  win::SleepMs(1);
  (void)ostrel::StreamReset(*this);
  win::SleepMs(1);
  const HwList t3 = TableT3(deep);
  HwList rows = HwList().Fpga(0x1002, 0x0001);
  rows.Append(std::span<const HwTriple>(t3.triples()).first(6));
  (void)SendTable(rows);
  (void)SendTable(DepthModeRows(mode(), deep));
  (void)WriteRegister(this, 0x1002, 0x0000);
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)SetBandwidth(m_bandwidth, true);
  (void)WriteRegister(this, 0xB200, 0);
}

HRESULT CPid13E2::SetBinSkipMode(int32_t /*mode*/) {
  if (mode() == 1) (void)WriteRegister(this, 0x1002, skipping() ? 0x3C09 : 0x3C11);
  (void)UpdateRoiSize(*this, 0, 0);
  return S_OK;
}

HRESULT CPid13E2::SetRealtime(uint8_t mode) {
  m_realtime_on.store(mode, std::memory_order_relaxed);
  return uncooled_a::SetDdrRealtimeIoLine(Port(), mode, m_ring_count);
}

// ---- Exposure, gain, frame-rate bounds ---------------------------------------------------------

HRESULT CPid13E2::SetExpoTimeInternal(uint32_t time) {
  const Exposure13E2Inputs in = Inputs(time);
  const Exposure13E2 r = ComputeExposure13E2(in);
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u, loopperiod = %u", "SetExpoTimeInternal",
               r.frame_length, in.precise, in.line_length, uint32_t(r.loop));
  m_readout_lines.store(r.readout_lines, std::memory_order_relaxed);
  m_shutter.store(r.shutter, std::memory_order_relaxed);
  m_frame_length.store(r.frame_length, std::memory_order_relaxed);
  return SendTable(r.list);
}

HRESULT CPid13E2::SetExpoGainInternal(uint16_t gain) { return SendTable(uncooled_a::GainList541a(gain)); }

uint32_t CPid13E2::GetMaxFrameRate() {
  return MaxPrecise13E2(Trigger(), readout_lines(), min_frame(), line_length());
}

uint32_t CPid13E2::GetMinFrameRate() { return MinPrecise13E2(Trigger(), line_length(), base_line()); }

// ---- Strobe -------------------------------------------------------------------------------------

// Without the timing rows no exposure touches the strobe registers: the I/O part's own.
HRESULT CPid13E2::SetStrobeDelayTime(int32_t microseconds) {
  if (!m_row.timing_rows) return CIoUsb::SetStrobeDelayTime(microseconds);
  const uint32_t us = uint32_t(std::max(microseconds, 0));
  m_strobe_delay.store(us, std::memory_order_relaxed);
  return WriteStrobeDelay(StrobeDelayTicks13E2(Trigger(), m_shutter.load(std::memory_order_relaxed), line_length(), us));
}

HRESULT CPid13E2::SetStrobeDuration(int32_t microseconds) {
  if (!m_row.timing_rows) return CIoUsb::SetStrobeDuration(microseconds);
  const uint32_t us = uint32_t(std::max(microseconds, 0));
  m_strobe_duration.store(us, std::memory_order_relaxed);
  return WriteStrobeDelayAlternate(
      StrobeDurationTicks13E2(Trigger(), m_frame_length.load(std::memory_order_relaxed), line_length(), us));
}

// ---- Trigger, sequencer ------------------------------------------------------------------------

// Standby, the trigger register, standby off, 5 ms, running; then the engine's switch.
HRESULT CPid13E2::IoLineTriggerWriter(bool on) {
  HwList l;
  l.Fpga(0x1002, 0x0001).Fpga(0x1002, 0x1001).Fpga(0x1006, on ? 0x000A : 0x0000).Fpga(0x1002, 0x0000).Wait(5);
  l.Fpga(0x1002, 0x1000).Fpga(m_row.io.trigger_mode, on ? 1 : 0);
  return m_row.io.form == IoListForm::kTriples ? Send(l) : SendPairs(l);
}

// Trigger mode left and entered again with a count of 1 after 50 ms; the stream is
// resumed whichever step fails, and the first failure is answered.
HRESULT CPid13E2::IoLineRearm() {
  StepChain c;
  c.Then([&] { return HoldStream(true); })
      .Wait(10)
      .Then([&] { return IoLineTriggerWriter(false); })
      .Then([&] { return SetBurstCount(1); })
      .Wait(50)
      .Then([&] { return IoLineTriggerWriter(true); })
      .Then([&] { return DdrFlush(); });
  const HRESULT release = HoldStream(false);
  win::SleepMs(10);
  return FAILED(c.result()) ? c.result() : release;
}

// The stream is held while the mode changes and released on every path, an unknown
// mode included.
void CPid13E2::SetTriggerMode(uint8_t /*previous*/) {
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  (void)HoldStream(true);
  win::SleepMs(10);
  if (mode == 0) {
    (void)DdrFlush();
    (void)HoldStream(false);
    (void)uncooled_a::LeaveTriggerWritesIoLine(*this, m_row.io);
    (void)CallExpoProcBoth();
    (void)IoLineTriggerWriter(false);
    return;
  }
  if (mode == 1 || mode == 2) {
    uncooled_a::EnterTriggerModeIoLine(*this, m_row.io, mode);
    (void)CallExpoProcBoth();
    (void)DdrFlush();
    win::SleepMs(10);
  }
  (void)HoldStream(false);
}

HRESULT CPid13E2::SoftwareTrigger(uint16_t count) { return uncooled_a::TriggerFramesIoLine(*this, m_row.io, count); }

HRESULT CPid13E2::SetSequencerMode(uint8_t mode) { return uncooled_a::SetSequencerIoLine(*this, m_row.io, mode); }

HRESULT CPid13E2::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  const uint32_t e = ExposureOffset13E2(time, line_length(), mode(), PlbIsHighDepth(), Trigger());
  return SendTable(SequencerExposureList13E2(step, ostrel::TicksOf(double(uint32_t(time - e)), kTicks13E2)));
}

HRESULT CPid13E2::SetSequencerGain(uint32_t step, uint32_t gain) {
  return SendTable(SequencerGainList13E2(step, gain));
}

HRESULT CPid13E2::SetModeSeqTimestamp(int32_t mode) {
  if (m_row.caps_revision == 0) return Cam::SetModeSeqTimestamp(mode);
  return WriteRegister(this, 0x3E00, uint16_t(mode & 0xFF));
}

// ---- Thermometer ----------------------------------------------------------------------------

// The first failed request is answered and the caller's value left as it was.
HRESULT CPid13E2::GetTemperature(int16_t* temperature) {
  if (temperature == nullptr) return E_POINTER;
  HRESULT hr = WriteRegister(this, 0x1007, 0x9601);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = WriteRegister(this, 0x1007, 0x9600))) return hr;
  uint16_t raw = 0;
  if (FAILED(hr = ReadRegister(this, 0x1294, &raw))) return hr;
  *temperature = PortTwoStepsTemperature(raw);
  return S_OK;
}

// ---- Region -------------------------------------------------------------------------------

RoiRect CPid13E2::AlignRoi(const RoiRect& rect) {
  const Mode13E2& m = kModes13E2[mode()];
  return AlignRoi13E2(rect, m.width, m.height);
}

// All zero: the whole mode. x counts from the right edge, except when the FPGA crops
// (mode 1 while skipping).
void CPid13E2::WriteRoiRegisters(const RoiRect& rect) {
  const Mode13E2& m = kModes13E2[mode()];
  const RoiRect g = RegionOrFrame(rect, m.width, m.height);
  const uint32_t x = mode() == 1 && skipping() ? uint32_t(g.left) : m.width - uint32_t(g.right);
  ProgramWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), x, uint32_t(g.top));
  (void)SetBandwidth(m_bandwidth, true);
}

}  // namespace ostrel::models::uncooled_e
