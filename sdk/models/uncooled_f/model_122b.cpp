#include "models/uncooled_f/model_122b.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/usb/vendor_request.h"
#include "models/common/stop_still_forms.h"
#include "models/frame/frame_math.h"
#include "models/uncooled_f/group_f_shared_122b.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_f {

namespace {

// Bodies of the step lists.
constexpr uint16_t kBodyWindow122B = 1;       // the window of the current resolution
constexpr uint16_t kBodyKeptSource122B = 2;   // the trigger source the I/O part keeps
constexpr uint16_t kBodySoftware122B = 3;     // the software source, kept
constexpr uint16_t kBodyExpoTime122B = 4;     // CallExpoProcTime
constexpr uint16_t kBodyEnterTail122B = 5;    // 0x7400 = 0, 1 ms, the flush
constexpr uint16_t kBodyLeaveTail122B = 6;    // the flush, the run restarted, the exposure again
constexpr uint16_t kBodyTriggerOff122B = 7;   // SetSensorTrigger(0)
constexpr uint16_t kBodyEnterInPlace122B = 8; // the trigger mode entered with 0xEC00 in place
constexpr uint8_t kSrcMode122B = 1;           // the trigger mode

constexpr Step Ign122B(Step s) {
  s.fail = OnFail::kIgnore;
  return s;
}
constexpr Step DepthWrite122B(uint16_t reg, OnFail fail) {
  return {.kind = StepKind::kWrite, .reg = reg, .src = step_src::kDepth, .fail = fail};
}

// ---- Link training -------------------------------------------------------------------------

// An attempt: 0x7000 = the depth flag, 2 ms. State 1 or 3 is confirmed with 0x1041 =
// 0x3B32 and 2 ms; after 1 the state is read again.
constexpr ListTriple kAttempt122B[] = {{0, 0x7000, 0, step_src::kDepth}, step::Sleep(2)};
constexpr ListTriple kConfirm122B[] = {step::Pair(0x1041, 0x3B32), step::Sleep(2)};

// ---- Sequences -------------------------------------------------------------------------------

// The trigger mode entered in place: 0xEC00 = 1 in the guarded form, 0x7400 = 0, 1 ms, the
// flush; the first failure ends it.
constexpr Step kEnterInPlace122B[] = {step::Guarded(0xEC00, 1, OnFail::kReturn), step::Body(kBodyEnterTail122B, OnFail::kReturn)};
constexpr Step kEnterTail122B[] = {step::Write(0x7400, 0, OnFail::kReturn), step::Wait(1),
                               {.kind = StepKind::kDdrFlush, .fail = OnFail::kReturn}};
constexpr Step kLeaveTail122B[] = {{.kind = StepKind::kDdrFlush, .fail = OnFail::kReturn},
                               step::Write(0x7400, 0, OnFail::kReturn), step::Write(0x7400, 0xFFFF, OnFail::kReturn),
                               step::Write(0x7200, 1, OnFail::kReturn), Ign122B(step::Body(kBodyExpoTime122B))};
constexpr Step kSensorTriggerOn122B[] = {step::Write(0xEC00, 1, OnFail::kReturn), step::Body(kBodyEnterTail122B, OnFail::kReturn)};
constexpr Step kSensorTriggerOff122B[] = {step::Write(0xEC00, 0, OnFail::kReturn), step::Body(kBodyLeaveTail122B, OnFail::kReturn)};

// Depth (answered), training (answered), then nothing looked at: the run flag, the window,
// binning, mode, the shutter words with global reset off, conversion gain, 0xEE00; in a
// trigger mode the mode entered in place, the kept source and the flush.
constexpr Step kStartUp122B[] = {
    DepthWrite122B(0x0200, OnFail::kReturn),
    step::Training(0x7E00, 3, kTrainingAttempts122B, kAttempt122B, "InitSensor", kConfirm122B, 1),
    DepthWrite122B(0x7200, OnFail::kIgnore),
    Ign122B(step::Body(kBodyWindow122B)),
    {.kind = StepKind::kWrite, .reg = 0x8200, .src = step_src::kResolution, .fail = OnFail::kIgnore},
    step::Write(0x8400, 0, OnFail::kIgnore),
    step::Write(0x1040, 0x7503, OnFail::kIgnore),
    step::Write(0x1042, 0x29E6, OnFail::kIgnore),
    {.kind = StepKind::kWrite, .reg = 0xAE00, .src = step_src::kConversionGain, .fail = OnFail::kIgnore},
    step::Write(0xEE00, 1, OnFail::kIgnore),
    step::When(step_src::kTrigger, Cond::kNonZero, 0, 3),
    Ign122B(step::Body(kBodyEnterInPlace122B)),
    Ign122B(step::Body(kBodyKeptSource122B)),
    Ign122B(step::DdrFlush()),
    step::Result0(),
};

// The mode switch under the legacy stop; nothing is looked at, and the stream starts again
// on every exit.
constexpr Step kModeSteps122B[] = {
    Ign122B(step::LegacyInit(0)),
    step::Wait(10),
    step::When(kSrcMode122B, Cond::kEqual, 0, 1),
    Ign122B(step::Body(kBodyTriggerOff122B)),
    step::When(kSrcMode122B, Cond::kEqual, 1, 5),
    step::Guarded(0xEC00, 1, OnFail::kIgnore),
    step::Write(0x7400, 0, OnFail::kIgnore),
    step::Wait(1),
    Ign122B(step::DdrFlush()),
    Ign122B(step::Body(kBodySoftware122B)),
    step::When(kSrcMode122B, Cond::kEqual, 2, 4),
    step::Guarded(0xEC00, 1, OnFail::kIgnore),
    step::Write(0x7400, 0, OnFail::kIgnore),
    step::Wait(1),
    Ign122B(step::DdrFlush()),
};
constexpr Step kModeClose122B[] = {Ign122B(step::LegacyInit(3)), step::Wait(10)};
constexpr StepList kTriggerMode122B{.steps = kModeSteps122B, .close = kModeClose122B, .close_from = 0};

// The count of 0xFFFF: the trigger mode left in place; the first failure answers.
constexpr Step kRunFree122B[] = {step::Guarded(0xEC00, 0, OnFail::kReturn), step::Body(kBodyLeaveTail122B, OnFail::kReturn),
                             step::Result0()};
// The count of 0: left and entered again under the legacy stop; the first failure ends
// it, and the legacy start and its 10 ms run on every exit.
constexpr Step kRearmSteps122B[] = {step::LegacyInit(0),
                                step::Wait(10),
                                step::Guarded(0xEC00, 0, OnFail::kReturn),
                                step::Body(kBodyLeaveTail122B, OnFail::kReturn),
                                step::Wait(1),
                                step::Guarded(0xEC00, 1, OnFail::kReturn),
                                step::Body(kBodyEnterTail122B, OnFail::kReturn),
                                step::Result0()};
constexpr Step kRearmClose122B[] = {step::LegacyInit(3), step::Wait(10)};
constexpr StepList kRearm122B{.steps = kRearmSteps122B, .close = kRearmClose122B, .close_from = 0};

// The frame-memory flush: 0xE800 = 1 in place, 1 ms, stream reset, 30 ms; the release
// 0xE800 = 0 and 1 ms run on every exit once the hold was sent, so a failed reset never
// leaves the memory held. The first failure answers.
constexpr Step kFlushSteps122B[] = {step::Guarded(0xE800, 1, OnFail::kReturn), step::Wait(1),
                                {.kind = StepKind::kStreamReset, .fail = OnFail::kReturn}, step::Wait(30)};
constexpr Step kFlushClose122B[] = {step::Write(0xE800, 0, OnFail::kKeep), step::Wait(1)};
constexpr StepList kFlush122B{.steps = kFlushSteps122B, .close = kFlushClose122B, .close_from = 0};

// ---- Row ------------------------------------------------------------------------------------

// The chip id at 0xFF00 for 3000 ms; nothing follows the match and the open answers 0.
constexpr OpenForm kOpen122B{.chip_reg = 0xFF00, .limit_ms = 3000, .result = OpenResult::kZero};
constexpr VersionedTrailer kTrailer122B[] = {{0, TrailerPresetPlus20(99.0)}};

constexpr FrameRow kFrame122B{.label = "CPid122B",
                              .subsystem = 40,
                              .pids = {0x122B, 0x122C},
                              .base = SensorBase::kSonyCmos,
                              .io = IoMixin::kIoUsb,
                              .io_clock = kTicks122B,
                              .usb = UsbConstantsOf(SensorBase::kSonyCmos),
                              .chip_id = 0x1200,
                              .open = &kOpen122B,
                              .trailer = kTrailer122B,
                              .start_form = kOwnForm,
                              .stop_form = 3};

// Readout wait by level: USB 3; USB 2 at index 0 (8-bit, deep) and index 1 (8-bit, deep).
struct Wait122B {
  uint16_t usb3;
  std::array<std::array<uint16_t, 2>, 2> usb2;
};
constexpr std::array<Wait122B, 4> kWaits122B = {{{2416, {{{42600, 65534}, {6880, 15810}}}},
                                                 {928, {{{20270, 42600}, {3900, 9860}}}},
                                                 {184, {{{15810, 33670}, {2420, 6880}}}},
                                                 {0, {{{10460, 22960}, {1010, 4150}}}}}};

// The gain words by half-unity step b.
struct GainWords122B {
  uint16_t w104b, w104a, w1049, w1047;
};
GainWords122B GainWordsOf122B(int32_t b) {
  if (b >= 0 && b <= 31) return {uint16_t(0xB000 + b * 16), uint16_t(b / 4), uint16_t((b % 4) * 0x4000 + 0x019E), 0x89F1};
  if (b >= 32 && b <= 40) return {0xB1F0, 7, 0xC19E, uint16_t(b * 0x400 + 0x09F1)};
  return {0xB1F0, 7, 0xC19E, 0xA9F1};
}

}  // namespace

