#include "models/common/chip_1200.h"

#include <array>
#include <iterator>

#include "models/common/family_a10.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/common/chip_264a.h"
#include "models/common/open_1200.h"

namespace ostrel::models::uncooled_a {

namespace {

constexpr uint16_t kStream1200 = 0x0A00;  // 1 runs, 0 stops
constexpr uint32_t kMargin1200 = 10;

// Driver sources and bodies of the step lists.
constexpr uint8_t kSrcBinned = 1;  // 1 at any resolution index but 0
constexpr uint16_t kBodySpeed = kBody1200Speed;
constexpr uint16_t kBodyReadoutMode = kBody1200ReadoutMode;
constexpr uint16_t kBodyStillEntry = kBody1200StillEntry;

using sensor1200::kTableG1;
using sensor1200::kTableG2;
using sensor1200::S8;
using sensor1200::SensorTable;

// ---- Ua20 -----------------------------------------------------------------------------

// The mode list: ten pairs, four of them by the binned mode.
constexpr auto kModeFull20 = sensor1200::ModeList<true>(false);
constexpr auto kModeBinned20 = sensor1200::ModeList<true>(true);

constexpr ListTriple kStartPairs20[] = {S8(0x0000, 0x06), step::Sleep(3), S8(0x0000, 0x04), step::Sleep(20),
                                        S8(0x0001, 0x11)};

// The mode list by the resolution index (the binned list at any index but 0).
constexpr Step ModeListStep20(OnFail fail) {
  return {.kind = StepKind::kTriples, .src = step_src::kResolution, .table = kModeFull20, .fail = fail,
          .alt = kModeBinned20};
}
constexpr Step Sourced1200(uint16_t reg, uint8_t src, OnFail fail) {
  return {.kind = StepKind::kWrite, .reg = reg, .src = src, .fail = fail};
}

// A failing list ends the start; the writes between are not checked; the start pairs
// are answered.
constexpr Step kStart20[] = {ModeListStep20(OnFail::kReturn),
                             step::Table(kTableG1, OnFail::kReturn),
                             step::Table(kTableG2.rows, OnFail::kReturn),
                             Sourced1200(0x2000, kSrcBinned, OnFail::kIgnore),
                             step::Wait(10),
                             step::Body(kBodySpeed, OnFail::kIgnore),
                             Sourced1200(0x0200, step_src::kDepth, OnFail::kIgnore),
                             step::Write(kStream1200, 1, OnFail::kIgnore),
                             step::Table(kStartPairs20, OnFail::kKeep)};

// The still switch rewrites the mode tables whatever they answer; entering still capture
// it sets line length and exposure itself, leaving it the speed does.
constexpr Step kStill20[] = {Sourced1200(0x0200, step_src::kDepth, OnFail::kIgnore),
                             ModeListStep20(OnFail::kIgnore),
                             step::Table(kTableG1, OnFail::kIgnore),
                             step::Table(kTableG2.rows, OnFail::kIgnore),
                             Sourced1200(0x2000, kSrcBinned, OnFail::kIgnore),
                             step::Wait(10),
                             step::When(step_src::kStillOn, Cond::kNonZero, 0, 1),
                             step::Body(kBodyStillEntry, OnFail::kIgnore),
                             step::When(step_src::kStillOn, Cond::kZero, 0, 1),
                             step::Body(kBodySpeed, OnFail::kIgnore),
                             step::Write(kStream1200, 1, OnFail::kIgnore),
                             step::Table(kStartPairs20, OnFail::kKeep)};

// ---- Ua25 -----------------------------------------------------------------------------

constexpr auto kTableH1 = [] {
  SensorTable<59> t;
  t.Set(0x0026, 0x53).Set(0x0027, 0x53).Set(0x0028, 0x53).Set(0x002B, 0x21).Set(0x03A1, 0x01);
  t.Set(0x0523, 0x00).Set(0x053A, 0x44).Set(0x0650, 0x00).Set(0x065E, 0x1F).Set(0x071B, 0x00);
  t.Zeros(0x006F, 0x0072).Zeros(0x0080, 0x0087).Zeros(0x0095, 0x009C).Zeros(0x00BC, 0x00CC);
  t.Zeros(0x00D0, 0x00D2).Zeros(0x0102, 0x0108).Set(0x010A, 0x00).Pause(5);
  return t;
}();
static_assert(kTableH1.count == 59);

constexpr ListTriple kTableH2[] = {S8(0x001A, 0x00), S8(0x0045, 0x00), S8(0x0053, 0x1E), S8(0x0057, 0x3F),
                                   S8(0x007E, 0x00), S8(0x007F, 0x00), S8(0x0477, 0x00), S8(0x0478, 0x00),
                                   S8(0x0537, 0x11), S8(0x0008, 0x00)};
static_assert(std::size(kTableH2) == 10);

constexpr ListTriple kStartPairs25[] = {S8(0x0000, 0x02), step::Sleep(3), S8(0x0000, 0x00), step::Sleep(10),
                                        S8(0x0001, 0x11)};

constexpr Step kStandby1200{.kind = StepKind::kWindow16x8, .reg = 0x0000, .value = 3, .fail = OnFail::kIgnore};

// The tables and the start pairs end the start at their first failure; the stream switch
// is answered.
constexpr Step kStart25[] = {step::Table(kTableH1.rows, OnFail::kReturn),
                             step::Table(kTableH2, OnFail::kReturn),
                             step::Body(kBodyReadoutMode, OnFail::kIgnore),
                             Sourced1200(0x0200, step_src::kDepth, OnFail::kIgnore),
                             step::Table(kStartPairs25, OnFail::kReturn),
                             step::Write(kStream1200, 1)};

// A refused start pair ends the switch with its code rather than running a stream the
// sensor never left standby for.
constexpr Step kStill25[] = {kStandby1200,
                             step::Wait(10),
                             step::Write(kStream1200, 0, OnFail::kIgnore),
                             step::Wait(3),
                             step::Body(kBodyReadoutMode, OnFail::kIgnore),
                             step::Table(kStartPairs25, OnFail::kReturn),
                             step::Write(kStream1200, 1)};

// Both: the stream off, then the sensor in standby, whose write is answered.
constexpr Step kStop1200[] = {step::Write(kStream1200, 0, OnFail::kIgnore), step::Sensor8(0x0000, 3)};

// The readout-mode bytes of 0x0003-0x0007 per index.
constexpr uint8_t kReadoutBytes1252[3][5] = {
    {0x00, 0x00, 0x03, 0x10, 0x00}, {0x22, 0x09, 0x11, 0x50, 0x00}, {0x33, 0x1A, 0x19, 0x10, 0x00}};

// An index other than 1 and 2 reads out as index 0.
constexpr uint8_t Mode1252(uint8_t resolution) { return resolution == 1 || resolution == 2 ? resolution : 0; }

constexpr OpenTailStep kVersionWord1252[] = {{.op = OpenTailOp::kVersionWord, .reg = 0xFEFF}};

constexpr FrameRow FrameRow20() {
  FrameRow f = UncooledFrameRow("Ua20", 0x4002, 0x4003, kChipId1200, &kOpenUsb1200TwoSeconds, kTrailerPlus4);
  f.still_reads = 2;  // a repeated request reads a second frame into the same buffer
  return f;
}

}  // namespace

constexpr OpenForm kOpenUsb1252{.chip_reg = 0xFFFF,
                                .first_wait_ms = 0,
                                .interval_ms = 30,
                                .second_id = kChipId1200,
                                .tail = kVersionWord1252};

// Ua20's second column holds every index but 0.
const Row1200 kUa20{.frame = FrameRow20(),
                    .initial_line = 3360,
                    .line_factor = 3,
                    .frame_base = 3120,
                    .frame_at_special = 2275,
                    .special_index = 1,
                    .frame_limit = 0x1FFFF,
                    .gain = GainLaw1200::kIntegerQuotient,
                    .usb3 = {{{2160, 720, 720}, {1400, 460, 460}, {1080, 360, 360}}},
                    .usb2 = {{{5000, 1360, 1360}, {3500, 960, 960}, {2500, 680, 680}}},
                    .fast = 880,
                    .version_each_call = true,
                    .start = kStart20,
                    .still = kStill20,
                    .stop = kStop1200};
const Row1200 kUa25{.frame = UncooledFrameRow("Ua25", 0x1233, 0x1234, kChipId1252, &kOpenUsb1252, kTrailer264a),
                    .initial_line = 1000,
                    .line_factor = 1,
                    .frame_base = 3968,
                    .frame_at_special = 3984,
                    .special_index = 2,
                    .gain = GainLaw1200::kDoubleQuotient,
                    .usb3 = {{{7000, 2400, 1200}, {5000, 1800, 900}, {3500, 1200, 600}}},
                    .usb2 = {{{24000, 6000, 2400}, {18000, 4500, 1800}, {12000, 3000, 1200}}},
                    .start = kStart25,
                    .still = kStill25,
                    .stop = kStop1200};

// ---- Arithmetic ---------------------------------------------------------------------------

uint32_t LineLength1200(const Row1200& row, uint16_t level, bool usb3, uint8_t resolution, bool deep) {
  const LineTable1200& table = usb3 ? row.usb3 : row.usb2;
  const uint32_t l = level > 2 && row.fast != 0 ? row.fast : table[level > 2 ? 2 : level][resolution > 2 ? 2 : resolution];
  return deep && !usb3 ? 2 * l : l;
}

ShutterTiming Exposure1200(const Row1200& row, uint32_t time_us, uint32_t line_length, uint8_t resolution) {
  const uint32_t v0 = resolution == row.special_index ? row.frame_at_special : row.frame_base;
  // k x L fits 32 bits for every line length the 16-bit register holds.
  ShutterTiming t = ShutterCountBack(time_us, 72, row.line_factor * line_length, v0, kMargin1200);
  if (t.frame > row.frame_limit) t.frame = row.frame_limit;
  return t;
}

HwList ExposureList1200(const ShutterTiming& timing) {
  const uint32_t s = timing.shutter, v = timing.frame;
  HwList l;
  cooled_a::SensorByte(l, 0x000B, s & 0xFF);
  cooled_a::SensorByte(l, 0x000C, (s >> 8) & 0xFF);
  return l.Fpga(0x4000, v >> 16).Fpga(0x5000, v & 0xFFFF);
}

HwList GainList1200(GainLaw1200 law, uint32_t gain_percent) {
  const uint16_t code = GainCodeOf(
      law == GainLaw1200::kIntegerQuotient ? kInverse11BitGain : kInverse11BitGainCodeDown, gain_percent);
  HwList l;
  cooled_a::SensorByte(l, 0x0009, code & 0xFF);
  return cooled_a::SensorByte(l, 0x000A, code >> 8);
}

HwList ReadoutModeList1252(uint8_t resolution) {
  HwList l;
  const uint8_t* bytes = kReadoutBytes1252[Mode1252(resolution)];
  for (uint16_t k = 0; k < 5; ++k) cooled_a::SensorByte(l, uint16_t(0x0003 + k), bytes[k]);
  return l;
}

HwList WindowList1252(uint8_t resolution, uint32_t w, uint32_t h, uint16_t version, const WindowTable1252& offsets) {
  const bool new_fpga = VersionInRange264a(version);
  const WindowOffsets1252& c = offsets[Mode1252(resolution)];
  HwList l;
  return l.Fpga(0xA200, (w / (new_fpga ? 4 : c.old_divisor)) & 0xFFFF).Fpga(0xA400, h & 0xFFFF)
      .Fpga(0xA600, new_fpga ? c.column_new : c.column_old).Fpga(0xA800, new_fpga ? c.row_new : c.row_old);
}

// ---- Driver -------------------------------------------------------------------------------

CUa1200::CUa1200(const Row1200& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : UncooledModel<CUa1200>(row.frame, model, config, path), m_row(row), m_line_length(row.initial_line) {}

CUa1200::~CUa1200() = default;

uint32_t CUa1200::Source(uint8_t src) {
  switch (src) {
    case step_src::kDepth: return PlbIsHighDepth() ? 1 : 0;
    case step_src::kStillOn: return m_still_on ? 1 : 0;
    case kSrcBinned: return resolution() != 0 ? 1 : 0;
    default: return 0;
  }
}

HRESULT CUa1200::Body(const Step& step) {
  switch (step.id) {
    case kBodySpeed: return SetSpeed(m_speed, true);
    case kBodyReadoutMode: return WriteReadoutMode();
    case kBodyStillEntry: return EnterStill();
    default: return E_NOTIMPL;
  }
}

HRESULT CUa1200::SendEach(const HwList& list) {
  HRESULT hr = S_OK;
  for (const HwTriple& t : list.triples()) hr = WriteRegister(this, t.reg, t.value);
  return hr;
}

// ---- Start, stop, still -------------------------------------------------------------------

HRESULT CUa1200::InitSensor() { return RunSteps(*this, *this, m_row.start); }

void CUa1200::ShutdownCamera() { (void)RunSteps(*this, *this, m_row.stop); }

HRESULT CUa1200::StartSensor() { return S_OK; }

HRESULT CUa1200::SwitchStill(uint8_t resolution, uint8_t still, uint8_t /*raw*/) {
  this->m_resolution = resolution;
  m_resolution_link = resolution;
  m_still_on = still != 0;
  const HRESULT hr = RunSteps(*this, *this, m_row.still);
  m_still_on = false;
  return hr;
}

// The line length of the current level for the new mode, 5 ms, then the pipeline's
// exposure on it; the exposure is answered.
HRESULT CUa1200::EnterStill() {
  const uint32_t l = LineLength1200(m_row, m_speed, Usb3(), resolution(), PlbIsHighDepth());
  m_line_length.store(l, std::memory_order_relaxed);
  (void)WriteRegister(this, 0x8000, uint16_t(l));
  win::SleepMs(5);
  return SetExpoTimeInternal(PlbGetExpoTime());
}

// The mode word and the five sensor bytes (stopping at the first refusal), the camera
// window of the mode's resolution (nothing checked), then the speed, which is answered.
HRESULT CUa1200::WriteReadoutMode() {
  const uint8_t m = Mode1252(resolution());
  (void)WriteRegister(this, 0x2000, m);
  (void)SendPairs(ReadoutModeList1252(m));
  const OstrelResolution& size = Cam::m_model->info.res[m];
  (void)SendEach(WindowList1252(m, size.width, size.height, m_version));
  return SetSpeed(m_speed, true);
}

// ---- Speed, depth, version ----------------------------------------------------------------

// L is stored before the write: the exposure that follows uses it even when the write fails.
HRESULT CUa1200::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = LineLength1200(m_row, level, Usb3(), resolution(), PlbIsHighDepth());
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(l));
}

// The depth word, then the speed again at the same level (line length and exposure).
void CUa1200::SetHighBitDepth(bool deep) {
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

HRESULT CUa1200::ReadFpgaVersion(uint16_t* version) {
  if (m_row.version_each_call) return cooled_a::ReadFpgaVersionNow(*this, version);
  return UncooledModel<CUa1200>::ReadFpgaVersion(version);
}

// ---- Exposure, gain -----------------------------------------------------------------------

// Every write goes out; only the frame length's low word is answered.
HRESULT CUa1200::SetExpoTimeInternal(uint32_t time) {
  return SendEach(ExposureList1200(Exposure1200(m_row, time, line_length(), resolution())));
}

HRESULT CUa1200::SetExpoGainInternal(uint16_t gain) { return SendEach(GainList1200(m_row.gain, gain)); }

}  // namespace ostrel::models::uncooled_a
