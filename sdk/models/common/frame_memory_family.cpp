#include "models/common/frame_memory_family.h"

#include "base/sensor/capability.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/chip_3037.h"
#include "models/common/cooled_model.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_b {

// ---- Family arithmetic ------------------------------------------------------------------

FrameRingPlan FrameRingOf(uint32_t width, uint32_t height, bool deep, bool realtime) {
  const uint32_t pixels = (width & 0xFFFF) * (height & 0xFFFF);
  const RingLayout ring = FrameRing(uint64_t(pixels) * (deep ? 2 : 1), kRingMargin);
  const int32_t words = int32_t(deep ? pixels / 8 : pixels / 16) + 4;
  const uint32_t bursts = uint32_t(words / 64);
  const uint32_t rest = uint32_t(words % 64);
  FrameRingPlan plan{.count = ring.depth, .list = HwList()};
  plan.list.Fpga(fm_reg::kRingCount, realtime ? 0 : ring.depth)
      .Fpga(0xB800, ring.slot_bytes & 0xFFF8)
      .Fpga(0xBA00, ring.slot_bytes >> 16)
      .Fpga(0xBC00, ring.ring_bytes & 0xFFFF)
      .Fpga(0xBE00, ring.ring_bytes >> 16)
      .Fpga(0x5A00, rest << 8)
      .Fpga(0x5C00, bursts & 0xFFFF)
      .Fpga(0x5E00, bursts >> 16);
  return plan;
}

uint16_t GainCodeFrameMemory(uint32_t gain_percent, bool high_cg) {
  // The floor applies to the gain asked for: unity at high conversion gain is 1.67.
  const double g = GainFloor(gain_percent);
  const double x = high_cg ? g * kHighCgFactor : g;
  return GainSteps(x, kSteps03dB);
}

HwList GainListFrameMemory(uint32_t gain_percent, bool high_cg) {
  const uint16_t code = GainCodeFrameMemory(gain_percent, high_cg);
  HwList l;
  l.Sensor(0x3001, 1).Sensor(0x3070, code & 0xFF).Sensor(0x3071, (code >> 8) & 7).Sensor(0x3001, 0);
  return l;
}

// The frame length is a 32-bit line count: its halves saturate rather than wrap.
HwList ExposureListFrameMemory(const ShutterTiming& timing) { return ExposureListFrameMemory(timing, 0); }

HwList ExposureListFrameMemory(const ShutterTiming& timing, uint16_t top_mask) {
  const TickWords v = SplitTicks(timing.frame);
  HwList l;
  l.Fpga(fm_reg::kFrameHigh, v.high)
      .Fpga(fm_reg::kFrameLow, v.low)
      .Sensor(0x3001, 1)
      .Sensor(0x3050, timing.shutter & 0xFF)
      .Sensor(0x3051, (timing.shutter >> 8) & 0xFF)
      .Sensor(0x3052, (timing.shutter >> 16) & top_mask)
      .Sensor(0x3001, 0);
  return l;
}

HwList ShutterFirstList(const ShutterTiming& timing, uint16_t shutter_reg, uint16_t top_mask) {
  const TickWords v = SplitTicks(timing.frame);
  HwList l;
  l.Sensor(0x3001, 1)
      .Sensor(shutter_reg, timing.shutter & 0xFF)
      .Sensor(uint16_t(shutter_reg + 1), (timing.shutter >> 8) & 0xFF)
      .Sensor(uint16_t(shutter_reg + 2), (timing.shutter >> 16) & top_mask)
      .Sensor(0x3001, 0)
      .Fpga(fm_reg::kFrameHigh, v.high)
      .Fpga(fm_reg::kFrameLow, v.low);
  return l;
}

std::array<uint16_t, 2> BlackLevelFrameMemory(int32_t level, bool deep, bool hdr, std::array<uint8_t, 2> hdr_black) {
  if (hdr) return {hdr_black[0], hdr_black[1]};
  const uint32_t v = uint32_t(level);
  if (deep) return {uint16_t((v >> 6) & 0xFF), uint16_t((v >> 14) & 3)};
  return {uint16_t((v << 2) & 0xFF), uint16_t((v >> 6) & 3)};
}

HwList& SensorPairFrameMemory(HwList& list, uint16_t low_reg, uint32_t value) {
  return list.SensorSplit(low_reg, value, 0x1F);
}

// ---- Driver -------------------------------------------------------------------------------

CFrameMemory::CFrameMemory(const FrameMemoryRow& row, const ModelRecord* model, Implcfg* config,
                           const std::string& path)
    : uncooled_a::UncooledModel<CFrameMemory>(row.frame, model, config, path),
      m_row(row),
      m_line_length(row.initial_line),
      m_window_w(row.sizes[0].width),
      m_window_h(row.initial_window_h) {}

