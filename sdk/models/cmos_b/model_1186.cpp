/*
 * Runs four cameras from one class, with the Row1186 flags choosing the open form, blanking table,
 * alignment, still switch and trigger path. A start writes the start-up table, then the region
 * step writes window, clock and blanking and ends with the exposure. The region step and the still
 * window both store the horizontal blanking and window width, from which WriteShutterWidth works
 * out the line length, so an exposure has to follow them. A speed change only marks the region;
 * its clock reaches the sensor in WriteRoiRegisters.
 */
#include "models/cmos_b/model_1186.h"

#include "base/usb/usb_requests.h"
#include "models/cmos_b/deferred_speed.h"
#include "models/common/cmos_fpga_map.h"
#include "models/common/linear_tables.h"
#include "models/frame/open_form.h"
#include "models/frame/raw_frame.h"
#include "models/frame/usb_constants.h"
#include "pipeline/pipeline.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {

namespace {

constexpr Row1186 kRow1186{.label = "CModel1186"};
constexpr Row1186 kRowA310{.label = "CModelA310",
                           .second_blanking = true,
                           .own_align = false,
                           .open_both = true,
                           .speed_answers_1 = true};
// Built from the A310 row, as A312 is below, so a flag changed there changes these two as well.
constexpr Row1186 kRowF310 = [] {
  Row1186 r = kRowA310;
  r.label = "CModelF310";
  r.own_align = true;
  return r;
}();
constexpr Row1186 kRowA312 = [] {
  Row1186 r = kRowA310;
  r.label = "CModelA312";
  r.trigger = true;
  r.still_switch = false;
  return r;
}();

// The three resolutions of the sensor.
struct Size1186 {
  uint32_t width = 0, height = 0;
};
// Indexed by resolution, so the order has to match the indexes the start and still tables use.
constexpr Size1186 kSizes1186[3] = {{2048, 1536}, {1024, 768}, {680, 510}};

constexpr OpenForm kOpenLegacy1186{.legacy_init = true, .source = ChipSource::kNone};
constexpr OpenForm kOpenBoth3m{.legacy_init = true, .select_alternate = true, .source = ChipSource::kNone};

// A312 in a trigger mode reads out on the trigger.
constexpr uint16_t kReadModeVideo1186 = 0x8040;
constexpr uint16_t kReadModeTrigger1186 = 0x8740;
// The start-up table's pairs before the read mode.
constexpr size_t kStartHeadWords1186 = 16;

// Address and value in turn. The kSleep pair is a pause, not a register write, so the sensor gets
// 0x07 = 0, 0x07 = 2, 0x0B = 1.
constexpr uint16_t kTriggerPulse1186[] = {sensor3m::kTriggerPulse, 0x00, sensor3m::kSleep, 1, sensor3m::kTriggerPulse, 0x02, sensor3m::kRestart, 0x01};

}  // namespace

const Row1186& RowCModel1186() { return kRow1186; }
const Row1186& RowCModelA310() { return kRowA310; }
const Row1186& RowCModelF310() { return kRowF310; }
const Row1186& RowCModelA312() { return kRowA312; }

HRESULT OpenUsb3m(CUsb& usb) {
  OpenOutcome out;
  return RunOpen(usb, kOpenBoth3m, 0, out);
}

// Dereferences `p`, so the caller checks first that the pipeline exists, as ReexposeStillAtLevel0
// does.
uint32_t PipelineExposure3m(const PipelineRef& p) {
  return PL_ReadSettings(*p, [](const PlSettings& s) { return s.ExposureTime; });
}

void StopSensor3m(CCmos& cmos) { (void)cmos.CmosRegWrite(sensor3m::kReset, 1); }

// ---- Driver ---------------------------------------------------------------------------

namespace {
constexpr UsbConstants kUsb1186 = UsbConstantsOf(SensorBase::kCmos);
}  // namespace

