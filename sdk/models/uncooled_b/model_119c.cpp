#include "models/uncooled_b/model_119c.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/frame/roi_align.h"
#include "models/common/chip_183a.h"
#include "models/common/chip_230b.h"

namespace ostrel::models::uncooled_b {

using uncooled_a::ShutterTiming;

namespace {

using step::Pair;

constexpr uint16_t kFrames119C = 0x0A00;  // 0 stops, n frames, 0xFFFF runs

// Driver sources and bodies of the step lists.
constexpr uint8_t kSrcFan119C = 1;           // 1 when the pipeline's fan level is not 0
constexpr uint16_t kBodyWindow119C = 1;      // the window of the resolution entry at (0, 0)
constexpr uint16_t kBodySpeed119C = 2;       // the pipeline's speed with force
constexpr uint16_t kBodyExposure10119C = 3;  // the exposure of 10 ms
constexpr uint16_t kBodyResetHw119C = 4;     // the camera's hardware reset (request 0x25)

// ---- 119C's start tables (written exactly as the camera takes them) ----
constexpr ListTriple kTableA119C[] = {
    Pair(0x1002, 0x0001), Pair(0x1002, 0x0C01), Pair(0x1002, 0x9210),
    Pair(0x1002, 0x9300), Pair(0x1002, 0x9410), Pair(0x1002, 0x9500),
    step::Sleep(5),       Pair(0x1002, 0x0500), Pair(0x1002, 0x2E00)};
constexpr ListTriple kTableB119C[] = {
    Pair(0x1002, 0x1D01), Pair(0x1002, 0x1E02), Pair(0x1002, 0x1F00), Pair(0x1002, 0x2100),
    Pair(0x1002, 0x2830), Pair(0x1002, 0xA0A4), Pair(0x1002, 0xA508), Pair(0x1002, 0xA90C)};
// The 18 rows by sample path.
constexpr ListTriple kSensor8Bit119C[] = {
    Pair(0x1002, 0xBC30), Pair(0x1002, 0xBE45), Pair(0x1002, 0xBF40), Pair(0x1002, 0xC001),
    Pair(0x1002, 0xC20A), Pair(0x1002, 0xC601), Pair(0x1002, 0xD205), Pair(0x1002, 0xD700),
    Pair(0x1004, 0x1240), Pair(0x1004, 0x1340), Pair(0x1004, 0x1A0F), Pair(0x1004, 0x2534),
    Pair(0x1004, 0x26F3), Pair(0x1005, 0x6704), Pair(0x1005, 0x6822), Pair(0x1005, 0x6C05),
    Pair(0x1005, 0x730C), Pair(0x1005, 0x750B)};
constexpr ListTriple kSensorDeep119C[] = {
    Pair(0x1002, 0xBC10), Pair(0x1002, 0xBE45), Pair(0x1002, 0xBF20), Pair(0x1002, 0xC002),
    Pair(0x1002, 0xC20A), Pair(0x1002, 0xC603), Pair(0x1002, 0xD20F), Pair(0x1002, 0xD700),
    Pair(0x1004, 0x1220), Pair(0x1004, 0x1320), Pair(0x1004, 0x1A08), Pair(0x1004, 0x2534),
    Pair(0x1004, 0x26F3), Pair(0x1005, 0x6704), Pair(0x1005, 0x6811), Pair(0x1005, 0x6C05),
    Pair(0x1005, 0x730C), Pair(0x1005, 0x7515)};
static_assert(std::size(kSensor8Bit119C) == 18 && std::size(kSensorDeep119C) == 18);
// Table C is the last nine rows of the window boards' set-up (0x1005 0x8F7C to 0x1008
// 0x3110).
constexpr std::span<const ListTriple> kTableC119C = std::span(uncooled_a::kSetupA2230b).last(9);

constexpr Step Sourced119C(uint16_t reg, uint16_t base, uint8_t src, OnFail fail) {
  return {.kind = StepKind::kWrite, .reg = reg, .value = base, .src = src, .fail = fail};
}
constexpr Step Trigger119C(uint16_t count, OnFail fail) {
  return {.kind = StepKind::kTrigger, .value = count, .fail = fail};
}

// The end of every start: black level 0 and out of standby, the 10 ms exposure (not
// checked), a first run of 600 ms, streaming again in video mode, and the fan word,
// which answers.
#define OSTREL_PAGED_RUN(trigger_fail)                                                       \
  step::Table(uncooled_a::kRunB4230b, OnFail::kReturn),                                      \
      step::Body(kBodyExposure10119C, OnFail::kIgnore), Trigger119C(0xFFFF, trigger_fail),   \
      step::Wait(600), Trigger119C(0, trigger_fail),                                         \
      step::When(step_src::kVideo, Cond::kNonZero, 0, 1), Trigger119C(0xFFFF, trigger_fail), \
      Sourced119C(0x0C00, 0, kSrcFan119C, OnFail::kKeep)

constexpr Step kStart119C[] = {step::Wait(100),
                               Sourced119C(0x0200, 0, step_src::kDepth, OnFail::kReturn),
                               step::Table(kTableA119C, OnFail::kReturn),
                               Sourced119C(0x1002, 0x1400, step_src::kDepth, OnFail::kIgnore),
                               step::Write(0x1002, 0x1500, OnFail::kIgnore),
                               Sourced119C(0x1002, 0x1C10, step_src::kDepth, OnFail::kIgnore),
                               step::Table(kTableB119C, OnFail::kReturn),
                               step::When(step_src::kDepth, Cond::kZero, 0, 1),
                               step::Table(kSensor8Bit119C, OnFail::kReturn),
                               step::When(step_src::kDepth, Cond::kNonZero, 0, 1),
                               step::Table(kSensorDeep119C, OnFail::kReturn),
                               step::Table(kTableC119C, OnFail::kReturn),
                               step::Body(kBodyWindow119C, OnFail::kReturn),
                               OSTREL_PAGED_RUN(OnFail::kReturn)};

// 1009 / 100A: the hardware reset, 30 ms, standby and the clocks (Ua33's table), the
// depth (not checked), the set-up, the frame table (its first failure ends only it).
constexpr Step kStart1009[] = {step::Body(kBodyResetHw119C, OnFail::kReturn),
                               step::Table(uncooled_a::kClocksUa33, OnFail::kReturn),
                               Sourced119C(0x0200, 0, step_src::kDepth, OnFail::kIgnore),
                               step::Table(uncooled_a::kSetupA2230b, OnFail::kReturn),
                               step::Table(uncooled_a::kFrameA3230b, OnFail::kIgnore),
                               step::Body(kBodyWindow119C, OnFail::kReturn),
                               step::Body(kBodySpeed119C, OnFail::kReturn),
                               OSTREL_PAGED_RUN(OnFail::kIgnore)};

// 1008: the hardware reset, 20 ms, standby and the clocks, the depth (not checked), the
// 40-row set-up with its fixed frame of 1254 lines, the speed.
constexpr Step kStart1008[] = {step::Body(kBodyResetHw119C, OnFail::kReturn),
                               step::Wait(20),
                               step::Write(0x1002, 0x0001, OnFail::kReturn),
                               step::Table(uncooled_a::kClocksC1230b, OnFail::kReturn),
                               Sourced119C(0x0200, 0, step_src::kDepth, OnFail::kIgnore),
                               step::Table(uncooled_a::kSetupC2230b, OnFail::kReturn),
                               step::Table(uncooled_a::kBoardC4230b, OnFail::kReturn),
                               step::Table(uncooled_a::kSetupC5230b, OnFail::kReturn),
                               step::Table(uncooled_a::kFrameC6230b, OnFail::kReturn),
                               step::Body(kBodySpeed119C, OnFail::kReturn),
                               OSTREL_PAGED_RUN(OnFail::kIgnore)};
#undef OSTREL_PAGED_RUN
static_assert(std::size(uncooled_a::kSetupC2230b) + std::size(uncooled_a::kBoardC4230b) +
                  std::size(uncooled_a::kSetupC5230b) + std::size(uncooled_a::kFrameC6230b) ==
              40);

// Line lengths [level][USB 3 8 bits, USB 3 deep, USB 2 8 bits, USB 2 deep].
constexpr uint16_t kLines119C[3][4] = {
    {740, 1500, 8600, 17220}, {480, 975, 5600, 11400}, {370, 750, 4300, 8610}};

}  // namespace

const Row119C kCModel119C{.frame = onboard_isp::CModelFrameRow("CModel119C")};
const Row119C kCModel1009{.frame = onboard_isp::CModelFrameRow("CModel1009"),
                          .form = Paged::k1009,
                          .clock = uncooled_a::kLineClock230b,
                          .frame_margin = 60,
                          .initial_line = 640,
                          .window_constant = 0x0014,
                          .grid = 8,
                          .min_width = 208,
                          .black_scale = 16,
                          .frame_marker = true};
const Row119C kCModel100A{.frame = onboard_isp::CModelFrameRow("CModel100A"),
                          .form = Paged::k1009,
                          .clock = uncooled_a::kLineClock230b,
                          .frame_margin = 60,
                          .initial_line = 640,
                          .window_constant = 0x0013,
                          .grid = 8,
                          .min_width = 208,
                          .black_scale = 16,
                          .frame_marker = true};
const Row119C kCModel1008{.frame = onboard_isp::CModelFrameRow("CModel1008"),
                          .form = Paged::k1008,
                          .clock = uncooled_a::kLineClockUa10,
                          .fixed_frame = uncooled_a::kFixedFrameUa10,
                          .initial_line = 1000,
                          .min_width = 0,
                          .black_scale = 16};

// ---- Arithmetic ---------------------------------------------------------------------------

ShutterTiming Exposure119C(const Row119C& row, uint32_t time_us, uint32_t line_length,
                           uint32_t height) {
  const uint32_t base = row.fixed_frame != 0 ? row.fixed_frame : height + row.frame_margin;
  return uncooled_a::Exposure230b(time_us, row.clock, line_length, base);
}

uint32_t LineLength119C(uint16_t level, bool usb3, bool deep) {
  if (level > 2) return 1500;
  return kLines119C[level][(usb3 ? 0 : 2) + (deep ? 1 : 0)];
}

HwList BlackLevelList119C(const Row119C& row, int32_t level, bool deep) {
  const uint32_t v = deep ? uint32_t(level) : uint32_t(level) * row.black_scale;
  HwList l;
  uncooled_a::Page(l, 2, 0x0C, 1);
  uncooled_a::Page(l, 4, 0x58, v & 0xFF);
  uncooled_a::Page(l, 4, 0x59, (v >> 8) & 1);
  return uncooled_a::Page(l, 2, 0x0C, 0);
}

// The window boards' nine words without the FPGA's width and start, which 119C takes in
// its own units: the five page-3 rows, 0xA400 and 0xA800, in the same order.
HwList WindowRows119C(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  const HwList nine = uncooled_a::WindowList230b(w, h, x, y, 0x0013);
  HwList rows;
  for (const HwTriple& t : nine.triples()) {
    if (t.reg != 0xA200 && t.reg != 0xA600) rows.Add(t);
  }
  return rows;
}

WindowUnits WindowUnits119C(uint32_t w, uint32_t x, bool deep) {
  if (deep) return {(w * 12) / 80, ((x + 8) * 12) / 80};
  return {w >> 3, (x + 8) >> 3};
}

RoiRect AlignRoi119C(const Row119C& row, const RoiRect& rect) {
  return AlignRegion(
      rect, {.column_step = row.grid, .row_step = 2, .min_width = row.min_width, .min_height = 64},
      int32_t(kWidth119C), int32_t(kHeight119C));
}

// ---- The line count of a CCmos camera --------------------------------------------------

CmosLineCount CmosLineCountOf(uint32_t time_us, uint16_t level, uint32_t line_length,
                              uint8_t resolution, bool deep, bool long_exposure) {
  const uint64_t l = line_length;
  if (l == 0) return {0, 0};
  if (long_exposure) {
    const uint64_t q = (16 * uint64_t(time_us) + (3 * l) / 2) / (3 * l);
    return {uint16_t(std::min<uint64_t>(q, 0xFFFF)), line_length};
  }
  constexpr uint8_t kClocks[2][5] = {{30, 30, 30, 40, 40}, {30, 30, 30, 48, 48}};
  const uint64_t clock = deep ? 15 : kClocks[resolution == 1 ? 1 : 0][std::min<uint16_t>(level, 4)];
  const uint64_t ticks = uint64_t(time_us) * clock;
  const uint64_t q = (ticks + l / 2) / l;
  if (q <= 0xFFFF) return {uint16_t(q), line_length};
  const uint64_t stretched = (ticks + 0x7FFF) / kStretchedLine;
  return {uint16_t(std::min<uint64_t>(stretched, 0xFFFF)), kStretchedLine};
}

HRESULT WriteCmosLineCount(CmosLineFields& fields, uint32_t time_us, uint16_t level,
                           uint16_t* count) {
  const CmosLineCount c = CmosLineCountOf(time_us, level, fields.line_length(), fields.resolution(),
                                          fields.high_depth(), fields.long_exposure());
  if (count != nullptr) *count = c.count;
  return RewriteCmosLineLength(fields, c.line);
}

HRESULT RewriteCmosLineLength(CmosLineFields& fields, uint32_t line) {
  if (line == fields.written_line_length()) return S_OK;
  const HRESULT hr = fields.WriteCmosRegister(0x300C, uint16_t(line));
  if (SUCCEEDED(hr)) fields.set_written_line_length(line);
  return hr;
}

// ---- Driver -------------------------------------------------------------------------------

CModel119C::CModel119C(const Row119C& row, const ModelRecord* model, Implcfg* config,
                       const std::string& path)
    : uncooled_a::UncooledModel<CModel119C>(row.frame, model, config, path),
      m_row(row),
      m_line_length(row.initial_line) {}

CModel119C::~CModel119C() = default;

// 1009 and 100A read the frame-marker flag before the chip id (0 when that request is
// refused); the others take the roster's open.
HRESULT CModel119C::OpenDevice() {
  if (!m_row.frame_marker) return uncooled_a::UncooledModel<CModel119C>::OpenDevice();
  SetFeatureLevel(0);
  OpenOutcome out;
  const HRESULT hr = RunOpen(*this, uncooled_a::kOpenUsb230b, m_frame.chip_id, out);
  if (SUCCEEDED(hr)) m_marker = feature_level();
  return hr;
}

std::span<const VersionedTrailer> CModel119C::Trailers() const {
  if (m_row.frame_marker && m_marker != 0) return uncooled_a::kTrailerWords230b;
  return m_frame.trailer;
}

// The words check runs on the bytes read, inside the request's buffer.
int32_t CModel119C::ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) {
  const int32_t r = PlUsb<CModel119C>::ReadFrame(frame, width, height, stop);
  if (r != 1 || Trailers().data() != uncooled_a::kTrailerWords230b) return r;
  const std::optional<RawFrameSize> size = RawFrameBytes(frame, width, height, FrameRead());
  if (!size || frame.data == nullptr) return -1;
  return uncooled_a::KeepWholeFrame230b(std::span<uint8_t>(frame.data, size_t(size->bytes)));
}

