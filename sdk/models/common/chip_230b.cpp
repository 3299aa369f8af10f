#include "models/common/chip_230b.h"

#include <cstring>
#include <iterator>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/family_a10.h"
#include "models/frame/roi_align.h"

namespace ostrel::models::uncooled_a {

namespace {

using step::Pair;

constexpr uint16_t kFrames230b = 0x0A00;  // 0 stops, n frames, 0xFFFF runs (Ua10: 1 runs)

// Driver sources and bodies of the step lists.
constexpr uint8_t kSrcFan230b = 1;    // 1 when the pipeline's fan level is not 0
constexpr uint8_t kSrcBoard230b = 2;  // Ua10's board flag
constexpr uint16_t kBodyWindow230b = 1;      // the window of the resolution entry at (0, 0)
constexpr uint16_t kBodySpeed230b = 2;       // the pipeline's speed with force
constexpr uint16_t kBodyExposure10230b = 3;  // the exposure of 10 ms, not checked
constexpr uint16_t kBodyResetHw230b = 4;     // the camera's hardware reset

// ---- Start tables (written exactly as the camera takes them) ----
constexpr ListTriple kClocksA1230b[] = {Pair(0x1002, 0x9220), Pair(0x1002, 0x9300), Pair(0x1002, 0x9420),
                                    Pair(0x1002, 0x9500), step::Sleep(5)};
constexpr ListTriple kRunA4230b[] = {Pair(0x1004, 0x5810), Pair(0x1004, 0x5900), Pair(0x1002, 0x0000), step::Sleep(25)};
// The trigger members' first table: standby, the clocks with 2:21 and 2:95 in the
// member's order (Ua33's is in the header).
constexpr ListTriple kClocksUa31[] = {step::Sleep(30),      Pair(0x1002, 0x0001), Pair(0x1002, 0x9220),
                                      Pair(0x1002, 0x9300), Pair(0x1002, 0x9420), Pair(0x1002, 0x2100),
                                      Pair(0x1002, 0x9500), step::Sleep(5)};

// Ua10's tables.
constexpr ListTriple kBoardC3230b[] = {Pair(0x1002, 0x0520), Pair(0x1002, 0x1C41), Pair(0x1002, 0xA930)};
constexpr ListTriple kRunC7230b[] = {Pair(0x1004, 0x5800), Pair(0x1004, 0x5900), Pair(0x1002, 0x0000),
                                 step::Sleep(20), Pair(kFrames230b, 1)};

constexpr Step Sourced230b(uint16_t reg, uint8_t src, OnFail fail) {
  return {.kind = StepKind::kWrite, .reg = reg, .src = src, .fail = fail};
}
constexpr Step Trigger230b(uint16_t count, OnFail fail) { return {.kind = StepKind::kTrigger, .value = count, .fail = fail}; }

// From the sample depth (not checked) to the exposure of 10 ms: the set-up, the frame
// table (a failure ends only it), the window and the speed, the run table.
#define OSTREL_START_230B(run)                                                                              \
  Sourced230b(0x0200, step_src::kDepth, OnFail::kIgnore), step::Table(kSetupA2230b, OnFail::kReturn),               \
      step::Table(kFrameA3230b, OnFail::kIgnore), step::Body(kBodyWindow230b, OnFail::kIgnore),                     \
      step::Body(kBodySpeed230b, OnFail::kReturn), step::Table(run, OnFail::kReturn),                           \
      step::Body(kBodyExposure10230b, OnFail::kIgnore)

// Ua07: out of standby into streaming; the fan word is answered.
constexpr Step kStartUa07[] = {step::Wait(30),
                               step::Write(0x1002, 0x0001, OnFail::kReturn),
                               step::Table(kClocksA1230b, OnFail::kReturn),
                               OSTREL_START_230B(kRunA4230b),
                               step::Write(kFrames230b, 0, OnFail::kIgnore),
                               step::Write(kFrames230b, 0xFFFF, OnFail::kIgnore),
                               Sourced230b(0x0C00, kSrcFan230b, OnFail::kKeep)};
// Ua31: a first run of 600 ms, then streaming in video mode only; nothing answered.
constexpr Step kStartUa31[] = {step::Table(kClocksUa31, OnFail::kReturn),
                               OSTREL_START_230B(kRunB4230b),
                               Trigger230b(0xFFFF, OnFail::kIgnore),
                               step::Wait(600),
                               Trigger230b(0, OnFail::kIgnore),
                               step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
                               Trigger230b(0xFFFF, OnFail::kIgnore),
                               step::Result0()};
// Ua33: the same, its two streaming calls answered.
constexpr Step kStartUa33[] = {step::Table(kClocksUa33, OnFail::kReturn),
                               OSTREL_START_230B(kRunB4230b),
                               Trigger230b(0xFFFF, OnFail::kReturn),
                               step::Wait(600),
                               Trigger230b(0, OnFail::kIgnore),
                               step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
                               Trigger230b(0xFFFF, OnFail::kReturn),
                               step::Result0()};
#undef OSTREL_START_230B

// Ua10: after the hardware reset; the board's clock table by its flag.
constexpr Step kStartUa10[] = {step::Body(kBodyResetHw230b, OnFail::kReturn),
                               step::Wait(20),
                               step::Write(0x1002, 0x0001, OnFail::kReturn),
                               step::Table(kClocksC1230b, OnFail::kReturn),
                               Sourced230b(0x0200, step_src::kDepth, OnFail::kReturn),
                               step::Table(kSetupC2230b, OnFail::kReturn),
                               step::When(kSrcBoard230b, Cond::kNonZero, 0, 1),
                               step::Table(kBoardC3230b, OnFail::kReturn),
                               step::When(kSrcBoard230b, Cond::kZero, 0, 1),
                               step::Table(kBoardC4230b, OnFail::kReturn),
                               step::Table(kSetupC5230b, OnFail::kReturn),
                               step::Table(kFrameC6230b, OnFail::kIgnore),
                               step::Body(kBodySpeed230b, OnFail::kReturn),
                               step::Table(kRunC7230b, OnFail::kReturn)};

// Ua10's stop: the frame count off, standby; nothing answered.
constexpr Step kStopUa10[] = {step::Write(kFrames230b, 0, OnFail::kIgnore),
                              step::Write(0x1002, 0x0001, OnFail::kIgnore)};


constexpr FrameRow FrameRow230b(std::string_view label, uint16_t pid, const OpenForm* open) {
  return UncooledFrameRow(label, pid, uint16_t(pid + 1), kChipId230b, open, kTrailerPlus4);
}

}  // namespace

const Row230b kUa07{.frame = FrameRow230b("Ua07", 0x1144, &kOpenUsb230b)};
const Row230b kUa10{.frame = FrameRow230b("Ua10", 0x4006, &kOpenUsb230bUa10), .start = Start230b::kFixed};
const Row230b kUa31{.frame = FrameRow230b("Ua31", 0x1152, &kOpenUsb230b), .start = Start230b::kTrigger};
const Row230b kUa33{.frame = FrameRow230b("Ua33", 0x1154, &kOpenUsb230b),
                    .start = Start230b::kTrigger,
                    .window_constant = 0x0014,
                    .standby_before_2100 = true,
                    .answers_trigger = true};

// ---- Arithmetic ---------------------------------------------------------------------------

ShutterTiming Exposure230b(uint32_t time_us, double clock, uint32_t line_length, uint32_t min_frame) {
  return ShutterCountBackRounded(time_us, clock, line_length, min_frame, 10);
}

HwList ExposureList230b(const ShutterTiming& timing) {
  const uint32_t s = timing.shutter, v = timing.frame;
  HwList l;
  Page(l, 2, 0x0C, 1);
  Page(l, 2, 0x9A, s & 0xFF);
  Page(l, 2, 0x9B, (s >> 8) & 0x0F);
  l.Fpga(0x4000, v >> 16).Fpga(0x5000, v & 0xFFFF);
  return Page(l, 2, 0x0C, 0);
}

HwList GainList230b(uint32_t gain_percent) {
  const uint16_t code = GainTenthsDb(gain_percent);
  HwList l;
  Page(l, 2, 0x0C, 1);
  Page(l, 4, 0x04, code & 0xFF);
  Page(l, 4, 0x05, (code >> 8) & 0x01);
  return Page(l, 2, 0x0C, 0);
}

uint32_t LineLength230b(uint16_t level, bool usb3, bool deep, uint32_t width, bool speed230b) {
  if (level > 2) return 2400;
  if (usb3) {
    constexpr uint16_t kUsb3[3][3] = {{640, 1280, 1120}, {480, 960, 840}, {320, 640, 560}};
    return kUsb3[level][!deep ? 0 : speed230b ? 2 : 1];
  }
  // Width x numerator / denominator at 8 bits; high depth doubles the numerator.
  constexpr uint32_t kUsb2[3][2] = {{16, 5}, {24, 10}, {8, 5}};
  const uint64_t l = uint64_t(width) * kUsb2[level][0] * (deep ? 2 : 1) / kUsb2[level][1];
  return uint32_t(l) & 0xFFF8u;
}

uint32_t LineLengthUa10(uint16_t level, bool usb3, bool deep, bool board) {
  uint32_t l = level == 0 ? 1000 : level == 1 ? 760 : 620;
  if (board) l *= 2;
  if (!usb3) l *= deep ? 4 : 2;
  return l;
}

HRESULT SetSpeed230b(CUsb& usb, uint16_t level, bool usb3, bool deep, uint32_t width,
                     std::atomic<uint32_t>& line_length) {
  const uint32_t l = LineLength230b(level, usb3, deep, width, true);
  line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(&usb, 0x8000, uint16_t(l));
}

RoiRect AlignRoi230b(const RoiRect& rect) {
  return AlignRegion(rect, {.column_step = 8, .row_step = 2, .min_width = 208, .min_height = 64},
                     int32_t(kWidth230b), int32_t(kHeight230b));
}

HwList WindowList230b(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint16_t window_constant) {
  HwList l;
  l.Fpga(0x1003, 0x0002);
  Page(l, 3, 0x03, y & 0xFF);
  Page(l, 3, 0x04, (y >> 8) & 0xFF);
  Page(l, 3, 0x07, (h + 16) & 0xFF);
  Page(l, 3, 0x08, ((h + 16) >> 8) & 0xFF);
  return l.Fpga(0xA200, w).Fpga(0xA400, h).Fpga(0xA600, x + 8).Fpga(0xA800, window_constant);
}

bool FrameWordsAgree230b(std::span<const uint8_t> read) {
  if (read.size() < 8) return false;
  return std::memcmp(read.data(), read.data() + read.size() - 4, 4) == 0;
}

int32_t KeepWholeFrame230b(std::span<uint8_t> read) {
  if (!FrameWordsAgree230b(read)) return 0;
  std::memmove(read.data(), read.data() + 4, read.size() - 4);
  return 1;
}

// ---- Driver -------------------------------------------------------------------------------

CUa230b::CUa230b(const Row230b& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : UncooledModel<CUa230b>(row.frame, model, config, path),
      m_row(row),
      m_line_length(row.start == Start230b::kFixed ? 3750u : 640u) {}

CUa230b::~CUa230b() = default;

// The sensor-window boards keep the version byte at 1 when its request is refused; Ua10
// reads the version word instead, whose high byte 2 or 3 marks the faster board.
HRESULT CUa230b::OpenDevice() {
  if (m_row.start != Start230b::kFixed) SetFeatureLevel(m_device_version);
  OpenOutcome out;
  const HRESULT hr = RunOpen(*this, *m_frame.open, m_frame.chip_id, out);
  if (FAILED(hr)) return hr;
  m_version = out.version;
  if (m_row.start == Start230b::kFixed) {
    m_board = (out.version >> 8) == 2 || (out.version >> 8) == 3;
  } else {
    m_device_version = feature_level();
  }
  return hr;
}

std::span<const VersionedTrailer> CUa230b::Trailers() const {
  if (m_row.start == Start230b::kFixed || m_device_version == 0) return kTrailerPlus4;
  return kTrailerWords230b;
}

// The words check runs on the bytes read, inside the request's buffer: a whole frame
// moves four bytes down so its pixels start the buffer; a torn one answers 0, which the
// grab takes as no frame and reads the next.
int32_t CUa230b::ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) {
  const int32_t r = PlUsb<CUa230b>::ReadFrame(frame, width, height, stop);
  if (r != 1 || Trailers().data() != kTrailerWords230b) return r;
  const std::optional<RawFrameSize> size = RawFrameBytes(frame, width, height, FrameRead());
  if (!size || frame.data == nullptr) return -1;
  const std::span<uint8_t> read(frame.data, size_t(size->bytes));
  return KeepWholeFrame230b(read);
}

double CUa230b::LineClock() const {
  if (m_row.start != Start230b::kFixed) return kLineClock230b;
  return m_board ? kLineClockUa10Board : kLineClockUa10;
}

uint32_t CUa230b::MinFrame() const {
  return m_row.start == Start230b::kFixed ? kFixedFrameUa10 : window_height() + 60;
}

uint32_t CUa230b::Source(uint8_t src) {
  switch (src) {
    case step_src::kDepth: return PlbIsHighDepth() ? 1 : 0;
    case kSrcFan230b: return m_fan_speed != 0 ? 1 : 0;
    case kSrcBoard230b: return m_board ? 1 : 0;
    default: return 0;
  }
}

HRESULT CUa230b::Body(const Step& step) {
  switch (step.id) {
    case kBodyWindow230b: {
      const OstrelResolution& r = Cam::m_model->info.res[0];
      return WriteWindow(r.width, r.height, 0, 0);
    }
    case kBodySpeed230b: return SetSpeed(m_speed, true);
    case kBodyExposure10230b:
      return SendPairs(ExposureList230b(Exposure230b(10000, LineClock(), line_length(), MinFrame())));
    case kBodyResetHw230b: return ResetHW();
    default: return E_NOTIMPL;
  }
}

// ---- Start, stop --------------------------------------------------------------------------

HRESULT CUa230b::InitSensor() {
  switch (m_row.start) {
    case Start230b::kStreaming: return RunSteps(*this, *this, kStartUa07);
    case Start230b::kTrigger:
      return RunSteps(*this, *this, m_row.standby_before_2100 ? std::span<const Step>(kStartUa33)
                                                               : std::span<const Step>(kStartUa31));
    case Start230b::kFixed: return RunSteps(*this, *this, kStartUa10);
  }
  return E_UNEXPECTED;
}

void CUa230b::ShutdownCamera() {
  (void)RunSteps(*this, *this, m_row.start == Start230b::kFixed ? std::span<const Step>(kStopUa10)
                                                                : std::span<const Step>(kStopWindow230b));
}

HRESULT CUa230b::StartSensor() { return S_OK; }

// ---- Window, speed, depth -----------------------------------------------------------------

HRESULT CUa230b::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  (void)SendPairs(WindowList230b(w, h, x, y, m_row.window_constant));
  // Line length and exposure follow the new size whatever the words answered.
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  return SetSpeed(m_speed, true);
}