const FrameRow& FrameRowCPid122B() { return kFrame122B; }

// ---- Arithmetic ------------------------------------------------------------------------------

Exposure122B ExposureOf122B(uint32_t time_us, double ticks_per_us) {
  const uint64_t lines = (uint64_t(time_us) * 50 + kLineTicks122B / 2) / kLineTicks122B;
  return {.lines = uint32_t(lines), .ticks = uint32_t(SplitTicks(TicksOf(double(time_us), ticks_per_us)).value)};
}

HwList ExposureList122B(const Exposure122B& e) {
  return HwList().Fpga(0x7C00, e.lines >> 16).Fpga(0x7600, e.lines & 0xFFFF).Fpga(0xEC05, e.ticks >> 16).Fpga(
      0xEC06, e.ticks & 0xFFFF);
}

HwList GainList122B(uint32_t gain_percent, uint8_t conversion_gain) {
  const int32_t g = int32_t(GainFloor(double(std::min<uint32_t>(gain_percent, 0xFFFF))));
  const int32_t b = (3 * g / 2 - 100) / 50;
  GainWords122B w = GainWordsOf122B(b);
  if (conversion_gain == 2) w.w104b = 0xB010, w.w104a = 4, w.w1049 = 0xC19E;
  return HwList().Fpga(0x104B, w.w104b).Fpga(0x104A, w.w104a).Fpga(0x1049, w.w1049).Fpga(0x1047, w.w1047);
}

