#include "models/common/model_14d0.h"

#include <algorithm>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"

namespace ostrel::models::uncooled_b {

namespace {

constexpr HwTriple S(uint16_t reg, uint16_t value) { return {kTargetSensor2210, reg, value}; }

// Every start table opens with the sensor's reset and stream stop and the two clock
// rows, and ends with the link rows. The rows between are placeholders (FrameMemoryTable)
// to be replaced by the sensor maker's settings, in the 0x33xx-0x35xx bank no body
// writes; each table has its own seed, so a trace tells which one went out.
constexpr HwTriple kStartHead2210[] = {S(0x0103, 1), S(0x0100, 0), S(0x36E9, 0x80), S(0x36F9, 0x80)};
constexpr HwTriple kStartTail2210[] = {S(0x4827, 0x42), S(0x4818, 0), S(0x4819, 0x80)};
template <size_t N>
constexpr std::array<HwTriple, N> StartTable2210(uint16_t seed) {
  return FrameMemoryTable<N>(kStartHead2210, kStartTail2210,
                             {.target = kTargetSensor2210, .first = 0x3300, .seed = seed});
}
constexpr auto kStart14D0Full8 = StartTable2210<293>(11);
constexpr auto kStart14D0FullDeep = StartTable2210<293>(23);
constexpr auto kStart14D0Binned8 = StartTable2210<290>(41);
constexpr auto kStart14D0BinnedDeep = StartTable2210<290>(53);
constexpr auto kStart14ABFast = StartTable2210<337>(67);
constexpr auto kStart14ABFull = StartTable2210<293>(79);
constexpr auto kStart14ABBinned = StartTable2210<290>(97);

// The 0x0160 sensor's regions: 16 x 4 steps, at least 256 x 32 at both indexes.
constexpr RoiGrid kGrid2210{.column_step = 16, .row_step = 4, .min_width = 256, .min_height = 32};

FrameMemory2210Row Row2210(std::string_view label, HwList (*window)(uint8_t, uint32_t, uint32_t, uint32_t, uint32_t),
                           Timing2210 (*timing)(const Mode2210&), LineTime2210 line_time, uint16_t black_high_mask,
                           std::span<const HwTriple> (*start_table)(const Mode2210&)) {
  FrameMemory2210Row r;
  static_cast<FrameMemoryRow&>(r) = {.frame = onboard_isp::CModelFrameRow(label),
                                     .sizes = {{{1920, 1080}, {960, 540}}},
                                     .initial_line = 500,
                                     .initial_window_h = 1080,
                                     .window = window,
                                     .full_grid = kGrid2210,
                                     .binned_grid = kGrid2210};
  r.timing = timing;
  r.line_time = line_time;
  r.black_high_mask = black_high_mask;
  r.start_table = start_table;
  return r;
}

// Driver-only step bodies.
constexpr uint16_t kBodySpeedForced = 1;

constexpr Step Ignored(Step s) {
  s.fail = OnFail::kIgnore;
  return s;
}

// The sensor started again. The legacy stop holds the stream; from there the flush,
// 50 ms and the legacy start run on every exit. Only the second stop write and the
// start-up are answered.
constexpr Step kRestartSteps[] = {
    Ignored(step::LegacyInit(0)),
    Ignored(step::Write(fm_reg::kFrameCount, 0)),
    step::Wait(10),
    {.kind = StepKind::kWrite, .reg = fm_reg::kDepth, .src = step_src::kDepth, .fail = OnFail::kIgnore},
    step::Write(fm_reg::kFrameCount, 0, OnFail::kReturn),
    step::Body(step_body::kStartup, OnFail::kReturn),
    Ignored(step::Body(kBodySpeedForced)),
    step::When(step_src::kTrigger, Cond::kNonZero, 0, 3),
    Ignored(step::Write(fm_reg::kStreamReady, 1)),
    Ignored(step::DdrFlush()),
    Ignored(step::Write(0xEC00, 1)),
    step::When(step_src::kVideo, Cond::kNonZero, 0, 4),
    Ignored(step::Write(0xEC00, 0)),
    Ignored(step::Write(fm_reg::kStreamReady, 1)),
    Ignored(step::DdrFlush()),
    Ignored(step::Write(fm_reg::kFrameCount, kFreeRunning)),
};
constexpr Step kRestartClose[] = {Ignored(step::DdrFlush()), step::Wait(50), Ignored(step::LegacyInit(3)),
                                  step::Wait(10)};
constexpr StepList kRestart2210{.steps = kRestartSteps, .close = kRestartClose, .close_from = 0};

// Two frames: frames stopped, the sensor's stream stopped and started 5 ms later, then
// the count, which answers.
constexpr Step kTrigger2210[] = {Ignored(step::Write(fm_reg::kFrameCount, 0)), Ignored(step::I2c(0x0100, 0)),
                                 step::Wait(5), Ignored(step::I2c(0x0100, 1)),
                                 step::Write(fm_reg::kFrameCount, 2)};

// round(a / d) of 64-bit values, 0 past 32 bits.
uint32_t RoundedLow32(uint64_t a, uint64_t d) {
  const uint64_t q = (a + d / 2) / d;
  return q > 0xFFFFFFFFull ? 0 : uint32_t(q);
}

}  // namespace

const FrameMemory2210Row kCModel14D0 =
    Row2210("CModel14D0", &WindowList14D0, &Timing14D0, LineTime2210::kFloorPlus72, 0xFF, &StartTable14D0);
const FrameMemory2210Row kCModel14AB =
    Row2210("CModel14AB", &WindowList14AB, &Timing14AB, LineTime2210::kRounded, 3, &StartTable14AB);

// ---- Arithmetic -------------------------------------------------------------------------

Timing2210 Timing14D0(const Mode2210& m) {
  if (m.index == 1) return {.clock_hz = 144000000, .min_frame = 560, .base_line = 2200};
  return {.clock_hz = 144000000, .min_frame = 1106, .base_line = 2222};
}

Timing2210 Timing14AB(const Mode2210& m) {
  if (m.index == 1) return {.clock_hz = 229333333, .min_frame = 560, .base_line = 2200};
  if (!m.deep && !m.trigger) return {.clock_hz = 378400000, .min_frame = 1196, .base_line = 2100};
  return {.clock_hz = 229333333, .min_frame = 1106, .base_line = 2222};
}

std::span<const HwTriple> StartTable14D0(const Mode2210& m) {
  if (m.index == 1) return m.deep ? std::span<const HwTriple>(kStart14D0BinnedDeep) : kStart14D0Binned8;
  return m.deep ? std::span<const HwTriple>(kStart14D0FullDeep) : kStart14D0Full8;
}

std::span<const HwTriple> StartTable14AB(const Mode2210& m) {
  if (m.index == 1) return kStart14ABBinned;
  return !m.deep && !m.trigger ? std::span<const HwTriple>(kStart14ABFast) : kStart14ABFull;
}

uint32_t LineLength2210(uint32_t base_line, uint16_t level, bool usb3) {
  constexpr uint32_t kFactor[] = {4, 2, 1};
  const uint32_t l = base_line * kFactor[std::min<uint16_t>(level, 2)];
  return usb3 ? l : l * 10;
}

Exposure2210 ExposureOf2210(uint32_t time_us, uint32_t line_length, const Timing2210& timing, LineTime2210 rule) {
  const uint64_t d = std::max<uint32_t>(timing.clock_hz, 1);
  const uint64_t span = uint64_t(kLongestFrame2210 - std::min(timing.min_frame, kLongestFrame2210)) * 1000000u;
  const uint32_t e = RoundedLow32(span, d);
  const uint32_t l = RoundedLow32(uint64_t(line_length) * span, d);
  uint32_t f = line_length;
  if (time_us > l) f = line_length + (e == 0 ? 0 : (time_us - l) / e) + 1;
  f += f & 1;
  const uint64_t line_us = rule == LineTime2210::kFloorPlus72 ? (uint64_t(f) + 72) * 1000000u / d
                                                               : (uint64_t(f) * 1000000u + d / 2) / d;
  const uint32_t n = line_us == 0 ? 0 : uint32_t(time_us / line_us);
  const uint32_t v = std::clamp(n, std::min(timing.min_frame, kLongestFrame2210), kLongestFrame2210);
  const unsigned __int128 ticks = (unsigned __int128)(v + 4) * f * kPeriodClock2210 / d;
  return {.line = f, .lines = n, .frame = v, .period = uint64_t(ticks)};
}

HwList ExposureList2210(const Exposure2210& e) {
  const uint32_t f2 = std::min<uint32_t>(e.line, 0x1FFFF);
  const uint32_t v = e.frame;
  const uint32_t n = e.lines;
  const TickWords p = SplitTicks(e.period, TickWidth::k48);
  HwList l(kTargetSensor2210);
  l.Sensor(0x320C, (f2 >> 9) & 0xFF)
      .Sensor(0x320D, (f2 >> 1) & 0xFF)
      .Sensor(0x322E, (v >> 8) & 0xFF)
      .Sensor(0x322F, v & 0xFF)
      .Sensor(0x3230, 0)
      .Sensor(0x3231, 4)
      .Sensor(0x320E, ((v + 4) >> 8) & 0xFF)
      .Sensor(0x320F, (v + 4) & 0xFF)
      .Sensor(0x3E00, (n >> 12) & 0x0F)
      .Sensor(0x3E01, (n >> 4) & 0xFF)
      .Sensor(0x3E02, (n & 0x0F) << 4)
      .Fpga(0x0700, p.top)  // this board's 0x0700 holds the period's bits 32-47, not a line length
      .Fpga(fm_reg::kFrameHigh, p.high)
      .Fpga(fm_reg::kFrameLow, p.low)
      .Sensor(0x0100, 1);
  return l;
}


std::array<uint16_t, 2> BlackLevel2210(int32_t level, bool deep, uint16_t high_mask) {
  const uint16_t v = deep ? uint16_t(level) : uint16_t(uint32_t(level) << 4);
  return {uint16_t(v & 0xFF), uint16_t((v >> 8) & high_mask)};
}

namespace {
HwList WindowWords2210(uint32_t w, uint32_t h, uint32_t x, uint32_t offset) {
  HwList l(kTargetSensor2210);
  l.Fpga(0x0800, w >> 2).Fpga(0x0900, h).Fpga(0x0A00, x >> 2).Fpga(0x0B00, offset);
  return l;
}
}  // namespace

HwList WindowList14D0(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  return WindowWords2210(w, h, x, index == 1 ? y : y + 1);
}

HwList WindowList14AB(uint8_t /*index*/, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  return WindowWords2210(w, h, x, y);
}

// ---- Driver -------------------------------------------------------------------------------

CFrameMemory2210::CFrameMemory2210(const FrameMemory2210Row& row, const ModelRecord* model, Implcfg* config,
                                   const std::string& path)
    : CFrameMemory(row, model, config, path), m_member(row) {}

Mode2210 CFrameMemory2210::mode() const {
  return {.index = index(), .deep = PlbIsHighDepth(), .trigger = Trigger()};
}

uint32_t CFrameMemory2210::Source(uint8_t src) { return src == step_src::kDepth && PlbIsHighDepth() ? 1 : 0; }

HRESULT CFrameMemory2210::Body(const Step& step) {
  switch (step.id) {
    case step_body::kStartup: return InitSensor();
    case kBodySpeedForced: return SetSpeed(m_speed, true);
    default: return E_NOTIMPL;
  }
}

// ---- Start, stop --------------------------------------------------------------------------

// The sensor answered nothing of its start-up when the restart failed: the camera is not
// reported as streaming (0xEE00 stays unwritten).
HRESULT CFrameMemory2210::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  const FrameMemorySize s = row().sizes[std::min<uint8_t>(index(), 1)];
  (void)WriteWindow(s.width, s.height, 0, 0);
  const HRESULT hr = Restart();
  if (FAILED(hr)) return hr;
  return WriteRegister(this, fm_reg::kStreamReady, 1);
}

