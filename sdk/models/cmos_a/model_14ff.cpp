#include "models/cmos_a/model_14ff.h"
#include "models/common/frame_row_named.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "base/usb/vendor_request.h"
#include "models/cmos_a/frame_count_trigger.h"
#include "models/common/cmos_fpga_map.h"
#include "models/common/cmos_frame_rows.h"
#include "models/common/stop_still_forms.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "win/clock.h"

namespace ostrel::models::cmos_a {

namespace {

// The sensor's clock per microsecond: lines are counted in 27 MHz clocks.
constexpr uint32_t kClock14FF = 27;
// Short exposures keep the frame at the window plus 45 lines; the shutter counts from it.
constexpr uint32_t kShortLimit14FF = 38;
constexpr uint32_t kShutterBase14FF = 44;
constexpr uint32_t kFramePad14FF = 45;
constexpr uint32_t kLongPad14FF = 8;
constexpr uint16_t kLineLengths14FF[] = {2600, 1950, 1340, 3400};  // level 0, 1, 2, 3 and above
constexpr uint16_t kBridge14FF = 0x1002;  // the sensor's main register group
constexpr uint16_t kHold14FF = 0x0101;    // sensor register 0x01 = 1 holds the timing group
constexpr uint16_t kRelease14FF = 0x0100;
constexpr uint16_t kOutput14FF = 0x0A00;
constexpr uint16_t kRun14FF = 0xFFFF;
constexpr uint16_t kLed14FF = 0xC000;

// ---- Start-up tables --------------------------------------------------------------------

// The base table: the sensor's clock set-up (camera 132A's second start table), three
// timing rows, placeholder analogue trims and the three closing rows of bridge group
// 0x1005. The placeholders are of the group-1 kind: they write group 0x1005 registers
// 0x60-0x82, which no other write of this driver touches (its own writes are group
// 0x1002's 0x00, 0x01, 0x03, 0x05, 0x07, 0x09-0x14, 0x20-0x22, 0x3C-0x46 and 0x5C-0x5F,
// group 0x1003's 0x29, 0x5E, 0x64, 0x7C and 0xEC, group 0x1006's 0x80 and group 0x1005's
// 0xB0-0xB3). The simulator takes any value; replace them with the sensor maker's values
// when a real camera is at hand.
constexpr size_t kBaseRows14FF = 49;
constexpr size_t kTrimRows14FF = 35;
constexpr auto kBase14FF = [] {
  std::array<uint16_t, 2 * kBaseRows14FF> t{};
  size_t n = 0;
  const auto row = [&](uint16_t reg, uint16_t value) {
    t[n++] = reg;
    t[n++] = value;
  };
  row(0x1002, 0x5C18), row(0x1002, 0x5D00), row(0x1002, 0x5E20), row(0x1002, 0x5F01);
  row(0x1003, 0x5E1A), row(0x1003, 0x641A), row(0x1006, 0x8049), row(0xFFFF, 10);
  row(0x1002, 0x0F00), row(0x1002, 0x1021), row(0x1002, 0x1264);
  for (uint16_t i = 0; i < kTrimRows14FF; ++i) row(0x1005, uint16_t((0x60 + i) << 8 | ((0x11 * (i + 1)) & 0xFF)));
  row(0x1005, 0xB050), row(0x1005, 0xB21A), row(0x1005, 0xB304);
  if (n != t.size()) throw "base table miscounted";
  return t;
}();

constexpr uint16_t kSecond14FF[] = {0x1002, 0x0501, 0x1002, 0x0EF0, 0x1003, 0x2900, 0x1003, 0x7C00, 0x1003, 0xEC0E,
                                    0x1002, 0x46E1, 0x1002, 0x0740, 0x1002, 0x0912, 0x1002, 0x1264, 0x1002, 0x1300};
static_assert(std::size(kSecond14FF) == 2 * 10);

// A table as steps: each row by bWriteFPGA, the first failing one ending the start-up
// with its result; register 0xFFFF waits.
template <size_t kWords>
constexpr std::array<Step, kWords / 2> RowSteps(const std::array<uint16_t, kWords>& words) {
  std::array<Step, kWords / 2> s{};
  for (size_t i = 0; i < kWords / 2; ++i) {
    const uint16_t reg = words[2 * i], value = words[2 * i + 1];
    s[i] = reg == 0xFFFF ? step::Wait(value) : step::Fpga(reg, value);
    s[i].fail = OnFail::kReturn;
  }
  return s;
}
constexpr auto kBaseSteps14FF = RowSteps(kBase14FF);
constexpr auto kSecondSteps14FF = RowSteps(std::to_array(kSecond14FF));

// Bodies and sources the start-up and trigger lists call.
constexpr uint16_t kBodyDepth14FF = 1;       // request 0x22: value 1, index 1 for deep samples
constexpr uint16_t kBodyFullWindow14FF = 2;  // ProgramWindow(1920, 1080, 0, 0)
constexpr uint16_t kBodyTenMs14FF = 3;       // a 10 ms exposure

constexpr Step Ignoring14FF(Step s) {
  s.fail = OnFail::kIgnore;
  return s;
}

// The start-up: depth, standby, the two tables (a failing row ends it), conversion gain,
// the full window, standby off and a flush, a 10 ms exposure, 600 ms of frames, the
// frames stopped and flushed, and continuous output again in video mode only. Apart from
// the tables' rows nothing it writes decides its result, which is 0.
constexpr auto kStartHead14FF = std::to_array<Step>({Ignoring14FF(step::Body(kBodyDepth14FF)), step::Fpga(kBridge14FF, 0x0301),
                                                     step::Wait(10)});
constexpr auto kStartMiddle14FF = std::to_array<Step>({step::Fpga(kBridge14FF, 0x0001)});
constexpr auto kStartTail14FF = std::to_array<Step>(
    {step::When(step_src::kConversionGain, Cond::kNonZero, 0, 1), step::Fpga(kBridge14FF, 0x0912),
     step::When(step_src::kConversionGain, Cond::kZero, 0, 1), step::Fpga(kBridge14FF, 0x0902),
     Ignoring14FF(step::Body(kBodyFullWindow14FF)), step::Fpga(kBridge14FF, 0x0000), step::Wait(30), step::DdrFlush(),
     Ignoring14FF(step::Body(kBodyTenMs14FF)), step::Fpga(kOutput14FF, kRun14FF), step::Wait(600), step::Trigger(0),
     step::When(step_src::kVideo, Cond::kNonZero, 0, 1), step::Fpga(kOutput14FF, kRun14FF), step::Result0()});
constexpr auto kStart14FF = [] {
  std::array<Step, kStartHead14FF.size() + kBaseSteps14FF.size() + kStartMiddle14FF.size() + kSecondSteps14FF.size() +
                       kStartTail14FF.size()>
      s{};
  size_t n = 0;
  for (const Step& x : kStartHead14FF) s[n++] = x;
  for (const Step& x : kBaseSteps14FF) s[n++] = x;
  for (const Step& x : kStartMiddle14FF) s[n++] = x;
  for (const Step& x : kSecondSteps14FF) s[n++] = x;
  for (const Step& x : kStartTail14FF) s[n++] = x;
  return s;
}();

// The standard read with the trailer length the request carries (the pipeline's).
constexpr VersionedTrailer kAsGiven14FF[] = {{0, {.length = 0, .decodes = false, .stored = false, .preset = true}}};

}  // namespace

// ---- Arithmetic ----------------------------------------------------------------------

Exposure14FF Exposure14FFOf(uint32_t time_us, uint32_t line_length, uint32_t height) {
  Exposure14FF e;
  e.lines = LinesByInteger(time_us, kClock14FF, line_length);
  if (uint64_t(e.lines) < uint64_t(height) + kShortLimit14FF) {
    e.shutter = height + kShutterBase14FF - e.lines;
    e.frame = height + kFramePad14FF;
  } else {
    // Past 32 bits the frame would wrap to a short one: it stays at the longest.
    e.frame = e.lines >= 0xFFFFFFFFu - kLongPad14FF + 1 ? 0xFFFFFFFFu : e.lines + kLongPad14FF;
    e.shutter = 7;
  }
  const uint32_t s = e.shutter, d = e.frame;
  e.words = {kBridge14FF, kHold14FF,
             kBridge14FF, uint16_t(0x2000 | (s & 0xFF)),
             kBridge14FF, uint16_t(0x2100 | ((s >> 8) & 0xFF)),
             kBridge14FF, uint16_t(0x2200 | ((s >> 16) & 1)),
             0x4000,      uint16_t(d >> 16),
             0x5000,      uint16_t(d & 0xFFFF),
             kBridge14FF, kRelease14FF};
  return e;
}

uint16_t GainWord14FF(uint16_t percent) { return uint16_t((GainSteps(percent, kSteps03dB) + 0x1400) & 0xFFFF); }

uint16_t LineLength14FF(uint16_t level, bool deep) {
  const uint16_t l = kLineLengths14FF[std::min<size_t>(level, std::size(kLineLengths14FF) - 1)];
  return deep ? uint16_t(l * 2) : l;
}

FpgaWords<4> FrameSize14FF(uint32_t width, uint32_t height, bool realtime) {
  const uint32_t p = (width >> 2) * height;
  return {0xB600, uint16_t(realtime ? 0 : 1), 0x5A00, uint16_t(p & 0x1F), 0x5C00, uint16_t((p >> 5) & 0xFFFF),
          0x5E00, uint16_t(p >> 21)};
}

FpgaWords<4> BlackLevel14FF(uint32_t level, bool deep) {
  const uint16_t v = deep ? uint16_t(level) : uint16_t(level << 4);
  return {kBridge14FF, kHold14FF, kBridge14FF, uint16_t(0x0A00 | (v & 0xFF)), kBridge14FF,
          uint16_t(0x0B00 | ((v >> 8) & 1)), kBridge14FF, kRelease14FF};
}

FpgaWords<12> Window14FF(uint16_t width, uint16_t height, uint16_t x, uint16_t y) {
  const uint16_t ys = uint16_t(y + 8), xs = uint16_t(x + 12);
  return {kBridge14FF, uint16_t(0x3C00 | (ys & 0xFF)),       kBridge14FF, uint16_t(0x3D00 | ((ys >> 8) & 7)),
          kBridge14FF, uint16_t(0x3E00 | (height & 0xFF)),   kBridge14FF, uint16_t(0x3F00 | ((height >> 8) & 7)),
          kBridge14FF, uint16_t(0x4000 | (xs & 0xFF)),       kBridge14FF, uint16_t(0x4100 | ((xs >> 8) & 7)),
          kBridge14FF, uint16_t(0x4200 | (width & 0xFF)),    kBridge14FF, uint16_t(0x4300 | ((width >> 8) & 7)),
          0xA200,      uint16_t(width >> 2),                 0xA400,      height,
          0xA600,      1,                                    0xA800,      13};
}

bool GuideRequest14FFOf(uint32_t direction, uint32_t duration_ms, GuideRequest14FF& out) {
  if (direction > 4 || (direction < 4 && duration_ms == 0)) return false;
  // Counted in half milliseconds: past the 16-bit step count the pulse would wrap to a
  // short one, so it is refused.
  const uint64_t halves = uint64_t(duration_ms) * 2;
  if (halves / 30 > 0xFFFF) return false;
  out = {uint8_t(0x82 + direction), uint16_t(halves / 30), uint16_t(halves % 30)};
  return true;
}

RoiRect AlignRoi14FF(const RoiRect& in) {
  const RoiRect r{std::max(in.left, 0), std::max(in.top, 0), std::max(in.right, 0), std::max(in.bottom, 0)};
  return AlignRegion(r, {.column_step = 16, .row_step = 16, .min_width = 368, .min_height = 304},
                     int32_t(kWidth14FF), int32_t(kHeight14FF));
}

std::span<const uint16_t> BaseTable14FF() { return kBase14FF; }
std::span<const uint16_t> SecondTable14FF() { return kSecond14FF; }

// ---- Rows ----------------------------------------------------------------------------

namespace {
constexpr OpenTailStep kVersion14FF[] = {{.op = OpenTailOp::kVersionFpga, .reg = 0xFEFF}};
}  // namespace

// Every 50 ms, at most 30 reads or 2 s; the private flag takes any answer.
const OpenForm kOpen14FF{.legacy_init = false,
                         .source = ChipSource::kFpgaIdentity,
                         .chip_reg = 0xFFFF,
                         .first_wait_ms = 50,
                         .interval_ms = 50,
                         .limit_ms = 2000,
                         .max_tries = 30,
                         .tail = kVersion14FF,
                         .result = OpenResult::kLastRead};

namespace {
constexpr Row14FF kRow14FF{.label = "CModel14FF"};
constexpr Row14FF kRow1500{.label = "CModel1500"};
}  // namespace

const Row14FF& RowCModel14FF() { return kRow14FF; }
const Row14FF& RowCModel1500() { return kRow1500; }

// ---- Driver --------------------------------------------------------------------------

CModel14FF::CModel14FF(const Row14FF& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CCmos(&m_resolution_link, FrameRowNamed(row.label).usb.endpoint, model, config, path,
            FrameRowNamed(row.label).usb.transfer_blocks, FrameRowNamed(row.label).usb.framing),
      PlUsb<CModel14FF>(model, config),
      m_frame(FrameRowNamed(row.label)) {
  PlBase::m_sensor = this;
}

CModel14FF::~CModel14FF() = default;

HRESULT CModel14FF::OpenDevice() {
  OpenOutcome out;
  const HRESULT hr = RunOpen(*this, kOpen14FF, kFpgaId14FF, out);
  if (SUCCEEDED(hr)) m_version = out.version;
  return hr;
}

FrameReadPlan CModel14FF::FrameRead() {
  FrameReadPlan plan = TrailerPlan(kAsGiven14FF, 0);
  plan.wait_ms = FrameWaitLimitMs(m_trigger_mode.load(std::memory_order_relaxed) != 0, m_expo_max);
  plan.capacity = Cam::m_model->framesize;
  plan.rotate12 = true;
  return plan;
}

uint32_t CModel14FF::GetCaps() { return CUsb::GetCaps() | (m_version >= kTailLightVersion14FF ? 0x10u : 0u); }

// ---- Start, stop ---------------------------------------------------------------------

HRESULT CModel14FF::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  return InitSensor();
}

HRESULT CModel14FF::StopCamera() {
  (void)RunSteps(*this, *this, StopForm(m_frame.stop_form));
  return S_OK;
}

HRESULT CModel14FF::InitSensor() { return RunSteps(*this, *this, std::span<const Step>(kStart14FF)); }

uint32_t CModel14FF::Source(uint8_t src) {
  if (src == step_src::kConversionGain) return PlbGetCG();
  return 0;
}

HRESULT CModel14FF::Body(const Step& step) {
  switch (step.id) {
    case kBodyDepth14FF: return DepthRequest(1, PlbIsHighDepth() ? 1 : 0);
    case kBodyFullWindow14FF: return ProgramWindow(uint16_t(kWidth14FF), uint16_t(kHeight14FF), 0, 0);
    case kBodyTenMs14FF: return SetExpoTimeInternal(10000);
    default: return E_NOTIMPL;
  }
}

HRESULT CModel14FF::DepthRequest(uint16_t value, uint16_t index) {
  return VenReq({0, 0x22, value, index}, nullptr, 0, nullptr, true);
}

// ---- Settings ------------------------------------------------------------------------

HRESULT CModel14FF::SetExpoTimeInternal(uint32_t time) {
  const Exposure14FF e = Exposure14FFOf(time, line_length(), window_height());
  return WriteHeldFpgaList(*this, e.words);
}

HRESULT CModel14FF::SetExpoGainInternal(uint16_t gain) { return bWriteFPGA(this, kBridge14FF, GainWord14FF(gain)); }

HRESULT CModel14FF::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const FpgaWords<4> size =
      FrameSize14FF(window_width(), window_height(), m_realtime.load(std::memory_order_relaxed) != 0);
  (void)bWriteFPGAList(this, size.data(), uint32_t(size.size()));
  const uint16_t l = LineLength14FF(level, PlbIsHighDepth());
  m_line_length.store(l, std::memory_order_relaxed);
  return bWriteFPGA(this, 0x8000, l);
}

