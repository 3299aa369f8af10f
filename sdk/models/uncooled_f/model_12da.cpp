#include "models/uncooled_f/model_12da.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/log/trace_log.h"
#include "base/sensor/isp_registers.h"
#include "base/sensor/sensor_service.h"
#include "models/frame/frame_math.h"
#include "models/common/io_family_timing.h"
#include "models/common/onboard_isp.h"
#include "models/frame/gain_codes.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_f {

namespace {

// Bodies of the step lists.
constexpr uint16_t kBodyWindow12DA = 1;      // the whole window
constexpr uint16_t kBodyReadout12DA = 2;     // the readout rows by depth, one pair request
constexpr uint16_t kBodyIsp12DA = 3;         // the processor: Bayer code 4, demosaic 4
constexpr uint16_t kBodyTriggerOn12DA = 4;
constexpr uint16_t kBodyTriggerOff12DA = 5;
constexpr uint16_t kBodyKeptSource12DA = 6;  // the trigger source the I/O part keeps
constexpr uint16_t kBodyEnter12DA = 7;       // trigger modes 1 and 2
constexpr uint16_t kBodyLeave12DA = 8;       // video mode
constexpr uint8_t kSrcMode12DA = 1;          // the trigger mode

constexpr Step Ret12DA(Step s) {
  s.fail = OnFail::kReturn;
  return s;
}
constexpr Step Ign12DA(Step s) {
  s.fail = OnFail::kIgnore;
  return s;
}

// ---- Start ----------------------------------------------------------------------------------

// The sensor start table, 50 pairs. The first and the last pair are the camera's; the 48
// between them are placeholders: page word 0x1004 = offset << 8 with value 0 at offsets
// 0x00-0x2F, a page no row of this driver writes. Their values are the sensor maker's;
// replace them when a real camera is at hand (the simulator takes any).
constexpr std::array<ListTriple, kStartRows12DA> kStart12DA = [] {
  std::array<ListTriple, kStartRows12DA> t{};
  t[0] = step::Pair(0x1002, 0x0F00);
  for (size_t i = 1; i + 1 < t.size(); ++i) t[i] = step::Pair(0x1004, uint16_t((i - 1) << 8));
  t[t.size() - 1] = step::Pair(0x1005, 0xB304);
  return t;
}();
static_assert(kStart12DA[48].value == 0x2F00 && kStart12DA[49].reg == 0x1005);

// The sensor's clock and output set-up in standby.
constexpr ListTriple kSetUp12DA[] = {step::Pair(0x1002, 0x5C0C), step::Pair(0x1002, 0x5D00),
                                     step::Pair(0x1002, 0x5E10), step::Pair(0x1002, 0x5F01),
                                     step::Pair(0x1003, 0x5E1B), step::Pair(0x1003, 0x641B),
                                     step::Pair(0x1006, 0x8092)};
// Operating, 10 ms, video mode.
constexpr ListTriple kRun12DA[] = {step::Pair(0x1002, 0x0000), step::Sleep(10), step::Pair(0x0A00, 0xFFFF)};

// Each failure up to the video-mode row ends the start-up; the window, the processor, 0xEE00
// and a trigger mode's arming are not looked at.
constexpr Step kStartUp12DA[] = {
    step::Write(0x0A00, 0x0000, OnFail::kReturn),
    {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kIgnore},
    step::Write(0x1002, 0x0001, OnFail::kIgnore),
    step::BulkPairs(kSetUp12DA, OnFail::kReturn),
    Ign12DA(step::Body(kBodyWindow12DA)),
    step::Body(kBodyReadout12DA, OnFail::kReturn),
    step::BulkPairs(kStart12DA, OnFail::kReturn),
    step::Table(kRun12DA, OnFail::kReturn),
    Ign12DA(step::Body(kBodyIsp12DA)),
    step::Write(0xEE00, 0x0001, OnFail::kIgnore),
    step::When(step_src::kTrigger, Cond::kNonZero, 0, 4),
    Ign12DA(step::Body(kBodyTriggerOn12DA)),
    Ign12DA(step::Body(kBodyKeptSource12DA)),
    step::Wait(5),
    Ign12DA(step::DdrFlush()),
    step::Result0(),
};

// ---- Trigger sequences -------------------------------------------------------------------------

// A mode change under the legacy stop: video takes the trigger off, the mixed flag and the
// sequencer off and, once that went through, exposure and gain again; software trigger puts
// it on with the software source, external trigger on with the mixed flag. Then the flush.
// Nothing is answered; the legacy start and its 10 ms run on every exit.
constexpr Step kTriggerModeSteps12DA[] = {
    Ign12DA(step::LegacyInit(0)),
    step::Wait(10),
    step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
    Ign12DA(step::Body(kBodyLeave12DA)),
    step::When(step_src::kTrigger, Cond::kNonZero, 0, 1),
    Ign12DA(step::Body(kBodyEnter12DA)),
    Ign12DA(step::DdrFlush()),
};
constexpr Step kTriggerModeClose12DA[] = {Ign12DA(step::LegacyInit(3)), step::Wait(10)};
constexpr StepList kTriggerMode12DA{.steps = kTriggerModeSteps12DA, .close = kTriggerModeClose12DA, .close_from = 0};

// The cancel: the legacy stop holds the stream; the trigger off, 1 ms, on, 1 ms, the flush.
// The first failure ends it; the legacy start and its 10 ms run on every exit, and the
// failure is still answered.
constexpr Step kRearmSteps12DA[] = {Ret12DA(step::LegacyInit(0)),
                                    step::Wait(10),
                                    step::Body(kBodyTriggerOff12DA, OnFail::kReturn),
                                    step::Wait(1),
                                    step::Body(kBodyTriggerOn12DA, OnFail::kReturn),
                                    step::Wait(1),
                                    Ret12DA(step::DdrFlush())};
constexpr Step kRearmClose12DA[] = {Ret12DA(step::LegacyInit(3)), step::Wait(10)};
constexpr StepList kRearm12DA{.steps = kRearmSteps12DA, .close = kRearmClose12DA, .close_from = 0};

// ---- Row ---------------------------------------------------------------------------------------

// The 68-byte trailer: the counter and the tick count at 101.25 MHz.
constexpr VersionedTrailer kTrailer12DA[] = {{0, TrailerFromEnd(68, 101.25)}};

// The I/O block at 50.629 ticks a microsecond, lists as register pairs; a continuous count
// leaves trigger mode, a count's pulse goes register by register.
constexpr Row12DA kRow12DA{.frame = {.label = "CPid12DA",
                                     .subsystem = 40,
                                     .pids = {0x12DA, 0x12DB},
                                     .base = SensorBase::kSonyCmos,
                                     .io = IoMixin::kIoUsb,
                                     .io_clock = kClock12DA,
                                     .usb = UsbConstantsOf(SensorBase::kSonyCmos),
                                     .chip_id = OpenUSB462A.chip_id,
                                     .open = &OpenUSB462A.form,
                                     .trailer = kTrailer12DA,
                                     .start_form = kOwnForm,
                                     .stop_form = kOwnForm,
                                     .caps = kCaps12DA,
                                     .ring_bytes = kFrameMemoryBytes,
                                     .ring_margin = kRingMargin},
                           .io = {.ticks_per_us = kClock12DA,
                                  .form = uncooled_a::IoListForm::kPairs,
                                  .continuous = uncooled_a::ContinuousRule::kLeaveTriggerMode,
                                  .count_pulse = uncooled_a::PulseForm::kRegisterByRegister}};

// Sensor byte `byte` of page 2 (window 0x1002) set to `value`.
HwList& Page2(HwList& l, uint8_t byte, uint32_t value) { return l.Fpga(0x1002, uint16_t(byte << 8 | (value & 0xFF))); }

}  // namespace

