#include "models/common/chip_287a.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/family_a10.h"
#include "models/frame/roi_align.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_a {

namespace {

using step::Pair;

constexpr uint16_t kFrames287a = 0x0A00;  // 0 stops, n frames, 0xFFFF runs

// The depth words as step sources: the whole camera value, so the table rows carry 0.
constexpr uint8_t kSrcWord0C = 1;
constexpr uint8_t kSrcWord16 = 2;
constexpr uint8_t kSrcWord82 = 3;

// ---- Start tables ----
constexpr ListTriple kSetup287a[] = {{0, 0x1002, 0, kSrcWord0C}, Pair(0x1002, 0x0D28), Pair(0x1002, 0x104A),
                                     Pair(0x1002, 0x1102),       {0, 0x1002, 0, kSrcWord16}, Pair(0x1002, 0xAF0D),
                                     {0, 0x1003, 0, kSrcWord82}, Pair(0x1004, 0x1A00)};
static_assert(std::size(kSetup287a) == 8);
constexpr ListTriple kAnalog287a[] = {Pair(0x1002, 0x1B00), Pair(0x1002, 0x1C30), Pair(0x1004, 0x5400),
                                      Pair(0x1004, 0x5500), Pair(0x1004, 0x1209), Pair(0x1002, 0x36F0),
                                      Pair(0x1005, 0x0003)};
// The trigger members' analogue table: one more row after the black level's high bits.
constexpr ListTriple kAnalogTrigger287a[] = {Pair(0x1002, 0x1B00), Pair(0x1002, 0x1C30), Pair(0x1004, 0x5400),
                                             Pair(0x1004, 0x5500), Pair(0x1002, 0x22F0), Pair(0x1004, 0x1209),
                                             Pair(0x1002, 0x36F0), Pair(0x1005, 0x0003)};
static_assert(std::size(kAnalog287a) == 7 && std::size(kAnalogTrigger287a) == 8);

constexpr Step Sourced287a(uint16_t reg, uint8_t src, OnFail fail) {
  return {.kind = StepKind::kWrite, .reg = reg, .src = src, .fail = fail};
}

// Up to the sensor leaving standby and the pause after it; the depth, the clock table
// and the analogue table end the start at their first failure, the rest is not checked.
#define OSTREL_START_287A(analog)                                                       \
  step::Wait(100), Sourced287a(0x0200, step_src::kDepth, OnFail::kReturn),                  \
      step::Table(kSensorClocks287a, OnFail::kReturn), step::Table(kSetup287a, OnFail::kIgnore), \
      step::Write(0x1002, 0x0521, OnFail::kIgnore), Sourced287a(0x1002, kSrcWord0C, OnFail::kIgnore), \
      Sourced287a(0x1002, kSrcWord16, OnFail::kIgnore), step::Table(analog, OnFail::kReturn),  \
      step::Body(step_body::kWindowOfIndex, OnFail::kIgnore), step::Write(0x1002, 0x0000, OnFail::kIgnore), \
      step::Wait(25)

// Ua02, Ua03: the stream runs; the last write is answered.
constexpr Step kStart287a[] = {OSTREL_START_287A(kAnalog287a), step::Write(kFrames287a, 0),
                               step::Write(kFrames287a, 0xFFFF)};
// Ua29, Ua30: the stream runs in video mode only; in a trigger mode the first trigger
// starts it.
constexpr Step kStartTrigger287a[] = {OSTREL_START_287A(kAnalogTrigger287a),
                                      step::When(step_src::kVideo, Cond::kNonZero, 0, 1), step::Trigger(0xFFFF)};
#undef OSTREL_START_287A

// Only the standby word's result counts.
constexpr Step kStop287a[] = {step::Write(kFrames287a, 0, OnFail::kIgnore), step::Write(kFrames287a, 0, OnFail::kIgnore),
                              step::Write(0x1002, 0x0001)};
constexpr Step kStopTrigger287a[] = {{.kind = StepKind::kTrigger, .value = 0, .fail = OnFail::kIgnore},
                                     step::Write(0x1002, 0x0001)};

constexpr FrameRow FrameRow287a(std::string_view label, uint16_t pid) {
  return UncooledFrameRow(label, pid, uint16_t(pid + 1), kChipId287a, &kOpenUsb287a, kTrailerPlus4);
}

}  // namespace