// The row is held by reference and must outlive the camera; the four Row functions return
// constants that do. CCmos gets the address of m_resolution_link before that member is
// initialised, because bases are constructed first.
CModel1186::CModel1186(const Row1186& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CCmos(&m_resolution_link, kUsb1186.endpoint, model, config, path, kUsb1186.transfer_blocks, kUsb1186.framing),
      PlUsb<CModel1186>(model, config),
      m_row(row) {
  PlBase::m_sensor = this;
  // The 8-bit pipeline maps raw samples through the sensor's table: a pipeline made
  // later takes it from here, one that exists already is given it now.
  InstallLinearTable3m(*this);
}

CModel1186::~CModel1186() = default;

HRESULT CModel1186::OpenDevice() {
  if (m_row.open_both) return OpenUsb3m(*this);
  OpenOutcome out;
  return RunOpen(*this, kOpenLegacy1186, 0, out);
}

FrameReadPlan CModel1186::FrameRead() {
  FrameReadPlan plan = TrailerPlan({}, 0);
  plan.wait_ms = FrameWaitLimitMs(m_trigger_mode.load(std::memory_order_relaxed) != 0, m_expo_max);
  plan.capacity = Cam::m_model->framesize;
  return plan;
}

// Clock and blanking follow with the region before the next frame.
HRESULT CModel1186::SetSpeed(uint16_t speed, bool force) {
  return DeferSpeedToRegion(m_speed, m_roi_changed, speed, force, m_row.speed_answers_1 ? 1 : S_OK);
}

HRESULT CModel1186::WriteRows(const HwList& rows, bool stop_at_failure) {
  // Tables, gain and the trigger pulse stop at the first failing write; shutter and region lists
  // run to their end.
  return cmos_a::WriteCmosRows(*this, rows,
                               stop_at_failure ? cmos_a::RowResults::kStopAtFailure
                                               : cmos_a::RowResults::kFirstFailureAllRun);
}

// ---- Start, stop, still ---------------------------------------------------------------

HRESULT CModel1186::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  // index() reads this copy, and the region step picks size, window and line length by it, so it
  // is set before UpdateRoiSize.
  m_resolution_link = m_resolution;
  const HRESULT hr = InitSensor();
  // Only a failing sensor table ends the start; the region step's result is dropped.
  if (FAILED(hr)) return hr;
  (void)UpdateRoiSize(*this, 0, 0);
  return S_OK;
}

HRESULT CModel1186::InitSensor() {
  const std::span<const uint16_t> table = StartTable3m();
  HwList rows = cmos_a::CmosRows();
  if (!m_row.trigger) {
    AppendWords3m(rows, table);
    return WriteRows(rows, true);
  }
  // The trigger row writes only the first 16 words, eight pairs, and then the read mode itself,
  // because that value depends on the trigger mode.
  AppendWords3m(rows, table.first(kStartHeadWords1186));
  const HRESULT hr = WriteRows(rows, true);
  if (FAILED(hr)) return hr;
  const bool triggered = m_trigger_mode.load(std::memory_order_relaxed) != 0;
  (void)CmosRegWrite(sensor3m::kReadMode, triggered ? kReadModeTrigger1186 : kReadModeVideo1186);
  (void)CmosRegWrite(0x4E, 0x30);
  return CmosRegWrite(0x49, 0x00);
}

HRESULT CModel1186::StopCamera() {
  StopSensor3m(*this);
  return S_OK;
}

HRESULT CModel1186::SetStillWindow() {
  const StillWindow3m still = StillWindowOf3m(index());
  HwList rows = cmos_a::CmosRows();
  AppendWords3m(rows, still.table);
  HRESULT first = WriteRows(rows, true);
  const HRESULT h = CmosRegWrite(sensor3m::kHBlank, still.blanking.hb);
  const HRESULT v = CmosRegWrite(sensor3m::kVBlank, still.blanking.vb);
  // Stored even when a write failed: the still's exposure is worked out next and takes its line
  // length from these two.
  m_hblank.store(still.blanking.hb, std::memory_order_relaxed);
  m_width.store(still.width, std::memory_order_relaxed);
  if (SUCCEEDED(first)) first = h;
  if (SUCCEEDED(first)) first = v;
  return first;
}