uint32_t CModel119C::FrameBase() const {
  return m_row.fixed_frame != 0 ? m_row.fixed_frame : window_height() + m_row.frame_margin;
}

uint32_t CModel119C::Source(uint8_t src) {
  switch (src) {
    case step_src::kDepth:
      return PlbIsHighDepth() ? 1 : 0;
    case kSrcFan119C:
      return m_fan_speed != 0 ? 1 : 0;
    default:
      return 0;
  }
}

HRESULT CModel119C::Body(const Step& step) {
  switch (step.id) {
    case kBodyWindow119C: {
      const OstrelResolution& r = Cam::m_model->info.res[0];
      return WriteWindow(r.width, r.height, 0, 0);
    }
    case kBodySpeed119C:
      return SetSpeed(m_speed, true);
    case kBodyExposure10119C:
      return ExposureOf(10000);
    case kBodyResetHw119C:
      return ResetHW();
    default:
      return E_NOTIMPL;
  }
}

// ---- Start, stop --------------------------------------------------------------------------

HRESULT CModel119C::InitSensor() {
  switch (m_row.form) {
    case Paged::k119C:
      return RunSteps(*this, *this, kStart119C);
    case Paged::k1009:
      return RunSteps(*this, *this, kStart1009);
    case Paged::k1008:
      return RunSteps(*this, *this, kStart1008);
  }
  return E_UNEXPECTED;
}

