#include "models/cmos_b/model_1187.h"

#include <algorithm>

#include "models/cmos_b/model_c510.h"
#include "models/common/cmos_fpga_map.h"
#include "models/common/model_120f.h"
#include "models/frame/raw_frame.h"
#include "models/frame/roi_align.h"
#include "models/frame/usb_constants.h"
#include "pipeline/pipeline.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {

namespace {

constexpr uint16_t kStart1187[] = {0x0D, 1,    kSleepMarker, 30,   0x0D, 0,    kSleepMarker, 30,
                                   0x10, 0x51, 0x11,         0x1001, 0x12, 3,  kSleepMarker, 30,
                                   0x10, 0x53, kSleepMarker, 10,   0x49, 0};
constexpr uint16_t kStop1187[] = {0x0D, 1, kSleepMarker, 10, 0x0D, 0};
// The codes of the halved gain range end at 119 on these cameras.
constexpr uint16_t kGainTop1187 = 119;

// The device open: 1187 with the legacy start, F510 with the interface selection as well.
constexpr OpenForm kOpen1187{.legacy_init = true, .source = ChipSource::kNone, .result = OpenResult::kZero};
constexpr OpenForm kOpenF510{
    .legacy_init = true, .select_alternate = true, .source = ChipSource::kNone, .result = OpenResult::kZero};
constexpr UsbConstants kUsb1187 = UsbConstantsOf(SensorBase::kCmos);

// The trailer form of firmware from revision 3: one byte, not decoded.
constexpr TrailerForm kOneByte1187{.length = 0, .decodes = false, .extra_bytes = 1};

constexpr uint8_t kClockMhz1187[3][7] = {
    {12, 14, 16, 36, 40, 44, 48}, {14, 15, 20, 44, 52, 60, 69}, {14, 15, 22, 44, 52, 60, 84}};
constexpr Clock1187 kClock1187[3][7] = {{{24, 24}, {28, 24}, {16, 12}, {18, 6}, {20, 6}, {22, 6}, {16, 4}},
                                        {{28, 24}, {30, 24}, {20, 12}, {22, 6}, {26, 6}, {30, 6}, {23, 4}},
                                        {{28, 24}, {30, 24}, {22, 12}, {22, 6}, {26, 6}, {30, 6}, {28, 4}}};
constexpr Row1187 kRow1187{.label = "CModel1187",
                           .open = &kOpen1187,
                           .clock_mhz = {kClockMhz1187[0], kClockMhz1187[1], kClockMhz1187[2]},
                           .clock = {kClock1187[0], kClock1187[1], kClock1187[2]},
                           .window = {{{450, 450}}, {{960, 620}}, {{1600, 600}}},
                           .roi_blank_index0 = 468,
                           .roi_blank_stored = false,
                           .vblank_48 = false,
                           .eeprom_write = 0x21,
                           .eeprom_read = 0x20};

// F510's clocks do not depend on the index.
constexpr uint8_t kClockMhzF510[7] = {24, 30, 32, 36, 40, 42, 48};
constexpr Clock1187 kClockF510[7] = {{24, 12}, {20, 8}, {24, 9}, {24, 8}, {20, 6}, {28, 8}, {16, 4}};
constexpr Row1187 kRowF510{.label = "CModelF510",
                           .open = &kOpenF510,
                           .clock_mhz = {kClockMhzF510, kClockMhzF510, kClockMhzF510},
                           .clock = {kClockF510, kClockF510, kClockF510},
                           .window = {{{468, 468}}, {{1860, 640}}, {{1680, 500}}},
                           .roi_blank_index0 = 0,
                           .roi_blank_stored = true,
                           .vblank_48 = true,
                           .eeprom_write = 0,
                           .eeprom_read = 0};

constexpr size_t Level1187(uint16_t level) { return std::min<size_t>(level, 6); }

}  // namespace

const Row1187& RowCModel1187() { return kRow1187; }
const Row1187& RowCModelF510() { return kRowF510; }

// ---- Arithmetic -------------------------------------------------------------------------

uint16_t Reduction1187(uint8_t index, bool skip) {
  switch (index) {
    case 1: return skip ? 0x01 : 0x11;
    case 2: return skip ? 0x03 : 0x33;
    default: return 0;
  }
}

