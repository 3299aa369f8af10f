#include "models/uncooled_b/model_11c2.h"

#include <cmath>
#include <iterator>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/chip_3010_start.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "models/common/chip_183a.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_b {


namespace {

constexpr uint16_t kFrames11C2 = 0x0A00;  // 0 stops, n frames, 0xFFFF runs

// Driver sources and bodies of the step lists.
constexpr uint8_t kSrcFan11C2 = 1;  // 1 when the pipeline's fan level is not 0
constexpr uint16_t kBodyResolution11C2 = 1;  // WriteResolutionTable
constexpr uint16_t kBodySpeed11C2 = 2;       // the pipeline's speed with force
constexpr uint16_t kBodyExposure11C2 = 3;    // the exposure of 10 ms, not looked at
constexpr uint16_t kBodyWindow11C2 = 4;      // the mode's whole window at (0, 0)

// The start-up table: the sensor's first start list (the one the 0x3010 cameras write
// over I2C), here through the page ports: page 0x30 by 0x1002, 0x31 by 0x1003, 0x32 by
// 0x1004, each row as (address low byte << 8) | value; the closing pause of 20 ms.
constexpr auto MakeStartTable11C2() {
  std::array<ListTriple, kStartRows11C2> t{};
  static_assert(std::size(uncooled_a::kStartList3010) == 2 * kStartRows11C2);
  for (size_t n = 0; n < kStartRows11C2; ++n) {
    const uint16_t address = uncooled_a::kStartList3010[2 * n];
    const uint16_t value = uncooled_a::kStartList3010[2 * n + 1];
    if (address == 0xFFFF) {
      t[n] = step::Sleep(value);
    } else {
      const uint16_t port = address >> 8 == 0x31 ? 0x1003 : address >> 8 == 0x32 ? 0x1004 : 0x1002;
      t[n] = step::Pair(port, uint16_t((address & 0xFF) << 8 | value));
    }
  }
  return t;
}
constexpr auto kStartTable11C2 = MakeStartTable11C2();
static_assert(kStartTable11C2[10].value == 0x03C8 && kStartTable11C2[95].value == 0xECF0 &&
              kStartTable11C2[102].value == 0x0100 && kStartTable11C2[103].reg == 0xFFFF);

// Readout format rows ahead of the mode's group.
constexpr ListTriple kFormat11C2[] = {step::Pair(0x1002, 0x0700), step::Pair(0x1002, 0x4738), step::Pair(0x1002, 0x4630)};
// Release of the group, black level 0x50, out of standby, 25 ms.
constexpr ListTriple kRun11C2[] = {step::Pair(0x1002, 0x0100), step::Pair(0x1002, 0x0E00), step::Pair(0x1002, 0x0A50),
                                   step::Pair(0x1002, 0x0B00), step::Pair(0x1002, 0x0000), step::Sleep(25)};

constexpr Step Sourced11C2(uint16_t reg, uint8_t src, OnFail fail) {
  return {.kind = StepKind::kWrite, .reg = reg, .src = src, .fail = fail};
}
constexpr Step Trigger11C2(uint16_t count, OnFail fail) { return {.kind = StepKind::kTrigger, .value = count, .fail = fail}; }

// Standby, the table, the group hold and the sample path (neither looked at).
#define OSTREL_HEAD_11C2                                                                           \
  step::Write(0x1002, 0x0301, OnFail::kIgnore), step::Wait(100),                                   \
      step::Table(kStartTable11C2, OnFail::kReturn), step::Write(0x1002, 0x0101, OnFail::kIgnore), \
      Sourced11C2(0x0200, step_src::kDepth, OnFail::kIgnore)
// The first run of 600 ms, streaming again in video mode only, then the fan word.
#define OSTREL_TAIL_11C2(fail)                                                                               \
  step::Table(kRun11C2, OnFail::kReturn), step::Body(kBodyExposure11C2, OnFail::kIgnore),                    \
      Trigger11C2(0xFFFF, fail), step::Wait(600), Trigger11C2(0, fail), step::When(step_src::kVideo, Cond::kNonZero, 0, 1), \
      Trigger11C2(0xFFFF, fail), Sourced11C2(0x0C00, kSrcFan11C2, OnFail::kKeep)

constexpr Step kStart11C2[] = {OSTREL_HEAD_11C2,
                               step::Table(kFormat11C2, OnFail::kReturn),
                               step::Body(kBodyResolution11C2, OnFail::kIgnore),
                               step::Body(kBodySpeed11C2, OnFail::kIgnore),
                               OSTREL_TAIL_11C2(OnFail::kReturn)};
constexpr Step kStartE317[] = {OSTREL_HEAD_11C2,
                               step::Table(kFormatE317, OnFail::kReturn),
                               step::When(step_src::kResolution, Cond::kNotEqual, 1, 1),
                               step::Table(kMode0E317, OnFail::kIgnore),
                               step::When(step_src::kResolution, Cond::kEqual, 1, 1),
                               step::Table(kMode1E317, OnFail::kIgnore),
                               step::Body(kBodySpeed11C2, OnFail::kIgnore),
                               OSTREL_TAIL_11C2(OnFail::kIgnore)};
#undef OSTREL_HEAD_11C2
#undef OSTREL_TAIL_11C2

// 11C2's readout rows; a refused row ends them (kEnd), the window answers nothing.
constexpr Step kResolution0_11C2[] = {step::Write(0x2000, 0, OnFail::kEnd),
                                      step::Body(kBodyWindow11C2, OnFail::kIgnore),
                                      step::Wait(10),
                                      step::When(step_src::kDepth, Cond::kZero, 0, 3),
                                      step::Write(0x0200, 0, OnFail::kEnd),
                                      step::Write(0x1002, 0x4460, OnFail::kEnd),
                                      step::Write(0x1002, 0x0500, OnFail::kEnd),
                                      step::When(step_src::kDepth, Cond::kNonZero, 0, 3),
                                      step::Write(0x0200, 1, OnFail::kEnd),
                                      step::Write(0x1002, 0x4461, OnFail::kEnd),
                                      step::Write(0x1002, 0x0501, OnFail::kEnd),
                                      step::Write(0x1002, 0x0600, OnFail::kEnd),
                                      step::Write(0x4000, 0, OnFail::kEnd),
                                      step::Write(0x5000, 1320, OnFail::kEnd)};
constexpr Step kResolution1_11C2[] = {step::Body(kBodyWindow11C2, OnFail::kIgnore),
                                      step::Write(0x2000, 1, OnFail::kEnd),
                                      step::Wait(10),
                                      step::Write(0x1002, 0x4461, OnFail::kEnd),
                                      step::Write(0x1002, 0x0510, OnFail::kEnd),
                                      Sourced11C2(0x0200, step_src::kDepth, OnFail::kEnd),
                                      step::Write(0x1002, 0x0622, OnFail::kEnd),
                                      step::Write(0x4000, 0, OnFail::kEnd),
                                      step::Write(0x5000, 660, OnFail::kEnd)};

// The stop: the frame count off, the fan off, standby, 100 ms; nothing answered.
constexpr Step kStop11C2[] = {Trigger11C2(0, OnFail::kIgnore), step::Write(0x0C00, 0, OnFail::kIgnore),
                              step::Write(0x1002, 0x0301, OnFail::kIgnore), step::Wait(100)};

}  // namespace

