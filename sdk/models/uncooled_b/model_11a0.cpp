#include "models/uncooled_b/model_11a0.h"

#include <iterator>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/common/family_a10.h"
#include "models/frame/roi_align.h"

namespace ostrel::models::uncooled_b {

namespace {

using uncooled_a::Model183a;
using uncooled_a::ShutterTiming;

// The window units and offsets of the first board are those of the 0x183A cameras'
// FPGA before version 0x0500 (uncooled_a::kNewFpga183a).
constexpr uint16_t kFirstBoardVersion11a0 = 0;

// The fan level itself (11A0 and 11A2 write the level, not an on/off switch).
constexpr uint8_t kSrcFanLevel11a0 = 6;

constexpr Step kStart11a0[] = {
    step::Table(kStartTable11a0, OnFail::kReturn),
    {.kind = StepKind::kWrite, .reg = kDepth11a0, .src = step_src::kDepth, .fail = OnFail::kIgnore},
    step::Write(0x1000, 0x0200, OnFail::kIgnore),
    step::Write(0x1000, 0x0800, OnFail::kIgnore),
    step::Write(0x1000, 0x1A00, OnFail::kIgnore),
    step::Body(uncooled_a::kBodyReadoutMode183a, OnFail::kIgnore),
    step::Table(kRunControl11a0, OnFail::kReturn),
    step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
    {.kind = StepKind::kTrigger, .value = 0xFFFF, .fail = OnFail::kIgnore},
    {.kind = StepKind::kWrite, .reg = kFan11a0, .src = kSrcFanLevel11a0, .fail = OnFail::kKeep}};

}  // namespace

const Row11a0 kCModel11A0{.frame = onboard_isp::CModelFrameRow("CModel11A0"),
                          .member = Member11a0::k11A0,
                          .top_8bit = kTop8Bit11a0};
const Row11a0 kCModel11A2{.frame = onboard_isp::CModelFrameRow("CModel11A2"),
                          .member = Member11a0::k11A2,
                          .top_8bit = kTop8Bit11a2};
const Row11a0 kCModel1112{.frame = onboard_isp::CModelFrameRow("CModel1112"),
                          .member = Member11a0::k1112,
                          .top_8bit = kTop8Bit11a0};

// ---- Shared arithmetic --------------------------------------------------------------------

HwList ReadoutTable11a0(uint8_t index, bool deep) {
  if (index > 3) return HwList();
  return uncooled_a::ModeList183aUa23(index, deep, kFirstBoardVersion11a0);
}

HwList GainList11a0(uint32_t gain_percent) { return uncooled_a::GainList183a(gain_percent); }

ShutterTiming Exposure11a0(uint32_t time_us, uint32_t line_length, uint8_t index, bool deep,
                           uint32_t window_height) {
  return uncooled_a::Exposure183a(Model183a::kUa23, time_us, line_length, index, deep, window_height);
}

HwList ExposureList11a0(const ShutterTiming& timing) { return uncooled_a::ShutterList183a(timing); }

uint32_t LineLength11a0(uint16_t level, bool usb3, uint8_t index, bool deep) {
  return uncooled_a::LineLength183a(Model183a::kUa23, level, usb3, index, deep);
}

HwList WindowList11a0(uint8_t index, bool deep, uint32_t w, uint32_t h, uint32_t x, uint32_t y,
                      uint16_t top_8bit) {
  if (index > 3) return HwList();
  return uncooled_a::WindowList183aUa23(index, deep, kFirstBoardVersion11a0, w, h, x, y, top_8bit);
}

RoiRect AlignRoi11a0(const RoiRect& rect, uint8_t index, int32_t width, int32_t height) {
  return uncooled_a::AlignRoi183aUa23(rect, index, width, height);
}

// ---- Driver -------------------------------------------------------------------------------

CModel11A0::CModel11A0(const Row11a0& row, const ModelRecord* model, Implcfg* config,
                       const std::string& path)
    : uncooled_a::UncooledModel<CModel11A0>(row.frame, model, config, path), m_row(row) {}

CModel11A0::~CModel11A0() = default;

uint32_t CModel11A0::Source(uint8_t src) {
  if (src == step_src::kDepth) return Deep() ? 1 : 0;
  if (src == uncooled_a::kSrcFan183a) return m_fan_speed != 0 ? 1 : 0;
  if (src == kSrcFanLevel11a0) return uint32_t(m_fan_speed) & 0xFFFF;
  return 0;
}

HRESULT CModel11A0::Body(const Step& step) {
  switch (step.id) {
    case uncooled_a::kBodyReadoutMode183a:
      if (!Older()) return WriteResolutionTable();
      (void)SendPairs(uncooled_a::ModeList183a(index()));
      return SetSpeed(m_speed, true);
    case uncooled_a::kBodyStartExposure183a: return SendPairs(ExposureList11a0(Exposure(1000)));
    case uncooled_a::kBodyPowerUp183a: return InitSensor();
    case uncooled_a::kBodyExpoGain183a: return CallExpoProcGain();
    case uncooled_a::kBodyExpoTime183a: return CallExpoProcTime();
    default: return E_NOTIMPL;
  }
}

ShutterTiming CModel11A0::Exposure(uint32_t time_us) const {
  return uncooled_a::Exposure183a(Older() ? Model183a::kUa36 : Model183a::kUa23, time_us, line_length(),
                                  index(), PlbIsHighDepth(), window_height());
}

// The current index's entry of the resolution table (an index past its end reads the
// full frame's).
const OstrelResolution& CModel11A0::IndexSize() const {
  const auto& res = Cam::m_model->info.res;
  return res[index() < std::size(res) ? index() : 0];
}

// ---- Start, stop, still -------------------------------------------------------------------

HRESULT CModel11A0::InitSensor() {
  return RunSteps(*this, *this, Older() ? uncooled_a::StartStepsUa36() : std::span<const Step>(kStart11a0));
}

void CModel11A0::ShutdownCamera() {
  if (Older()) {
    (void)RunSteps(*this, *this, uncooled_a::StopStepsUa36());
    return;
  }
  (void)WriteRegister(this, kFan11a0, 0);
  (void)uncooled_a::TriggerRestart(*this, 0);
}

HRESULT CModel11A0::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  if (!Older()) return S_OK;
  this->m_resolution = resolution;
  m_resolution_link = resolution;
  return RunSteps(*this, *this, uncooled_a::StillStepsUa36());
}

