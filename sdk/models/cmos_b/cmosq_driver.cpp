/*
 * Runs the cameras of eighteen sensor rows with one class: the row number selects the start, stop
 * and window forms and the special cases, while the register lists come from the included helpers.
 * StartCamera, StopCamera and SwitchStill run step lists that call back into Body and Source.
 * Current copies the live resolution, speed and depth into m_state before a helper builds its
 * writes, and m_state takes new line lengths and flags from what was sent. Most entry points hold
 * m_lock, which is recursive because steps re-enter the locking methods.
 */
#include "models/cmos_b/cmosq_driver.h"

#include <array>

#include "base/usb/usb_requests.h"
#include "models/cmos_b/cmosq_17_timing.h"
#include "models/cmos_b/cmosq_exposure.h"
#include "models/cmos_b/cmosq_frame.h"
#include "models/cmos_b/cmosq_gain.h"
#include "models/cmos_b/cmosq_linear_tables.h"
#include "models/cmos_b/cmosq_speed.h"
#include "models/cmos_b/cmosq_start.h"
#include "models/cmos_b/cmosq_window.h"
#include "models/cmos_b/deferred_speed.h"
#include "models/frame/usb_constants.h"
#include "pipeline/auto_exposure.h"
#include "pipeline/pipeline.h"

