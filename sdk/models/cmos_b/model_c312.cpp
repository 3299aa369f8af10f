#include "models/cmos_b/model_c312.h"

#include "models/frame/open_form.h"
#include "models/frame/raw_frame.h"
#include "models/frame/usb_constants.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {

namespace {

constexpr RowC312 kRowC312{.label = "CModelC312", .kind = KindC312::kC312};
constexpr RowC312 kRow3314{.label = "CModel3314", .kind = KindC312::k3314};
constexpr RowC312 kRowF312{.label = "CModelF312", .kind = KindC312::kF312};

// The open's legacy start step only: no identity to check.
constexpr OpenForm kOpenC312{.source = ChipSource::kNone};

constexpr UsbConstants kUsbC312 = UsbConstantsOf(SensorBase::kSonyCmos);

}  // namespace

const RowC312& RowCModelC312() { return kRowC312; }
const RowC312& RowCModel3314() { return kRow3314; }
const RowC312& RowCModelF312() { return kRowF312; }

CModelC312::CModelC312(const RowC312& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CSonyCmos(&m_resolution_link, kUsbC312.endpoint, model, config, path, kUsbC312.transfer_blocks, kUsbC312.framing),
      PlUsb<CModelC312>(model, config),
      m_row(row) {
  PlBase::m_sensor = this;
}

CModelC312::~CModelC312() = default;

bool CModelC312::usb3() const { return PlBase::m_model != nullptr && (PlBase::m_model->info.flag & 0x40) != 0; }

HRESULT CModelC312::OpenDevice() {
  OpenOutcome out;
  return RunOpen(*this, kOpenC312, 0, out);
}

// Exactly width x height bytes a read; a still reads twice and answers the second.
FrameReadPlan CModelC312::FrameRead() {
  FrameReadPlan plan = TrailerPlan({}, 0);
  plan.plain = true;
  plan.wait_ms = FrameWaitLimitMs(m_trigger_mode.load(std::memory_order_relaxed) != 0, m_expo_max);
  plan.capacity = Cam::m_model->framesize;
  plan.still_reads = 2;
  return plan;
}

// Sensor rows through the short-address window, FPGA rows as the sensor mode, waits by
// the host clock; the last write's result.
HRESULT CModelC312::WriteRows(const HwList& rows) {
  HRESULT hr = S_OK;
  for (const HwTriple& t : rows.triples()) {
    if (t.target == kTargetWait) {
      win::SleepMs(t.value);
    } else if (t.target == kTargetFpga) {
      hr = SetSensorMode(this, 0, t.value);
    } else {
      hr = WriteSensorRegShortAddr(this, uint8_t(t.reg), t.value);
    }
  }
  return hr;
}

HRESULT CModelC312::WriteReadoutMode() {
  return WriteRows(ReadoutModeListC312(m_row.kind, usb3(), uint8_t(m_resolution_link)));
}

// ---- Exposure, gain, speed -------------------------------------------------------------

HRESULT CModelC312::SetExpoTimeInternal(uint32_t time) {
  const ExposureC312 e = ExposureOfC312(m_row.kind, usb3(), uint8_t(m_resolution_link), time, line_length());
  const HwList rows = ExposureListC312(e, written_line_length());
  m_written.store(e.line, std::memory_order_relaxed);
  return WriteRows(rows);
}

HRESULT CModelC312::SetExpoGainInternal(uint16_t gain) { return WriteRows(GainListC312(gain)); }

HRESULT CModelC312::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t line = SpeedLineC312(m_row.kind, level);
  m_line.store(line, std::memory_order_relaxed);
  m_written.store(line, std::memory_order_relaxed);
  return WriteRows(LineListC312(line));
}

// ---- Start, stop, still ------------------------------------------------------------------

HRESULT CModelC312::SensorStartup() {
  // Only the first write ends the start on failure.
  const HRESULT hr = WriteSensorRegShortAddr(this, 0x2D, 0);
  if (FAILED(hr)) return hr;
  HwList rows;
  rows.Sensor(0x01, 0).Sensor(0x03, 0).Sensor(0x25, m_row.kind == KindC312::kF312 ? 0x46 : 0x42);
  (void)WriteRows(rows);
  (void)WriteReadoutMode();
  (void)PlBase::SetSpeed(m_speed, true);
  HwList tail;
  tail.Sensor(0x26, 0).Sensor(0x28, 0).Sensor(0x29, 0xC1).Sensor(0x1F, 0).Sensor(0x00, 0x44).Wait(200);
  (void)WriteRows(tail);
  return WriteSensorRegShortAddr(this, 0x2D, 0);
}

HRESULT CModelC312::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  return SensorStartup();
}

HRESULT CModelC312::StopCamera() { return WriteSensorRegShortAddr(this, 0x0D, 1); }

HRESULT CModelC312::SwitchStill(uint8_t resolution, uint8_t still, uint8_t /*raw*/) {
  const uint8_t previous = uint8_t(m_resolution_link);
  m_resolution = resolution;
  m_resolution_link = resolution;
  win::SleepMs(10);
  if (still != 0) {
    const uint32_t e = PlBase::PlbGetExpoTime();
    m_line.store(kLevel0LineC312, std::memory_order_relaxed);
    m_written.store(kLevel0LineC312, std::memory_order_relaxed);
    (void)WriteRows(LineListC312(kLevel0LineC312).Wait(5));
    (void)SetExpoTimeInternal(StillExposureC312(e, previous, resolution));
  } else {
    (void)PlBase::SetSpeed(m_speed, true);
  }
  (void)WriteReadoutMode();
  win::SleepMs(5);
  return S_OK;
}

}  // namespace ostrel::models::cmos_b
