#include "models/common/chip_183a.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/family_a10.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_a {

namespace {

using step::Pair;

constexpr Step Sourced183a(uint16_t reg, uint8_t src, OnFail fail) {
  return {.kind = StepKind::kWrite, .reg = reg, .src = src, .fail = fail};
}

// ---- Start tables ----
// Ua23's restart: out of standby, then sensor 0:45 = 4.
constexpr auto kRestartUa23 = JoinTables(kLeaveStandby183a, std::array<ListTriple, 1>{Pair(0x1000, 0x4504)});
static_assert(kHeadUa23.size() == 30 && kRestartUa23.size() == 6);

// The frame count off, 10 ms, off again; then running from the last write (answered).
#define OSTREL_STREAM_OFF_183A \
  step::Write(kFrames183a, 0, OnFail::kIgnore), step::Wait(10), step::Write(kFrames183a, 0, OnFail::kIgnore)
#define OSTREL_STREAM_RESTART_183A \
  step::Write(kFrames183a, 0, OnFail::kIgnore), step::Wait(10), step::Write(kFrames183a, 0xFFFF)

constexpr Step kStartUa23[] = {step::Table(kHeadUa23, OnFail::kReturn),
                               Sourced183a(0x0200, step_src::kDepth, OnFail::kIgnore),
                               step::Write(0x1000, 0x0200, OnFail::kIgnore),
                               step::Write(0x1000, 0x0800, OnFail::kIgnore),
                               step::Write(0x1000, 0x1A00, OnFail::kIgnore),
                               step::Body(kBodyReadoutMode183a, OnFail::kIgnore),
                               step::Table(kRestartUa23, OnFail::kReturn),
                               OSTREL_STREAM_RESTART_183A};
constexpr Step kStartUa24[] = {step::Table(kSensorBlock183a, OnFail::kReturn),
                               Sourced183a(0x0200, step_src::kDepth, OnFail::kIgnore),
                               step::Write(0x1000, 0x0200, OnFail::kIgnore),
                               step::Body(kBodyReadoutMode183a, OnFail::kIgnore),
                               step::Table(kRun183a, OnFail::kReturn),
                               OSTREL_STREAM_RESTART_183A};
// Ua36 ends with the trigger restarts: running, 600 ms, stopped, and running again only
// in video mode; then the fan switch, whose result is answered.
constexpr Step kStartUa36[] = {step::Table(kSensorBlock183a, OnFail::kReturn),
                               Sourced183a(0x0200, step_src::kDepth, OnFail::kIgnore),
                               step::Write(0x1000, 0x0200, OnFail::kIgnore),
                               step::Body(kBodyReadoutMode183a, OnFail::kIgnore),
                               step::Table(kRun183a, OnFail::kReturn),
                               step::Wait(20),
                               step::Body(kBodyStartExposure183a, OnFail::kIgnore),
                               {.kind = StepKind::kTrigger, .value = 0xFFFF, .fail = OnFail::kIgnore},
                               step::Wait(600),
                               {.kind = StepKind::kTrigger, .value = 0, .fail = OnFail::kIgnore},
                               step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
                               {.kind = StepKind::kTrigger, .value = 0xFFFF, .fail = OnFail::kIgnore},
                               Sourced183a(0x0C00, kSrcFan183a, OnFail::kKeep)};

// Ua36: the trigger restart with count 0 (the same words as kStop183a).
constexpr Step kStopUa36[] = {{.kind = StepKind::kTrigger, .value = 0, .fail = OnFail::kIgnore}};

// The still switch after the index is stored.
constexpr Step kStillUa23[] = {step::LegacyInit(0),
                               step::Body(kBodyPowerUp183a, OnFail::kIgnore),
                               step::Body(kBodyExpoGain183a, OnFail::kIgnore),
                               step::Body(kBodyExpoTime183a, OnFail::kIgnore),
                               {.kind = StepKind::kStreamReset, .fail = OnFail::kIgnore},
                               {.kind = StepKind::kLegacyInit, .value = 3, .fail = OnFail::kKeep}};
constexpr Step kStillUa36[] = {{.kind = StepKind::kTrigger, .value = 0, .fail = OnFail::kIgnore},
                               step::Write(0x1000, 0x0003, OnFail::kIgnore),
                               step::Body(kBodyReadoutMode183a, OnFail::kIgnore),
                               step::Body(kBodyExpoGain183a, OnFail::kIgnore),
                               step::Table(kLeaveStandby183a, OnFail::kIgnore),
                               step::Trigger(0xFFFF)};
#undef OSTREL_STREAM_OFF_183A
#undef OSTREL_STREAM_RESTART_183A

constexpr Step kTriggerRestartPause183a[] = {step::Wait(10)};

// Four bytes after the frame below version 0x0500, sixty from it on; never decoded.
constexpr VersionedTrailer kTrailerUa23[] = {
    {0, kTrailerPlus4[0].form}, {kNewFpga183a, {.length = 60, .decodes = false, .stored = false, .preset = true}}};

constexpr OpenTailStep kVersionTail183a[] = {{.op = OpenTailOp::kVersionWord, .reg = 0xFEFF}};

// ---- Line lengths: [level][index] as USB 3 8-bit, USB 3 deep, USB 2 (doubled at high depth).
struct LineCell183a {
  uint16_t usb3, usb3_deep, usb2;
};
constexpr LineCell183a kLinesUa23[3][4] = {
    {{1440, 2940, 14400}, {1050, 2100, 10260}, {510, 870, 4200}, {420, 420, 2400}},
    {{960, 1920, 9600}, {690, 1380, 6840}, {360, 540, 2700}, {270, 270, 1200}},
    {{720, 1440, 7200}, {526, 1050, 5400}, {270, 450, 1960}, {210, 210, 840}}};
constexpr LineCell183a kLinesUa24[3][4] = {{{4800, 4800, 14716}, {1536, 1536, 3696}, {856, 856, 1632}, {856, 856, 1632}},
                                       {{3200, 3200, 9934}, {1008, 1008, 2494}, {576, 576, 1100}, {576, 576, 1100}},
                                       {{2320, 2320, 7358}, {792, 792, 1848}, {428, 428, 816}, {428, 428, 816}}};
constexpr LineCell183a kLinesUa36[3][4] = {{{1472, 2944, 14716}, {516, 860, 3696}, {428, 428, 1632}, {428, 428, 1632}},
                                       {{994, 1988, 9934}, {348, 580, 2494}, {288, 288, 1100}, {288, 288, 1100}},
                                       {{736, 1472, 7358}, {258, 430, 1848}, {214, 214, 816}, {214, 214, 816}}};

// ---- Ua24's and Ua36's fixed windows: 0xA200, 0xA400, 0xA600, 0xA800 per index.
constexpr std::array<Window183a, 3> kWindows183a = {
    {{0x0220, 0x0E40, 0x000F, 0x0029}, {0x01C8, 0x0720, 0x000B, 0x000F}, {0x01C8, 0x04C0, 0x000B, 0x000F}}};

// The frame length of an index before a long exposure stretches it (0: Ua23's window rule).
uint32_t FrameLength183a(Model183a model, uint8_t index, bool deep, uint32_t window_height) {
  if (model == Model183a::kUa23) {
    if (index == 0) return deep ? 3728 : (window_height & 0xFFFF) + 80;
    return index == 1 ? 2240 : index == 2 ? 3713 : 3744;
  }
  return index == 1 ? 3713 : index == 2 ? 3744 : 3728;
}

// The index of the short-exposure rule.
bool ShortRuleAt183a(Model183a model, uint8_t index) { return model == Model183a::kUa23 ? index >= 3 : index == 2; }

}  // namespace

