#include "models/cmos_b/model_a010.h"

#include <algorithm>

#include "base/usb/usb_requests.h"
#include "models/cmos_b/deferred_speed.h"
#include "models/cmos_b/gain_to_range_code.h"
#include "models/common/cmos_fpga_map.h"
#include "models/common/gain_to_code.h"
#include "models/frame/frame_math.h"
#include "models/frame/raw_frame.h"
#include "models/frame/usb_constants.h"
#include "pipeline/pipeline.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {

namespace {

constexpr uint16_t kHoldA010 = 0x0104;          // grouped-parameter hold
constexpr uint16_t kResetRegA010 = 0x0103;
constexpr uint16_t kRunRegA010 = 0x301A;
constexpr uint16_t kStreamingA010 = 0x10DE;
constexpr uint16_t kChipIdA010 = 0x2C00;        // the first byte of register 0x0000

constexpr uint16_t kClockTableA010[] = {0x0100, 0x0000, 0x0104, 0x0100, 0x0300, 0x0006, 0x0302, 0x0001,
                                        0x0308, 0x000C, 0x030A, 0x0001, 0x0304, 0x0001, 0x0306, 0x0018,
                                        0x0104, 0x0000, kSleepMarker, 20};
constexpr uint16_t kClockTable1188[] = {0x0100, 0x0000, 0x0104, 0x0100, 0x0300, 0x0004, 0x0302, 0x0001,
                                        0x0308, 0x0008, 0x030A, 0x0001, 0x0304, 0x0004, 0x0306, 0x0030,
                                        0x0104, 0x0000, kSleepMarker, 20};
constexpr uint16_t kStartTableA010[] = {0x31AE, 0x0301, 0x3064, 0x0805, 0x3170, 0x0071, kRunRegA010, kStreamingA010};
static_assert(std::size(kClockTableA010) == 20 && std::size(kClockTable1188) == 20 && std::size(kStartTableA010) == 8);

// Rises from 0 to 255: 0-3 give 0, 4-6 give 1, 7 gives 2, 128 gives 0x7F; straight lines
// between 7 and 128 and between 128 and 255.
constexpr std::array<uint8_t, 256> kRawCurveA010 = [] {
  std::array<uint8_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    if (i < 4) {
      t[i] = 0;
    } else if (i < 7) {
      t[i] = 1;
    } else if (i <= 128) {
      t[i] = uint8_t(2 + (i - 7) * 125 / 121);
    } else {
      t[i] = uint8_t(127 + (i - 128) * 128 / 127);
    }
  }
  return t;
}();
static_assert(kRawCurveA010[7] == 2 && kRawCurveA010[128] == 0x7F && kRawCurveA010[255] == 0xFF);

// The device opens: A010 the base's, F010/F800/F900 with the legacy start and interface
// selection, 1188 with the legacy start. The sensor is looked for at the start.
constexpr OpenForm kOpenA010{.legacy_init = false, .source = ChipSource::kNone, .result = OpenResult::kZero};
constexpr OpenForm kOpenF010{
    .legacy_init = true, .select_alternate = true, .source = ChipSource::kNone, .result = OpenResult::kZero};
constexpr OpenForm kOpen1188{.legacy_init = true, .source = ChipSource::kNone, .result = OpenResult::kZero};
constexpr UsbConstants kUsbA010 = UsbConstantsOf(SensorBase::kCmos);

constexpr OriginA010 kOriginA010[3] = {{72, 8}, {80, 16}, {80, 12}};
constexpr RowA010 kRowA010{.label = "CModelA010",
                           .open = &kOpenA010,
                           .origin = {kOriginA010[0], kOriginA010[1], kOriginA010[2]},
                           .line_constant = {{6000, 4000, 3500, 3000, 2500, 1832},
                                             {5000, 3000, 2500, 2000, 1500, 916},
                                             {6000, 3500, 3000, 2500, 1800, 1208}},
                           .gain = GainCodeA010::kRange,
                           .clock_per_us = 96,
                           .clock = kClockTableA010,
                           .soft_reset = true,
                           .line_preset = 9000,
                           .default_line = {13168, 8584, 4792}};
