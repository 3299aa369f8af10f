#include "models/cmos_b/model_1148.h"

#include <algorithm>
#include <iterator>

#include "models/cmos_b/raw_curve_1148.h"
#include "models/common/gain_to_code.h"
#include "models/common/held_register_list.h"
#include "models/common/model_123b.h"
#include "models/frame/frame_math.h"
#include "models/frame/open_form.h"
#include "models/frame/raw_frame.h"
#include "models/frame/usb_constants.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {

namespace {

constexpr Row1148 kRow1148{.label = "CModel1148",
                           .min_one_line = true,
                           .keeps_doubled_line = true,
                           .channel_gains = false,
                           .answers_stream_writes = true};
constexpr Row1148 kRowC010{.label = "CModelC010",
                           .min_one_line = false,
                           .keeps_doubled_line = false,
                           .channel_gains = true,
                           .answers_stream_writes = false};
constexpr Row1148 kRow3010{.label = "CModel3010",
                           .min_one_line = false,
                           .keeps_doubled_line = true,
                           .channel_gains = true,
                           .answers_stream_writes = false};

constexpr uint32_t kClocksPerUs1148[4] = {50, 60, 70, 80};
constexpr uint16_t kMultiplier1148[4] = {40, 48, 56, 64};
// The pixel clocks of the sensor's fixed start of an exposure.
constexpr uint64_t kExposureOffset1148 = 1010;
constexpr uint32_t kMaxLines1148 = 0xFFFF;

// Stream off / on (0x0100), the hold (0x0104), soft reset, exposure, line length, run state.
constexpr uint16_t kStreamReg1148 = 0x0100;
constexpr uint16_t kStreamOn1148 = 0x0100;
constexpr uint16_t kHoldReg1148 = 0x0104;
constexpr uint16_t kResetReg1148 = 0x0103;
constexpr uint16_t kClockReg1148 = 0x0306;
constexpr uint16_t kExposureReg1148 = 0x3012;
constexpr uint16_t kLineReg1148 = 0x300C;
constexpr uint16_t kRunReg1148 = 0x301A;
constexpr uint16_t kRunStart1148 = 0x50DC;
constexpr uint16_t kRunWindow1148 = 0x10DE;

constexpr uint16_t kStart1148[] = {
    0x0100, 0x0000, 0x0104, 0x0100, 0x0300, 0x0004, 0x0302, 0x0001, 0x0308, 0x0008, 0x030A, 0x0001, 0x0304,
    0x0004, 0x0306, 0x0040, 0x0104, 0x0000, 0x316C, 0x0429, 0x3174, 0x8000, 0x3E40, 0xDC05, 0x3E42, 0x6E22,
    0x3E44, 0xDC22, 0x3E46, 0xFF00, 0x3ED4, 0xF998, 0x3ED6, 0x9789, 0x3EDE, 0xE424, 0x3EE0, 0xA43F, 0x3EE2,
    0xA4B7, 0x3EEC, 0x1C21, 0x31AE, 0x0301, 0x301A, 0x0010, 0x3064, 0x0805, 0x301E, 0x00A8};
static_assert(std::size(kStart1148) == 2 * 25);

// The line length by index: USB 3 binning, USB 3 skipping, USB 2.
constexpr uint32_t kLine1148[3][3] = {{3720, 3720, 8000}, {3400, 2040, 4200}, {1700, 1200, 2100}};

struct Window1148 {
  uint16_t x_start, x_end, y_start, y_end, width, height;
  uint16_t mode_skip, mode_bin;
  uint16_t frame;
};
constexpr Window1148 kWindow1148[3] = {
    {72, 3655, 8, 2753, 3584, 2746, 0x0241, 0x0241, 3000},
    {72, 3653, 8, 2749, 1792, 1372, 0x02C3, 0x06C3, 1600},
    {72, 3649, 8, 2721, 896, 680, 0x03C7, 0x07C7, 1000},
};

// Device open without the legacy start; the port is reset after it.
constexpr OpenForm kOpen1148{.legacy_init = false, .source = ChipSource::kNone};
// Frames on bulk IN endpoint 1, four transfers in flight.
constexpr UsbConstants kUsb1148 = {.endpoint = 1, .transfer_blocks = 4, .framing = false, .legacy_init = false};
constexpr uint32_t kPortResetWait1148Ms = 50;
// Newer firmware sends one byte after each frame.
constexpr TrailerForm kOneMoreByte1148{.length = 0, .decodes = false, .extra_bytes = 1};

uint16_t FlooredGain1148(uint16_t percent) { return uint16_t(GainFloor(percent)); }

}  // namespace

const Row1148& RowCModel1148() { return kRow1148; }
const Row1148& RowCModelC010() { return kRowC010; }
const Row1148& RowCModel3010() { return kRow3010; }

// ---- Arithmetic -------------------------------------------------------------------------