void CModel14FF::SetHighBitDepth(bool deep) {
  (void)DepthRequest(0, deep ? 0 : 1);
  win::SleepMs(10);
  (void)DepthRequest(1, deep ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

HRESULT CModel14FF::SoftwareTrigger(uint16_t count) {
  return RunFrameCount(*this, count);
}

void CModel14FF::SetTriggerMode(uint8_t /*previous*/) { RunFrameCountModeSwitch(*this); }

HRESULT CModel14FF::SetConversionGain(int32_t /*mode*/) {
  return bWriteFPGA(this, kBridge14FF, PlbGetCG() != 0 ? 0x0912 : 0x0902);
}

HRESULT CModel14FF::SetBlackLevel(int32_t level) {
  const FpgaWords<4> words = BlackLevel14FF(uint32_t(level), PlbIsHighDepth());
  return WriteHeldFpgaList(*this, words);
}

HRESULT CModel14FF::DdrFlush() { return CmosDdrFlush(*this); }

HRESULT CModel14FF::SetRealtime(uint8_t mode) {
  m_realtime.store(mode, std::memory_order_relaxed);
  return bWriteFPGA(this, 0xB600, mode == 0 ? 1 : 0);
}

HRESULT CModel14FF::St4PlusGuide(uint32_t direction, uint32_t duration) {
  GuideRequest14FF g;
  if (!GuideRequest14FFOf(direction, duration, g)) return E_INVALIDARG;
  return VenReq({0, g.request, g.value, g.index}, nullptr, 0, nullptr, true);
}

// Blinking (state 2) is not supported; 1 lights the LED, anything else puts it out.
HRESULT CModel14FF::Led(int32_t state) {
  if (state == 2) return E_NOTIMPL;
  return bWriteFPGA(this, kLed14FF, state == 1 ? 1 : 0);
}

HRESULT CModel14FF::SetLedState(uint8_t /*index*/, uint16_t state, uint16_t /*period*/) { return Led(state); }

HRESULT CModel14FF::SetTaillight(int32_t on) { return Led(on); }

HRESULT CModel14FF::ReadFpgaVersion(uint16_t* version) {
  *version = m_version;
  return S_OK;
}

RoiRect CModel14FF::AlignRoi(const RoiRect& rect) { return AlignRoi14FF(rect); }

void CModel14FF::WriteRoiRegisters(const RoiRect& rect) {
  RoiRect r = rect;
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) {
    r = {0, 0, int32_t(kWidth14FF), int32_t(kHeight14FF)};
  }
  (void)ProgramWindow(uint16_t(r.right - r.left), uint16_t(r.bottom - r.top), uint16_t(r.left), uint16_t(r.top));
}

HRESULT CModel14FF::ProgramWindow(uint16_t width, uint16_t height, uint16_t x, uint16_t y) {
  m_width.store(width, std::memory_order_relaxed);
  m_height.store(height, std::memory_order_relaxed);
  const FpgaWords<12> words = Window14FF(width, height, x, y);
  (void)bWriteFPGAList(this, words.data(), uint32_t(words.size()));
  (void)SetSpeed(m_speed, true);
  return DdrFlush();
}

}  // namespace ostrel::models::cmos_a