std::span<const Step> StartStepsUa36() { return kStartUa36; }
std::span<const Step> StillStepsUa36() { return kStillUa36; }
std::span<const Step> StopStepsUa36() { return kStopUa36; }
std::span<const Step> RestartStepsUa23() { return kStillUa23; }

const OpenForm kOpenUsb183aVersion{.chip_reg = 0xFFFF, .tail = kVersionTail183a, .result = OpenResult::kZero};

const Row183a kUa23{.frame = UncooledFrameRow("Ua23", 0x11DE, 0x11DF, kChipId183a, &kOpenUsb183aVersion, kTrailerUa23),
                    .model = Model183a::kUa23};
const Row183a kUa24{.frame = UncooledFrameRow("Ua24", 0x1110, 0x1111, kChipId183a, &kOpenUsb183a, kTrailerPlus4),
                    .model = Model183a::kUa24};
const Row183a kUa36{.frame = UncooledFrameRow("Ua36", 0x114E, 0x114F, kChipId183a, &kOpenUsb183a, kTrailerPlus4),
                    .model = Model183a::kUa36};

// ---- Shared bodies --------------------------------------------------------------------------

HwList& ReadoutList183a(HwList& list, uint8_t readout) {
  for (const uint16_t w : kReadoutWords183a[std::min<uint8_t>(readout, 2)]) list.Fpga(0x1000, w);
  return list;
}

