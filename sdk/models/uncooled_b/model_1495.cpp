#include "models/uncooled_b/model_1495.h"

#include <algorithm>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/frame/frame_math.h"
#include "models/common/chip_183a.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_b {

namespace {

using uncooled_a::Page;
using uncooled_a::PageWord;

// Rows of the bulk lists: FPGA registers, sensor bytes through the page window, waits.
constexpr ListTriple F(uint16_t reg, uint16_t value, uint8_t src = step_src::kNone) {
  return {kTargetFpga, reg, value, src};
}
constexpr ListTriple P(uint8_t page, uint8_t address, uint8_t data) {
  return F(uint16_t(0x1000 + page), PageWord(address, data));
}
constexpr ListTriple W(uint16_t ms) { return {kTargetWait, kTargetWait, ms}; }

// The first `N` host pairs of a 0x183A table as rows of a bulk list.
template <size_t N, size_t M>
constexpr std::array<ListTriple, N> OnFpga(const std::array<ListTriple, M>& pairs) {
  static_assert(N <= M);
  std::array<ListTriple, N> out{};
  for (size_t i = 0; i < N; ++i) out[i] = F(pairs[i].reg, pairs[i].value);
  return out;
}
template <size_t N>
constexpr std::array<ListTriple, N> Rows(const ListTriple (&rows)[N]) {
  std::array<ListTriple, N> out{};
  for (size_t i = 0; i < N; ++i) out[i] = rows[i];
  return out;
}
using uncooled_a::JoinTables;

// The start-up: frames stopped, the 0x183A sensor block, the depth, the sensor's
// settings (the first twelve rows of the 0x183A run table), out of standby with this
// board's 5 and 25 ms, frames running.
constexpr auto kStartUp1495 = JoinTables(
    JoinTables(JoinTables(Rows({F(fm_reg::kFrameCount, 0)}), OnFpga<27>(uncooled_a::kSensorBlock183a)),
               JoinTables(Rows({P(0, 0x02, 0x00), F(fm_reg::kDepth, 0, step_src::kDepth)}),
                          OnFpga<12>(uncooled_a::kRun183a))),
    Rows({P(0, 0x00, 0x02), W(5), P(0, 0x00, 0x00), W(25), P(0, 0x01, 0x11), F(fm_reg::kFrameCount, kFreeRunning)}));
static_assert(kStartUp1495.size() == 48);

// Driver bodies and sources of the lists.
constexpr uint16_t kBodyFreeRunning = 1;  // TriggerFrames(0xFFFF)
constexpr uint16_t kBodyWindowAgain = 2;  // SetWindow with the stored window
constexpr uint8_t kSrcLongArmed = 1;      // 1 while the long-exposure set-up holds
constexpr uint8_t kSrcCount = 2;          // the count the trigger writes

constexpr Step kInit1495[] = {
    step::Triples(kStartUp1495, OnFail::kReturn),
    fm_step::kReadout,
    step::Write(fm_reg::kStreamReady, 1, OnFail::kReturn),
    step::Write(kStreamHold1495, 1, OnFail::kReturn),
    fm_step::kInVideo,
    step::Body(kBodyFreeRunning, OnFail::kReturn),
};

// The trigger's lists; every failing request ends the trigger with its failure.
constexpr Step R(Step s) {
  s.fail = OnFail::kReturn;
  return s;
}
// Frames stopped (0) or run free (0xFFFF): the sensor's frame start and the long
// exposure's arm off, frames stopped, then the memory's pulse.
constexpr ListTriple kStopRows1495[] = {F(kLongArm1495, 0), P(0, 0x08, 0), P(0, 0x00, 0), F(fm_reg::kFrameCount, 0),
                                        W(1)};
// The free-running list closes with the row the camera takes in place of the wait.
constexpr ListTriple kRunRows1495[] = {F(kLongArm1495, 0), P(0, 0x08, 0), P(0, 0x00, 0), F(fm_reg::kFrameCount, 0),
                                       F(0xFFFF, 1)};
#define OSTREL_PULSE_1495                                                                                 \
  R(step::StreamReset()), step::Wait(1), step::Write(fm_reg::kFlush, 1, OnFail::kReturn), step::Wait(1), \
      step::Write(fm_reg::kFlush, 0, OnFail::kReturn), step::Wait(1)
constexpr Step kStopFrames1495[] = {step::Triples(kStopRows1495, OnFail::kReturn), OSTREL_PULSE_1495};
constexpr Step kRunFree1495[] = {step::Triples(kRunRows1495, OnFail::kReturn), OSTREL_PULSE_1495,
                                 step::Write(fm_reg::kFrameCount, kFreeRunning, OnFail::kReturn)};

// One frame of a long exposure: the sensor's stream held while frames are cycled once,
// a stream reset, then the sensor's frame start, the arm and one frame released.
constexpr ListTriple kLongHold1495[] = {P(0, 0x08, 0),       F(kStreamHold1495, 0),     F(fm_reg::kFrameCount, 0),
                                        F(fm_reg::kFrameCount, 1), W(10), F(fm_reg::kFrameCount, 0), W(1),
                                        F(kStreamHold1495, 1)};
constexpr ListTriple kLongArm1495Rows[] = {W(1),        P(0, 0x08, 1),          F(kLongArm1495, 1),
                                           F(fm_reg::kFlush, 1), W(1),          F(fm_reg::kFlush, 0),
                                           W(1),        F(fm_reg::kFrameCount, 1), W(10),
                                           P(0, 0x00, 0x10), F(kLongArm1495, 1)};
constexpr Step kLongFrame1495[] = {step::Triples(kLongHold1495, OnFail::kReturn), R(step::StreamReset()),
                                   step::Triples(kLongArm1495Rows, OnFail::kReturn)};

// A short trigger: an armed long exposure undone first (one write at a time), frames
// stopped, the memory's pulse, then the count.
constexpr Step kFrames1495[] = {
    step::When(kSrcLongArmed, Cond::kNonZero, 0, 3),
    step::Write(kLongArm1495, 0, OnFail::kReturn),
    step::Write(0x1000, PageWord(0x08, 0), OnFail::kReturn),
    step::Write(0x1000, PageWord(0x00, 0), OnFail::kReturn),
    step::Write(fm_reg::kFrameCount, 0, OnFail::kReturn),
    step::Wait(1),
    OSTREL_PULSE_1495,
    {.kind = StepKind::kWrite, .reg = fm_reg::kFrameCount, .src = kSrcCount, .fail = OnFail::kReturn},
};
#undef OSTREL_PULSE_1495

// The depth while the memory is held; the window written again (its speed follows).
constexpr Step kDepth1495[] = {step::Write(fm_reg::kFlush, 1), step::Wait(1), step::StreamReset(), step::Wait(1),
                               fm_step::kDepth,                step::Write(fm_reg::kFlush, 0),
                               step::Body(kBodyWindowAgain)};

// The line lengths of a USB 3 record by speed and readout, high depth / 8 bits.
struct LineCell1495 {
  uint16_t deep;
  uint16_t eight;
};
constexpr LineCell1495 kLines1495[3][4] = {
    {{4320, 2160}, {3150, 1560}, {1260, 750}, {600, 600}},
    {{2880, 1440}, {2100, 1040}, {840, 500}, {400, 400}},
    {{1500, 700}, {1050, 480}, {480, 300}, {200, 200}},
};
constexpr uint32_t kLinePastTable1495 = 2160;

// The readout words: sensor 0:03-0:07 and FPGA 0x0400, the full readout by depth.
struct Readout1495 {
  std::array<uint8_t, 5> sensor;
  uint16_t mode;
};
constexpr Readout1495 kFullDeep1495{{0x00, 0x00, 0x03, 0x10, 0x00}, 0};
constexpr Readout1495 kReadouts1495[] = {
    {{0x00, 0x00, 0x01, 0x20, 0x50}, 3},
    {{0x00, 0x54, 0x41, 0x00, 0x00}, 3},
    {{0x22, 0x19, 0x11, 0x50, 0x00}, 1},
    {{0x33, 0x2E, 0x18, 0x10, 0x00}, 2},
};

// The FPGA window's offsets by readout (the full one at high depth first).
struct Offsets1495 {
  uint16_t x;
  uint16_t y;
};
constexpr Offsets1495 kOffsets1495[] = {{92, 41}, {100, 17}, {48, 15}, {32, 15}};

// Frame lengths of the readouts past the full one.
constexpr uint32_t kFrameBase1495[] = {0, 2240, 3713, 3744};
constexpr uint32_t kMargin1495 = 15;

// Regions of the family's rounding, at least 256 x 32 in every readout.
constexpr RoiGrid kGrid1495{.column_step = 16, .row_step = 4, .min_width = 256, .min_height = 32};

Row1495 MakeRow1495(std::string_view label) {
  Row1495 r;
  static_cast<FrameMemoryRow&>(r) = {.frame = onboard_isp::CModelFrameRow(label),
                                     .sizes = {{kResolutions1495[0], kResolutions1495[2]}},
                                     .initial_line = 2320,
                                     .initial_window_h = 3728,
                                     .full_grid = kGrid1495,
                                     .binned_grid = kGrid1495};
  return r;
}

}  // namespace