uint16_t ReadoutWait122B(uint16_t level, bool usb3, uint8_t resolution, bool deep) {
  const Wait122B& row = SpeedRowOf(kWaits122B, level);
  if (usb3) return row.usb3;
  return row.usb2[resolution != 0 ? 1 : 0][deep ? 1 : 0];
}

uint32_t ReadoutTicks122B(uint32_t height, double ticks_per_us) {
  if (!(ticks_per_us > 0)) return 0;
  return uint32_t(SplitTicks(TicksOf((double(height) + 1.0) * 28000.0 / ticks_per_us, 1.0)).value);
}

HwList WindowList122B(uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool binned) {
  const uint32_t k = binned ? 2 : 1;
  return HwList()
      .Fpga(0xA800, k * y)
      .Fpga(0xA400, k * h)
      .Fpga(0xA600, k * x)
      .Fpga(0xA200, k * w)
      .Fpga(0x8000, k * y)
      .Fpga(0x6200, k * h + 2);
}

Readout122B ReadoutOf122B(uint8_t resolution) {
  if (resolution == 0) return {kWidth122B, kHeight122B};
  return {kWidth122B / 2, kHeight122B / 2 - 1};
}

RoiRect AlignRoi122B(const RoiRect& rect, uint8_t resolution) {
  const Readout122B r = ReadoutOf122B(resolution);
  const int32_t minimum = resolution == 0 ? 32 : 16;
  const RoiGrid grid{.column_step = 16, .row_step = 2, .min_width = minimum, .min_height = minimum};
  return AlignRegion(rect, grid, int32_t(r.width), int32_t(r.height));
}

// ---- Driver ----------------------------------------------------------------------------------

CPid122B::CPid122B(const FrameRow& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CPid122B>(row, model, config, path) {
  m_device = &Port();
  m_clock_factor = kTicks122B;
  m_trigger_source = kSoftwareSourceF;
}

CPid122B::~CPid122B() = default;

uint32_t CPid122B::GetCaps() { return CUsb::GetCaps() | 0x400; }

// The version word is read at every call (the open keeps none); the read answers.
HRESULT CPid122B::ReadFpgaVersion(uint16_t* version) {
  if (version == nullptr) return E_POINTER;
  return ReadRegister(this, 0xFEFF, version);
}

uint32_t CPid122B::Source(uint8_t src) {
  switch (src) {
    case step_src::kDepth: return PlbIsHighDepth() ? 1 : 0;
    case step_src::kConversionGain: return PlbGetCG();
    case kSrcMode122B: return m_trigger_mode.load(std::memory_order_relaxed);
    default: return 0;
  }
}

HRESULT CPid122B::Body(const Step& step) {
  switch (step.id) {
    case kBodyWindow122B: {
      const Readout122B r = ReadoutOf122B(resolution());
      WriteSensorWindow(r.width, r.height, 0, 0);
      return S_OK;
    }
    case kBodyKeptSource122B: return CIoUsb::SetTriggerSource(m_trigger_source);
    case kBodySoftware122B: return CIoUsb::SetTriggerSource(kSoftwareSourceF);
    case kBodyExpoTime122B: return CallExpoProcTime();
    case kBodyEnterTail122B: return RunSteps(*this, *this, kEnterTail122B);
    case kBodyEnterInPlace122B: return RunSteps(*this, *this, kEnterInPlace122B);
    case kBodyLeaveTail122B: return RunSteps(*this, *this, kLeaveTail122B);
    case kBodyTriggerOff122B: return SetSensorTrigger(false);
    default: return E_NOTIMPL;
  }
}

// ---- Start, stop -------------------------------------------------------------------------------

HRESULT CPid122B::InitSensor() { return RunSteps(*this, *this, kStartUp122B); }

void CPid122B::ShutdownCamera() { (void)RunSteps(*this, *this, cmos_a::StopForm(m_frame.stop_form)); }

// ---- Window, packing, speed, depth, region -------------------------------------------------------

void CPid122B::WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  (void)SendPairs(WindowList122B(w, h, x, y, resolution() != 0));
  (void)SetSpeed(m_speed, true);
}