uint32_t ClocksPerUs1148(uint16_t level) { return kClocksPerUs1148[std::min<uint16_t>(level, 3)]; }
uint16_t ClockMultiplier1148(uint16_t level) { return level < 4 ? kMultiplier1148[level] : 0; }

Shutter1148 ShutterOf1148(uint32_t time_us, uint16_t level, uint32_t line, bool min_one) {
  const uint16_t floor = min_one ? 1 : 0;
  if (line == 0) return {floor, 0};
  // 64 bits: the product of the records' longest exposure and clock fits 32 bits, a
  // longer one would wrap to a short exposure.
  const uint64_t clocks = uint64_t(time_us) * ClocksPerUs1148(level);
  uint64_t n = clocks > kExposureOffset1148 ? (clocks - kExposureOffset1148) / line : 0;
  if (n < floor) n = floor;
  uint64_t length = line;
  while (n > kMaxLines1148) {
    n >>= 1;
    length <<= 1;
  }
  return {uint16_t(n), uint32_t(std::min<uint64_t>(length, 0xFFFFFFFFu))};
}

uint32_t LineLength1148(uint8_t index, bool skip, bool usb3) {
  const uint32_t(&row)[3] = kLine1148[index < 3 ? index : 0];
  return !usb3 ? row[2] : row[skip ? 1 : 0];
}

std::array<uint16_t, 26> WindowRows1148(uint8_t index, bool skip) {
  const Window1148& w = kWindow1148[index < 3 ? index : 0];
  return {kHoldReg1148, 0x0100, 0x0344, w.x_start, 0x0348, w.x_end,  0x0346, w.y_start, 0x034A,
          w.y_end,      0x0400, 0x0000, 0x0404, 0x0010, 0x034C, w.width, 0x034E, w.height,
          0x3040,       skip ? w.mode_skip : w.mode_bin, 0x300A, w.frame, 0x3170, 0x0071,
          kHoldReg1148, 0x0000};
}

std::vector<uint16_t> GainRows1148(const Row1148& row, uint16_t percent) {
  const uint16_t g = FlooredGain1148(percent);
  if (!row.channel_gains) return {0x305E, cmos_a::GainToCode(g)};
  const std::array<uint16_t, 12> rows = cmos_a::GainRows2C01(g);
  return {rows.begin(), rows.end()};
}

std::span<const uint16_t> StartTable1148() { return kStart1148; }

// ---- Driver -------------------------------------------------------------------------------

CModel1148::CModel1148(const Row1148& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CCmos(&m_resolution_link, kUsb1148.endpoint, model, config, path, kUsb1148.transfer_blocks, kUsb1148.framing),
      PlUsb<CModel1148>(model, config),
      m_row(row) {
  PlBase::m_sensor = this;
  InstallRawCurve1148(*this);
}

CModel1148::~CModel1148() = default;

bool CModel1148::usb3() const { return PlBase::m_model != nullptr && (PlBase::m_model->info.flag & 0x40) != 0; }

HRESULT CModel1148::OpenDevice() {
  OpenOutcome out;
  const HRESULT hr = RunOpen(*this, kOpen1148, 0, out);
  if (FAILED(hr)) return hr;
  ResetPort();
  win::SleepMs(kPortResetWait1148Ms);
  return S_OK;
}

FrameReadPlan CModel1148::FrameRead() {
  FrameReadPlan plan = TrailerPlan({}, 0);
  if (newer_firmware()) plan.trailer = &kOneMoreByte1148;
  plan.wait_ms = FrameWaitLimitMs(m_trigger_mode.load(std::memory_order_relaxed) != 0, m_expo_max);
  plan.capacity = Cam::m_model->framesize;
  plan.still_reads = 2;
  return plan;
}

// ---- Exposure, gain, speed, window ----------------------------------------------------

HRESULT CModel1148::WriteExposure(uint32_t time, uint16_t level) {
  const Shutter1148 s = ShutterOf1148(time, level, line_length(), m_row.min_one_line);
  if (s.line != 0) {
    // 1148 and 3010 run on the doubled length until the next SetLineLength; C010 only
    // remembers what it wrote.
    std::atomic<uint32_t>& kept = m_row.keeps_doubled_line ? m_line : m_written;
    if (s.line != kept.load(std::memory_order_relaxed)) {
      kept.store(s.line, std::memory_order_relaxed);
      (void)CmosRegWrite(kLineReg1148, uint16_t(s.line));
    }
  }
  return CmosRegWrite(kExposureReg1148, s.lines);
}

HRESULT CModel1148::SetExpoTimeInternal(uint32_t time) { return WriteExposure(time, m_speed); }

HRESULT CModel1148::SetExpoGainInternal(uint16_t gain) {
  const std::vector<uint16_t> rows = GainRows1148(m_row, gain);
  if (!m_row.channel_gains) return CmosRegWrite(rows[0], rows[1]);
  return cmos_a::WriteHeldList(*this, rows);
}

// Streaming stops while the multiplier changes. 1148 answers a failing stream write (and
// after a failed stream off writes nothing more); the others go on and answer 0.
HRESULT CModel1148::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const HRESULT off = CmosRegWrite(kStreamReg1148, 0);
  if (m_row.answers_stream_writes && FAILED(off)) return off;
  if (const uint16_t m = ClockMultiplier1148(level); m != 0) (void)CmosRegWrite(kClockReg1148, m);
  win::SleepMs(20);
  const HRESULT on = CmosRegWrite(kStreamReg1148, kStreamOn1148);
  if (m_row.answers_stream_writes && FAILED(on)) return on;
  win::SleepMs(30);
  return S_OK;
}