const Row1495 kCModel1495 = MakeRow1495("CModel1495");
const Row1495 kCModel1497 = MakeRow1495("CModel1497");

// ---- Arithmetic -------------------------------------------------------------------------

ShutterTiming Exposure1495(uint32_t time_us, uint32_t line_length, uint8_t index, uint32_t window_height) {
  uint64_t n = 4;  // a line length of 0 divides nothing
  if (line_length != 0) {
    const uint64_t q = (uint64_t(kClocks1495) * time_us + line_length / 2) / line_length;
    n = q > 0xFFFFFFFFull ? 4 : std::max<uint64_t>(q, 4);
  }
  const uint32_t c = index == 0 ? window_height + 62 : kFrameBase1495[std::min<uint8_t>(index, 3)];
  if (index == 1) n = std::max<uint64_t>(n, 8);
  ShutterTiming t{.lines = uint32_t(n)};
  if (n + kMargin1495 < c) {
    t.frame = c;
    t.shutter = uint16_t(c - n);
  } else {
    t.frame = n >= 0xFFFFFFF0ull ? 0xFFFFFFFFu : uint32_t(n + kMargin1495);
    t.shutter = kMargin1495;
  }
  return t;
}

HwList ExposureList1495(const ShutterTiming& timing) {
  const TickWords v = SplitTicks(timing.frame);
  HwList l;
  Page(l, 0, 0x0B, timing.shutter & 0xFF);
  Page(l, 0, 0x0C, (timing.shutter >> 8) & 0xFF);
  return l.Fpga(fm_reg::kFrameHigh, v.high).Fpga(fm_reg::kFrameLow, v.low);
}

