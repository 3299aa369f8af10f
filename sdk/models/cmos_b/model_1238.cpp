#include "models/cmos_b/model_1238.h"

#include <algorithm>

#include "base/usb/c2630_protocol.h"
#include "models/cmos_b/model_1002.h"
#include "models/common/cmos_fpga_map.h"
#include "models/frame/open_form.h"
#include "models/frame/usb_constants.h"

namespace ostrel::models::cmos_b {

namespace {

constexpr Row11FC kRow1238{.label = "CModel1238", .preset_line = 0, .gain_as_list = false};

// The chip crops this margin off each side of the sensor's window.
constexpr uint16_t kMargin1238 = 4;

// The chip's older 43-pair programme, as the 6.3 MP cameras on the chip write it.
const cmos_a::OlderBridgeProgramme kBridge1238 = cmos_a::OlderBridgeProgrammeOf(0);

// Device open only: no chip id, no FPGA.
constexpr OpenForm kOpen1238{.legacy_init = false, .source = ChipSource::kNone};
// The chip's framing on bulk pipe 1 with ten reads in flight.
constexpr UsbConstants kUsb1238 = [] {
  UsbConstants u = UsbConstantsOf(SensorBase::kC2630);
  u.transfer_blocks = 10;
  return u;
}();

}  // namespace

const Row11FC& RowCModel1238() { return kRow1238; }

cmos_a::BridgeTiming InterfaceTiming1238(uint16_t width, uint16_t height, uint16_t line) {
  return {.width = width,
          .h_crop = kMargin1238,
          .height = height,
          .v_crop = kMargin1238,
          .line_length = line,
          .h_blank = uint16_t(line - width - 2 * kMargin1238),
          .frame_length = uint16_t(height + 48),
          .v_blank = 40,
          .t = {3, 500, 516, 10000, 10016}};
}

CModel1238::CModel1238(const Row11FC& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : C2630(&m_resolution_link, kUsb1238.endpoint, model, config, path, kUsb1238.transfer_blocks, kUsb1238.framing),
      PlUsb<CModel1238>(model, config),
      m_row(row),
      m_lines(row.preset_line) {
  PlBase::m_sensor = this;
}

CModel1238::~CModel1238() = default;

HRESULT CModel1238::OpenDevice() {
  OpenOutcome out;
  return RunOpen(*this, kOpen1238, 0, out);
}

FrameReadPlan CModel1238::FrameRead() {
  return PixelBytesFramePlan(m_trigger_mode.load(std::memory_order_relaxed) != 0, m_expo_max,
                             Cam::m_model->framesize);
}

// ---- Start, stop ----------------------------------------------------------------------

HRESULT CModel1238::StartCamera(uint8_t resolution) {
  (void)InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  return InitSensor();
}

HRESULT CModel1238::InitSensor() {
  const ResolutionEntry& res = Cam::m_model->restab[std::min<int>(m_resolution_link, 1)];
  const uint16_t w = uint16_t(res.width), h = uint16_t(res.height);
  HRESULT hr = Set2630Format(*this, w, h);
  if (SUCCEEDED(hr)) hr = bLegacyInit(2);
  if (SUCCEEDED(hr)) hr = cmos_a::WriteBridge(*this, kBridge1238);
  if (FAILED(hr)) return hr;
  SoftReset11FC(*this);
  hr = WriteSensorTables11FC(*this);
  if (FAILED(hr)) return hr;
  (void)PlBase::SetSpeed(m_speed, true);
  // The sensor reads the margin the chip crops off: 8 more each way, from origin 0.
  (void)cmos_a::WriteCmosRows(*this, WindowList11FC(w + 2u * kMargin1238, h + 2u * kMargin1238, 0));
  (void)cmos_a::WriteBridgeTiming(*this, InterfaceTiming1238(w, h, uint16_t(written_line())), /*masked=*/true);
  return CmosRegWrite(kStartEndReg11FC, 0);
}

HRESULT CModel1238::StopCamera() {
  SoftReset11FC(*this);
  return S_OK;
}

// ---- Speed, exposure, gain ------------------------------------------------------------

HRESULT CModel1238::SetSpeedInternal(uint16_t level, bool /*force*/) {
  return WriteSpeed11FC(*this, m_lines, Speeds11FC::k1238, level);
}

HRESULT CModel1238::SetExpoTimeInternal(uint32_t time) { return WriteExposure11FC(*this, m_lines, time); }

HRESULT CModel1238::SetExpoGainInternal(uint16_t gain) { return WriteGain11FC(*this, gain, m_row.gain_as_list); }

}  // namespace ostrel::models::cmos_b
