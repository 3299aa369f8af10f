/*
 * Runs a camera by building register rows with helper functions and sending them through one
 * writer, WriteRows. A start sets up the pipeline, then writes the start-up table, the window and
 * the speed, in that order. Window, speed and exposure all take their resolution from
 * m_resolution_link, so it has to be set before any of them runs. A still uses level 0 without
 * changing m_speed, and leaving the still re-applies m_speed.
 */
#include "models/cmos_b/model_f200.h"

#include "models/cmos_b/model_1186.h"
#include "models/cmos_b/sensor_3m_8bit.h"
#include "models/common/cmos_fpga_map.h"
#include "models/common/linear_tables.h"
#include "models/frame/open_form.h"
#include "models/frame/raw_frame.h"
#include "models/frame/usb_constants.h"
#include "pipeline/pipeline.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {

namespace {

constexpr UsbConstants kUsbF200 = UsbConstantsOf(SensorBase::kCmos);
constexpr OpenForm kOpenF200{.legacy_init = true, .source = ChipSource::kNone};

}  // namespace

// CCmos receives the address of m_resolution_link before that member is initialised, since bases
// are constructed first; the value behind the pointer is valid only once this constructor's body
// runs.
CModelF200::CModelF200(const ModelRecord* model, Implcfg* config, const std::string& path)
    : CCmos(&m_resolution_link, kUsbF200.endpoint, model, config, path, kUsbF200.transfer_blocks, kUsbF200.framing),
      PlUsb<CModelF200>(model, config) {
  PlBase::m_sensor = this;
  // The sensor's 8-bit table for pipelines made later and the one that exists now.
  InstallLinearTable3m(*this);
}

CModelF200::~CModelF200() = default;

HRESULT CModelF200::OpenDevice() {
  OpenOutcome out;
  return RunOpen(*this, kOpenF200, 0, out);
}

// Exactly width x height bytes: no region, no trailer.
FrameReadPlan CModelF200::FrameRead() {
  FrameReadPlan plan = TrailerPlan({}, 0);
  plan.plain = true;
  // The limit depends on whether a trigger mode is on and on the longest exposure, so it is worked
  // out anew for each plan.
  plan.wait_ms = FrameWaitLimitMs(m_trigger_mode.load(std::memory_order_relaxed) != 0, m_expo_max);
  plan.capacity = Cam::m_model->framesize;
  return plan;
}

// With stop_at_failure the rows after a failed one are not sent; without it all rows are sent and
// the first failure is returned.
HRESULT CModelF200::WriteRows(const HwList& rows, bool stop_at_failure) {
  return cmos_a::WriteCmosRows(*this, rows,
                               stop_at_failure ? cmos_a::RowResults::kStopAtFailure
                                               : cmos_a::RowResults::kFirstFailureAllRun);
}

// Only a failure in the start-up table ends the start; the results of the window and the speed are
// dropped. The link is copied from m_resolution after the pipeline step and before the rows that
// depend on it.
HRESULT CModelF200::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  HwList rows = cmos_a::CmosRows();
  AppendWords3m(rows, StartTableF200());
  const HRESULT hr = WriteRows(rows, true);
  if (FAILED(hr)) return hr;
  SetSensorWindow();
  (void)PlBase::SetSpeed(m_speed, true);
  return S_OK;
}

HRESULT CModelF200::StopCamera() {
  StopSensor3m(*this);
  return S_OK;
}

void CModelF200::SetSensorWindow() { (void)WriteRows(WindowListF200(index(), cmos_a::kTargetCmos), true); }

// Answers S_OK whatever the writes return.
HRESULT CModelF200::SetSpeedInternal(uint16_t level, bool /*force*/) {
  (void)WriteRows(SpeedListF200(index(), level, cmos_a::kTargetCmos), false);
  return S_OK;
}

// The still calls SetSpeedInternal directly, so m_speed keeps the video level for the way back.
// The exposure is rewritten after the speed because the line length, and with it the line count,
// changes with the level. Window and restart follow in both directions, as the resolution may have
// changed too.
HRESULT CModelF200::SwitchStill(uint8_t resolution, uint8_t still, uint8_t /*raw*/) {
  m_resolution = resolution;
  m_resolution_link = resolution;
  win::SleepMs(10);
  if (still != 0) {
    (void)SetSpeedInternal(0, true);
    win::SleepMs(5);
    ReexposeStillAtLevel0(*this, Cam::m_model->maxbitdepth,
                          [this](uint32_t time, uint16_t level) { return WriteShutterWidth(time, level); });
  } else {
    (void)PlBase::SetSpeed(m_speed, true);
  }
  SetSensorWindow();
  (void)CmosRegWrite(sensor3m::kRestart, 1);
  win::SleepMs(5);
  return S_OK;
}

// The level is a parameter so that a still can compute its exposure for level 0 while m_speed
// holds another level.
HRESULT CModelF200::WriteShutterWidth(uint32_t time, uint16_t level) {
  return WriteRows(ShutterList3m(time, LineF200(index(), level)), false);
}

HRESULT CModelF200::SetExpoTimeInternal(uint32_t time) { return WriteShutterWidth(time, m_speed); }

HRESULT CModelF200::SetExpoGainInternal(uint16_t gain) { return WriteRows(GainList3m(gain), true); }

}  // namespace ostrel::models::cmos_b