constexpr RowA010 kRowF010 = [] {
  RowA010 r = kRowA010;
  r.label = "CModelF010";
  r.open = &kOpenF010;
  return r;
}();
constexpr RowA010 kRowF800{.label = "CModelF800",
                           .open = &kOpenF010,
                           .origin = {{232, 158}, {156, 104}, {96, 54}},
                           .line_constant = {{6000, 3500, 3000, 2500, 2200, 1972},
                                             {3000, 2500, 2000, 1500, 1200, 800},
                                             {2500, 2000, 1600, 1300, 1000, 700}},
                           .gain = GainCodeA010::kCode,
                           .clock_per_us = 96,
                           .clock = kClockTableA010,
                           .soft_reset = true,
                           .line_preset = 8500,
                           .default_line = {12528, 8200, 4600}};
constexpr RowA010 kRowF900{.label = "CModelF900",
                           .open = &kOpenF010,
                           .origin = {{120, 74}, {84, 48}, {60, 28}},
                           .line_constant = {{8000, 4000, 3500, 3000, 2500, 2024},
                                             {5000, 3000, 2500, 1800, 1200, 812},
                                             {3000, 2000, 1800, 1500, 1250, 756}},
                           .gain = GainCodeA010::kCode,
                           .clock_per_us = 96,
                           .clock = kClockTableA010,
                           .soft_reset = true,
                           .line_preset = 9000,
                           .default_line = {12976, 8488, 4744}};
constexpr RowA010 kRow1188{.label = "CModel1188",
                           .open = &kOpen1188,
                           .origin = {kOriginA010[0], kOriginA010[1], kOriginA010[2]},
                           .line_constant = {{3000, 2500, 2000, 1500, 1000, 440},
                                             {2000, 1800, 1500, 1200, 800, 416},
                                             {1200, 1000, 800, 600, 400, 208}},
                           .gain = GainCodeA010::kCode,
                           .clock_per_us = 72,
                           .clock = kClockTable1188,
                           .soft_reset = false,
                           .line_preset = 7608,
                           .default_line = {10168, 5584, 2992}};

constexpr uint16_t kScaleA010[3] = {1, 2, 4};
constexpr uint16_t kEndTrimA010[3] = {1, 3, 7};
constexpr uint16_t kFrameMarginA010[3] = {143, 226, 216};
constexpr uint16_t kStillFrameLengthA010[3] = {2891, 1600, 900};
// Read mode 0x3040 by index: {binned, skipped}.
constexpr uint16_t kReadModeA010[3][2] = {{0x0041, 0x0041}, {0x04C3, 0x00C3}, {0x05C7, 0x01C7}};

// Speed levels above 5 take level 5's line lengths.
constexpr size_t LevelA010(uint16_t level) { return std::min<size_t>(level, 5); }

}  // namespace

const RowA010& RowCModelA010() { return kRowA010; }
const RowA010& RowCModelF010() { return kRowF010; }
const RowA010& RowCModelF800() { return kRowF800; }
const RowA010& RowCModelF900() { return kRowF900; }
const RowA010& RowCModel1188() { return kRow1188; }

std::span<const uint8_t, 256> RawCurveA010() { return kRawCurveA010; }
std::span<const uint16_t> ClockTableA010() { return kClockTableA010; }
std::span<const uint16_t> ClockTable1188() { return kClockTable1188; }
std::span<const uint16_t> StartTableA010() { return kStartTableA010; }

// ---- Arithmetic -------------------------------------------------------------------------

uint16_t LinesA010(uint32_t time_us, uint32_t clock_per_us, uint16_t line) {
  if (line == 0) return 0;
  const uint64_t q = (uint64_t(time_us) * clock_per_us + line / 2) / line;
  return uint16_t(std::min<uint64_t>(q, 0xFFFF));
}

uint16_t ExposureLineA010(uint16_t line, uint8_t index, bool skip) {
  return index != 0 && !skip ? uint16_t(line * 2u) : line;
}

std::array<uint16_t, 12> GainRowsA010(const RowA010& row, uint16_t percent) {
  const uint32_t g = uint32_t(GainFloor(percent));
  const auto code = [&row](uint32_t v) {
    return row.gain == GainCodeA010::kRange ? GainToRangeCode(uint16_t(v)) : cmos_a::GainToCode(uint16_t(v));
  };
  return {kHoldA010, 0x0100, 0x3056, code(g), 0x3058, code(g * 115 / 100), 0x305A, code(g * 158 / 100),
          0x305C, code(g), kHoldA010, 0x0000};
}