namespace ostrel::models::cmos_b {

namespace {

constexpr UsbConstants kUsbCmosQ = UsbConstantsOf(SensorBase::kCmos);

// The USB open's two options by row: both (most rows), the legacy init alone (CmosQ03),
// neither (CmosQ17). None of them checks an identity at open.
constexpr OpenForm kOpenCmosQBoth{.legacy_init = true, .select_alternate = true, .source = ChipSource::kNone};
constexpr OpenForm kOpenCmosQLegacy{.legacy_init = true, .select_alternate = false, .source = ChipSource::kNone};
constexpr OpenForm kOpenCmosQPlain{.legacy_init = false, .select_alternate = false, .source = ChipSource::kNone};

constexpr CmosQRow Row(std::string_view label, uint8_t number, uint32_t line = 0,
                       const OpenForm* open = &kOpenCmosQBoth) {
  return {.label = label, .number = number, .open = open, .initial_line = line};
}
// Takes the row by value and returns the changed copy, so calls can wrap one another inside the
// constexpr table.
constexpr CmosQRow OwnRequests(CmosQRow r, uint8_t read, uint8_t write) {
  r.read_request = read;
  r.write_request = write;
  return r;
}
constexpr CmosQRow DeviceFlag(CmosQRow r) {
  r.reads_device_flag = true;
  return r;
}

// The fourth column is the line length before any timing is written, 0 where none is given; only
// CmosQ01 has its own read and write requests, and only CmosQ15 reads the device flag at open.
constexpr std::array<CmosQRow, kCmosQRows> kCmosQDriverRows = {{
    OwnRequests(Row("CmosQ01", 1), 0x12, 0x13),
    Row("CmosQ02", 2),
    Row("CmosQ03", 3, 0, &kOpenCmosQLegacy),
    Row("CmosQ04", 4),
    Row("CmosQ05", 5),
    Row("CmosQ06", 6),
    Row("CmosQ07", 7),
    Row("CmosQ08", 8),
    Row("CmosQ09", 9),
    Row("CmosQ10", 10, 4500),
    Row("CmosQ11", 11, 6968),
    Row("CmosQ12", 12),
    Row("CmosQ13", 13, 7416),
    Row("CmosQ14", 14, 7608),
    DeviceFlag(Row("CmosQ15", 15, 4500)),
    Row("CmosQ16", 16),
    Row("CmosQ17", 17, 2700, &kOpenCmosQPlain),
    Row("CmosQ18", 18),
}};

constexpr bool CmosQRowsNumbered() {
  for (size_t i = 0; i < kCmosQDriverRows.size(); ++i) {
    // Numbers must run from 1 without gaps, because the form and sensor-init tables are read at
    // number - 1. A row added out of order stops the build instead of picking a neighbour's forms.
    if (kCmosQDriverRows[i].number != i + 1) return false;
  }
  return true;
}
static_assert(CmosQRowsNumbered());

// The exposure time a pipeline object holds, as the sensor runs it.
uint32_t ExposureOf(const PipelineRef& p) {
  // The reference is used without a test, so it must not be empty; each caller here checks it
  // first. The stored time is converted, so limits such as the 89 s one are compared with what the
  // sensor really runs.
  const uint32_t t = PL_ReadSettings(*p, [](const PlSettings& s) { return s.ExposureTime; });
  return CalcRealExpoTime(*p, t);
}

}  // namespace

std::span<const CmosQRow> CmosQRows() { return kCmosQDriverRows; }

const CmosQRow* CmosQRowByLabel(std::string_view label) {
  for (const CmosQRow& r : kCmosQDriverRows) {
    // The match must be exact. An unknown label gives nullptr, which a caller has to expect.
    if (r.label == label) return &r;
  }
  return nullptr;
}

// CCmos receives the address of m_resolution_link, not its value, so that member must follow
// m_resolution; StartCamera, SwitchStill and the kStoreIndex step copy it over. Both line lengths
// start from the row, for example 2700 for row 17, until a timing list replaces them.
CmosQDriver::CmosQDriver(const CmosQRow& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CCmos(&m_resolution_link, kUsbCmosQ.endpoint, model, config, path, kUsbCmosQ.transfer_blocks,
            kUsbCmosQ.framing),
      PlUsb<CmosQDriver>(model, config),
      m_row(row) {
  PlBase::m_sensor = this;
  m_state.row = row.number;
  m_state.line = row.initial_line;
  m_state.line_written = row.initial_line;
  InstallCmosQLinearTable(*this, row.number);
}

CmosQDriver::~CmosQDriver() = default;

// Returns m_state itself, not a copy, after refreshing four fields from the live members. It takes
// no lock, so the caller must hold m_lock, and a change to the result changes the driver's state.
CmosQState& CmosQDriver::Current() {
  m_state.index = uint8_t(m_resolution);
  m_state.speed = m_speed;
  m_state.skipping = m_skip.load(std::memory_order_relaxed) != 0;
  m_state.high_depth = PlbIsHighDepth();
  return m_state;
}

CmosQState CmosQDriver::state() const {
  const std::lock_guard<std::recursive_mutex> hold(m_lock);
  // A copy made under the lock. It does not refresh through Current, so resolution, speed,
  // skipping and depth are those of the last call that did.
  return m_state;
}

// ---- Open, frames -----------------------------------------------------------------------

HRESULT CmosQDriver::OpenDevice() {
  OpenOutcome out;
  const HRESULT hr = RunOpen(*this, *m_row.open, 0, out);
  if (FAILED(hr)) return hr;
  if (m_row.reads_device_flag) {
    // Asked only after a successful open. The answer is kept twice: m_device_flag serves
    // ReadFrame, the copy in m_state the step conditions and the mode start.
    m_device_flag = QueryDeviceFlag(*this);
    m_state.device_flag = m_device_flag;
  }
  return S_OK;
}

int32_t CmosQDriver::ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) {
  // The buffer argument is ignored because PlbUsbReadFrame is given the frame itself;
  // ReadCmosQFrame decides only the byte count and the wait.
  const RawRead read = [&](uint8_t* /*buffer*/, uint32_t bytes, uint32_t wait_ms) {
    return PlbUsbReadFrame(*this, frame, bytes, wait_ms, stop);
  };
  const uint32_t wait = CmosQFrameWaitMs(m_trigger_mode.load() != 0, m_expo_max);
  return ReadCmosQFrame(read, frame, width, height, m_row.number, m_device_flag, wait,
                        Cam::m_model->framesize);
}

void CmosQDriver::ApplyLightFrequency(uint8_t frequency) {
  const HRESULT hr = PL_SetLightFrquency(frequency);
  // Row 2 has sensor registers of its own to follow the frequency, written only once the pipeline
  // has accepted it.
  if (m_row.number == 2 && SUCCEEDED(hr)) CmosQ02LightFrequency(*this, frequency);
}

// ---- Step hooks -------------------------------------------------------------------------

uint32_t CmosQDriver::Source(uint8_t src) {
  switch (src) {
    case cmosq_src::kOpened: return IsOpen() && SUCCEEDED(m_status) ? 1 : 0;
    case cmosq_src::kDeviceFlag: return m_state.device_flag ? 1 : 0;
    default: return 0;
  }
}

HRESULT CmosQDriver::Body(const Step& step) {
  // Handed to the start helpers so that they can send the window at their own point in the
  // sequence.
  const auto window = [this] { return Window(); };
  switch (step.id) {
    case cmosq_body::kWindow: return Window();
    case cmosq_body::kSetSpeed: return SetSpeed(m_speed, true);
    case cmosq_body::kSpeedZero: return SetSpeedInternal(0, false);
    case cmosq_body::kReExpose: return ReExposeAtSpeedZero();
    case cmosq_body::kUpdateRoi: return UpdateRoiSize(*this, 0, 0);
    case cmosq_body::kRegionPending: m_roi_changed.store(1); return S_OK;
    // The result is dropped, so a failed colour matrix does not end the step list.
    case cmosq_body::kColourMatrix: (void)ApplyCmosQ08ColourMatrix(*this, product_id(), m_wb_pending); return S_OK;
    case cmosq_body::kControllerStart: return CmosQ02ControllerStart(*this, uint8_t(m_resolution), window);
    case cmosq_body::kSensorInit: {
      // The table may hold nullptr for a row without an init form; such a row answers E_NOTIMPL if
      // its steps ask for one.
      const CmosQSensorInitForm* form = kCmosQSensorInits[m_row.number - 1];
      return form != nullptr ? CmosQSensorInit(*this, *form, window) : E_NOTIMPL;
    }
    case cmosq_body::kReadyPoll: return CmosQReadyPoll(*this);
    case cmosq_body::kModeStart: return CmosQ15Start(*this, m_state.device_flag, window);
    case cmosq_body::kLongExposure: {
      // The 8-bit pipeline decides if it exists, otherwise the 16-bit one; with neither, the flag
      // becomes false. This only records which clock set applies, without the stop and restart
      // that ExposeAt sends when the flag later changes.
      const PipelineRef p = pipeline8() ? pipeline8() : pipeline16();
      m_state.long_exposure = p && ExposureOf(p) > kCmosQ17LongAbove;
      return S_OK;
    }
    case cmosq_body::kIdPoll: return CmosQ17IdPoll(*this);
    case cmosq_body::kExpoTime: return CallExpoProcTime();
    case cmosq_body::kExpoBoth: return CallExpoProcBoth();
    case cmosq_body::kStoreIndex:
      m_resolution_link = m_resolution;
      return S_OK;
    default: return E_NOTIMPL;
  }
}

// ---- Start, stop, still -------------------------------------------------------------------

HRESULT CmosQDriver::StartCamera(uint8_t resolution) {
  const std::lock_guard<std::recursive_mutex> hold(m_lock);
  // Must come first: m_resolution is read on the next line, and the steps use both members.
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  return RunSteps(*this, *this, kCmosQForms[m_row.number - 1].start);
}

HRESULT CmosQDriver::StopCamera() {
  const std::lock_guard<std::recursive_mutex> hold(m_lock);
  (void)RunSteps(*this, *this, kCmosQForms[m_row.number - 1].stop);
  return S_OK;
}

// The index changes before anything is written, so that the window, exposure and frame
// size of the switch already see the still resolution.
HRESULT CmosQDriver::SwitchStill(uint8_t resolution, uint8_t still, uint8_t /*raw*/) {
  const std::lock_guard<std::recursive_mutex> hold(m_lock);
  // Rows without a still form report success and keep their resolution.
  if (!kCmosQForms[m_row.number - 1].has_still) return S_OK;
  m_resolution = resolution;
  m_resolution_link = resolution;
  return RunCmosQStill(*this, *this, m_row.number, still != 0);
}

// ---- Window, region ---------------------------------------------------------------------

HRESULT CmosQDriver::Apply(const CmosQWindow& window) {
  // Raised before anything is sent, so the region change stays pending even if the window fails.
  if (window.region_pending) m_roi_changed.store(1);
  const HRESULT hr = ApplyCmosQWindow(*this, window, m_state, [this] { return SetSpeed(m_speed, true); });
  if (!window.push_exposure) return hr;
  const HRESULT pushed = CallExpoProcTime();
  // The exposure is pushed even after a failed window, and the window's failure is the one
  // reported.
  return FAILED(hr) ? hr : pushed;
}

HRESULT CmosQDriver::Window() { return Apply(ResolutionWindow(Current())); }

HRESULT CmosQDriver::SetResolutionInternal() {
  const std::lock_guard<std::recursive_mutex> hold(m_lock);
  if (CmosQWindowRowOf(m_row.number).resolution_switch == CmosQSwitchForm::kNone) return E_NOTIMPL;
  return Apply(ResolutionSwitch(Current()));
}

HRESULT CmosQDriver::ApplyRoi(const RoiRect& rect) {
  const std::lock_guard<std::recursive_mutex> hold(m_lock);
  const PipelineRef p = pipeline8() ? pipeline8() : pipeline16();
  // Without a pipeline there is no exposure to hold, so the shortest allowed time stands in for
  // it.
  return Apply(ApplyRoiWrites(Current(), rect, p ? ExposureOf(p) : m_expo_min));
}

void CmosQDriver::WriteRoiRegisters(const RoiRect& rect) {
  if (CmosQWindowRowOf(m_row.number).roi == CmosQRoiForm::kNone) {
    CCmos::WriteRoiRegisters(rect);
    return;
  }
  (void)ApplyRoi(rect);
}

RoiRect CmosQDriver::AlignRoi(const RoiRect& rect) {
  const std::lock_guard<std::recursive_mutex> hold(m_lock);
  // An empty answer means the row has no alignment rule of its own, and the CCmos rule applies.
  if (const auto own = CmosQAlignRoi(Current(), rect)) return *own;
  return CCmos::AlignRoi(rect);
}

HRESULT CmosQDriver::SetCropOffsetInternal(int32_t enable, int32_t x, int32_t y) {
  const std::lock_guard<std::recursive_mutex> hold(m_lock);
  if (m_row.number != 3) return E_NOTIMPL;
  // Changes only the stored state; no register is written here. Row 3 alone has the crop offset.
  m_state = SetCropOffset(Current(), enable, x, y);
  return S_OK;
}

HRESULT CmosQDriver::GetCropOffsetInternal(int32_t* enable, int32_t* x, int32_t* y) {
  const std::lock_guard<std::recursive_mutex> hold(m_lock);
  if (m_row.number != 3) return E_NOTIMPL;
  GetCropOffset(m_state, enable, x, y);
  return S_OK;
}

HRESULT CmosQDriver::SetBinSkipMode(int32_t /*mode*/) {
  m_roi_changed.store(1);
  return S_OK;
}

// ---- Exposure, gain, speed ----------------------------------------------------------------

// Row 17 switches its clock set when the exposure crosses 89 s (the stream stopped
// around it), then counts the rows at the line length the set left.
HRESULT CmosQDriver::ExposeAt(const CmosQState& state, uint32_t time) {
  if (m_row.number != 17) return Send(CmosQExposureWrites(state, time));
  CmosQ17Exposure e = CmosQ17ExposureOf(state, time);
  // The state may be m_state itself or the speed-zero copy, so the flag is compared with m_state,
  // which tells what the sensor was last set to. Going from 1 s to 100 s on the normal set sends
  // the switch once; a further change to 120 s finds the flag already set and writes only the
  // exposure.
  if (e.long_exposure != m_state.long_exposure) {
    const HRESULT hr = Apply(CmosQ17LongExposureSwitch(state, e.long_exposure, time));
    if (FAILED(hr)) return hr;
    // The switch has changed the line length and flag in m_state, so the row count worked out
    // before it no longer holds.
    e = CmosQ17ExposureOf(m_state, time);
  }
  const HRESULT hr = Send(CmosQ17ExposureWrites(e));
  // Recorded only after the writes succeed, so a failed line write is not taken for the length the
  // sensor runs.
  if (SUCCEEDED(hr) && e.write_line) m_state.line_written = e.line;
  return hr;
}

HRESULT CmosQDriver::SetExpoTimeInternal(uint32_t time) {
  const std::lock_guard<std::recursive_mutex> hold(m_lock);
  return ExposeAt(Current(), time);
}

uint32_t CmosQDriver::ExposedTime(uint32_t programmed) {
  const std::lock_guard<std::recursive_mutex> hold(m_lock);
  return CmosQExposedTime(Current(), programmed);
}

// At speed 0 with the exposure of each pipeline object that exists (the 16-bit one on
// models deeper than 8 bits): a still frame runs at the slowest timing.
HRESULT CmosQDriver::ReExposeAtSpeedZero() {
  // A copy, so the speed in m_state keeps the live value while the exposure is worked out for
  // speed 0.
  CmosQState slow = Current();
  slow.speed = 0;
  HRESULT hr = S_OK;
  if (const PipelineRef p = pipeline8()) hr = ExposeAt(slow, ExposureOf(p));
  if (Cam::m_model->maxbitdepth > 8) {
    if (const PipelineRef p = pipeline16()) {
      const HRESULT deep = ExposeAt(slow, ExposureOf(p));
      // Both exposures are sent even if the first fails; the first failure is the one returned.
      if (SUCCEEDED(hr)) hr = deep;
    }
  }
  return hr;
}

HRESULT CmosQDriver::SetGain17(uint16_t gain) {
  uint16_t coarse = 0, fine = 0;
  // The gain writes are built from what these two registers hold now, so both are read first, and
  // a failed read leaves the gain unwritten.
  HRESULT hr = ReadCmosQSensorWord(*this, 0x30B0, coarse);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = ReadCmosQSensorWord(*this, 0x3EE4, fine))) return hr;
  return Send(CmosQ17GainWrites(gain, coarse, fine));
}