const Row287a kUa02{.frame = FrameRow287a("Ua02", 0x116E)};
const Row287a kUa03{.frame = FrameRow287a("Ua03", 0x1170)};
const Row287a kUa29{.frame = FrameRow287a("Ua29", 0x117E), .trigger = true};
const Row287a kUa30{.frame = FrameRow287a("Ua30", 0x1180), .trigger = true, .table_size = true};

// ---- Arithmetic ---------------------------------------------------------------------------

uint32_t LineLength287a(uint16_t level, bool usb3, bool deep) {
  // USB 3 8-bit, USB 3 deep, USB 2 8-bit, USB 2 deep.
  constexpr uint16_t kLines[3][4] = {{984, 1584, 3144, 6288}, {492, 792, 2100, 4200}, {246, 396, 1572, 3144}};
  if (level > 2) return kInitialLine287a;
  return kLines[level][(usb3 ? 0 : 2) + (deep ? 1 : 0)];
}

ShutterTiming Exposure287a(uint32_t time_us, uint32_t line_length, uint32_t height) {
  return ShutterCountBack(time_us, kLineClock287a, line_length, (height & 0xFFFF) + 46, 15);
}

DepthWords287a DepthWordsOf287a(bool deep) {
  return deep ? DepthWords287a{0x0C01, 0x1601, 0x8204} : DepthWords287a{0x0C02, 0x1602, 0x8201};
}

HwList DepthList287a(bool deep) {
  const DepthWords287a w = DepthWordsOf287a(deep);
  HwList l;
  Hold(l, true);
  l.Fpga(0x0200, deep ? 1 : 0).Fpga(0x1002, w.w0c).Fpga(0x1002, w.w16).Fpga(0x1003, w.w82);
  l.Fpga(0x1002, w.w0c).Fpga(0x1002, w.w16);
  return Hold(l, false);
}

HwList WindowList287a(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  SensorWindow5(l, w, h, x, y);
  return l.Fpga(0xA200, w / 4).Fpga(0xA400, h).Fpga(0xA600, 2).Fpga(0xA800, 12);
}

RoiRect AlignRoi287a(const RoiRect& rect, int32_t width, int32_t height) {
  return AlignRegion(rect, {.column_step = 4, .row_step = 4, .min_width = 260, .min_height = 32}, width, height);
}

HwList BlackLevelList287a(int32_t level) {
  const uint32_t v = uint32_t(level);
  HwList l;
  Hold(l, true);
  Page(l, 4, 0x54, v & 0xFF);
  Page(l, 4, 0x55, (v >> 8) & 0x0F);
  return Hold(l, false);
}

// ---- Driver -------------------------------------------------------------------------------