WindowA010 WindowOfA010(const RowA010& row, uint8_t index, bool skip, uint16_t level, uint16_t left, uint16_t top,
                        uint16_t w, uint16_t h) {
  const uint16_t f = kScaleA010[index], d = kEndTrimA010[index];
  WindowA010 win{};
  win.x_start = uint16_t(f * left + row.origin[index].x);
  win.y_start = uint16_t(f * top + row.origin[index].y);
  win.x_end = uint16_t(win.x_start + f * w - d);
  win.y_end = uint16_t(win.y_start + f * h - d);
  win.frame_length = uint16_t(h + kFrameMarginA010[index]);
  win.read_mode = kReadModeA010[index][skip ? 1 : 0];
  win.mode_3016 = index == 0 || skip ? 0x0121 : 0x0222;
  // The line covers twice the width plus the level's constant, and at least the sensor's
  // shortest line for the width.
  uint16_t line = uint16_t(2 * w + row.line_constant[index][LevelA010(level)]);
  const uint16_t least = index == 0 ? 1648 : skip ? 1134 : 1132;
  const uint16_t least_for_width = uint16_t(w / 2 + (index == 0 ? 1134 : skip ? 1648 : 1632));
  line = std::max(line, least);
  line = std::max(line, least_for_width);
  win.line_length = line;
  return win;
}

HwList WindowListA010(const WindowA010& win, uint16_t w, uint16_t h) {
  HwList rows = cmos_a::CmosRows();
  rows.Sensor(kHoldA010, 0x0100).Sensor(0x0344, win.x_start).Sensor(0x0348, win.x_end);
  rows.Sensor(0x0346, win.y_start).Sensor(0x034A, win.y_end).Sensor(0x3040, win.read_mode);
  rows.Sensor(0x3016, win.mode_3016).Sensor(0x0400, 0x0000).Sensor(0x0404, 0x0010);
  rows.Sensor(0x034C, w).Sensor(0x034E, h).Sensor(0x300A, win.frame_length);
  return rows;
}

// ---- Driver -------------------------------------------------------------------------------

CModelA010::CModelA010(const RowA010& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CCmos(&m_resolution_link, kUsbA010.endpoint, model, config, path, kUsbA010.transfer_blocks, kUsbA010.framing),
      PlUsb<CModelA010>(model, config),
      m_row(row),
      m_line(row.line_preset) {
  PlBase::m_sensor = this;
  // A pipeline that exists already is given the raw curve now.
  PlBase::m_linear8 = kRawCurveA010.data();
  if (const PipelineRef p = PlBase::pipeline8()) (void)PL_SetLinear(p, kRawCurveA010.data(), nullptr);
}

CModelA010::~CModelA010() = default;

HRESULT CModelA010::OpenDevice() {
  OpenOutcome out;
  return RunOpen(*this, *m_row.open, 0, out);
}

FrameReadPlan CModelA010::FrameRead() {
  FrameReadPlan plan = TrailerPlan({}, 0);
  plan.wait_ms = FrameWaitLimitMs(m_trigger_mode.load(std::memory_order_relaxed) != 0, m_expo_max);
  plan.capacity = Cam::m_model->framesize;
  return plan;
}

// The new line length is written by the next region.
HRESULT CModelA010::SetSpeed(uint16_t speed, bool force) {
  return DeferSpeedToRegion(m_speed, m_roi_changed, speed, force);
}

// ---- Start, stop, still -------------------------------------------------------------

HRESULT CModelA010::SoftReset() {
  const HRESULT hr = CmosRegWrite(kResetRegA010, 0x0100);
  win::SleepMs(100);
  return hr;
}

HRESULT CModelA010::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  // The sensor answers 0x2C in the first byte of 0x0000; one that never does ends the
  // start after 2 s rather than hanging it.
  const OpenForm presence = {.legacy_init = false,
                             .source = ChipSource::kSensorRead,
                             .chip_reg = 0x0000,
                             .read_request = GetReadRequest(),
                             .first_wait_ms = 0,
                             .interval_ms = 30,
                             .limit_ms = 2000,
                             .private_flag = false,
                             .mismatch_line = false,
                             .timeout_line = TimeoutLine::kLong,
                             .id_mask = 0xFF00,
                             .tag = "StartSensor"};
  HRESULT hr = PollIdentity(*this, presence, kChipIdA010);
  if (FAILED(hr)) return hr;
  if (m_row.soft_reset) (void)SoftReset();
  hr = CmosRegWriteList(m_row.clock.data(), uint32_t(m_row.clock.size()));
  if (FAILED(hr)) return hr;
  hr = CmosRegWriteList(kStartTableA010, uint32_t(std::size(kStartTableA010)));
  if (FAILED(hr)) return hr;
  (void)UpdateRoiSize(*this, 0, 0);
  return S_OK;
}