CFrameMemory::~CFrameMemory() = default;

// Reload (0x1) on top of the base's defect-table and feature-level bits.
uint32_t CFrameMemory::GetCaps() { return CSonyCmos::GetCaps() | kCapReload; }

// The version word is read from the camera at every call.
HRESULT CFrameMemory::ReadFpgaVersion(uint16_t* version) { return uncooled_a::ReadVersionWordFeff(*this, version); }

// ---- Start, stop --------------------------------------------------------------------------

// Every step is checked and the first failure ends the start (the readout table and the
// window inside WriteResolutionTable are best effort): a camera whose sensor never left
// standby must not be reported as streaming.
HRESULT CFrameMemory::InitSensor() {
  if (!m_row.start_steps.empty()) return RunSteps(*this, *this, m_row.start_steps);
  const bool deep = PlbIsHighDepth();
  HRESULT hr = WriteRegister(this, fm_reg::kFrameCount, 0);
  if (SUCCEEDED(hr)) hr = WriteSonyI2C(this, 0x3000, 1);
  if (SUCCEEDED(hr)) hr = WriteRegister(this, fm_reg::kDepth, deep ? 1 : 0);
  if (SUCCEEDED(hr)) hr = WriteSonyI2C(this, 0x3014, m_row.standby_timing[0]);
  if (SUCCEEDED(hr)) hr = WriteSonyI2C(this, 0x3015, m_row.standby_timing[1]);
  if (SUCCEEDED(hr)) hr = Send(HwList().Append(m_row.start_table));
  if (SUCCEEDED(hr)) hr = WriteResolutionTable();
  if (SUCCEEDED(hr)) hr = Send(HwList().Append(m_row.start_close));
  if (SUCCEEDED(hr) && m_row.start_sets_cg_mode) hr = WriteRegister(this, fm_reg::kConversionGainMode, Hdr() ? 2 : 0);
  if (FAILED(hr)) return hr;
  win::SleepMs(10);
  if (!Trigger()) {
    hr = WriteRegister(this, fm_reg::kFrameCount, kFreeRunning);
    if (FAILED(hr)) return hr;
  }
  return WriteRegister(this, fm_reg::kStreamReady, 1);
}

uint32_t CFrameMemory::Source(uint8_t src) { return src == step_src::kDepth && PlbIsHighDepth() ? 1 : 0; }

HRESULT CFrameMemory::Body(const Step& step) {
  switch (step.id) {
    case step_body::kTableStep: return Send(HwList().Append(m_row.start_table));
    case step_body::kResolutionRoutine: return WriteResolutionTable();
    default: return E_NOTIMPL;
  }
}

void CFrameMemory::ShutdownCamera() {
  (void)WriteRegister(this, fm_reg::kFrameCount, 0);
  (void)WriteSonyI2C(this, 0x3000, 1);
}

HRESULT CFrameMemory::WriteResolutionTable() {
  const uint8_t i = index();
  (void)Send(m_row.readout(i, PlbIsHighDepth()));
  const FrameMemorySize s = Size(i);
  const HRESULT hr = WriteWindow(s.width, s.height, 0, 0);
  if (!m_row.start_table_after_window) return hr;
  return Send(HwList().Append(m_row.start_table));
}

HRESULT CFrameMemory::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  StoreWindowSize(w, h);
  (void)Send(m_row.window(index(), w, h, x, y));
  return SetSpeed(m_speed, true);
}

// ---- Frame memory, trigger ----------------------------------------------------------------

// The ring follows the window first (its writes not checked), then the line length,
// which answers. L is stored before the write: the exposure that follows uses it.
HRESULT CFrameMemory::SetSpeedInternal(uint16_t level, bool /*force*/) {
  ConfigFrameRing();
  const uint32_t l =
      m_row.line_length({.level = level, .usb3 = Usb3(), .index = index(), .deep = PlbIsHighDepth(), .hdr = Hdr()});
  StoreLineLength(l);
  return WriteRegister(this, fm_reg::kLineLength, uint16_t(l));
}

void CFrameMemory::ConfigFrameRing() {
  FrameRingPlan ring = FrameRingOf(window_width(), window_height(), PlbIsHighDepth(), realtime());
  m_ring_count.store(ring.count, std::memory_order_relaxed);
  (void)Send(ring.list);
}

HRESULT CFrameMemory::SetRealtime(uint8_t mode) {
  m_realtime.store(mode != 0, std::memory_order_relaxed);
  return WriteRegister(this, fm_reg::kRingCount, mode != 0 ? 0 : ring_count());
}

// Hold, stream reset, release; the first failure is answered and the release still
// runs once the hold went out, so a failed reset never leaves the stream held.
HRESULT CFrameMemory::DdrFlush() {
  NoStepHooks none;
  return RunSteps(*this, none, cooled_a::kFrameMemoryFlush);
}