// The register now holds the resolution's line length, so that is also what was last
// written: C010's next doubled exposure writes its doubling again instead of running on
// the short line with the halved count.
HRESULT CModel1148::SetLineLength() {
  const uint32_t l = LineLength1148(uint8_t(m_resolution_link), Skipping(), usb3());
  m_line.store(l, std::memory_order_relaxed);
  m_written.store(l, std::memory_order_relaxed);
  return CmosRegWrite(kLineReg1148, uint16_t(l));
}

// The hold is released on every way out (a failed row would leave the sensor deaf).
HRESULT CModel1148::SetResolutionWindow() {
  if (m_resolution_link < 0 || m_resolution_link > 2) return S_OK;
  return cmos_a::WriteHeldList(*this, WindowRows1148(uint8_t(m_resolution_link), Skipping()));
}

HRESULT CModel1148::SetBinSkipMode(int32_t /*mode*/) {
  (void)CmosRegWrite(kStreamReg1148, 0);
  (void)CmosRegWrite(kHoldReg1148, 0x0100);
  (void)SetResolutionWindow();
  (void)SetLineLength();
  (void)CmosRegWrite(kHoldReg1148, 0);
  (void)CmosRegWrite(kStreamReg1148, kStreamOn1148);
  return CallExpoProcTime();
}

// ---- Start, stop, still ------------------------------------------------------------------

HRESULT CModel1148::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  (void)CmosRegWrite(kResetReg1148, 0x0100);
  win::SleepMs(30);
  HRESULT hr = CmosRegWriteList(kStart1148, uint32_t(std::size(kStart1148)));
  if (FAILED(hr)) return hr;
  (void)SetResolutionWindow();
  (void)SetLineLength();
  hr = CmosRegWrite(kRunReg1148, kRunStart1148);
  if (FAILED(hr)) return hr;
  (void)PlBase::SetSpeed(m_speed, true);
  m_newer.store(GetRevision() >= 3, std::memory_order_relaxed);
  return S_OK;
}

HRESULT CModel1148::StopCamera() {
  (void)bLegacyInit(0);
  win::SleepMs(10);
  (void)CmosRegWrite(kResetReg1148, 0x0100);
  win::SleepMs(30);
  win::SleepMs(20);
  return S_OK;
}

// The still runs at level 0's clock. 1148 looks at each stream write before the next
// step; the others send all four. The first failure is the answer.
HRESULT CModel1148::StillClock() {
  const HRESULT off = CmosRegWrite(kStreamReg1148, 0);
  if (m_row.answers_stream_writes && FAILED(off)) return off;
  const HRESULT clock = CmosRegWrite(kClockReg1148, ClockMultiplier1148(0));
  win::SleepMs(20);
  const HRESULT on = CmosRegWrite(kStreamReg1148, kStreamOn1148);
  if (!m_row.answers_stream_writes || SUCCEEDED(on)) win::SleepMs(30);
  for (const HRESULT hr : {off, clock, on}) {
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// Every step runs whatever the one before answered; the first failure is the answer
// (not only the last run-state write's).
HRESULT CModel1148::SwitchStill(uint8_t resolution, uint8_t still, uint8_t /*raw*/) {
  HRESULT first = S_OK;
  const auto keep = [&first](HRESULT hr) {
    if (SUCCEEDED(first) && FAILED(hr)) first = hr;
  };
  m_resolution = resolution;
  m_resolution_link = resolution;
  win::SleepMs(10);
  keep(SetLineLength());
  if (still != 0) {
    keep(StillClock());
    // The 8-bit and 16-bit pipelines hold one exposure time; a deep record writes it for both.
    keep(WriteExposure(PlbGetExpoTime(), 0));
    if (Cam::m_model->maxbitdepth > 8 && PlBase::pipeline16()) keep(WriteExposure(PlbGetExpoTime(), 0));
  } else {
    keep(PlBase::SetSpeed(m_speed, true));
  }
  keep(SetResolutionWindow());
  win::SleepMs(30);
  keep(CmosRegWrite(kRunReg1148, kRunWindow1148));
  return first;
}

}  // namespace ostrel::models::cmos_b