HRESULT CModelA010::StopCamera() { return m_row.soft_reset ? SoftReset() : S_OK; }

// Every step runs; the first failure is answered.
HRESULT CModelA010::SwitchStill(uint8_t resolution, uint8_t still, uint8_t /*raw*/) {
  m_resolution = resolution;
  m_resolution_link = resolution;
  win::SleepMs(10);
  HRESULT first = S_OK;
  const auto keep = [&first](HRESULT hr) {
    if (SUCCEEDED(first) && FAILED(hr)) first = hr;
  };
  if (still != 0) {
    keep(SetDefaultWindow());
    win::SleepMs(5);
    keep(CallExpoProcTime());
  } else {
    m_roi_changed.store(1);
  }
  win::SleepMs(30);
  keep(CmosRegWrite(kRunRegA010, kStreamingA010));
  return first;
}

// ---- Exposure, gain, mode, window ----------------------------------------------------

HRESULT CModelA010::SetExpoTimeInternal(uint32_t time) {
  const uint16_t line = ExposureLineA010(line_length(), index(), Skipping());
  return CmosRegWrite(0x3012, LinesA010(time, m_row.clock_per_us, line));
}

HRESULT CModelA010::SetExpoGainInternal(uint16_t gain) {
  const auto rows = GainRowsA010(m_row, gain);
  return CmosRegWriteList(rows.data(), uint32_t(rows.size()));
}

HRESULT CModelA010::SetBinSkipMode(int32_t /*mode*/) {
  m_roi_changed.store(1);
  return S_OK;
}

HRESULT CModelA010::ApplyRoi(const RoiRect& rect) {
  if (index() > 2) return S_OK;
  const OstrelResolution& res = Cam::m_model->info.res[index()];
  RoiRect r = rect;
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) {
    r.right = int32_t(res.width);
    r.bottom = int32_t(res.height);
  }
  const uint16_t w = uint16_t(r.right - r.left), h = uint16_t(r.bottom - r.top);
  const WindowA010 win = WindowOfA010(m_row, index(), Skipping(), m_speed, uint16_t(r.left), uint16_t(r.top), w, h);
  (void)cmos_a::WriteCmosRows(*this, WindowListA010(win, w, h), cmos_a::RowResults::kStopAtFailure);
  (void)CmosRegWrite(0x300C, win.line_length);
  (void)CmosRegWrite(kHoldA010, 0);
  m_line.store(win.line_length, std::memory_order_relaxed);
  return CallExpoProcTime();
}

void CModelA010::WriteRoiRegisters(const RoiRect& rect) { (void)ApplyRoi(rect); }

HRESULT CModelA010::SetDefaultWindow() {
  const uint8_t at = std::min<uint8_t>(index(), 2);
  const OstrelResolution& res = Cam::m_model->info.res[at];
  const uint16_t w = uint16_t(res.width), h = uint16_t(res.height);
  const WindowA010 win = WindowOfA010(m_row, at, Skipping(), m_speed, 0, 0, w, h);
  const uint16_t line = m_row.default_line[at];
  const uint16_t head[] = {kHoldA010, 0x0100, 0x0344, win.x_start, 0x0348, win.x_end,
                           0x0346,    win.y_start, 0x034A, win.y_end, 0x3040, win.read_mode};
  (void)CmosRegWriteList(head, uint32_t(std::size(head)));
  (void)CmosRegWrite(0x3016, win.mode_3016);
  const uint16_t tail[] = {0x0400, 0x0000, 0x0404, 0x0010, 0x034C, w, 0x034E, h, 0x300C, line,
                           0x300A, kStillFrameLengthA010[at], kHoldA010, 0x0000};
  const HRESULT hr = CmosRegWriteList(tail, uint32_t(std::size(tail)));
  m_line.store(line, std::memory_order_relaxed);
  return hr;
}

}  // namespace ostrel::models::cmos_b