HRESULT CFrameMemory2210::StopCamera() {
  (void)WriteRegister(this, fm_reg::kFrameCount, 0);
  return S_OK;
}

HRESULT CFrameMemory2210::InitSensor() {
  const Mode2210 m = mode();
  (void)WriteRegister(this, fm_reg::kReadoutMode, m.index);
  const HRESULT hr = Send(HwList(kTargetSensor2210).Append(m_member.start_table(m)));
  if (FAILED(hr)) return hr;
  (void)WriteSonyI2C(this, 0x3222, m.trigger ? 2 : 0);
  return WriteSonyI2C(this, 0x0100, 1);
}

HRESULT CFrameMemory2210::Restart() { return RunSteps(*this, *this, kRestart2210); }

// ---- Trigger, flush -----------------------------------------------------------------------

HRESULT CFrameMemory2210::TriggerFrames(uint16_t /*count*/) { return RunSteps(*this, *this, kTrigger2210); }

HRESULT CFrameMemory2210::SoftwareTrigger(uint16_t count) { return TriggerFrames(count); }

// The new mode is already stored; the sensor is started again in it. Nothing answered.
void CFrameMemory2210::SetTriggerMode(uint8_t /*previous*/) { (void)Restart(); }

HRESULT CFrameMemory2210::DdrFlush() { return RunSteps(*this, *this, kFlush2210); }