uint32_t LineLength1495(uint16_t level, bool usb3, uint8_t index, bool deep, uint32_t width) {
  const uint8_t i = std::min<uint8_t>(index, 3);
  uint32_t l = kLinePastTable1495;
  if (level <= 2) {
    const LineCell1495& c = kLines1495[level][i];
    l = (deep ? c.deep : c.eight) * (usb3 ? 1u : 10u);
  }
  if (index != 0) return l;
  const int64_t scaled = 32 + int64_t(double(width) * double(l) / 5440.0);
  return uint32_t(std::max<int64_t>(scaled, usb3 ? 720 : 7200));
}

HwList WindowList1495(uint8_t index, bool deep, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  if (index > 3) return l;
  if (index == 0 && !deep) {
    const int32_t m = (3648 - int32_t(h)) / 2;
    Page(l, 0, 0x6F, y & 0xFF);
    Page(l, 0, 0x70, (y >> 8) & 0x0F);
    Page(l, 0, 0x71, uint32_t(m) & 0xFF);
    Page(l, 0, 0x72, (uint32_t(m) >> 8) & 7);
    return l.Fpga(0x0800, w >> 2).Fpga(0x0900, h).Fpga(0x0A00, (x + 92) >> 2).Fpga(0x0B00, 41);
  }
  const Offsets1495 o = kOffsets1495[index];
  return l.Fpga(0x0800, w >> 2).Fpga(0x0900, h).Fpga(0x0A00, (x + o.x) >> 2).Fpga(0x0B00, y + o.y);
}

