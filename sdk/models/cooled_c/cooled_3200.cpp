#include "models/cooled_c/cooled_3200.h"

#include "base/log/trace_log.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/family_a10.h"
#include "models/common/group_c_frame_rows.h"
#include "models/common/sensor_800.h"
#include "models/cooled_c/sensor_1600.h"
#include "models/cooled_c/sensor_3200.h"
#include "win/clock.h"

namespace ostrel::models::cooled_c {

const Cooled3200Row kC06{.frame = *FrameRowOf("CCooledC06"), .colour = false};
const Cooled3200Row kC07{.frame = *FrameRowOf("CCooledC07"), .colour = true};

namespace {
// The engine by the class's own enable; video mode gives the exposure back whatever the
// sequencer switch answered.
constexpr TriggerBlock kTrigger3200{.exposure_always = true, .own_enable = true};
}  // namespace

CCooledC06::CCooledC06(const Cooled3200Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : GroupCModel(row.frame, kClock3200,
                  {.line_length = 640, .width = 3200, .height = 2200, .min_frame = 2256, .min_line = 640}, model,
                  config, path),
      m_row(row) {}

CCooledC06::~CCooledC06() = default;

bool CCooledC06::trigger_rate() const { return m_version >= kTriggerRateFpga3200; }

uint32_t CCooledC06::GetCaps() { return GroupCModel::GetCaps() | (trigger_rate() ? 0x40u : 0u); }

// ---- Start and readout ---------------------------------------------------------------------

// The tables, the depth and the set-up answer; the readout and its window go on.
HRESULT CCooledC06::InitSensor() {
  HRESULT hr = Send(SensorTable3200());
  if (FAILED(hr)) return hr;
  if (FAILED(hr = Send(HwList().Fpga(0x1004, 0x2050).Fpga(0x1004, 0x2116).Fpga(0x1004, 0x2450)
                           .Fpga(0x1004, 0x2516).Wait(10))))
    return hr;
  if (FAILED(hr = WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0))) return hr;
  if (FAILED(hr = Send(SetupList3200()))) return hr;
  (void)ResolutionRoutine();
  if (FAILED(hr = Send(ClosingList3200()))) return hr;
  (void)WriteRegister(this, 0x1002, 0x0C00);
  (void)WriteRegister(this, 0x0400, Index());
  if (m_row.colour && FAILED(hr = InitIsp(4, 2))) return hr;
  return WriteRegister(this, 0xEE00, 1);
}

HRESULT CCooledC06::ResolutionRoutine() {
  const HRESULT hr = Send(ResolutionList3200(Index()));
  const bool binned = Index() == 1;
  WriteWindow(binned ? 1600 : 3200, binned ? 1100 : 2200, 0, 0);
  return hr;
}

void CCooledC06::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  StoreWindow(w, h);
  const uint8_t index = Index() == 1 ? 1 : 0;
  (void)Send(m_row.colour ? SensorWindowList5(index, w, h, x, y) : SensorWindowList4(index, w, h, x, y));
  (void)ConfigDdrFrames(w, h);
  (void)DdrFlush();
}

HRESULT CCooledC06::ConfigDdrFrames(uint32_t w, uint32_t h) {
  return WriteRing(Ring1600Of(w, h, PlbIsHighDepth(), m_realtime != 0));
}

// ---- Bandwidth, depth, frame-rate bounds ---------------------------------------------------

// The line length from the current exposure (the long line above 100 s); every write is
// made and the first failure answered; the colour camera answers a refused line length
// before the re-apply.
HRESULT CCooledC06::SetBandwidth(uint8_t percent, bool apply) {
  const uint8_t index = Index();
  const uint32_t base = LineLengthBase3200(index, Usb3(), PlbIsHighDepth());
  StoreMinima(MinFrame3200(index, window_height()), base);
  HRESULT hr = ConfigDdrFrames(window_width(), window_height());
  const uint32_t line = LineLength3200(base, percent, PlbGetExpoTime());
  StoreLineLength(line);
  hr = FirstFailure(hr, Send(LineLengthList3200(line)));
  if (FAILED(hr) && m_row.colour) return hr;
  if (apply) hr = FirstFailure(hr, SetPrecise(m_precise));
  return hr;
}

void CCooledC06::SetHighBitDepth(bool /*deep*/) { (void)HoldAndSetDepth(PlbIsHighDepth()); }

uint32_t CCooledC06::GetMaxFrameRate() {
  return MaxPrecise3200({.line_length = line_length(), .min_frame = min_frame(), .min_line = min_line(),
                         .window_height = window_height(), .trigger_rate = trigger_rate() && Trigger()});
}

