/*
 * Drives both cameras by turning each setting into a register list and writing it to the sensor.
 * StartCamera lets InitSensor check the chip, reset it and write the clock, set-up and window
 * lists, and only then applies the speed. The speed, exposure and window steps look up their
 * values by m_resolution_link, so it has to be set before they run. SetSpeedInternal stores the
 * line length that ExposureAt later reads for the 6122, so speed comes before exposure.
 */
#include "models/cmos_b/model_f132.h"

#include <algorithm>

#include "base/usb/vendor_request.h"
#include "models/cmos_b/model_1002.h"
#include "models/common/cmos_fpga_map.h"
#include "models/frame/open_form.h"
#include "models/frame/raw_frame.h"
#include "models/frame/usb_constants.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {

namespace {

constexpr RowF132 kRowF132{.label = "CModelF132"};
constexpr RowF132 kRow6122{.label = "CModel6122", .speeds = SpeedsF132::k6122, .divider = 6, .preset_line = 2100};

// The coarse gain words every gain writes: 0x30B0 bits 4-5 cleared, 0x3EE4 bit 8 set.
constexpr uint8_t kCoarseCodeF132 = 1;

// Device open with the legacy-start and interface-selection steps; the chip id is checked
// at the start.
constexpr OpenForm kOpenF132{.legacy_init = true, .select_alternate = true, .source = ChipSource::kNone};
constexpr UsbConstants kUsbF132 = UsbConstantsOf(SensorBase::kCmos);

// Runs after the clock list, which leaves the sensor streaming, and therefore stops it again
// before touching the set-up registers. It ends on 0x10DC, the same run word that closes the
// window list and the still switch.
HwList SetUpListF132() {
  HwList rows = cmos_a::CmosRows();
  rows.Sensor(kRunReg1002, kStopped1002)
      .Wait(200)
      .Sensor(0x3082, 0x29)
      .Sensor(0x301E, 0x00)
      .Sensor(0x3044, 0x00)
      .Sensor(0x30D4, 0xE007)
      .Sensor(0x3012, 0x2A0)
      .Wait(200)
      .Sensor(0x3064, 0x1802)
      .Sensor(kRunReg1002, 0x10DC);
  return rows;
}

HwList ClockListF132(uint16_t divider) {
  HwList rows = cmos_a::CmosRows();
  rows.Sensor(kRunReg1002, kStopped1002)
      .Sensor(0x3030, 0x28)
      .Sensor(0x302E, 0x02)
      .Sensor(0x302C, 0x02)
      .Sensor(0x302A, divider)
      .Wait(10)
      .Sensor(kRunReg1002, kStreaming1002);
  return rows;
}

}  // namespace

const RowF132& RowCModelF132() { return kRowF132; }
const RowF132& RowCModel6122() { return kRow6122; }