HwList ReadoutList1495(uint8_t index, bool deep) {
  HwList l;
  if (index > 3) return l;
  const Readout1495& r = index == 0 && deep ? kFullDeep1495 : kReadouts1495[index];
  for (uint8_t i = 0; i < 5; ++i) Page(l, 0, uint8_t(0x03 + i), r.sensor[i]);
  return l.Fpga(fm_reg::kReadoutMode, r.mode).Fpga(fm_reg::kDepth, deep ? 1 : 0);
}

// ---- Driver -------------------------------------------------------------------------------

CModel1495::CModel1495(const Row1495& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CFrameMemory(row, model, config, path), m_member(row) {}

uint32_t CModel1495::Source(uint8_t src) {
  switch (src) {
    case kSrcLongArmed: return m_long_exposure ? 1 : 0;
    case kSrcCount: return m_count;
    default: return CFrameMemory::Source(src);
  }
}

HRESULT CModel1495::Body(const Step& step) {
  switch (step.id) {
    case step_body::kResolutionRoutine: return WriteResolutionTable();
    case kBodyFreeRunning: return TriggerFrames(kFreeRunning);
    case kBodyWindowAgain: return SetWindow(window_width(), window_height(), m_window_x, m_window_y);
    default: return E_NOTIMPL;
  }
}

// ---- Start, stop --------------------------------------------------------------------------

HRESULT CModel1495::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  return InitSensor();
}

HRESULT CModel1495::StopCamera() {
  (void)WriteRegister(this, fm_reg::kFrameCount, 0);
  return S_OK;
}

HRESULT CModel1495::InitSensor() { return RunSteps(*this, *this, kInit1495); }

HRESULT CModel1495::WriteResolutionTable() {
  const HRESULT list = Send(ReadoutList1495(index(), PlbIsHighDepth()));
  const FrameMemorySize s = Resolution();
  const HRESULT window = SetWindow(s.width, s.height, 0, 0);
  const HRESULT speed = SetSpeed(m_speed, true);
  return FAILED(list) ? list : FAILED(window) ? window : speed;
}

// A refused window word is answered rather than hidden behind the speed's result.
HRESULT CModel1495::SetWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  StoreWindowSize(w, h);
  m_window_x = uint16_t(x);
  m_window_y = uint16_t(y);
  const HRESULT list = Send(WindowList1495(index(), PlbIsHighDepth(), w, h, x, y));
  const HRESULT speed = SetSpeed(m_speed, true);
  return FAILED(list) ? list : speed;
}

// ---- Trigger ----------------------------------------------------------------------------

HRESULT CModel1495::TriggerFrames(uint16_t count) {
  const bool long_time = PlbGetExpoTime() > kLongExposure1495;
  m_count = count;
  if (count == 0 || count == kFreeRunning) {
    const HRESULT hr = RunSteps(*this, *this, count == 0 ? std::span<const Step>(kStopFrames1495) : kRunFree1495);
    if (FAILED(hr)) return hr;
    m_long_exposure = false;
    if (long_time) return S_OK;
  } else if (long_time) {
    if (count != 1) return S_OK;
    const HRESULT hr = RunSteps(*this, *this, kLongFrame1495);
    if (FAILED(hr)) return hr;
    m_long_exposure = true;
    return S_OK;
  }
  const HRESULT hr = RunSteps(*this, *this, kFrames1495);
  if (FAILED(hr)) return hr;
  m_long_exposure = false;
  return S_OK;
}