// The frame count off, standby, the fan off; nothing answered.
void CModel119C::ShutdownCamera() {
  (void)RunSteps(*this, *this, uncooled_a::kStopWindow230b);
}

HRESULT CModel119C::StartSensor() {
  return S_OK;
}

// ---- Window, speed, depth -----------------------------------------------------------------

HRESULT CModel119C::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  HRESULT hr = S_OK;
  const auto keep = [&hr](HRESULT r) {
    if (SUCCEEDED(hr)) hr = r;
  };
  if (m_row.form == Paged::k119C) {
    keep(SendPairs(WindowRows119C(w, h, x, y)));
    const WindowUnits u = WindowUnits119C(w, x, PlbIsHighDepth());
    keep(WriteRegister(this, 0xA200, uint16_t(u.width)));
    keep(WriteRegister(this, 0xA600, uint16_t(u.start)));
  } else {
    keep(SendPairs(uncooled_a::WindowList230b(w, h, x, y, m_row.window_constant)));
  }
  // Line length and exposure follow the new size whatever the words answered.
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  keep(SetSpeed(m_speed, true));
  return hr;
}

// L is kept before the write: the exposure that follows uses it even when the write fails.
HRESULT CModel119C::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const bool deep = PlbIsHighDepth();
  uint32_t l = 0;
  switch (m_row.form) {
    case Paged::k119C:
      l = LineLength119C(level, Usb3(), deep);
      break;
    case Paged::k1009:
      l = uncooled_a::LineLength230b(level, Usb3(), deep, window_width(), true);
      break;
    case Paged::k1008:
      l = uncooled_a::LineLengthUa10(level, Usb3(), deep, false);
      break;
  }
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(l));
}

