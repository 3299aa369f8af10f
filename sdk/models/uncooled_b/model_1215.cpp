#include "models/uncooled_b/model_1215.h"

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/onboard_isp/cmodel_isp_bodies.h"

namespace ostrel::models::uncooled_b {

namespace {

// A short exposure after an armed long one: the frame memory off, the frame path on.
constexpr uint16_t kLeaveLong1215[] = {0xB600, 0, 0xE600, 1};

// The gain's offset at index 0 deep, in dB.
constexpr double kDeepGainOffset1215 = 3.0;

HRESULT Trigger1215(cooled_a::A7Caller& c, uint16_t count) {
  return cooled_a::TriggerA7First(c, kForm1215, count);
}

}  // namespace

const Row1215 kCModel1215{.frame = onboard_isp::CModelFrameRow("CModel1215")};

// The depth change is the third board's (SetDepthA7Rev3): no depth rows of its own.
const cooled_a::A7FirstTriggerForm kForm1215{.refuse_counts = false,
                                             .depth_modes = {},
                                             .window = cooled_a::SetSensorWindow11,
                                             .long_window = cooled_a::SetLongExpoWindowA7Rev3,
                                             .long_start = cooled_a::TriggerFrames1,
                                             .leave_rows = kLeaveLong1215};

CModel1215::CModel1215(const Row1215& row, const ModelRecord* model, Implcfg* config,
                       const std::string& path)
    : uncooled_a::UncooledModel<CModel1215>(row.frame, model, config, path) {}

CModel1215::~CModel1215() = default;

// ---- Start, stop ----------------------------------------------------------------------

// The start-up behind the gate (trigger results not looked at), then the fan as set.
HRESULT CModel1215::InitSensor() {
  cooled_a::A7Caller c = caller();
  const HRESULT hr = cooled_a::StartSensorA7Alt2(c, Trigger1215);
  if (FAILED(hr)) return hr;
  return SetFanSpeed(m_fan_speed);
}

// The trigger's whole stop, then the sensor to standby.
void CModel1215::ShutdownCamera() {
  (void)SoftwareTrigger(0);
  (void)WriteSensorRegPair(this, 0x00, 0);
}

int32_t CModel1215::ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) {
  cooled_a::A7Caller c = caller();
  return cooled_a::ReadFrame(c, frame, width, height, stop, cooled_a::A7Trailer20(), 0);
}

// ---- Exposure, gain, speed, depth -----------------------------------------------------

HRESULT CModel1215::SetExpoTimeInternal(uint32_t time) {
  cooled_a::A7Caller c = caller();
  return cooled_a::SetExpoTimeByLines1(c, time);
}

HRESULT CModel1215::SetExpoGainInternal(uint16_t gain) {
  cooled_a::A7Caller c = caller();
  return cooled_a::WriteGainA7(c, gain, kDeepGainOffset1215);
}

// The first board's line table on the third board's line-length register.
HRESULT CModel1215::SetSpeedInternal(uint16_t level, bool /*force*/) {
  cooled_a::A7Caller c = caller();
  const int32_t l = cooled_a::A7FirstLineLength(level, cooled_a::A7ModeOf(c), Usb3());
  m_state.line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x4200, uint16_t(l));
}

void CModel1215::SetHighBitDepth(bool deep) {
  cooled_a::A7Caller c = caller();
  cooled_a::SetDepthA7Rev3(c, deep, Trigger1215);
}

HRESULT CModel1215::SetBlackLevel(int32_t level) {
  cooled_a::A7Caller c = caller();
  return cooled_a::WriteBlackLevelA7(c, level);
}

// The fan takes the level as it stands.
HRESULT CModel1215::SetFanSpeed(int32_t speed) { return WriteRegister(this, 0x0C00, uint16_t(speed)); }

HRESULT CModel1215::SetRealtime(uint8_t mode) { return cooled_a::SetRealtimeA7Rev3(*this, mode); }

HRESULT CModel1215::DdrFlush() { return cooled_a::DdrFlushA7Rev3(*this); }

// ---- Region, trigger ------------------------------------------------------------------

RoiRect CModel1215::AlignRoi(const RoiRect& rect) {
  cooled_a::A7Caller c = caller();
  return cooled_a::A7AlignRoi(rect, cooled_a::A7ModeOf(c));
}

void CModel1215::WriteRoiRegisters(const RoiRect& rect) {
  const RoiRect r = cooled_a::A7WindowRect(rect, m_resolution);
  cooled_a::A7Caller c = caller();
  cooled_a::SetSensorWindow11(c, uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left),
                              uint32_t(r.top));
}

void CModel1215::SetTriggerMode(uint8_t /*previous*/) {
  cooled_a::A7Caller c = caller();
  cooled_a::SwitchTriggerModeA7(c, Trigger1215);
}

HRESULT CModel1215::SoftwareTrigger(uint16_t count) {
  cooled_a::A7Caller c = caller();
  return Trigger1215(c, count);
}

}  // namespace ostrel::models::uncooled_b