// ---- Readout, window, speed, depth --------------------------------------------------------

// The words stop at the first refused one, which is not answered; the window follows.
HRESULT CModel11A0::WriteResolutionTable() {
  const uint8_t i = index();
  if (i > 3) return S_OK;
  (void)SendPairs(ReadoutTable11a0(i, Deep()));
  const OstrelResolution& r = IndexSize();
  return SetWindow(r.width, r.height, 0, 0);
}

HRESULT CModel11A0::SetWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  const uint8_t i = index();
  const bool deep = Deep();
  uncooled_a::SendWindowWords183a(*this, WindowList11a0(i, deep, w, h, x, y, m_row.top_8bit), i == 0 && !deep);
  if (i == 0) m_window_h.store(h, std::memory_order_relaxed);
  return SetSpeed(m_speed, true);
}

HRESULT CModel11A0::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = Older() ? uncooled_a::LineLength183a(Model183a::kUa36, level, Usb3(), index(), Deep())
                             : LineLength11a0(level, Usb3(), index(), Deep());
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, kLineLength11a0, uint16_t(l));
}

// 11A0 and 11A2 start the sensor again in the new depth; 1112 switches the sample path
// and the line length in place.
void CModel11A0::SetHighBitDepth(bool deep) {
  if (!Older()) {
    (void)RunSteps(*this, *this, uncooled_a::RestartStepsUa23());
    return;
  }
  (void)WriteRegister(this, kDepth11a0, deep ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

// ---- Exposure, gain ---------------------------------------------------------------------------

HRESULT CModel11A0::SetExpoTimeInternal(uint32_t time) { return SendPairs(ExposureList11a0(Exposure(time))); }

// Both words are written; the second's result is answered.
HRESULT CModel11A0::SetExpoGainInternal(uint16_t gain) {
  const HwList words = GainList11a0(gain);
  HRESULT hr = S_OK;
  for (const HwTriple& t : words.triples()) hr = WriteRegister(this, t.reg, t.value);
  return hr;
}

// ---- Region -------------------------------------------------------------------------------

// 1112 keeps the whole window of each readout: the base's even rounding, nothing written.
RoiRect CModel11A0::AlignRoi(const RoiRect& rect) {
  if (Older()) return CSonyCmos::AlignRoi(rect);
  const OstrelResolution& r = IndexSize();
  return AlignRoi11a0(rect, index(), int32_t(r.width), int32_t(r.height));
}

void CModel11A0::WriteRoiRegisters(const RoiRect& rect) {
  if (Older()) return CSonyCmos::WriteRoiRegisters(rect);
  const OstrelResolution& full = IndexSize();
  const RoiRect r = RegionOrFrame(rect, full.width, full.height);
  (void)SetWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

// ---- Trigger, fan, black level, version, temperature ----------------------------------------

void CModel11A0::SetTriggerMode(uint8_t /*previous*/) {
  (void)RunSteps(*this, *this, uncooled_a::kTriggerModeSwitch);
}

HRESULT CModel11A0::SoftwareTrigger(uint16_t count) { return uncooled_a::TriggerRestart(*this, count); }

// 11A0 and 11A2 write the level; 1112 switches the fan on for any level but 0.
HRESULT CModel11A0::SetFanSpeed(int32_t speed) {
  if (Older()) return uncooled_a::SetFanSpeed0C00(*this, speed);
  return WriteRegister(this, kFan11a0, uint16_t(speed));
}

HRESULT CModel11A0::SetBlackLevel(int32_t level) { return uncooled_a::SetBlackLevel0045(*this, level, Deep()); }

// 11A0 and 11A2 read the version word at each call; 1112 answers the open's (none).
HRESULT CModel11A0::ReadFpgaVersion(uint16_t* version) {
  if (Older()) return uncooled_a::UncooledModel<CModel11A0>::ReadFpgaVersion(version);
  return cooled_a::ReadFpgaVersionNow(*this, version);
}

HRESULT CModel11A0::GetTemperature(int16_t* temperature) {
  if (Older()) return CSonyCmos::GetTemperature(temperature);
  return uncooled_a::ReadBoardTenths(*this, temperature);
}

}  // namespace ostrel::models::uncooled_b
