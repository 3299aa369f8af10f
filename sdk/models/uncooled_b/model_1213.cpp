#include "models/uncooled_b/model_1213.h"

#include <algorithm>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/onboard_isp/cmodel_isp_bodies.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_b {

const Row1213 kCModel1213{.frame = onboard_isp::CModelFrameRow("CModel1213")};

const cooled_a::A7TriggerForm kTrigger1213{.refuse_counts = false};

namespace {

HRESULT Trigger1213(cooled_a::A7Caller& c, uint16_t count) { return cooled_a::RunA7Trigger(c, kTrigger1213, count); }

}  // namespace

cooled_a::A7LineTransfer TransferOf1213(uint32_t width, uint32_t lines, bool deep) {
  // 64-bit: a hostile window can never wrap the byte count.
  const uint64_t r = uint64_t(width) * lines + (deep ? 32u : 64u);
  const uint32_t block = deep ? 256 : 512;
  const uint32_t unit = deep ? 4 : 8;
  const uint64_t blocks = r / block;
  cooled_a::A7LineTransfer t;
  t.word = uint16_t((r % block) / unit);
  t.blocks = uint32_t(std::min<uint64_t>(blocks, 0xFFFFFFFFu));
  t.low = uint16_t(blocks & 0xFFFF);
  t.high = uint16_t(blocks >> 16);
  return t;
}

CModel1213::CModel1213(const Row1213& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CModel1213>(row.frame, model, config, path) {}

CModel1213::~CModel1213() = default;

// ---- Start, stop, frames --------------------------------------------------------------

// The third board's start-up: hold, readout mode, the mode's window, the sensor's start
// rows, depth, speed, the start modes, 1000 us, the trigger run, stopped and (in video
// mode) run again, then 0xEE00 = 1, whose result answers.
HRESULT CModel1213::InitSensor() {
  cooled_a::A7Caller c = caller();
  return cooled_a::StartSensorA7Rev3(c);
}

void CModel1213::ShutdownCamera() {
  (void)SoftwareTrigger(0);
  (void)WriteSensorRegPair(this, 0x00, 0);
}

std::span<const VersionedTrailer> CModel1213::Trailers() const { return cooled_a::A7Rev3Trailers(); }

// The mode's rows with the 20 more in the preset frame size; after a long exposure the
// footer register moves the data start within those rows.
int32_t CModel1213::ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) {
  cooled_a::A7Caller c = caller();
  return cooled_a::ReadFrame(c, frame, width, height, stop, m_version);
}

// ---- Exposure, gain, speed, depth -----------------------------------------------------

HRESULT CModel1213::SetExpoTimeInternal(uint32_t time) {
  cooled_a::A7Caller c = caller();
  return cooled_a::SetExpoTimeByLines1(c, time);
}

// Unity is code 256 at index 0 deep and 160 elsewhere (-9 dB).
HRESULT CModel1213::SetExpoGainInternal(uint16_t gain) {
  cooled_a::A7Caller c = caller();
  return cooled_a::WriteGainA7(c, gain, 0.0);
}

HRESULT CModel1213::SetSpeedInternal(uint16_t level, bool /*force*/) {
  cooled_a::A7Caller c = caller();
  const int32_t l = cooled_a::A7Rev3LineLength(level, cooled_a::A7ModeOf(c), Usb3());
  m_state.line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x4200, uint16_t(l));
}

void CModel1213::SetHighBitDepth(bool deep) {
  cooled_a::A7Caller c = caller();
  cooled_a::SetDepthA7Rev3(c, deep, Trigger1213);
}

HRESULT CModel1213::SetBlackLevel(int32_t level) {
  cooled_a::A7Caller c = caller();
  return cooled_a::WriteBlackLevelA7(c, level);
}

HRESULT CModel1213::SetFanSpeed(int32_t speed) { return WriteRegister(this, 0x0C00, uint16_t(speed)); }

// No thermometer on this board.
HRESULT CModel1213::GetTemperature(int16_t* /*temperature*/) { return E_NOTIMPL; }

// ---- Region, trigger ------------------------------------------------------------------

void CModel1213::WriteWindow(uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
  cooled_a::A7Caller c = caller();
  cooled_a::SetSensorWindow11(c, width, height, x, y);
}

RoiRect CModel1213::AlignRoi(const RoiRect& rect) {
  cooled_a::A7Caller c = caller();
  return cooled_a::A7AlignRoi(rect, cooled_a::A7ModeOf(c));
}

// All zero, empty or leaving the frame stands for the whole frame of the index.
void CModel1213::WriteRoiRegisters(const RoiRect& rect) {
  const cooled_a::A7Resolution& f = cooled_a::kA7Resolutions[std::min<uint8_t>(m_resolution, 2)];
  RoiRect r = rect;
  if (r.right <= r.left || r.bottom <= r.top || r.left < 0 || r.top < 0 || r.right > f.width ||
      r.bottom > f.height)
    r = {0, 0, f.width, f.height};
  WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

void CModel1213::SetTriggerMode(uint8_t /*previous*/) {
  cooled_a::A7Caller c = caller();
  cooled_a::SwitchTriggerModeA7(c, Trigger1213);
}

HRESULT CModel1213::SoftwareTrigger(uint16_t count) {
  cooled_a::A7Caller c = caller();
  return Trigger1213(c, count);
}

// ---- Board ----------------------------------------------------------------------------

uint32_t CModel1213::GetCaps() { return cooled_a::GetCapabilities(*this, m_version); }

HRESULT CModel1213::SetRealtime(uint8_t mode) { return cooled_a::SetRealtimeA7Rev3(*this, mode); }

HRESULT CModel1213::DdrFlush() { return cooled_a::DdrFlushA7Rev3(*this); }

// In a trigger mode the reload pulse; in video mode its first half only.
HRESULT CModel1213::ReloadSensor() {
  const HRESULT hr = WriteRegister(this, 0x5F00, 0);
  if (!Trigger()) return hr;
  return WriteRegister(this, 0x5F00, 1);
}

}  // namespace ostrel::models::uncooled_b