HRESULT CModel1495::SoftwareTrigger(uint16_t count) { return TriggerFrames(count); }

// The new mode is already stored: frames stop in a trigger mode and run free in video
// mode, then the stream is reset. Nothing is answered.
void CModel1495::SetTriggerMode(uint8_t /*previous*/) {
  (void)TriggerFrames(Trigger() ? 0 : kFreeRunning);
  win::SleepMs(20);
  (void)ostrel::StreamReset(*this);
  win::SleepMs(30);
}

// ---- Speed, depth, exposure, gain, black level --------------------------------------------

HRESULT CModel1495::SetSpeedInternal(uint16_t level, bool /*force*/) {
  ConfigFrameRing();
  const uint32_t l = LineLength1495(level, Usb3(), index(), PlbIsHighDepth(), window_width());
  StoreLineLength(l);
  return WriteRegister(this, fm_reg::kLineLength, uint16_t(l));
}

// The depth comes from the current format; the window follows it.
void CModel1495::SetHighBitDepth(bool /*deep*/) { (void)RunSteps(*this, *this, kDepth1495); }

HRESULT CModel1495::SetExpoTimeInternal(uint32_t time) {
  return Send(ExposureList1495(Exposure1495(time, line_length(), index(), window_height())));
}

// The 0x183A sensor's code 0x800 - 204800 / g at 0:09 / 0:0A (the gain floored at 100 %).
HRESULT CModel1495::SetExpoGainInternal(uint16_t gain) { return Send(uncooled_a::GainList183a(gain)); }

HRESULT CModel1495::SetBlackLevel(int32_t level) {
  return uncooled_a::SetBlackLevel0045(*this, level, PlbIsHighDepth());
}

// No conversion gain on this camera: the sensor base's answer, nothing written.
HRESULT CModel1495::SetConversionGain(int32_t level) { return CSonyCmos::SetConversionGain(level); }

// ---- What the camera keeps of the base ------------------------------------------------------

uint32_t CModel1495::GetCaps() { return CSonyCmos::GetCaps(); }
HRESULT CModel1495::ReadFpgaVersion(uint16_t* version) {
  return uncooled_a::UncooledModel<CFrameMemory>::ReadFpgaVersion(version);
}
HRESULT CModel1495::DdrFlush() { return CSonyCmos::DdrFlush(); }
HRESULT CModel1495::SetRealtime(uint8_t mode) { return CSonyCmos::SetRealtime(mode); }

// ---- Fan, thermometer -----------------------------------------------------------------------

// On: 0x4900 = 0. Off: the cooler flag cleared, 0x4200 = 0 and 0x4A00 = 0. The last
// write answers.
HRESULT CModel1495::SetFanSpeed(int32_t speed) {
  if (speed != 0) return WriteRegister(this, 0x4900, 0);
  m_cooler_mode = 0;
  (void)WriteRegister(this, 0x4200, 0);
  return WriteRegister(this, 0x4A00, 0);
}

HRESULT CModel1495::GetTemperature(int16_t* temperature) { return uncooled_a::ReadBoardTenths(*this, temperature); }

// ---- Region -------------------------------------------------------------------------------

RoiRect CModel1495::AlignRoi(const RoiRect& rect) {
  const FrameMemorySize s = Resolution();
  return AlignRegion(rect, kGrid1495, s.width, s.height);
}

void CModel1495::WriteRoiRegisters(const RoiRect& rect) {
  const FrameMemorySize s = Resolution();
  const RoiRect r = RegionOrFrame(rect, s.width, s.height);
  (void)SetWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

}  // namespace ostrel::models::uncooled_b