uint32_t Lines1187(uint32_t time_us, uint32_t clk_mhz, uint32_t line) {
  if (line == 0) return 0;
  const uint64_t q = (uint64_t(time_us) * clk_mhz + line / 2) / line;
  return q > 0xFFFFFFFFu ? 0 : uint32_t(q);
}

std::array<uint16_t, 10> ClockList1187(const Clock1187& clock) {
  return {0x10, 0x51, 0x11, uint16_t(clock.multiplier << 8 | 1), 0x12, uint16_t(clock.divider - 1),
          kSleepMarker, 30, 0x10, 0x53};
}

std::array<uint16_t, 8> Gain1187Of(uint16_t percent) { return cmos_a::Gain120FOf(percent, kGainTop1187); }

HwList WindowList1187(const Row1187& row, uint8_t index, bool skip, uint16_t blank, uint16_t x, uint16_t y,
                      uint16_t w, uint16_t h) {
  HwList rows = cmos_a::CmosRows();
  if (index > 2) return rows;
  const uint16_t f = kScale1187[index], red = Reduction1187(index, skip);
  rows.Sensor(0x01, f * y + kFirstRow1187[index]).Sensor(0x02, f * x + kFirstColumn1187[index]);
  rows.Sensor(0x03, f * h - 1).Sensor(0x04, f * w - 1).Sensor(0x22, red).Sensor(0x23, red).Sensor(0x05, blank);
  if (row.vblank_48) rows.Sensor(0x06, 48);
  return rows;
}

// ---- Driver -------------------------------------------------------------------------------

CModel1187::CModel1187(const Row1187& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CCmos(&m_resolution_link, kUsb1187.endpoint, model, config, path, kUsb1187.transfer_blocks, kUsb1187.framing),
      PlUsb<CModel1187>(model, config),
      m_row(row) {
  PlBase::m_sensor = this;
  // The sensor's 8-bit look-up table (camera 120F's sensor); a pipeline that exists
  // already is given it now.
  const std::span<const uint8_t, 256> raw = cmos_a::RawTable120F();
  PlBase::m_linear8 = raw.data();
  if (const PipelineRef p = PlBase::pipeline8()) (void)PL_SetLinear(p, raw.data(), nullptr);
}

CModel1187::~CModel1187() = default;

HRESULT CModel1187::OpenDevice() {
  OpenOutcome out;
  return RunOpen(*this, *m_row.open, 0, out);
}

FrameReadPlan CModel1187::FrameRead() {
  FrameReadPlan plan = TrailerPlan({}, 0);
  if (trailing_byte()) plan.trailer = &kOneByte1187;
  plan.wait_ms = FrameWaitLimitMs(m_trigger_mode.load(std::memory_order_relaxed) != 0, m_expo_max);
  plan.capacity = Cam::m_model->framesize;
  return plan;
}

uint8_t CModel1187::GetEepromWriteRequest() const {
  return m_row.eeprom_write != 0 ? m_row.eeprom_write : CCmos::GetEepromWriteRequest();
}
uint8_t CModel1187::GetEepromReadRequest() const {
  return m_row.eeprom_read != 0 ? m_row.eeprom_read : CCmos::GetEepromReadRequest();
}

// ---- Start, stop, still -------------------------------------------------------------

// A failing start-table write ends the start; the window's and speed's do not.
HRESULT CModel1187::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  const HRESULT hr = CmosRegWriteList(kStart1187, uint32_t(std::size(kStart1187)));
  if (FAILED(hr)) return hr;
  SetReadoutWindow();
  (void)PlBase::SetSpeed(m_speed, true);
  m_trailing.store(GetRevision() >= 3, std::memory_order_relaxed);
  return S_OK;
}

// Stops at the first failing write; the caller does not look at the result.
HRESULT CModel1187::StopCamera() { return CmosRegWriteList(kStop1187, uint32_t(std::size(kStop1187))); }

HRESULT CModel1187::SwitchStill(uint8_t resolution, uint8_t still, uint8_t /*raw*/) {
  m_resolution = resolution;
  m_resolution_link = resolution;
  win::SleepMs(10);
  SetReadoutWindow();
  if (still != 0) {
    // The still runs at the level-0 clock; the exposure follows it (one time for both
    // sample depths: the pipelines share it).
    (void)SetSpeedInternal(0, true);
    (void)ExposureToLines(PlbGetExpoTime(), 0);
  } else {
    (void)PlBase::SetSpeed(m_speed, true);
  }
  return CmosRegWrite(0x0B, 1);
}