const Row12DA& RowCPid12DA() { return kRow12DA; }
std::span<const ListTriple> StartTable12DA() { return kStart12DA; }

// ---- Exposure ------------------------------------------------------------------------------

uint32_t FrameLength12DA(uint32_t line_length, uint32_t precise, uint32_t min_frame) {
  return std::max(
      FrameLines({.numerator = kNumerator12DA, .line_length = line_length, .precise = precise, .min_frame = min_frame}),
      min_frame);
}

Exposure12DA ExposureOf12DA(const ExposureInputs12DA& in) {
  Exposure12DA e;
  e.clocks = uint32_t(SplitTicks(TicksOf(in.time_us, kClock12DA)).value);
  const uncooled_a::ShutterTiming s =
      uncooled_a::CountBackLines(uncooled_a::RoundedLines(in.time_us, kClock12DA, in.line_length),
                                 FrameLength12DA(in.line_length, in.precise, in.min_frame), kShutterMargin12DA);
  e.lines = s.lines;
  e.frame = s.frame;
  e.shutter = s.shutter;
  e.start = in.line_length * e.shutter;  // the registers' 32-bit product
  e.shortest = uint64_t(in.min_frame) * in.line_length;
  return e;
}

HwList ExposureList12DA(const Exposure12DA& e) {
  HwList l;
  l.Fpga(0x1002, 0x0101);  // hold
  Page2(l, 0x20, e.shutter);
  Page2(l, 0x21, e.shutter >> 8);
  Page2(l, 0x22, (e.shutter >> 16) & 0x0F);
  l.Fpga(0x1002, 0x0100);  // release
  return l.Fpga(0x4000, e.frame >> 16)
      .Fpga(0x5000, e.frame & 0xFFFF)
      .Fpga(0xEC05, e.clocks >> 16)
      .Fpga(0xEC06, e.clocks & 0xFFFF)
      .Fpga(0xEC30, e.start >> 16)
      .Fpga(0xEC31, e.start & 0xFFFF)
      .Fpga(0xEC24, uint32_t(e.shortest >> 32) & 0xFFFF)
      .Fpga(0xEC26, uint32_t(e.shortest >> 16) & 0xFFFF)
      .Fpga(0xEC25, uint32_t(e.shortest) & 0xFFFF);
}