CUa287a::CUa287a(const Row287a& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : UncooledModel<CUa287a>(row.frame, model, config, path), m_row(row) {}

CUa287a::~CUa287a() = default;

CUa287a::Size CUa287a::FullSize() const {
  const auto index = size_t(m_resolution_link);
  if (m_row.table_size && Cam::m_model != nullptr && index < std::size(Cam::m_model->info.res)) {
    const OstrelResolution& r = Cam::m_model->info.res[index];
    return {int32_t(r.width), int32_t(r.height)};
  }
  return {int32_t(kWidth287a), int32_t(kHeight287a)};
}

uint32_t CUa287a::Source(uint8_t src) {
  const DepthWords287a w = DepthWordsOf287a(PlbIsHighDepth());
  switch (src) {
    case step_src::kDepth: return PlbIsHighDepth() ? 1 : 0;
    case kSrcWord0C: return w.w0c;
    case kSrcWord16: return w.w16;
    case kSrcWord82: return w.w82;
    default: return 0;
  }
}

HRESULT CUa287a::Body(const Step& step) {
  if (step.id != step_body::kWindowOfIndex) return E_NOTIMPL;
  const Size full = FullSize();
  return WriteWindow(uint32_t(full.width), uint32_t(full.height), 0, 0, &m_window_result);
}

// ---- Start, stop --------------------------------------------------------------------------

// The trigger members used to answer success whatever their window and first frame
// count answered; a camera that never got its window or its stream now says so (the
// window's first failure, else the frame count's).
HRESULT CUa287a::InitSensor() {
  m_window_result = S_OK;
  const HRESULT hr = RunSteps(*this, *this, m_row.trigger ? std::span<const Step>(kStartTrigger287a)
                                                          : std::span<const Step>(kStart287a));
  if (FAILED(hr)) return hr;
  if (m_row.trigger && FAILED(m_window_result)) return m_window_result;
  return hr;
}

void CUa287a::ShutdownCamera() {
  (void)RunSteps(*this, *this, m_row.trigger ? std::span<const Step>(kStopTrigger287a)
                                             : std::span<const Step>(kStop287a));
}

HRESULT CUa287a::StartSensor() { return S_OK; }

// ---- Window, speed, depth -----------------------------------------------------------------

HRESULT CUa287a::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y, HRESULT* pairs) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_h.store(h, std::memory_order_relaxed);
  const HRESULT written = SendPairs(WindowList287a(w, h, x, y));
  if (pairs != nullptr) *pairs = written;
  // The line length and the exposure follow the new height whatever the pairs answered.
  return SetSpeed(m_speed, true);
}

HRESULT CUa287a::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = LineLength287a(level, Usb3(), PlbIsHighDepth());
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(l));
}

// The deep flag is not looked at: the pipeline has switched the format already.
void CUa287a::SetHighBitDepth(bool /*deep*/) {
  (void)bLegacyInit(0);
  (void)SendPairs(DepthList287a(PlbIsHighDepth()));
  (void)SetSpeed(m_speed, true);
  (void)ostrel::StreamReset(*this);
  (void)bLegacyInit(3);
}

// ---- Exposure, gain, black level, temperature, version -------------------------------------

HRESULT CUa287a::SetExpoTimeInternal(uint32_t time) {
  return SendPairs(ShutterList8D(Exposure287a(time, line_length(), window_height())));
}

HRESULT CUa287a::SetExpoGainInternal(uint16_t gain) { return SendPairs(GainList0404(gain)); }

HRESULT CUa287a::SetBlackLevel(int32_t level) {
  if (!m_row.trigger) return CSonyCmos::SetBlackLevel(level);
  return SendPairs(BlackLevelList287a(level));
}

HRESULT CUa287a::GetTemperature(int16_t* temperature) { return GetTemperature321E(Port(), temperature); }

HRESULT CUa287a::ReadFpgaVersion(uint16_t* version) { return cooled_a::ReadFpgaVersionNow(*this, version); }

// ---- Region -------------------------------------------------------------------------------

RoiRect CUa287a::AlignRoi(const RoiRect& rect) {
  const Size full = FullSize();
  return AlignRoi287a(rect, full.width, full.height);
}

// All zero, or a region outside the frame: the whole frame.
void CUa287a::WriteRoiRegisters(const RoiRect& rect) {
  const Size full = FullSize();
  const RoiRect r = RegionOrFrame(rect, uint32_t(full.width), uint32_t(full.height));
  (void)WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

// ---- Trigger ------------------------------------------------------------------------------

void CUa287a::SetTriggerMode(uint8_t previous) {
  if (!m_row.trigger) return CSonyCmos::SetTriggerMode(previous);
  (void)RunSteps(*this, *this, kTriggerModeSwitch);
}

// 0x0A00 = 0 first (its failure answered, the count then never written), then the count.
HRESULT CUa287a::SoftwareTrigger(uint16_t count) {
  if (!m_row.trigger) return CSonyCmos::SoftwareTrigger(count);
  NoStepHooks none;
  return TriggerFrames(*this, none, kFrames287a, count);
}

}  // namespace ostrel::models::uncooled_a