HwList ShutterList183a(const ShutterTiming& timing) {
  const uint32_t s = timing.shutter, v = timing.frame;
  HwList l;
  return l.Fpga(0x1000, PageWord(0x0B, uint8_t(s)))
      .Fpga(0x1000, PageWord(0x0C, uint8_t(s >> 8)))
      .Fpga(0x4000, v >> 16)
      .Fpga(0x5000, v & 0xFFFF);
}

HwList GainList183a(uint32_t gain_percent) {
  const uint16_t v = NegativeGainQuotient(gain_percent);
  HwList l;
  return l.Fpga(0x1000, PageWord(0x09, uint8_t(v))).Fpga(0x1000, PageWord(0x0A, (v >> 8) & 7));
}

void SendWindowWords183a(CUsb& usb, const HwList& words, bool one_list) {
  if (!one_list) {
    for (const HwTriple& t : words.triples()) (void)WriteRegister(&usb, t.reg, t.value);
    return;
  }
  const std::vector<uint16_t> pairs = cooled_a::HostPairsOf(words);
  if (!pairs.empty()) (void)WriteRegisterList(&usb, pairs.data(), uint32_t(pairs.size()));
}

HRESULT TriggerRestart(CUsb& usb, uint16_t count) {
  NoStepHooks none;
  return TriggerFrames(usb, none, kFrames183a, count, kTriggerRestartPause183a);
}

HRESULT SetFanSpeed0C00(CUsb& usb, int32_t level) { return WriteRegister(&usb, 0x0C00, (level & 0xFFFF) != 0 ? 1 : 0); }

HRESULT SetBlackLevel0045(CUsb& usb, int32_t level, bool deep) {
  const uint32_t v = uint32_t(deep ? level / 4 : level * 4);
  return WriteRegister(&usb, 0x1000, PageWord(0x45, uint8_t(v)));
}

// ---- Arithmetic ---------------------------------------------------------------------------

uint32_t LineLength183a(Model183a model, uint16_t level, bool usb3, uint8_t index, bool deep) {
  if (level > 2) return usb3 || !deep ? 736u : 2u * 736u;
  const auto& table = model == Model183a::kUa23 ? kLinesUa23 : model == Model183a::kUa24 ? kLinesUa24 : kLinesUa36;
  const LineCell183a& c = table[level][std::min<uint8_t>(index, 3)];
  if (usb3) return deep ? c.usb3_deep : c.usb3;
  return deep ? 2u * c.usb2 : c.usb2;
}

// Ua24 and Ua36 take t x 48 less the start offset K: an exposure shorter than K / 48 us
// (2.8 to 4.4 us) gives the shortest count, 4 lines, where it would wrap to a long one.
ShutterTiming Exposure183a(Model183a model, uint32_t time_us, uint32_t line_length, uint8_t index, bool deep,
                           uint32_t window_height) {
  const uint64_t clocks = uint64_t(time_us) * kLineClock183a;
  uint64_t lines = 0;
  if (line_length != 0) {
    if (model == Model183a::kUa23) {
      lines = (clocks + line_length / 2) / line_length;
    } else {
      const uint64_t k = index == 0 ? 209 : index == 1 ? 157 : 135;
      lines = clocks > k ? (clocks - k) / line_length : 0;
    }
  }
  const uint32_t n = lines > 0xFFFFFFFFull ? 4u : std::max<uint32_t>(uint32_t(lines), 4);
  if (ShortRuleAt183a(model, index) && n < 8) return {.lines = 8, .frame = 3744, .shutter = 3736};
  return CountBackLines(n, FrameLength183a(model, index, deep, window_height), 15);
}

HwList ModeList183a(uint8_t index) { return index > 2 ? HwList() : ModeList183a(index, kWindows183a[index]); }

HwList ModeList183a(uint8_t index, const Window183a& w) {
  HwList l;
  ReadoutList183a(l, index);
  return l.Fpga(0xA200, w[0]).Fpga(0xA400, w[1]).Fpga(0xA600, w[2]).Fpga(0xA800, w[3]).Fpga(0x2000, index);
}

