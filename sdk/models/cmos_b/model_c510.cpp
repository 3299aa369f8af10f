#include "models/cmos_b/model_c510.h"

#include <algorithm>

#include "models/common/cmos_fpga_map.h"
#include "models/common/model_120f.h"
#include "models/frame/open_form.h"
#include "models/frame/raw_frame.h"
#include "models/frame/usb_constants.h"
#include "pipeline/pipeline.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {

namespace {

// Exposure clock (MHz) by speed level 0-6; higher levels take the last.
constexpr uint16_t kClockC510[] = {78, 81, 84, 87, 90, 93, 96};
// The speed-level-0 clock the still switch sets (multiplier 54).
constexpr uint16_t kStillClockC510[] = {0x10, 0x51, 0x11, 0x3601, 0x12, 7, kSleepMarker, 30, 0x10, 0x53};
constexpr uint16_t kStartClockC510[] = {0x10, 0x51, 0x11, 0x4001, 0x12, 7, kSleepMarker, 30, 0x10, 0x53};

// The window by index: 0x03, and 0x05 by {USB 3 binned, USB 3 skipped, USB 2 binned, USB 2 skipped}.
struct WindowC510 {
  uint16_t rows;
  uint16_t reduction[2];  // binned, skipped
  uint16_t blank[4];
  uint32_t line[4];
};
constexpr WindowC510 kWindowsC510[] = {
    {0x0781, {0, 0}, {450, 450, 2000, 2000}, {3460, 3460, 6560, 6560}},
    {0x077F, {0x11, 0x01}, {960, 620, 1000, 1000}, {3200, 2520, 3280, 3280}},
    {0x077F, {0x33, 0x03}, {1600, 600, 1600, 700}, {3840, 1840, 3840, 2040}},
};
constexpr uint16_t kColumnsC510 = 0x09FF;  // 2560 columns, whatever the index
constexpr uint16_t kVBlankC510 = 34;

size_t ColumnC510(bool skip, bool usb3) { return (usb3 ? 0 : 2) + (skip ? 1 : 0); }

// The trailer form of firmware from revision 3: one byte, not decoded.
constexpr TrailerForm kOneByteC510{.length = 0, .decodes = false, .extra_bytes = 1};

constexpr RowC510 kRowC510{.label = "CModelC510", .window_as_list = true, .start_strict = true};
constexpr RowC510 kRow3510{
    .label = "CModel3510", .window_as_list = false, .start_strict = false, .skip_0a_pids = {0x3511, 0x4511}};

// Device open without legacy start or interface selection.
constexpr OpenForm kOpenC510{.legacy_init = false, .source = ChipSource::kNone};
// Unlike the other CCmos cameras, frames come on bulk pipe 1.
constexpr UsbConstants kUsbC510 = {.endpoint = 1, .transfer_blocks = 4, .framing = false, .legacy_init = false};

}  // namespace

const RowC510& RowCModelC510() { return kRowC510; }
const RowC510& RowCModel3510() { return kRow3510; }

// ---- Arithmetic -------------------------------------------------------------------------

uint32_t LineLengthC510(uint8_t index, bool skip, bool usb3) {
  const WindowC510& w = kWindowsC510[index < std::size(kWindowsC510) ? index : 0];
  return w.line[ColumnC510(skip, usb3)];
}

uint32_t LinesC510(uint32_t time_us, uint16_t level, uint32_t line) {
  if (line == 0) return 0;
  const uint64_t clk = kClockC510[std::min<size_t>(level, std::size(kClockC510) - 1)];
  const uint64_t q = (uint64_t(time_us) * clk + line / 2) / line;
  return q > 0xFFFFFFFFu ? 0 : uint32_t(q);
}

HwList ExposureListC510(uint32_t lines) {
  HwList rows = cmos_a::CmosRows();
  return rows.Sensor(0x08, (lines >> 16) & 0xF).Sensor(0x09, lines & 0xFFFF);
}

HwList WindowListC510(uint8_t index, bool skip, bool usb3) {
  HwList rows = cmos_a::CmosRows();
  if (index < std::size(kWindowsC510)) {
    const WindowC510& w = kWindowsC510[index];
    const uint16_t red = w.reduction[skip ? 1 : 0];
    rows.Sensor(0x04, kColumnsC510).Sensor(0x03, w.rows).Sensor(0x22, red).Sensor(0x23, red);
    rows.Sensor(0x05, w.blank[ColumnC510(skip, usb3)]);
  }
  return rows;
}

// ---- Driver -------------------------------------------------------------------------------

