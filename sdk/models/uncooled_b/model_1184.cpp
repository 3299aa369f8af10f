/*
 * Binds the camera's start, stop, frame read, exposure, gain, speed, depth, region and trigger
 * slots to the register sequences shared with the cooled board. Each such slot builds a
 * short-lived caller over this object and its one m_state, so what one call stores there is what
 * the next one reads. The window, trigger and shutdown slots return nothing, so a failed write
 * there stays unseen by the caller.
 */
#include "models/uncooled_b/model_1184.h"

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/onboard_isp/cmodel_isp_bodies.h"
#include "models/uncooled_a/chip_183a.h"
#include "models/uncooled_b/exposure_4640.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_b {

namespace {

// The depth change's rows at index 0: frame path on, readout hold, 50 ms, release, 200 ms.
constexpr uint16_t kDepthModes1184[] = {0xE600, 1, 0x2400, 1, 0xFFFF, 50, 0x2600, 1, 0xFFFF, 200};

// The gain's offset at index 0 deep, in dB.
constexpr double kDeepGainOffset1184 = 3.0;

// Fixes the form argument, so that a mode switch and a software trigger both run under kForm1184.
HRESULT Trigger1184(cooled_a::A7Caller& c, uint16_t count) {
  return cooled_a::TriggerA7First(c, kForm1184, count);
}

}  // namespace

const Row1184 kCModel1184{.frame = onboard_isp::CModelFrameRow("CModel1184")};
const Row1184 kCModel1182{.frame = onboard_isp::CModelFrameRow("CModel1182")};

const cooled_a::A7FirstTriggerForm kForm1184{.refuse_counts = false, .depth_modes = kDepthModes1184};

CModel1184::CModel1184(const Row1184& row, const ModelRecord* model, Implcfg* config,
                       const std::string& path)
    : uncooled_a::UncooledModel<CModel1184>(row.frame, model, config, path) {}

CModel1184::~CModel1184() = default;

// ---- Start, stop ----------------------------------------------------------------------

// The first board's start-up (trigger results not looked at), then the fan as set.
HRESULT CModel1184::InitSensor() {
  cooled_a::A7Caller c = caller();
  const HRESULT hr = cooled_a::StartSensorA7First(c, kForm1184, false);
  // A failed start leaves before the fan write, and its own code is the answer.
  if (FAILED(hr)) return hr;
  return WriteRegister(this, 0x0C00, m_fan_speed != 0 ? 1 : 0);
}

// Results are dropped so that a failed write does not keep the later ones from being tried: fan,
// then frame count, then sensor standby.
void CModel1184::ShutdownCamera() {
  (void)WriteRegister(this, 0x0C00, 0);
  (void)WriteRegister(this, 0x0A00, 0);
  (void)WriteSensorRegPair(this, 0x00, 0);
}

int32_t CModel1184::ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) {
  cooled_a::A7Caller c = caller();
  return cooled_a::ReadFrameA7First(c, frame, width, height, stop);
}

// ---- Exposure, gain, speed, depth -----------------------------------------------------

HRESULT CModel1184::SetExpoTimeInternal(uint32_t time) {
  cooled_a::A7Caller c = caller();
  return SetExpoTimeByLines3(c, time);
}

HRESULT CModel1184::SetExpoGainInternal(uint16_t gain) {
  cooled_a::A7Caller c = caller();
  // Gain 100 gives code 288 at index 0 deep, but 160 in 8 bits and in binned deep.
  return cooled_a::WriteGainA7(c, gain, kDeepGainOffset1184);
}

HRESULT CModel1184::SetSpeedInternal(uint16_t level, bool /*force*/) {
  cooled_a::A7Caller c = caller();
  const int32_t l = cooled_a::A7FirstLineLength(level, cooled_a::A7ModeOf(c), Usb3());
  // Stored before the write, so the state holds the new length even if the register write fails.
  // Speed 0 at index 0 in 8 bits gives 1980 on USB 3 and 11880 on USB 2.
  m_state.line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(l));
}

void CModel1184::SetHighBitDepth(bool deep) {
  cooled_a::A7Caller c = caller();
  cooled_a::SetDepthA7First(c, kForm1184, deep);
}

HRESULT CModel1184::SetBlackLevel(int32_t level) {
  cooled_a::A7Caller c = caller();
  // The value written depends on the mode: level 10 becomes 40 at index 0 in 8 bits, 10 deep and 2
  // binned deep.
  return cooled_a::WriteBlackLevelA7(c, level);
}

HRESULT CModel1184::SetFanSpeed(int32_t speed) { return uncooled_a::SetFanSpeed0C00(*this, speed); }

// ---- Region, trigger ------------------------------------------------------------------

RoiRect CModel1184::AlignRoi(const RoiRect& rect) {
  cooled_a::A7Caller c = caller();
  // At index 0 deep, the answer is the full 4640 x 3506 whatever region was asked for.
  return cooled_a::A7AlignRoi(rect, cooled_a::A7ModeOf(c));
}

void CModel1184::WriteRoiRegisters(const RoiRect& rect) {
  // An all-zero rectangle becomes the whole frame here, so the differences below are 4640 and
  // 3506; the registers then hold 580 (4640 / 8) and 3526 (3506 + 20 rows).
  const RoiRect r = cooled_a::A7WindowRect(rect, m_resolution);
  cooled_a::A7Caller c = caller();
  (void)cooled_a::SetWindowA7First(c, uint32_t(r.right - r.left), uint32_t(r.bottom - r.top),
                                   uint32_t(r.left), uint32_t(r.top));
}

void CModel1184::SetTriggerMode(uint8_t /*previous*/) {
  cooled_a::A7Caller c = caller();
  cooled_a::SwitchTriggerModeA7(c, Trigger1184);
}

HRESULT CModel1184::SoftwareTrigger(uint16_t count) {
  cooled_a::A7Caller c = caller();
  return Trigger1184(c, count);
}

}  // namespace ostrel::models::uncooled_b