HRESULT CPid122B::WriteLinePacking(uint32_t w, uint32_t h) { return WriteLinePackingF(*this, w, h, PlbIsHighDepth()); }

// Every write is made; the first that failed is answered (a refused packing or wait is
// not reported as a speed that took).
HRESULT CPid122B::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t w = window_width(), h = window_height();
  const uint32_t r = ReadoutTicks122B(h, m_clock_factor);
  const HRESULT results[] = {
      WriteLinePacking(w, h),
      WriteRegister(this, 0x7800, ReadoutWait122B(level, Usb3(), resolution(), PlbIsHighDepth())),
      WriteRegister(this, 0xEC24, uint16_t(r >> 16)), WriteRegister(this, 0xEC25, uint16_t(r & 0xFFFF))};
  return FirstFailureF(results);
}

// The argument is not used: the depth follows the pipeline's format.
void CPid122B::SetHighBitDepth(bool /*deep*/) {
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}
void CPid122B::SetPixelFormat(uint8_t /*previous*/) { SetHighBitDepth(PlbIsHighDepth()); }

RoiRect CPid122B::AlignRoi(const RoiRect& rect) { return AlignRoi122B(rect, resolution()); }

// All zero (or off the readout): the whole readout of the resolution.
void CPid122B::WriteRoiRegisters(const RoiRect& rect) {
  const Readout122B r = ReadoutOf122B(resolution());
  const RoiRect g = RegionOrFrame(rect, r.width, r.height);
  WriteSensorWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), uint32_t(g.left), uint32_t(g.top));
}

// ---- Exposure, gain, shutter --------------------------------------------------------------------------

HRESULT CPid122B::SetExpoTimeInternal(uint32_t time) {
  return SendBulkPairs(ExposureList122B(ExposureOf122B(time, m_clock_factor)));
}

// One register at a time; only the last write answers.
HRESULT CPid122B::SetExpoGainInternal(uint16_t gain) {
  HRESULT hr = S_OK;
  const HwList words = GainList122B(gain, PlbGetCG());
  for (const HwTriple& t : words.triples()) hr = WriteRegister(this, t.reg, t.value);
  return hr;
}

HRESULT CPid122B::SetConversionGain(int32_t gain) {
  (void)WriteRegister(this, 0xAE00, uint16_t(uint8_t(gain)));
  return CallExpoProcGain();
}

HRESULT CPid122B::SetGlobalReset(int32_t on) {
  HRESULT hr = WriteRegister(this, 0x1040, on != 0 ? 0x7103 : 0x7503);
  if (FAILED(hr)) return hr;
  hr = WriteRegister(this, 0x1042, on != 0 ? 0xD9E6 : 0x29E6);
  if (FAILED(hr)) return hr;
  win::SleepMs(200);
  return WriteRegister(this, 0x8800, on != 0 ? 1 : 0);
}

HRESULT CPid122B::DdrFlush() { return RunSteps(*this, *this, kFlush122B); }

// ---- Trigger --------------------------------------------------------------------------------------------

HRESULT CPid122B::SetSensorTrigger(bool on) { return RunSteps(*this, *this, on ? kSensorTriggerOn122B : kSensorTriggerOff122B); }

void CPid122B::SetTriggerMode(uint8_t /*previous*/) { (void)RunSteps(*this, *this, kTriggerMode122B); }

HRESULT CPid122B::SoftwareTrigger(uint16_t count) {
  if (count == 0xFFFF) return RunSteps(*this, *this, kRunFree122B);
  if (count == 0) return RunSteps(*this, *this, kRearm122B);
  return CountedTriggerF(*this, *this, count);
}

}  // namespace ostrel::models::uncooled_f