uint32_t CCooledC06::GetMinFrameRate() {
  return MinPrecise3200({.line_length = line_length(), .min_frame = min_frame(), .min_line = min_line(),
                         .window_height = window_height(), .trigger_rate = trigger_rate() && Trigger()});
}

// This cooler stage settles for 40 ms before its target is written.
HRESULT CCooledC06::SetTECTarget(int16_t target) {
  win::SleepMs(20);
  return GroupCModel::SetTECTarget(target);
}

// ---- Exposure and gain ------------------------------------------------------------------------

HRESULT CCooledC06::SetExpoTimeInternal(uint32_t time) {
  const Exposure3200 e = ExposureOf3200(time, {.line_length = line_length(),
                                               .precise = m_precise,
                                               .min_frame = min_frame(),
                                               .window_height = window_height(),
                                               .index = Index(),
                                               .trigger = Trigger()});
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal", e.rate_frame, m_precise,
               e.line);
  m_shutter.store(e.shutter, std::memory_order_relaxed);
  m_frame_length.store(e.frame, std::memory_order_relaxed);
  return Send(ExposureList3200(e));
}

HRESULT CCooledC06::SetExpoGainInternal(uint16_t gain) { return Send(GainList1600(gain)); }

HRESULT CCooledC06::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return SendBulkPairs(SequencerExposureList3200(uint16_t(step), time, m_version));
}

HRESULT CCooledC06::SetSequencerGain(uint32_t step, uint32_t gain) {
  return SendBulkPairs(SequencerGainList1600(step, gain));
}

// ---- Region -------------------------------------------------------------------------------

RoiRect CCooledC06::AlignRoi(const RoiRect& rect) {
  const bool binned = Index() == 1;
  return AlignRoiGroupC(rect, binned ? 1600 : 3200, binned ? 1100 : 2200, 256, 32);
}

// All zero, or a region outside the readout: the whole readout. The full readout counts
// its vertical start from the frame's bottom edge.
void CCooledC06::WriteRoiRegisters(const RoiRect& rect) {
  const bool binned = Index() == 1;
  const RoiRect r = RegionOrFrame(rect, binned ? 1600 : 3200, binned ? 1100 : 2200);
  WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left),
              RegionStartY3200(Index(), r.top, r.bottom));
  (void)SetBandwidth(m_bandwidth, true);
}

// ---- Trigger ------------------------------------------------------------------------------

// The monochrome camera goes on after a refused table and answers it at the end.
HRESULT CCooledC06::ApplyTriggerEnable(bool on) {
  HRESULT hr = Send(TriggerEnableList3200(on));
  if (FAILED(hr) && m_row.colour) return hr;
  const HRESULT port = WriteRegister(this, 0x1002, 0x0C00);
  if (FAILED(port)) return FirstFailure(hr, port);
  return FirstFailure(hr, WriteRegister(this, kTriggerEngine, on ? 1 : 0));
}

HRESULT CCooledC06::Strobe() { return Send(HwList().Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0)); }

// In a trigger mode one dummy exposure of 100 us is fired before the real one is
// restored.
HRESULT CCooledC06::StartSensor() {
  HRESULT hr = S_OK;
  if (Trigger()) {
    if (FAILED(hr = ApplyTriggerEnable(true))) return hr;
    (void)WriteTriggerSource(kSoftwareSource);
    (void)SetExpoTimeInternal(100);
    if (FAILED(hr = Strobe())) return hr;
    (void)CallExpoProcBoth();
    (void)SetTriggerSource(m_trigger_source);
    win::SleepMs(5);
  }
  if (FAILED(hr = WriteRegister(this, 0xEE00, 1))) return hr;
  return DdrFlush();
}

void CCooledC06::SetTriggerMode(uint8_t /*previous*/) { SwitchTriggerMode(kTrigger3200); }

// 0xFFFF: the trigger-rate FPGAs count continuously (strobed when the software source is
// set or external triggers let software ones through), the others run free.
HRESULT CCooledC06::SoftwareTrigger(uint16_t count) {
  if (count == 0xFFFF) {
    if (!trigger_rate()) return ApplyTriggerEnable(false);
    const HRESULT hr = WriteRegister(this, 0xEC03, 0xFFFF);
    if (FAILED(hr)) return hr;
    if (m_trigger_source != kSoftwareSource && m_mixed_trigger.load() == 0) return S_OK;
    return Strobe();
  }
  return TriggerFrames(kTrigger3200, count);
}

}  // namespace ostrel::models::cooled_c