HRESULT CUa230b::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const bool deep = PlbIsHighDepth();
  if (m_row.start == Start230b::kTrigger) return SetSpeed230b(*this, level, Usb3(), deep, window_width(), m_line_length);
  const uint32_t l = m_row.start == Start230b::kFixed ? LineLengthUa10(level, Usb3(), deep, m_board)
                                                      : LineLength230b(level, Usb3(), deep, window_width(), false);
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(l));
}

void CUa230b::SetHighBitDepth(bool deep) {
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

// ---- Exposure, gain, version --------------------------------------------------------------

HRESULT CUa230b::SetExpoTimeInternal(uint32_t time) {
  return SendPairs(ExposureList230b(Exposure230b(time, LineClock(), line_length(), MinFrame())));
}

HRESULT CUa230b::SetExpoGainInternal(uint16_t gain) { return SendPairs(GainList230b(gain)); }

HRESULT CUa230b::ReadFpgaVersion(uint16_t* version) { return cooled_a::ReadFpgaVersionNow(*this, version); }

// ---- Region -------------------------------------------------------------------------------

// Ua10 has no region of interest: the sensor base's answers.
RoiRect CUa230b::AlignRoi(const RoiRect& rect) {
  if (m_row.start == Start230b::kFixed) return CSonyCmos::AlignRoi(rect);
  return AlignRoi230b(rect);
}

// All zero, or a region outside the frame: the whole frame.
void CUa230b::WriteRoiRegisters(const RoiRect& rect) {
  if (m_row.start == Start230b::kFixed) return;
  const RoiRect r = RegionOrFrame(rect, kWidth230b, kHeight230b);
  (void)WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

// ---- Trigger ------------------------------------------------------------------------------

void CUa230b::SetTriggerMode(uint8_t previous) {
  if (m_row.start != Start230b::kTrigger) return CSonyCmos::SetTriggerMode(previous);
  (void)RunSteps(*this, *this, kTriggerModeSwitch);
}

// 0x0A00 = 0 first (its failure answered, the count then never written), then the count.
HRESULT CUa230b::SoftwareTrigger(uint16_t count) {
  if (m_row.start != Start230b::kTrigger) return CSonyCmos::SoftwareTrigger(count);
  NoStepHooks none;
  return TriggerFrames(*this, none, kFrames230b, count);
}

}  // namespace ostrel::models::uncooled_a
