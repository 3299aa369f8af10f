#include "models/common/io_series.h"

#include <cmath>

#include "base/log/trace_log.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/chip_294a.h"
#include "models/frame/step_list.h"
#include "models/common/cm2804_driver.h"
#include "usb/protocol_constants.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_b {

namespace {

constexpr uint16_t kDepthRegister = 0x0200;
constexpr uint16_t kStopRegister = 0x0A00;
constexpr uint16_t kMixedTrigger = 0xEC29;
constexpr uint16_t kSequencerSwitch = 0xEC50;

// The cooled family's list ends in its denoise control word, which this controller has
// not: the 28 weights before it.
constexpr size_t kDenoiseWeights = 28;

// The smallest window the controller reads out.
constexpr int32_t kMinWidth = 264;
constexpr int32_t kMinHeight = 32;

}  // namespace

// ---- Arithmetic ---------------------------------------------------------------------------

int32_t MonitorValueOf(uint8_t first, uint8_t second) {
  const uint32_t reading = (uint32_t(first) * 256 + second) >> 4;
  return int32_t(float(reading) * 2.5012217f);
}

AreaSplit SplitArea(const RoiRect& rect) {
  const uint32_t area = uint32_t(rect.right - rect.left) * uint32_t(rect.bottom - rect.top);
  const uint32_t first = uint32_t(double(area) * 0.006);
  return {int32_t(first), int32_t(area - first)};
}

HwList DenoiseListSeries(const cooled_d::RegisterMap& map, uint8_t strength) {
  const HwList full = cooled_d::DenoiseList(map, strength);
  HwList l;
  for (size_t i = 0; i < kDenoiseWeights && i < full.triples().size(); ++i) l.Add(full.triples()[i]);
  return l;
}

HwList TransferBlocksSeries(uint32_t w, uint32_t h, bool deep) {
  return uncooled_a::LinePackingList294a(w, h, deep, 3);
}

RoiRect AlignRoiSeries(const RoiRect& rect, uint32_t width, uint32_t height) {
  return cooled_d::AlignRoi2048(rect, width, height, 8, kMinWidth, kMinHeight);
}

// ---- Shared bodies --------------------------------------------------------------------------