const LineTable11C2 kLines11C2 = {{{400, 800, 800, 3200, 6400, 1680, 3360},
                                   {300, 600, 600, 2400, 4800, 1260, 2520},
                                   {200, 400, 400, 1600, 3200, 840, 1680}}};
const LineTable11C2 kLinesE317 = {{{4500, 5250, 5400, 9500, 19000, 7750, 15000},
                                   {3750, 4500, 4500, 8500, 17000, 5250, 10500},
                                   {3120, 3750, 3600, 7500, 15000, 3750, 7500}}};

const Row11C2 kCModel11C2{.frame = onboard_isp::CModelFrameRow("CModel11C2"),
                          .clock = kClock11C2,
                          .lines = &kLines11C2,
                          .region = true,
                          .start = kStart11C2};
const Row11C2 kCModelE317{.frame = onboard_isp::CModelFrameRow("CModelE317"),
                          .clock = kClockE317,
                          .lines = &kLinesE317,
                          .halves_binned_line = true,
                          .start = kStartE317};

std::span<const ListTriple> StartTable11C2() { return kStartTable11C2; }

// ---- Arithmetic ---------------------------------------------------------------------------

uint32_t BaseFrame11C2(uint8_t mode) { return mode == 1 ? 660 : 1320; }

uncooled_a::ShutterTiming Exposure11C2(uint32_t time_us, double clock, uint32_t line_length, uint8_t mode) {
  uncooled_a::ShutterTiming out;
  const uint32_t lines = uncooled_a::RoundedLines(time_us, clock, line_length);
  out.lines = lines == 0 ? 1 : lines;
  const uint32_t base = BaseFrame11C2(mode);
  if (out.lines < base) {
    out.frame = base;
    out.shutter = base - out.lines - 1;
  } else {
    out.frame = out.lines == 0xFFFFFFFFu ? out.lines : out.lines + 1;
    out.shutter = 0;
  }
  return out;
}