HwList SequencerExposureList12DA(uint32_t step, const Exposure12DA& e) {
  return HwList()
      .Fpga(0xEC52, step)
      .Fpga(0xEC41, e.clocks >> 16)
      .Fpga(0xEC42, e.clocks & 0xFFFF)
      .Fpga(0xEC43, e.shutter & 0xFFFF)
      .Fpga(0xEC45, e.frame >> 16)
      .Fpga(0xEC44, e.frame & 0xFFFF)
      .Fpga(0xEC38, e.start >> 16)
      .Fpga(0xEC39, e.start & 0xFFFF);
}

// ---- Gain, line length, window, depth ---------------------------------------------------------

uint32_t LineLengthBase12DA(bool usb3, bool deep) {
  if (usb3) return deep ? 706 : 354;
  return deep ? 5480 : 2740;
}

uint16_t TransferWord12DA(bool usb3, bool deep) {
  if (usb3) return deep ? 1500 : 100;
  return deep ? 31000 : 13000;
}

HwList WindowList12DA(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  l.Fpga(0x1002, 0x3A08);
  Page2(l, 0x3C, y);
  Page2(l, 0x3D, (y >> 8) & 0x07);
  Page2(l, 0x3E, h + 10);
  Page2(l, 0x3F, ((h + 10) >> 8) & 0x07);
  Page2(l, 0x40, x);
  Page2(l, 0x41, (x >> 8) & 0x07);
  Page2(l, 0x42, w + 32);
  Page2(l, 0x43, ((w + 32) >> 8) & 0x07);
  return l.Fpga(0xA200, w / 4).Fpga(0xA400, h).Fpga(0xA600, 2).Fpga(0xA800, 8);
}

namespace {

// The depth's three rows of page 3.
HwList& Page3Depth(HwList& l, bool deep) {
  return l.Fpga(0x1003, deep ? 0x2900 : 0x291D).Fpga(0x1003, deep ? 0x7C00 : 0x7C12).Fpga(0x1003, deep ? 0xEC0E : 0xEC37);
}

}  // namespace

HwList DepthList12DA(bool deep) {
  const uint16_t d = deep ? 1 : 0;
  HwList l;
  l.Fpga(0x0200, d).Fpga(0x1002, 0x0001).Fpga(0x1002, 0x0500 + d).Fpga(0x1002, 0x46F0 + d);
  return Page3Depth(l, deep).Fpga(0x1002, 0x0000);
}

HwList ReadoutList12DA(bool deep) {
  const uint16_t d = deep ? 1 : 0;
  HwList l;
  l.Fpga(0x1002, 0x0500 + d).Fpga(0x1002, 0x0742).Fpga(0x1002, 0x0910).Fpga(0x1002, 0x0A10);
  l.Fpga(0x1002, 0x0B00).Fpga(0x1002, 0x1264).Fpga(0x1002, 0x1300).Fpga(0x1002, 0x46F0 + d).Fpga(0x1002, 0x4B00);
  return Page3Depth(l, deep);
}