void CModel119C::SetHighBitDepth(bool deep) {
  switch (m_row.form) {
    case Paged::k119C:
      // The sample path changes the whole sensor set-up: stop, start again, re-apply.
      (void)bLegacyInit(0);
      (void)InitSensor();
      (void)CallExpoProcGain();
      (void)CallExpoProcTime();
      (void)ostrel::StreamReset(*this);
      (void)bLegacyInit(3);
      return;
    case Paged::k1009:
      (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
      break;
    case Paged::k1008:
      (void)SetSampleDepth(this, 0, deep ? 1 : 0);
      break;
  }
  (void)SetSpeed(m_speed, true);
}

// ---- Exposure, gain, black level, fan ------------------------------------------------------

HRESULT CModel119C::ExposureOf(uint32_t time) {
  return SendPairs(
      uncooled_a::ExposureList230b(Exposure119C(m_row, time, line_length(), window_height())));
}

HRESULT CModel119C::SetExpoTimeInternal(uint32_t time) {
  return ExposureOf(time);
}

HRESULT CModel119C::SetExpoGainInternal(uint16_t gain) {
  return SendPairs(uncooled_a::GainList230b(gain));
}

HRESULT CModel119C::SetBlackLevel(int32_t level) {
  return SendPairs(BlackLevelList119C(m_row, level, PlbIsHighDepth()));
}

HRESULT CModel119C::SetFanSpeed(int32_t speed) {
  return uncooled_a::SetFanSpeed0C00(*this, speed);
}

// ---- Region -------------------------------------------------------------------------------

// 1008 has no region of interest: the sensor base's answers.
RoiRect CModel119C::AlignRoi(const RoiRect& rect) {
  if (m_row.min_width == 0) return CSonyCmos::AlignRoi(rect);
  return AlignRoi119C(m_row, rect);
}

// All zero, or a region outside the frame: the whole frame.
void CModel119C::WriteRoiRegisters(const RoiRect& rect) {
  if (m_row.min_width == 0) return;
  const RoiRect r = RegionOrFrame(rect, kWidth119C, kHeight119C);
  (void)WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left),
                    uint32_t(r.top));
}

// ---- Trigger ------------------------------------------------------------------------------

void CModel119C::SetTriggerMode(uint8_t /*previous*/) {
  (void)RunSteps(*this, *this, uncooled_a::kTriggerModeSwitch);
}

// 0x0A00 = 0 first (its failure answered, the count then never written), then the count.
HRESULT CModel119C::SoftwareTrigger(uint16_t count) {
  NoStepHooks none;
  return TriggerFrames(*this, none, kFrames119C, count);
}

}  // namespace ostrel::models::uncooled_b