HwList ModeList183aUa23(uint8_t index, bool deep, uint16_t version) {
  const bool fresh = version >= kNewFpga183a;
  HwList l;
  if (index == 0) {
    return l.Fpga(0x1000, 0x0300)
        .Fpga(0x1000, 0x0400)
        .Fpga(0x1000, deep ? 0x0503 : 0x0501)
        .Fpga(0x1000, deep ? 0x0610 : fresh ? 0x0630 : 0x0620)
        .Fpga(0x1000, deep ? 0x0700 : 0x0750)
        .Fpga(0x2000, 0);
  }
  if (index == 1) {
    return l.Fpga(0x1000, 0x0300)
        .Fpga(0x1000, 0x0454)
        .Fpga(0x1000, 0x0541)
        .Fpga(0x1000, fresh ? 0x0610 : 0x0600)
        .Fpga(0x1000, 0x0700)
        .Fpga(0x2000, fresh ? 0 : 1);
  }
  if (index == 2) return ReadoutList183a(l, 1).Fpga(0x2000, fresh ? 1 : 2);
  return ReadoutList183a(l, 2).Fpga(0x2000, 3);
}

HwList WindowList183aUa23(uint8_t index, bool deep, uint16_t version, uint32_t w, uint32_t h, uint32_t x,
                          uint32_t y, uint16_t top_8bit) {
  const uint32_t d = version >= kNewFpga183a ? 4 : index <= 1 ? 10 : 6;
  HwList l;
  if (index >= 3) return l.Fpga(0xA200, w >> 2).Fpga(0xA400, h).Fpga(0xA600, (x + 44) >> 2).Fpga(0xA800, y + 14);
  const uint32_t offset_x = index == 2 ? 66 : 110;
  const uint32_t offset_y = index == 0 ? 40 : index == 1 ? 16 : 14;
  if (index == 0 && !deep) {
    // The sensor crops the rows: its start row and the margin above and below.
    const uint32_t m = h < kHeight183a ? (kHeight183a - h) / 2 : 0;
    l.Fpga(0x1000, PageWord(0x6F, uint8_t(y)))
        .Fpga(0x1000, PageWord(0x70, (y >> 8) & 0x0F))
        .Fpga(0x1000, PageWord(0x71, uint8_t(m)))
        .Fpga(0x1000, PageWord(0x72, (m >> 8) & 7));
    return l.Fpga(0xA200, w / d).Fpga(0xA400, h).Fpga(0xA600, (x + offset_x) / d).Fpga(0xA800, top_8bit);
  }
  return l.Fpga(0xA200, w / d).Fpga(0xA400, h).Fpga(0xA600, (x + offset_x) / d).Fpga(0xA800, y + offset_y);
}

RoiRect AlignRoi183aUa23(const RoiRect& rect, uint8_t index, int32_t width, int32_t height) {
  return AlignRegion(rect,
                     {.column_step = index <= 1 ? 80 : 48,
                      .row_step = 4,
                      .min_width = 240,
                      .min_height = 1800,
                      .snap_only = index != 0},
                     width, height);
}

// ---- Driver -------------------------------------------------------------------------------

CUa183a::CUa183a(const Row183a& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : UncooledModel<CUa183a>(row.frame, model, config, path), m_row(row) {}

CUa183a::~CUa183a() = default;

uint32_t CUa183a::Source(uint8_t src) {
  if (src == step_src::kDepth) return PlbIsHighDepth() ? 1 : 0;
  if (src == kSrcFan183a) return m_fan_speed != 0 ? 1 : 0;
  return 0;
}

HRESULT CUa183a::Body(const Step& step) {
  switch (step.id) {
    case kBodyReadoutMode183a: return WriteReadoutMode();
    case kBodyStartExposure183a:
      return SendPairs(ShutterList183a(
          Exposure183a(m_row.model, 1000, line_length(), index(), PlbIsHighDepth(), window_height())));
    case kBodyPowerUp183a: return InitSensor();
    case kBodyExpoGain183a: return CallExpoProcGain();
    case kBodyExpoTime183a: return CallExpoProcTime();
    default: return E_NOTIMPL;
  }
}

HRESULT CUa183a::InitSensor() {
  switch (m_row.model) {
    case Model183a::kUa23: return RunSteps(*this, *this, kStartUa23);
    case Model183a::kUa24: return RunSteps(*this, *this, kStartUa24);
    case Model183a::kUa36: break;
  }
  return RunSteps(*this, *this, kStartUa36);
}

void CUa183a::ShutdownCamera() {
  (void)RunSteps(*this, *this, Ua36() ? std::span<const Step>(kStopUa36) : std::span<const Step>(kStop183a));
}

HRESULT CUa183a::StartSensor() { return S_OK; }

// The current index's entry of the resolution table (an index past its end reads the
// full frame's).
const OstrelResolution& CUa183a::IndexSize() const {
  const auto& res = Cam::m_model->info.res;
  return res[index() < std::size(res) ? index() : 0];
}

HRESULT CUa183a::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  this->m_resolution = resolution;
  m_resolution_link = resolution;
  switch (m_row.model) {
    case Model183a::kUa23: return RunSteps(*this, *this, kStillUa23);
    case Model183a::kUa24: return RunSteps(*this, *this, kStillUa24);
    case Model183a::kUa36: break;
  }
  return RunSteps(*this, *this, kStillUa36);
}