HwList TriggerRows12DA(bool on) {
  return HwList().Fpga(0x1002, 0x0001).Fpga(0x0A00, on ? 0x0000 : 0xFFFF).Fpga(0x1002, 0x0000);
}

RoiRect AlignRoi12DA(const RoiRect& rect) {
  constexpr RoiGrid kGrid{.column_step = 16, .row_step = 4, .min_width = 368, .min_height = 304};
  return AlignRegion(rect, kGrid, int32_t(kWidth12DA), int32_t(kHeight12DA));
}

// ---- Driver ------------------------------------------------------------------------------------

CPid12DA::CPid12DA(const Row12DA& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CPid12DA>(row.frame, model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = kClock12DA;
  m_trigger_source = m_row.io.software_source;
}

CPid12DA::~CPid12DA() = default;

uint32_t CPid12DA::GetCaps() { return CUsb::GetCaps() | m_frame.caps; }

// ---- Step hooks ---------------------------------------------------------------------------------

uint32_t CPid12DA::Source(uint8_t src) {
  switch (src) {
    case step_src::kDepth: return PlbIsHighDepth() ? 1 : 0;
    case kSrcMode12DA: return m_trigger_mode.load(std::memory_order_relaxed);
    default: return 0;
  }
}

HRESULT CPid12DA::Body(const Step& step) {
  switch (step.id) {
    case kBodyWindow12DA: ProgramWindow(kWidth12DA, kHeight12DA, 0, 0); return S_OK;
    case kBodyReadout12DA: return SendBulkPairs(ReadoutList12DA(PlbIsHighDepth()));
    case kBodyIsp12DA: return IspInit(Port(), onboard_isp::IspEnableDecision(Cam::m_config), 4, 4);
    case kBodyTriggerOn12DA: return SwitchTriggerMode(true);
    case kBodyTriggerOff12DA: return SwitchTriggerMode(false);
    case kBodyKeptSource12DA: return CIoUsb::SetTriggerSource(m_trigger_source);
    case kBodyEnter12DA:
      uncooled_a::EnterTriggerModeIoLine(*this, m_row.io, uint8_t(Source(kSrcMode12DA)));
      return S_OK;
    case kBodyLeave12DA: {
      (void)SwitchTriggerMode(false);
      const HRESULT hr = uncooled_a::LeaveTriggerWritesIoLine(*this, m_row.io);
      if (SUCCEEDED(hr)) (void)CallExpoProcBoth();
      return hr;
    }
    default: return E_NOTIMPL;
  }
}

// ---- Start, stop ------------------------------------------------------------------------------------

HRESULT CPid12DA::InitSensor() { return RunSteps(*this, *this, kStartUp12DA); }

// Trigger mode (0x0A00 = 0), 10 ms; not looked at.
void CPid12DA::ShutdownCamera() {
  (void)WriteRegister(this, 0x0A00, 0x0000);
  win::SleepMs(10);
}

// ---- Window, packing, bandwidth, depth, region -------------------------------------------------------

void CPid12DA::ProgramWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  (void)SendBulkPairs(WindowList12DA(w, h, x, y));
  (void)ProgramLinePacking(w, h);
}

HRESULT CPid12DA::ProgramLinePacking(uint32_t w, uint32_t h) {
  const LinePackingValues p = LinePacking(w, h, PlbIsHighDepth());
  (void)WriteRegister(this, 0x5C00, p.word);
  return WriteRegister(this, 0x5E00, p.rows);
}

