/*
 * Turns exposure, gain, speed and black-level settings into sensor register writes, and runs the
 * start and stop around them. SetSpeedInternal picks the line length for the level and resolution,
 * and SetExpoTimeInternal divides by it, so a speed step must come before an exposure. StartCamera
 * ends with a forced speed, which does this. m_line keeps the level's line length while m_written
 * follows the one last sent, and a long exposure that stretches the line changes only m_written.
 */
#include "models/cmos_b/model_b310.h"

#include "models/cmos_b/model_1002_arithmetic.h"
#include "models/common/cmos_fpga_map.h"
#include "models/common/linear_tables.h"
#include "models/frame/open_form.h"
#include "models/frame/raw_frame.h"
#include "models/frame/usb_constants.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {

namespace {

constexpr RowB310 kRowB310{.label = "CModelB310"};

// The USB open with its legacy start step; nothing is read from the sensor.
constexpr OpenForm kOpenB310{.legacy_init = true, .source = ChipSource::kNone};

constexpr UsbConstants kUsbB310 = UsbConstantsOf(SensorBase::kCmos);
static_assert(kUsbB310.endpoint == 2, "B310's frames come on bulk IN endpoint 2");

constexpr uint16_t kPowerRegB310 = 0x3021;

}  // namespace

const RowB310& RowCModelB310() { return kRowB310; }

// Only the address of m_resolution_link is passed on, because the bases are built before the
// member is initialised.
CModelB310::CModelB310(const RowB310& /*row*/, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CCmos(&m_resolution_link, kUsbB310.endpoint, model, config, path, kUsbB310.transfer_blocks, kUsbB310.framing),
      PlUsb<CModelB310>(model, config) {
  PlBase::m_sensor = this;
  InstallLinearTable3m(*this);
}

CModelB310::~CModelB310() = default;

HRESULT CModelB310::OpenDevice() {
  OpenOutcome out;
  return RunOpen(*this, kOpenB310, 0, out);
}

FrameReadPlan CModelB310::FrameRead() {
  FrameReadPlan plan = TrailerPlan({}, 0);
  plan.wait_ms = FrameWaitLimitMs(m_trigger_mode.load(std::memory_order_relaxed) != 0, m_expo_max);
  plan.capacity = Cam::m_model->framesize;
  return plan;
}

// ---- Exposure, gain, speed, black level ---------------------------------------------------

HRESULT CModelB310::SetExpoTimeInternal(uint32_t time) {
  const ShutterC310 s = ShutterOfB310(time, line_length());
  const HwList rows = ShutterListC310(s, written_line_length(), false);
  // At line length 1600, 10 s is 125,000 lines, too many for 16 bits, so it goes out as 62,500
  // lines of 3200. Remembering 3200 here makes the next short exposure write 1600 back.
  if (s.line != 0 && s.line != written_line_length()) m_written.store(s.line, std::memory_order_relaxed);
  return cmos_a::WriteCmosRows(*this, rows, cmos_a::RowResults::kFirstFailureAllRun);
}

HRESULT CModelB310::SetExpoGainInternal(uint16_t gain) {
  return CmosRegWrite(kGainRegC310, GainCodeC310(gain, true));
}

HRESULT CModelB310::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint16_t line = SpeedLineB310(level, uint8_t(m_resolution_link));
  m_line.store(line, std::memory_order_relaxed);
  m_written.store(line, std::memory_order_relaxed);
  HwList rows = cmos_a::CmosRows();
  rows.Sensor(kLineRegC310, line).Wait(10).Sensor(kRunRegC310, kWindowDoneC310).Wait(20);
  (void)cmos_a::WriteCmosRows(*this, rows);
  return S_OK;
}

HRESULT CModelB310::SetBlackLevel(int32_t level) {
  return CmosRegWrite(0x301E, BlackLevel1002(uint32_t(level), PlbIsHighDepth()));
}

// ---- Start, stop ---------------------------------------------------------------------------

HRESULT CModelB310::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  // The window list and SpeedLineB310 both read this link, so it is set before either runs.
  m_resolution_link = m_resolution;
  const HRESULT hr = cmos_a::WriteCmosRows(*this, StartListB310(), cmos_a::RowResults::kStopAtFailure);
  if (FAILED(hr)) return hr;
  HwList window = WindowListB310(uint8_t(m_resolution_link));
  (void)cmos_a::WriteCmosRows(*this, window.Wait(10));
  (void)PlBase::SetSpeed(m_speed, true);
  return S_OK;
}

HRESULT CModelB310::StopCamera() {
  (void)CmosRegWrite(kPowerRegB310, 1);
  win::SleepMs(100);
  return S_OK;
}

}  // namespace ostrel::models::cmos_b