CIoSeries::CIoSeries(const SeriesRow& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CIoSeries>(row.frame, model, config, path),
      m_row(row),
      m_extension(row.initial_extension) {
  m_device = &Port();
  m_clock_factor = row.frame.io_clock;
  m_trigger_source = kSeriesSoftwareSource;
}

CIoSeries::~CIoSeries() = default;

uint32_t CIoSeries::GetCaps() { return CUsb::GetCaps() | m_frame.caps; }

void CIoSeries::StoreWindow(uint16_t w, uint16_t h) {
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
}

void CIoSeries::ShutdownCamera() { (void)WriteRegister(this, kStopRegister, 0); }

HRESULT CIoSeries::TrainLink() { return cooled_d::TrainAdcLink(*this, map(), m_row.training); }

HRESULT CIoSeries::SetTransferBlocks(uint16_t w, uint16_t h) {
  HRESULT hr = S_OK;
  const HwList blocks = TransferBlocksSeries(w, h, PlbIsHighDepth());
  for (const HwTriple& t : blocks.triples()) hr = WriteRegister(this, t.reg, t.value);
  return hr;
}

void CIoSeries::SetHighBitDepth(bool deep) {
  (void)WriteRegister(this, map().hold, 1);
  (void)WriteRegister(this, kDepthRegister, deep ? 1 : 0);
  (void)SetSpeed(m_speed, true);
  win::SleepMs(1);
  (void)WriteRegister(this, map().hold, 0);
}

// A failed reset must not leave the frame memory held: the stream would never resume.
HRESULT CIoSeries::DdrFlush() {
  const Step steps[] = {step::Write(map().hold, 1, OnFail::kReturn), step::Wait(1),
                        {.kind = StepKind::kStreamReset, .fail = OnFail::kReturn}, step::Wait(30)};
  const Step close[] = {step::Write(map().hold, 0, OnFail::kKeep), step::Wait(1)};
  NoStepHooks hooks;
  return RunSteps(*this, hooks, StepList{.steps = steps, .close = close, .close_from = 0});
}

HRESULT CIoSeries::SetSequencerMode(uint8_t mode) { return group2::SetSequencerEnableEC50(*this, *this, mode); }

HRESULT CIoSeries::SetDenoise(uint8_t strength) { return SendBulkPairs(DenoiseListSeries(map(), strength)); }

HRESULT CIoSeries::ReloadSensor() {
  const HRESULT hr = WriteRegister(this, map().reload, 0);
  if (!Trigger()) return hr;
  return WriteRegister(this, map().reload, 1);
}

// Value and index both carry the open's request key, as the register writer sends them.
HRESULT CIoSeries::GetPower(int32_t* value) {
  if (value == nullptr) return E_POINTER;
  const uint16_t key = usb::protocol::RequestKey(token());
  uint8_t answer[2] = {};
  uint32_t got = 0;
  const HRESULT hr = VenReq({.direction = 1, .request = kMonitorRequest, .value = key, .index = key}, answer,
                            sizeof answer, &got, false);
  if (FAILED(hr)) return hr;
  if (got != sizeof answer) {
    OSTREL_TRACE_ERROR("%s: short answer, %u bytes", "GetMonitorValue", got);
    return E_FAIL;
  }
  *value = MonitorValueOf(answer[0], answer[1]);
  return S_OK;
}

void CIoSeries::CalcLevelRangeCounts(const RoiRect& rect, int32_t* first, int32_t* second) {
  if (!m_row.split_area) return Cam::CalcLevelRangeCounts(rect, first, second);
  const AreaSplit s = SplitArea(rect);
  if (first != nullptr) *first = s.first;
  if (second != nullptr) *second = s.second;
}

RoiRect CIoSeries::AlignRoi(const RoiRect& rect) { return AlignRoiSeries(rect, ResolutionSide(), ResolutionSide()); }

// A region that leaves the frame is the whole frame too: no negative size reaches the
// window registers.
void CIoSeries::WriteRoiRegisters(const RoiRect& rect) {
  const RoiRect r = RegionOrFrame(rect, ResolutionSide(), ResolutionSide());
  SetWindow(uint16_t(r.right - r.left), uint16_t(r.bottom - r.top), uint16_t(r.left), uint16_t(r.top));
}

HRESULT CIoSeries::SetConversionGain(int32_t gain) {
  (void)WriteRegister(this, map().conversion_gain, uint8_t(gain));
  return CallExpoProcBoth();
}

HRESULT CIoSeries::FramesAndApply(uint16_t count) {
  const HRESULT hr = WriteRegister(this, map().frames, count);
  if (FAILED(hr)) return hr;
  return WriteRegister(this, map().apply, 1);
}

void CIoSeries::ArmOneFrame() {
  (void)FramesAndApply(1);
  (void)SetExpoTimeInternal(100);
}

void CIoSeries::ArmTriggerMode(bool one_frame, bool external_arms) {
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  if (mode == 0) {
    if (SUCCEEDED(FramesAndApply(0xFFFF))) (void)CallExpoProcBoth();
    (void)WriteRegister(this, kMixedTrigger, 0);
    (void)WriteRegister(this, kSequencerSwitch, 0);
    (void)CallExpoProcBoth();
  } else if (mode == 1 || mode == 2) {
    if (SUCCEEDED(FramesAndApply(0))) (void)CallExpoProcBoth();
    if (mode == 2) {
      (void)WriteRegister(this, kMixedTrigger, m_mixed_trigger.load(std::memory_order_relaxed) != 0 ? 1 : 0);
    }
    if (mode == 1 || external_arms) {
      (void)SetTriggerSource(kSeriesSoftwareSource);
      if (one_frame) ArmOneFrame();
    }
    if (mode == 2 && external_arms) (void)SetTriggerSource(m_trigger_source);
  }
}

void CIoSeries::SwitchTriggerMode(bool external_arms, bool one_frame) {
  (void)bLegacyInit(0);
  ArmTriggerMode(one_frame, external_arms);
  (void)DdrFlush();
  win::SleepMs(50);
  (void)bLegacyInit(3);
}

HRESULT CIoSeries::SoftwareTrigger(uint16_t count) {
  HRESULT hr = S_OK;
  if (count == 0xFFFF) {
    if (FAILED(hr = FramesAndApply(0xFFFF))) return hr;
    (void)CallExpoProcBoth();
  } else if (count != 0) {
    if (FAILED(hr = FramesAndApply(count))) return hr;
  } else {
    // The stream stopped here is started again on every way out: a failed step must
    // not leave the camera halted.
    if (FAILED(hr = bLegacyInit(0))) return hr;
    const auto rearm = [this] {
      win::SleepMs(10);
      HRESULT r = FramesAndApply(0);
      if (FAILED(r)) return r;
      (void)CallExpoProcBoth();
      if (FAILED(r = FramesAndApply(1))) return r;
      (void)SetExpoTimeInternal(100);
      win::SleepMs(5);
      return DdrFlush();
    };
    const HRESULT held = rearm();
    hr = bLegacyInit(3);
    win::SleepMs(10);
    if (FAILED(held)) return held;
    if (FAILED(hr)) return hr;
  }
  (void)CallExpoProcBoth();
  return S_OK;
}

}  // namespace ostrel::models::uncooled_b