// The base receives the address of m_resolution_link before that member is initialised, so the
// pointer may be kept but the value counts only once construction is done. The row is held by
// reference and has to outlive the camera, as the static rows above do. The preset line length
// gives the 6122 a divisor for exposures set before any speed; with 0 they would come out as 0
// lines.
CModelF132::CModelF132(const RowF132& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CCmos(&m_resolution_link, kUsbF132.endpoint, model, config, path, kUsbF132.transfer_blocks, kUsbF132.framing),
      PlUsb<CModelF132>(model, config),
      m_row(row),
      m_line(row.preset_line) {
  PlBase::m_sensor = this;
}

CModelF132::~CModelF132() = default;

HRESULT CModelF132::OpenDevice() {
  OpenOutcome out;
  return RunOpen(*this, kOpenF132, 0, out);
}

FrameReadPlan CModelF132::FrameRead() {
  return PixelBytesFramePlan(m_trigger_mode.load(std::memory_order_relaxed) != 0, m_expo_max, Cam::m_model->framesize);
}

// ---- Start, still, stop ----------------------------------------------------------------

HRESULT CModelF132::StartCamera(uint8_t resolution) {
  (void)InitPipeLineStep1(resolution);
  // Taken from m_resolution, not from the argument, so the tables follow the index the pipeline
  // holds after its first step. InitSensor already needs it for the window.
  m_resolution_link = m_resolution;
  const HRESULT hr = InitSensor();
  if (FAILED(hr)) return hr;
  (void)PlBase::SetSpeed(m_speed, true);
  return S_OK;
}

HRESULT CModelF132::InitSensor() {
  const OpenForm form = {.legacy_init = false,
                         .source = ChipSource::kSensorRead,
                         .chip_reg = kChipReg1002,
                         .read_request = GetReadRequest(),
                         .first_wait_ms = 0,
                         .interval_ms = 30,
                         .limit_ms = 0,
                         .max_tries = 5,
                         .timeout_line = TimeoutLine::kLong,
                         .tag = "InitSensor"};
  HRESULT hr = PollIdentity(*this, form, kChipId1002);
  if (FAILED(hr)) return hr;
  (void)CmosRegWrite(kRunReg1002, kReset1002);
  win::SleepMs(100);
  // A failing row ends its list and the start with it, so StartCamera returns before any speed is
  // applied.
  hr = cmos_a::WriteCmosRows(*this, ClockListF132(m_row.divider), cmos_a::RowResults::kStopAtFailure);
  if (FAILED(hr)) return hr;
  hr = cmos_a::WriteCmosRows(*this, SetUpListF132(), cmos_a::RowResults::kStopAtFailure);
  if (FAILED(hr)) return hr;
  (void)SetReadoutWindow();
  win::SleepMs(10);
  return S_OK;
}

HRESULT CModelF132::SetReadoutWindow() {
  const uint8_t index = uint8_t(m_resolution_link);
  // An index past 1 borrows the size of entry 1, but the list still gets the index itself and so
  // uses its plain window from the origin.
  const ResolutionEntry& res = Cam::m_model->restab[std::min<uint8_t>(index, 1)];
  return cmos_a::WriteCmosRows(*this, ReadoutWindowF132(index, res.width, res.height));
}

// A still runs at level 0 with the exposure again at that level; the return to video
// restores the pipeline's level.
HRESULT CModelF132::SwitchStill(uint8_t resolution, uint8_t still, uint8_t /*raw*/) {
  m_resolution_link = resolution;
  win::SleepMs(10);
  // The line count depends on the line length, so the exposure has to follow the speed. On the
  // F132 at index 0, 10 ms is 300 lines of 1600 at level 5 but 185 lines of 2600 at level 0;
  // keeping 300 would expose for about 16 ms.
  if (still != 0) {
    (void)SetSpeedInternal(0, true);
    (void)ExposureAt(PlbGetExpoTime(), 0);
  } else {
    (void)PlBase::SetSpeed(m_speed, true);
  }
  (void)SetReadoutWindow();
  win::SleepMs(30);
  return CmosRegWrite(kRunReg1002, 0x10DC);
}

HRESULT CModelF132::StopCamera() {
  (void)CmosRegWrite(kRunReg1002, kReset1002);
  win::SleepMs(100);
  return S_OK;
}

// ---- Speed, exposure, gain ------------------------------------------------------------

HRESULT CModelF132::SetSpeedInternal(uint16_t level, bool /*force*/) {
  // A line length of 0 means keep the current one, so the stored value is written again: a 6122
  // going from level 4 to 5 at index 0 stays at 1900.
  SpeedF132 s = SpeedOfF132(m_row.speeds, uint8_t(m_resolution_link), level);
  if (s.line == 0) s.line = uint16_t(line_length());
  m_line.store(s.line, std::memory_order_relaxed);
  return cmos_a::WriteCmosRows(*this, SpeedListF132(m_row.speeds, s));
}

// The level is a parameter so that a still can be computed at level 0 while m_speed keeps the
// video level.
HRESULT CModelF132::ExposureAt(uint32_t time, uint16_t level) {
  const SpeedF132 s = SpeedOfF132(m_row.speeds, uint8_t(m_resolution_link), level);
  // F132 takes the table's line length of the level; 6122 the stored one.
  const uint32_t line = m_row.speeds == SpeedsF132::kF132 ? s.line : line_length();
  return CmosRegWrite(0x3012, LinesOfF132(time, s.clock, line));
}

HRESULT CModelF132::SetExpoTimeInternal(uint32_t time) { return ExposureAt(time, m_speed); }

HRESULT CModelF132::SetExpoGainInternal(uint16_t gain) {
  (void)WriteCoarseGain1002(*this, kCoarseCodeF132);
  const HwList rows = GainListF132(gain);
  HRESULT hr = S_OK;
  for (const HwTriple& t : rows.triples()) hr = CmosRegWrite(t.reg, t.value);
  return hr;
}

}  // namespace ostrel::models::cmos_b
