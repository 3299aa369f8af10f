#include "models/onboard_isp/chip_264a_isp.h"

#include <span>

#include "models/frame/roi_align.h"
#include "models/common/chip_287a.h"

namespace ostrel::models::onboard_isp {

using uncooled_a::kFrames264a;
using uncooled_a::kReadoutModeBody264a;

namespace {

constexpr ProcessorRow kProcessorOc264a{.lower = 0x0200, .codes = {2, 4}, .legacy = {4, 2}, .trailer_length = 60,
                                      .clock_mhz = 91.201};
constexpr IspTrailerRows kTrailersOc264a = IspTrailers(kProcessorOc264a);

// Bodies the step lists call (the readout mode is the monochrome cameras' body 1).
constexpr uint16_t kBodySensorStartOc264a = 2;
constexpr uint16_t kBodyIspSetupOc264a = 3;
static_assert(kReadoutModeBody264a != kBodySensorStartOc264a && kReadoutModeBody264a != kBodyIspSetupOc264a);

// The monochrome camera's start (its failures end this one), then the processor set-up,
// whose first refused write is answered with 0xEE00 left unwritten.
constexpr Step kStartOc264a[] = {step::Body(kBodySensorStartOc264a, OnFail::kReturn),
                                  step::Body(kBodyIspSetupOc264a, OnFail::kReturn), step::Result0()};

constexpr FrameRow FrameRowOc264a(std::string_view label, uint16_t pid) {
  return IspFrameRow(label, pid, uint16_t(pid + 1), uncooled_a::kChipId264a, kTrailersOc264a,
                     &uncooled_a::kOpenUsb264aFpga);
}

}  // namespace

const Row264aIsp kOc04{.frame = FrameRowOc264a("Oc04", 0x1138), .processor = kProcessorOc264a,
                       .sensor = &uncooled_a::kUa11};
const Row264aIsp kOc07{.frame = FrameRowOc264a("Oc07", 0x114C), .processor = kProcessorOc264a,
                       .sensor = &uncooled_a::kUa14, .binned_past_index_1 = true};

// ---- Driver -------------------------------------------------------------------------------

// H starts at the width, as on the monochrome cameras; the start's window sets it.
COc264a::COc264a(const Row264aIsp& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<COc264a>(row.frame, model, config, path), m_row(row),
      m_window_h(row.sensor->width) {}

COc264a::~COc264a() = default;

COc264a::Size COc264a::SizeOf(uint8_t resolution) const {
  if (resolution == 0) return {SensorRow().width, SensorRow().height};
  return {SensorRow().width / 2, SensorRow().height / 2};
}

uint32_t COc264a::Source(uint8_t src) { return src == step_src::kDepth && PlbIsHighDepth() ? 1 : 0; }

HRESULT COc264a::Body(const Step& step) {
  switch (step.id) {
    case kReadoutModeBody264a: WriteReadoutMode(); return S_OK;
    case kBodySensorStartOc264a: return RunSteps(*this, *this, uncooled_a::StartList264a(SensorRow().model));
    case kBodyIspSetupOc264a:
      return IspSetupWritten(Port(), IspEnableDecision(Cam::m_config), CodesOf(m_row.processor, m_version, resolution()),
                             in_range());
    default: return E_NOTIMPL;
  }
}

// ---- Start, stop, still -------------------------------------------------------------------

HRESULT COc264a::InitSensor() { return RunSteps(*this, *this, kStartOc264a); }

void COc264a::ShutdownCamera() { (void)RunSteps(*this, *this, uncooled_a::kStop264a); }

HRESULT COc264a::StartSensor() { return S_OK; }

// No processor step: the codes do not follow the index.
HRESULT COc264a::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*flag*/) {
  this->m_resolution = resolution;
  m_resolution_link = resolution;
  return RunSteps(*this, *this, uncooled_a::kStill264a);
}

void COc264a::WriteReadoutMode() {
  uint8_t r = resolution();
  if (m_row.binned_past_index_1 && r > 1) r = 1;
  if (r > 1) return;
  if (uncooled_a::VersionInRange264a(m_version)) (void)WriteRegister(this, 0x2000, r);
  (void)SendPairs(uncooled_a::ReadoutModeList264a(r));
  const Size s = SizeOf(r);
  (void)WriteWindow(s.width, s.height, 0, 0);
}

// ---- Window, speed, depth -----------------------------------------------------------------

HRESULT COc264a::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  const uint8_t r = resolution();
  if (r == 0) {
    m_window_h.store(h, std::memory_order_relaxed);
    (void)SendPairs(uncooled_a::WindowList287a(w, h, x, y));
  } else if (r == 1) {
    (void)SendPairs(uncooled_a::BinnedWindowList264a(w, h, x, y));
  }
  return SetSpeed(m_speed, true);
}

// L is stored before the write: the exposure that follows uses it even when the write fails.
HRESULT COc264a::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = uncooled_a::LineLength264a(SensorRow().model, level, Usb3(), resolution(), PlbIsHighDepth());
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(l));
}

// The depth word, then the speed again at the same level, which re-applies the exposure.
void COc264a::SetHighBitDepth(bool deep) {
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

// ---- Exposure, gain, temperature ------------------------------------------------------------

HRESULT COc264a::SetExpoTimeInternal(uint32_t time) {
  const uint32_t v0 = resolution() == 1 ? SensorRow().binned_frame : window_height() + 46;
  return SendPairs(uncooled_a::ShutterList8D(uncooled_a::Exposure264a(time, line_length(), v0)));
}

HRESULT COc264a::SetExpoGainInternal(uint16_t gain) { return SendPairs(uncooled_a::GainList0404(gain)); }

// The processor boards carry the 0x121E thermometer on every firmware.
HRESULT COc264a::GetTemperature(int16_t* temperature) { return uncooled_a::GetTemperature121E(Port(), temperature); }

// ---- Region -------------------------------------------------------------------------------

RoiRect COc264a::AlignRoi(const RoiRect& rect) {
  return uncooled_a::AlignRoi264a(rect, resolution(), int32_t(SensorRow().width), int32_t(SensorRow().height));
}

// All zero, or a region outside the frame: the whole frame of the index. At index 0 the
// sensor counts rows from the bottom.
void COc264a::WriteRoiRegisters(const RoiRect& rect) {
  const uint8_t r = resolution();
  const Size full = SizeOf(r);
  const RoiRect g = RegionOrFrame(rect, full.width, full.height);
  const uint32_t y = r == 0 ? SensorRow().height - uint32_t(g.bottom) : uint32_t(g.top);
  (void)WriteWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), uint32_t(g.left), y);
}

}  // namespace ostrel::models::onboard_isp