HRESULT CModel1186::SwitchStill(uint8_t resolution, uint8_t still, uint8_t /*raw*/) {
  // Without the still switch nothing changes, not even the stored resolution.
  if (!m_row.still_switch) return S_OK;
  m_resolution = resolution;
  m_resolution_link = resolution;
  win::SleepMs(10);
  if (still != 0) {
    (void)SetStillWindow();
    win::SleepMs(5);
    // Has to come after SetStillWindow, whose blanking and width set the line length. Level 0 is
    // passed explicitly, as m_speed keeps the preview's level.
    ReexposeStillAtLevel0(*this, Cam::m_model->maxbitdepth,
                          [this](uint32_t time, uint16_t level) { return WriteShutterWidth(time, level); });
    (void)CmosRegWrite(sensor3m::kRestart, 1);
  } else {
    // Nothing is written here; the region step before the next frame brings back the preview's
    // window, clock and exposure.
    m_roi_changed.store(1);
  }
  win::SleepMs(20);
  return S_OK;
}

// ---- Exposure and gain ------------------------------------------------------------------

HRESULT CModel1186::WriteShutterWidth(uint32_t time, uint16_t level) {
  // At index 0 and level 0 a line is (899 + 369 + 2048) x 4 = 13264 clocks, so 10000 us, or 480000
  // clocks, gives 36 lines.
  const uint32_t line = ShutterLine3m(index(), hblank(), window_width(), level);
  return WriteRows(ShutterList3m(time, line), false);
}

HRESULT CModel1186::SetExpoTimeInternal(uint32_t time) { return WriteShutterWidth(time, m_speed); }

HRESULT CModel1186::SetExpoGainInternal(uint16_t gain) { return WriteRows(GainList3m(gain), true); }

// ---- Region, trigger ----------------------------------------------------------------------

RoiRect CModel1186::AlignRoi(const RoiRect& rect) {
  return m_row.own_align ? AlignRoi3m(rect, index()) : CCmos::AlignRoi(rect);
}

void CModel1186::WriteRoiRegisters(const RoiRect& rect) {
  // An index above 2 takes the smallest size instead of reading past the array.
  const Size1186 size = kSizes1186[std::min<size_t>(index(), 2)];
  const Window3m w = WindowOf3m(rect, index(), m_speed, m_row.second_blanking ? BlankingA310() : Blanking1186(), size.width, size.height,
                                cmos_a::kTargetCmos);
  (void)WriteRows(w.rows, false);
  if (m_row.trigger) (void)StreamReset(*this);
  // Both are stored before CallExpoProcTime, which writes the exposure again for the new line
  // length.
  m_hblank.store(w.hb, std::memory_order_relaxed);
  m_width.store(w.width, std::memory_order_relaxed);
  (void)CallExpoProcTime();
}

void CModel1186::SetTriggerMode(uint8_t mode) {
  // On a trigger row `mode` is not used: InitSensor reads m_trigger_mode, which must already hold
  // the new mode. The table resets the sensor, so the region is applied again.
  if (!m_row.trigger) {
    CCmos::SetTriggerMode(mode);
    return;
  }
  (void)InitSensor();
  (void)UpdateRoiSize(*this, 0, 0);
}

HRESULT CModel1186::SoftwareTrigger(uint16_t count) {
  if (!m_row.trigger) return CCmos::SoftwareTrigger(count);
  // Tested before the count, so in mode 2 a count of 0 answers 1 too.
  if (m_trigger_mode.load(std::memory_order_relaxed) == 2) return 1;
  if (count == 0) return S_OK;
  HwList rows = cmos_a::CmosRows();
  // Any count other than 0 writes the pulse list once.
  AppendWords3m(rows, kTriggerPulse1186);
  const HRESULT hr = WriteRows(rows, true);
  return FAILED(hr) ? hr : S_OK;
}

}  // namespace ostrel::models::cmos_b