HRESULT CmosQDriver::SetExpoGainInternal(uint16_t gain) {
  const std::lock_guard<std::recursive_mutex> hold(m_lock);
  if (m_row.number == 17) return SetGain17(gain);
  return Send(CmosQGainWrites(Current(), gain));
}

HRESULT CmosQDriver::SetSpeed(uint16_t speed, bool force) {
  const std::lock_guard<std::recursive_mutex> hold(m_lock);
  // Rows that defer speed go to a helper that gets m_speed and the region flag; the others take
  // the PlBase path.
  if (CmosQDefersSpeed(m_row.number)) return DeferSpeedToRegion(m_speed, m_roi_changed, speed, force);
  return PlBase::SetSpeed(speed, force);
}

HRESULT CmosQDriver::SetSpeedInternal(uint16_t level, bool force) {
  const std::lock_guard<std::recursive_mutex> hold(m_lock);
  if (CmosQDefersSpeed(m_row.number)) return CCmos::SetSpeedInternal(level, force);
  // The writes are built from the refreshed state, and m_state is passed along as the state to
  // update.
  return SendCmosQSpeed(*this, CmosQSpeedWrites(Current(), level), m_state);
}

// Row 17's sensor starts streaming only here, after the start step pushed exposure and
// gain.
HRESULT CmosQDriver::StartSensor() {
  if (m_row.number != 17) return CCmos::StartSensor();
  const std::lock_guard<std::recursive_mutex> hold(m_lock);
  return Send(CmosQ17StartSensor());
}

}  // namespace ostrel::models::cmos_b