// ---- Speed, depth, exposure, gain, black level --------------------------------------------

// The ring follows the window, the line length the speed; the exposure in force is
// made again at that line length and answers.
HRESULT CFrameMemory2210::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t time = PlbGetExpoTime();
  ConfigFrameRing();
  StoreLineLength(LineLength2210(m_member.timing(mode()).base_line, level, Usb3()));
  return SetExpoTimeInternal(time);
}

// The depth comes from the current format; the sensor is started again at it.
void CFrameMemory2210::SetHighBitDepth(bool /*deep*/) { (void)Restart(); }

// In a trigger mode the sensor's stream stops first; the list ends by starting it.
HRESULT CFrameMemory2210::SetExpoTimeInternal(uint32_t time) {
  const Mode2210 m = mode();
  const Exposure2210 e = ExposureOf2210(time, line_length(), m_member.timing(m), m_member.line_time);
  if (m.trigger) (void)WriteSonyI2C(this, 0x0100, 0);
  return Send(ExposureList2210(e));
}

HRESULT CFrameMemory2210::SetExpoGainInternal(uint16_t gain) {
  const GainCodes2210 c = GainCodeOf(kCoarseFine2210, gain);
  (void)WriteSonyI2C(this, 0x3E08, c.coarse);
  return WriteSonyI2C(this, 0x3E09, c.fine);
}

// These cameras have no conversion gain: the sensor base's answer, nothing written.
HRESULT CFrameMemory2210::SetConversionGain(int32_t level) { return CSonyCmos::SetConversionGain(level); }

HRESULT CFrameMemory2210::SetBlackLevel(int32_t level) {
  const std::array<uint16_t, 2> b = BlackLevel2210(level, PlbIsHighDepth(), m_member.black_high_mask);
  (void)WriteSonyI2C(this, 0x3908, b[0]);
  return WriteSonyI2C(this, 0x3907, b[1]);
}

}  // namespace ostrel::models::uncooled_b