// The shortest frame follows the kept window, the line length the record and depth. The
// first failed write is answered, and the frame rate is then left as it was.
HRESULT CPid12DA::SetBandwidth(uint8_t percent, bool apply) {
  m_min_frame.store(window_height() + kFrameMargin12DA, std::memory_order_relaxed);
  HRESULT hr = ProgramLinePacking(window_width(), window_height());
  const bool deep = PlbIsHighDepth();
  const uint32_t base = LineLengthBase12DA(Usb3(), deep);
  m_reference_line.store(base, std::memory_order_relaxed);
  const uint32_t l = LineLengthFor(base, percent);
  m_line_length.store(l, std::memory_order_relaxed);
  for (const HRESULT next :
       {WriteRegister(this, 0x8000, uint16_t(l)), WriteRegister(this, 0xEC28, TransferWord12DA(Usb3(), deep))}) {
    if (SUCCEEDED(hr)) hr = next;
  }
  if (FAILED(hr)) return hr;
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

// The depth rows one by one (not answered), then the bandwidth again with the frame rate.
void CPid12DA::ChangeDepth() {
  (void)SendPairs(DepthList12DA(PlbIsHighDepth()));
  (void)SetBandwidth(m_bandwidth, true);
}

void CPid12DA::SetHighBitDepth(bool /*deep*/) { ChangeDepth(); }
void CPid12DA::SetPixelFormat(uint8_t /*previous*/) { ChangeDepth(); }

RoiRect CPid12DA::AlignRoi(const RoiRect& rect) { return AlignRoi12DA(rect); }

// All zero (or a region off the frame): the whole frame. The sensor counts columns from the
// right-hand edge. The line length and frame rate follow.
void CPid12DA::WriteRoiRegisters(const RoiRect& rect) {
  const RoiRect g = RegionOrFrame(rect, kWidth12DA, kHeight12DA);
  ProgramWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), kWidth12DA - uint32_t(g.right),
                uint32_t(g.top));
  (void)SetBandwidth(m_bandwidth, true);
}

HRESULT CPid12DA::SetConversionGain(int32_t gain) { return WriteRegister(this, 0x1002, (gain & 1) != 0 ? 0x0910 : 0x0900); }

HRESULT CPid12DA::GetTemperature(int16_t* temperature) { return uncooled_a::ReadBoardTenths(*this, temperature); }

// ---- Exposure, gain, frame-rate bounds ---------------------------------------------------------

ExposureInputs12DA CPid12DA::Inputs(uint32_t time) const {
  return {.time_us = time, .line_length = line_length(), .precise = m_precise, .min_frame = min_frame()};
}

HRESULT CPid12DA::SetExpoTimeInternal(uint32_t time) {
  const ExposureInputs12DA in = Inputs(time);
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal",
               FrameLength12DA(in.line_length, in.precise, in.min_frame), in.precise, in.line_length);
  return SendBulkPairs(ExposureList12DA(ExposureOf12DA(in)));
}

HRESULT CPid12DA::SetExpoGainInternal(uint16_t gain) {
  return WriteRegister(this, 0x1002, uint16_t(0x1400 | (GainCodeOf(kThirdDbGain, gain) & 0xFF)));
}

uint32_t CPid12DA::GetMaxFrameRate() { return uncooled_d::MaxFrameRateBody<kNumerator12DA>(min_frame(), line_length()); }

uint32_t CPid12DA::GetMinFrameRate() {
  return uncooled_d::MinFrameRateBody<kNumerator12DA, kLongestFrame12DA>(reference_line());
}

// ---- Trigger, sequencer ------------------------------------------------------------------------------

HRESULT CPid12DA::SwitchTriggerMode(bool on) {
  const HRESULT hr = SendPairs(TriggerRows12DA(on));
  if (FAILED(hr)) return hr;
  return WriteRegister(this, m_row.io.trigger_mode, on ? 1 : 0);
}

HRESULT CPid12DA::IoLineRearm() { return RunSteps(*this, *this, kRearm12DA); }

void CPid12DA::SetTriggerMode(uint8_t /*previous*/) { (void)RunSteps(*this, *this, kTriggerMode12DA); }

HRESULT CPid12DA::SoftwareTrigger(uint16_t count) { return uncooled_a::TriggerFramesIoLine(*this, m_row.io, count); }

HRESULT CPid12DA::SetSequencerMode(uint8_t mode) { return uncooled_a::SetSequencerIoLine(*this, m_row.io, mode); }

// The step's exposure as the exposure computes it, nothing kept; the eight rows one by one.
HRESULT CPid12DA::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return SendPairs(SequencerExposureList12DA(step, ExposureOf12DA(Inputs(time))));
}

HRESULT CPid12DA::SetSequencerGain(uint32_t step, uint32_t gain) {
  const HRESULT hr = WriteRegister(this, m_row.io.sequencer_step, uint16_t(step));
  if (FAILED(hr)) return hr;
  return WriteRegister(this, 0xEC40, uint16_t(GainCodeOf(kThirdDbGain, gain) + 1));
}

}  // namespace ostrel::models::uncooled_f