// ---- Mode, window, speed, depth -----------------------------------------------------------

HRESULT CUa183a::WriteReadoutMode() {
  const uint8_t i = index();
  if (!Ua23()) {
    (void)SendPairs(ModeList183a(i));
    return SetSpeed(m_speed, true);
  }
  (void)SendPairs(ModeList183aUa23(i, PlbIsHighDepth(), m_version));
  const OstrelResolution& r = IndexSize();
  return WriteWindow(r.width, r.height, 0, 0);
}

HRESULT CUa183a::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  const uint8_t i = index();
  const bool deep = PlbIsHighDepth();
  if (i == 0) m_window_h.store(h, std::memory_order_relaxed);
  SendWindowWords183a(*this, WindowList183aUa23(i, deep, m_version, w, h, x, y), i == 0 && !deep);
  return SetSpeed(m_speed, true);
}

HRESULT CUa183a::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = LineLength183a(m_row.model, level, Usb3(), index(), PlbIsHighDepth());
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(l));
}

// Ua23 starts the sensor again for the new depth; Ua24 and Ua36 switch it in place.
void CUa183a::SetHighBitDepth(bool deep) {
  if (Ua23()) {
    (void)RunSteps(*this, *this, kStillUa23);
    return;
  }
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

// ---- Exposure, gain, version ----------------------------------------------------------------

HRESULT CUa183a::SetExpoTimeInternal(uint32_t time) {
  return SendPairs(
      ShutterList183a(Exposure183a(m_row.model, time, line_length(), index(), PlbIsHighDepth(), window_height())));
}

// Ua23 and Ua24 answer the second write whatever the first answered; Ua36 stops at the
// first failure.
HRESULT CUa183a::SetExpoGainInternal(uint16_t gain) {
  const HwList l = GainList183a(gain);
  if (Ua36()) return SendPairs(l);
  HRESULT hr = S_OK;
  for (const HwTriple& t : l.triples()) hr = WriteRegister(this, t.reg, t.value);
  return hr;
}

// Ua23 answers the word read at open; Ua24 and Ua36 read 0xFEFF.
HRESULT CUa183a::ReadFpgaVersion(uint16_t* version) {
  if (Ua23()) return UncooledModel<CUa183a>::ReadFpgaVersion(version);
  return cooled_a::ReadFpgaVersionNow(*this, version);
}

// ---- Region -------------------------------------------------------------------------------

// Ua24 and Ua36 keep the whole window of the resolution.
RoiRect CUa183a::AlignRoi(const RoiRect& rect) {
  if (!Ua23()) return CSonyCmos::AlignRoi(rect);
  const OstrelResolution& r = IndexSize();
  return AlignRoi183aUa23(rect, index(), int32_t(r.width), int32_t(r.height));
}

void CUa183a::WriteRoiRegisters(const RoiRect& rect) {
  if (!Ua23()) return CSonyCmos::WriteRoiRegisters(rect);
  const OstrelResolution& full = IndexSize();
  const RoiRect r = RegionOrFrame(rect, full.width, full.height);
  (void)WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

// ---- Trigger, fan, black level (Ua36) ---------------------------------------------------------

void CUa183a::SetTriggerMode(uint8_t previous) {
  if (!Ua36()) return CSonyCmos::SetTriggerMode(previous);
  (void)RunSteps(*this, *this, kTriggerModeSwitch);
}

HRESULT CUa183a::SoftwareTrigger(uint16_t count) {
  if (!Ua36()) return CSonyCmos::SoftwareTrigger(count);
  return TriggerRestart(*this, count);
}

HRESULT CUa183a::SetFanSpeed(int32_t speed) {
  if (!Ua36()) return CSonyCmos::SetFanSpeed(speed);
  return SetFanSpeed0C00(*this, speed);
}

HRESULT CUa183a::SetBlackLevel(int32_t level) {
  if (!Ua36()) return CSonyCmos::SetBlackLevel(level);
  return SetBlackLevel0045(*this, level, PlbIsHighDepth());
}

}  // namespace ostrel::models::uncooled_a