HwList ExposureList11C2(const uncooled_a::ShutterTiming& timing) {
  const uint32_t s = timing.shutter, v = timing.frame;
  HwList l;
  uncooled_a::Page(l, 2, 0x01, 1);
  uncooled_a::Page(l, 2, 0x20, s & 0xFF);
  uncooled_a::Page(l, 2, 0x21, (s >> 8) & 0xFF);
  uncooled_a::Page(l, 2, 0x22, (s >> 16) & 0x01);
  l.Fpga(0x4000, v >> 16).Fpga(0x5000, v & 0xFFFF);
  return uncooled_a::Page(l, 2, 0x01, 0);
}

HwList BlackLevelList11C2(int32_t level, bool deep) {
  const uint32_t v = deep ? uint32_t(level) : uint32_t(level) * 16;
  HwList l;
  uncooled_a::Page(l, 2, 0x01, 1);
  uncooled_a::Page(l, 2, 0x0A, v & 0xFF);
  uncooled_a::Page(l, 2, 0x0B, (v >> 8) & 0x01);
  return uncooled_a::Page(l, 2, 0x01, 0);
}

uint32_t LineLength11C2(const LineTable11C2& table, uint16_t level, bool usb3, uint8_t mode, bool deep) {
  if (level > 2) return kOtherSpeedLine11C2;
  const size_t column = usb3 ? (mode == 1 ? 2 : deep ? 1 : 0) : (mode == 1 ? (deep ? 6 : 5) : (deep ? 4 : 3));
  return table[level][column];
}

HwList WindowList11C2(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t mode) {
  HwList l;
  return l.Fpga(0xA200, w >> 2)
      .Fpga(0xA400, h)
      .Fpga(0xA600, (x >> 2) + (mode == 1 ? 2 : 4))
      .Fpga(0xA800, y + (mode == 1 ? 15 : 29));
}

uint32_t ModeWidth11C2(uint8_t mode) { return mode == 1 ? 960 : 1920; }
uint32_t ModeHeight11C2(uint8_t mode) { return mode == 1 ? 600 : 1200; }

RoiRect AlignRoi11C2(const RoiRect& rect, uint8_t mode) {
  return AlignRegion(rect, {.column_step = 8, .row_step = 2, .min_width = 208, .min_height = 64},
                     int32_t(ModeWidth11C2(mode)), int32_t(ModeHeight11C2(mode)));
}

// ---- Driver -------------------------------------------------------------------------------