// ---- Exposure, gain, speed, window ----------------------------------------------------

// The high bits go to 0x08: at index 2 the records' 2 s pass 16 bits of lines.
HRESULT CModel1187::ExposureToLines(uint32_t time, uint16_t level) {
  const uint32_t lines = Lines1187(time, m_row.clock_mhz[Capped()][Level1187(level)], line_length());
  return cmos_a::WriteCmosRows(*this, ExposureListC510(lines), cmos_a::RowResults::kStopAtFailure);
}

HRESULT CModel1187::SetExpoTimeInternal(uint32_t time) { return ExposureToLines(time, m_speed); }

HRESULT CModel1187::SetExpoGainInternal(uint16_t gain) {
  const auto rows = Gain1187Of(gain);
  return CmosRegWriteList(rows.data(), uint32_t(rows.size()));
}

HRESULT CModel1187::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const auto rows = ClockList1187(m_row.clock[Capped()][Level1187(level)]);
  return CmosRegWriteList(rows.data(), uint32_t(rows.size()));
}

// The reduction and blank of the mode at the current index; the exposure follows the new
// line length, and the region is written again with them.
HRESULT CModel1187::SetBinSkipMode(int32_t /*mode*/) {
  m_roi_changed.store(1, std::memory_order_relaxed);
  const bool skip = Skipping();
  const uint16_t blank = m_row.window[Capped()].blank[skip ? 1 : 0];
  m_blank.store(blank, std::memory_order_relaxed);
  const uint16_t red = Reduction1187(Capped(), skip);
  (void)CmosRegWrite(0x22, red);
  (void)CmosRegWrite(0x23, red);
  (void)CmosRegWrite(0x05, blank);
  return CallExpoProcTime();
}

RoiRect CModel1187::AlignRoi(const RoiRect& rect) {
  const auto& res = Cam::m_model->info.res;
  // The pipeline's resolution: a region is set before the start takes it over.
  const size_t at = PlBase::m_resolution;
  const OstrelResolution& r = res[at < std::size(res) ? at : 0];
  constexpr int32_t kSteps[3] = {2, 4, 8};
  const int32_t step = at < std::size(kSteps) ? kSteps[at] : 2;
  return AlignRegion(rect, {.column_step = step, .row_step = 2}, int32_t(r.width), int32_t(r.height));
}

// The window rows' results are not looked at.
void CModel1187::SetReadoutWindow() {
  const OstrelResolution& r = Cam::m_model->info.res[Capped()];
  const uint16_t blank = m_row.window[Capped()].blank[Skipping() ? 1 : 0];
  m_blank.store(blank, std::memory_order_relaxed);
  const HwList rows = WindowList1187(m_row, index(), Skipping(), blank, 0, 0, uint16_t(r.width), uint16_t(r.height));
  (void)cmos_a::WriteCmosRows(*this, rows, cmos_a::RowResults::kStopAtFailure);
  m_window_width.store(r.width, std::memory_order_relaxed);
}

HRESULT CModel1187::ApplyRoi(const RoiRect& rect) {
  if (index() > 2) return S_OK;
  const OstrelResolution& res = Cam::m_model->info.res[index()];
  // All zero, empty or off the frame: the whole frame.
  const RoiRect r = RegionOrFrame(rect, res.width, res.height);
  const uint16_t w = uint16_t(r.right - r.left), h = uint16_t(r.bottom - r.top);
  // 1187 writes a blank of its own at index 0; the stored blank stays what the window set.
  const uint16_t table = m_row.window[index()].blank[Skipping() ? 1 : 0];
  const uint16_t blank = m_row.roi_blank_stored                          ? this->blank()
                         : index() == 0 && m_row.roi_blank_index0 != 0 ? m_row.roi_blank_index0
                                                                        : table;
  const HwList rows =
      WindowList1187(m_row, index(), Skipping(), blank, uint16_t(r.left), uint16_t(r.top), w, h);
  const HRESULT hr = cmos_a::WriteCmosRows(*this, rows, cmos_a::RowResults::kStopAtFailure);
  m_window_width.store(w, std::memory_order_relaxed);
  const HRESULT expo = CallExpoProcTime();
  return FAILED(hr) ? hr : expo;
}

void CModel1187::WriteRoiRegisters(const RoiRect& rect) { (void)ApplyRoi(rect); }

}  // namespace ostrel::models::cmos_b