CModelC510::CModelC510(const RowC510& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CCmos(&m_resolution_link, kUsbC510.endpoint, model, config, path, kUsbC510.transfer_blocks,
            kUsbC510.framing),
      PlUsb<CModelC510>(model, config),
      m_row(row) {
  PlBase::m_sensor = this;
  // The sensor's 8-bit look-up table (the same sensor as camera 120F's); a pipeline that
  // exists already is given it now.
  const std::span<const uint8_t, 256> raw = cmos_a::RawTable120F();
  PlBase::m_linear8 = raw.data();
  if (const PipelineRef p = PlBase::pipeline8()) (void)PL_SetLinear(p, raw.data(), nullptr);
}

CModelC510::~CModelC510() = default;

HRESULT CModelC510::OpenDevice() {
  OpenOutcome out;
  const HRESULT hr = RunOpen(*this, kOpenC510, 0, out);
  if (FAILED(hr)) return hr;
  ResetPort();
  win::SleepMs(50);
  return S_OK;
}

FrameReadPlan CModelC510::FrameRead() {
  FrameReadPlan plan = TrailerPlan({}, 0);
  if (trailing_byte()) plan.trailer = &kOneByteC510;
  plan.wait_ms = FrameWaitLimitMs(m_trigger_mode.load(std::memory_order_relaxed) != 0, m_expo_max);
  plan.capacity = Cam::m_model->framesize;
  return plan;
}

HRESULT CModelC510::Write(const HwList& rows, bool stop_at_failure) {
  return cmos_a::WriteCmosRows(*this, rows,
                               stop_at_failure ? cmos_a::RowResults::kStopAtFailure
                                               : cmos_a::RowResults::kFirstFailureAllRun);
}

bool CModelC510::Skip0A() const {
  const uint16_t pid = product_id();
  return std::find(std::begin(m_row.skip_0a_pids), std::end(m_row.skip_0a_pids), pid) !=
         std::end(m_row.skip_0a_pids) && pid != 0;
}

// ---- Start, stop, still -------------------------------------------------------------

HRESULT CModelC510::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  HRESULT hr = CmosRegWrite(0x0D, 1);
  if (FAILED(hr)) return hr;
  win::SleepMs(30);
  hr = CmosRegWrite(0x0D, 0);
  if (m_row.start_strict && FAILED(hr)) return hr;
  win::SleepMs(30);
  hr = CmosRegWriteList(kStartClockC510, uint32_t(std::size(kStartClockC510)));
  if (FAILED(hr)) return hr;
  win::SleepMs(10);
  hr = CmosRegWrite(0x49, 0);
  if (m_row.start_strict && FAILED(hr)) return hr;
  if (!Skip0A()) {
    hr = CmosRegWrite(0x0A, 0x8000);
    if (m_row.start_strict && FAILED(hr)) return hr;
  }
  hr = CmosRegWrite(0x20, 0x4040);
  if (FAILED(hr)) return hr;
  SetReadoutWindow();
  (void)PlBase::SetSpeed(m_speed, true);
  m_trailing.store(GetRevision() >= 3, std::memory_order_relaxed);
  return S_OK;
}

// Stops at the first failing write; the caller does not look at the result.
HRESULT CModelC510::StopCamera() {
  (void)bLegacyInit(0);
  win::SleepMs(10);
  HRESULT hr = CmosRegWrite(0x0D, 1);
  if (FAILED(hr)) return hr;
  win::SleepMs(30);
  hr = CmosRegWrite(0x0D, 0);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CModelC510::SwitchStill(uint8_t resolution, uint8_t still, uint8_t /*raw*/) {
  m_resolution = resolution;
  m_resolution_link = resolution;
  win::SleepMs(10);
  if (still != 0) {
    // The still runs at the level-0 clock; the exposure follows it (one time for both
    // sample depths: the pipelines share it).
    (void)CmosRegWriteList(kStillClockC510, uint32_t(std::size(kStillClockC510)));
    (void)ExposureToLines(PlbGetExpoTime(), 0);
  } else {
    (void)PlBase::SetSpeed(m_speed, true);
  }
  SetReadoutWindow();
  return CmosRegWrite(0x0B, 1);
}

// ---- Exposure, gain, speed, window ----------------------------------------------------

HRESULT CModelC510::ExposureToLines(uint32_t time, uint16_t level) {
  const bool skip = m_skip.load(std::memory_order_relaxed) != 0;
  const uint32_t lines = LinesC510(time, level, LineLengthC510(index(), skip, usb3()));
  return Write(ExposureListC510(lines), true);
}

HRESULT CModelC510::SetExpoTimeInternal(uint32_t time) { return ExposureToLines(time, m_speed); }

HRESULT CModelC510::SetExpoGainInternal(uint16_t gain) {
  const auto rows = cmos_a::Gain120FOf(gain);
  return CmosRegWriteList(rows.data(), uint32_t(rows.size()));
}

// The sensor clock of the level: the exposure clock's 120F USB 3 multipliers (54 ... 64).
HRESULT CModelC510::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const auto rows = cmos_a::Clock120FOf(level, true, 0);
  return CmosRegWriteList(rows.data(), uint32_t(rows.size()));
}

HRESULT CModelC510::SetBinSkipMode(int32_t /*mode*/) {
  SetReadoutWindow();
  return CallExpoProcTime();
}

RoiRect CModelC510::AlignRoi(const RoiRect& /*rect*/) {
  const auto& res = Cam::m_model->info.res;
  // The pipeline's resolution: a region is set before the start takes it over.
  const size_t at = PlBase::m_resolution;
  const OstrelResolution& r = res[at < std::size(res) ? at : 0];
  return {0, 0, int32_t(r.width), int32_t(r.height)};
}

// The window rows' results are not looked at.
void CModelC510::SetReadoutWindow() {
  const HwList rows = WindowListC510(index(), m_skip.load(std::memory_order_relaxed) != 0, usb3());
  (void)Write(rows, m_row.window_as_list);
  (void)CmosRegWrite(0x06, kVBlankC510);
}

}  // namespace ostrel::models::cmos_b