CModel11C2::CModel11C2(const Row11C2& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CModel11C2>(row.frame, model, config, path), m_row(row) {}

CModel11C2::~CModel11C2() = default;

uint32_t CModel11C2::Source(uint8_t src) {
  switch (src) {
    case step_src::kDepth: return PlbIsHighDepth() ? 1 : 0;
    case kSrcFan11C2: return m_fan_speed != 0 ? 1 : 0;
    default: return 0;
  }
}

HRESULT CModel11C2::Body(const Step& step) {
  switch (step.id) {
    case kBodyResolution11C2: WriteResolutionTable(); return S_OK;
    case kBodySpeed11C2: return SetSpeed(m_speed, true);
    case kBodyExposure11C2:
      return SendPairs(ExposureList11C2(Exposure11C2(10000, m_row.clock, line_length(), mode())));
    case kBodyWindow11C2: return WriteWindow(ModeWidth11C2(mode()), ModeHeight11C2(mode()), 0, 0);
    default: return E_NOTIMPL;
  }
}

// ---- Start, stop --------------------------------------------------------------------------

HRESULT CModel11C2::InitSensor() { return RunSteps(*this, *this, m_row.start); }

void CModel11C2::ShutdownCamera() { (void)RunSteps(*this, *this, kStop11C2); }

HRESULT CModel11C2::StartSensor() { return S_OK; }

void CModel11C2::WriteResolutionTable() {
  (void)RunSteps(*this, *this, mode() == 1 ? std::span<const Step>(kResolution1_11C2)
                                           : std::span<const Step>(kResolution0_11C2));
}

// ---- Window, speed, depth -----------------------------------------------------------------

HRESULT CModel11C2::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  m_window_x.store(x, std::memory_order_relaxed);
  m_window_y.store(y, std::memory_order_relaxed);
  const HwList words = WindowList11C2(w, h, x, y, mode());
  for (const HwTriple& t : words.triples()) (void)WriteRegister(this, t.reg, t.value);
  return SetSpeed(m_speed, true);
}

// E317 keeps the whole value for the exposure and gives the FPGA half of it in mode 1.
HRESULT CModel11C2::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = LineLength11C2(*m_row.lines, level, Usb3(), mode(), PlbIsHighDepth());
  m_line_length.store(l, std::memory_order_relaxed);
  const uint32_t written = m_row.halves_binned_line && mode() == 1 ? l >> 1 : l;
  return WriteRegister(this, 0x8000, uint16_t(written));
}

void CModel11C2::SetHighBitDepth(bool deep) {
  (void)SetSampleDepth(this, 0, deep ? 1 : 0);
  if (m_row.region && mode() == 0) {
    (void)WriteRegister(this, 0x1002, deep ? 0x4461 : 0x4460);
    (void)WriteRegister(this, 0x1002, deep ? 0x0501 : 0x0500);
  }
  (void)SetSpeed(m_speed, true);
}

// ---- Exposure, gain, black level, fan -----------------------------------------------------

HRESULT CModel11C2::SetExpoTimeInternal(uint32_t time) {
  return SendPairs(ExposureList11C2(Exposure11C2(time, m_row.clock, line_length(), mode())));
}

HRESULT CModel11C2::SetExpoGainInternal(uint16_t gain) {
  // At most trunc(66.67 x log10(655.35)) = 187: the code never reaches the next address.
  return WriteRegister(this, 0x1002, uint16_t(0x1400 + GainCodeOf(kThirdDbGain, gain)));
}

HRESULT CModel11C2::SetBlackLevel(int32_t level) { return SendPairs(BlackLevelList11C2(level, PlbIsHighDepth())); }

HRESULT CModel11C2::SetFanSpeed(int32_t speed) { return uncooled_a::SetFanSpeed0C00(*this, speed); }

// ---- Region -------------------------------------------------------------------------------

// E317 has no region of interest: the sensor base's answers.
RoiRect CModel11C2::AlignRoi(const RoiRect& rect) {
  if (!m_row.region) return CSonyCmos::AlignRoi(rect);
  return AlignRoi11C2(rect, mode());
}

// All zero, or a region outside the mode's frame: the whole frame.
void CModel11C2::WriteRoiRegisters(const RoiRect& rect) {
  if (!m_row.region) return;
  const RoiRect r = RegionOrFrame(rect, ModeWidth11C2(mode()), ModeHeight11C2(mode()));
  (void)WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

// ---- Trigger ------------------------------------------------------------------------------

void CModel11C2::SetTriggerMode(uint8_t /*previous*/) { (void)RunSteps(*this, *this, uncooled_a::kTriggerModeSwitch); }

// 0x0A00 = 0 first (its failure answered, the count then never written), then the count.
HRESULT CModel11C2::SoftwareTrigger(uint16_t count) {
  NoStepHooks none;
  return TriggerFrames(*this, none, kFrames11C2, count);
}

}  // namespace ostrel::models::uncooled_b