HRESULT CFrameMemory::TriggerFrames(uint16_t count) {
  NoStepHooks none;
  return ostrel::TriggerFrames(*this, none, fm_reg::kFrameCount, count, cooled_a::kTriggerPulse);
}

HRESULT CFrameMemory::SoftwareTrigger(uint16_t count) { return TriggerFrames(count); }

// The new mode is already stored: frames stop in a trigger mode and run free in video
// mode; then the memory is flushed and the stream reset. Nothing is answered.
void CFrameMemory::SetTriggerMode(uint8_t /*previous*/) {
  (void)TriggerFrames(Trigger() ? 0 : kFreeRunning);
  (void)DdrFlush();
  win::SleepMs(20);
  (void)ostrel::StreamReset(*this);
  win::SleepMs(30);
  if (m_row.exposure_after_trigger_switch) (void)CallExpoProcTime();
}

// ---- Depth, exposure, gain, black level ---------------------------------------------------

// The depth from the current format (the argument is not looked at), the member's
// sensor rows and pushes, then the forced speed: ring and line length follow.
void CFrameMemory::SetHighBitDepth(bool /*deep*/) {
  const bool deep = PlbIsHighDepth();
  (void)WriteRegister(this, fm_reg::kDepth, deep ? 1 : 0);
  if (m_row.depth_list != nullptr) (void)Send(m_row.depth_list(deep));
  if (m_row.depth_pushes_gain) (void)CallExpoProcGain();
  if (m_row.depth_pushes_exposure) (void)CallExpoProcTime();
  (void)SetSpeed(m_speed, true);
}

// One bulk write; its result answers.
HRESULT CFrameMemory::SetExpoTimeInternal(uint32_t time) {
  const ShutterTiming t = m_row.exposure({.time_us = time,
                                          .line_length = line_length(),
                                          .window_height = window_height(),
                                          .index = index(),
                                          .hdr = Hdr(),
                                          .trigger = Trigger()});
  return Send(m_row.exposure_list != nullptr ? m_row.exposure_list(t) : ExposureListFrameMemory(t));
}

HRESULT CFrameMemory::SetExpoGainInternal(uint16_t gain) {
  if (m_row.gain_list == nullptr) return Send(GainListFrameMemory(gain, PlbGetCG() == 1));
  const HwList list = m_row.gain_list(gain);
  return m_row.gain_by_writes ? SendSensorPairs(list) : Send(list);
}

HRESULT CFrameMemory::SetBlackLevel(int32_t level) {
  if (m_row.black_level_list != nullptr) return Send(m_row.black_level_list(level, PlbIsHighDepth()));
  const std::array<uint16_t, 2> b = BlackLevelFrameMemory(level, PlbIsHighDepth(), Hdr(), m_row.hdr_black);
  (void)WriteSonyI2C(this, 0x30DC, b[0]);
  return WriteSonyI2C(this, 0x30DD, b[1]);
}

// The exposure is pushed first; the list of the new setting, the FPGA's mode (and the
// high-gain switch outside HDR), then the gain again, which answers. A refused list
// is answered at once: the sensor did not take the setting, and the caller must know.
HRESULT CFrameMemory::SetConversionGain(int32_t level) {
  if (m_row.conversion_gain == nullptr) return CSonyCmos::SetConversionGain(level);
  if (m_row.cg_list_alone) return SendSensorPairs(m_row.conversion_gain(level, index(), PlbIsHighDepth()));
  (void)CallExpoProcTime();
  if (m_row.cg_flushes_and_speeds) (void)DdrFlush();
  const HRESULT list = Send(m_row.conversion_gain(level, index(), PlbIsHighDepth()));
  if (FAILED(list)) return list;
  if (level == 2) {
    (void)WriteRegister(this, fm_reg::kConversionGainMode, 2);
  } else {
    (void)WriteRegister(this, fm_reg::kConversionGainMode, 0);
    (void)WriteSonyI2C(this, 0x3030, level == 1 ? 1 : 0);
  }
  if (m_row.cg_flushes_and_speeds) (void)SetSpeed(m_speed, true);
  return CallExpoProcGain();
}

// ---- Region -------------------------------------------------------------------------------

RoiRect CFrameMemory::AlignRoi(const RoiRect& rect) {
  const uint8_t i = index();
  const FrameMemorySize s = Size(i);
  return AlignRegion(rect, i == 1 ? m_row.binned_grid : m_row.full_grid, s.width, s.height);
}

// All zero (or a region off the readout): the readout's whole area.
void CFrameMemory::WriteRoiRegisters(const RoiRect& rect) {
  const FrameMemorySize s = Size(index());
  const RoiRect r = RegionOrFrame(rect, s.width, s.height);
  (void)WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

}  // namespace ostrel::models::uncooled_b
