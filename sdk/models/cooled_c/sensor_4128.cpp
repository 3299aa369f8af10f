#include "models/cooled_c/sensor_4128.h"

#include "base/usb/vendor_request.h"
#include "models/common/family_a6.h"
#include "models/common/group_c_bodies.h"
#include "models/common/group_c_frame_rows.h"
#include "models/common/sensor_2992.h"
#include "models/cooled_c/sensor_8256.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "win/clock.h"

namespace ostrel::models::cooled_c {

using cooled_b::Exposure4128;
using cooled_b::Size4128;

const Cooled4128Row kC10{
    .frame = *FrameRowOf("CCooledC10"), .colour = false, .output_top_base = 10};
const Cooled4128Row kC11{.frame = *FrameRowOf("CCooledC11"), .colour = true, .output_top_base = 11};

namespace {
constexpr uint16_t kMixedTrigger4128 = 0xEC29;
constexpr uint16_t kReload4128 = 0xB400;
constexpr uint16_t kGlobalReset4128 = 0xEC69;  // the I/O block's copy of sensor 0x3008
constexpr uint32_t kContinuousByCount = 0x40;  // capability: 0xFFFF counted, not run free

HwList SensorRows(std::span<const HwTriple> rows) {
  return HwList(kTargetSensor20).Append(rows);
}
}  // namespace

// ---- Arithmetic ---------------------------------------------------------------------------

// The same nine rows as the 8256 x 5616 fourth generation's step.
HwList SequencerExposureList4128(uint32_t step, const Exposure4128& e, uint32_t line_length) {
  return SequencerExposure8256(
      Gen8256::kFourth, step,
      {.ticks = e.ticks, .lines = e.lines, .vmax = e.frame, .shs = e.shutter, .rows = e.rows},
      line_length);
}

HwList ModeTableList4128(uint8_t mode, bool deep) {
  HwList l(kTargetSensor20);
  if (mode > 3) return l;
  for (HwTriple row : cooled_a::A6Rev4ModeTable(mode, deep)) {
    if (mode == 3 && row.target == kTargetSensor20 && row.reg == 0x3068) row.value = 0x00;
    l.Append(std::span<const HwTriple>(&row, 1));
  }
  return l;
}

// ---- Driver -------------------------------------------------------------------------------

CCooledC10::CCooledC10(const Cooled4128Row& row, const ModelRecord* model, Implcfg* config,
                       const std::string& path)
    : GroupCModel(
          row.frame, cooled_b::kIoClock4128,
          {.line_length = 430, .width = 4128, .height = 2808, .min_frame = 0, .min_line = 0}, model,
          config, path),
      m_row(row) {}

CCooledC10::~CCooledC10() = default;

// ---- Start and readout -----------------------------------------------------------------------

// A refused table ends the start-up with its code; the readout's table and the trigger
// restart only skip what depends on them.
HRESULT CCooledC10::InitSensor() {
  HRESULT hr = Send(cooled_b::StartupHead4128(Mode(), PlbIsHighDepth(), PlbGetCG() != 0));
  if (FAILED(hr)) return hr;
  if (FAILED(hr = Send(SensorRows(cooled_a::A6StartTable()).Wait(10)))) return hr;
  if (FAILED(hr = Send(SensorRows(cooled_a::A6Rev4FixedBlock())))) return hr;
  if (FAILED(hr = Send(SensorRows(cooled_a::A6SensorTable())))) return hr;
  WriteSensorMode();
  if (FAILED(hr = Send(cooled_b::StreamOnList4128()))) return hr;
  if (m_row.colour && FAILED(hr = InitIsp(4, 1))) return hr;
  if (Trigger()) {
    (void)Pause(1);
    (void)RunFree();
    win::SleepMs(50);
    SetTriggerMode(0);  // arms the stored trigger mode again
    (void)Pause(0);
  } else {
    (void)RunFree();
  }
  return WriteRegister(this, 0xEE00, 1);
}

void CCooledC10::WriteSensorMode() {
  const uint8_t mode = Mode();
  (void)Send(ModeTableList4128(mode, PlbIsHighDepth()));
  const Size4128 full = cooled_b::FullFrame4128(mode);
  (void)WriteSensorWindow(full.width, full.height, 0, 0);
}

HRESULT CCooledC10::WriteSensorWindow(uint32_t w, uint32_t h, uint32_t right, uint32_t top) {
  StoreWindow(w, h);
  (void)Send(cooled_b::WindowList4128(w & 0xFFFF, h & 0xFFFF, right & 0xFFFF, top & 0xFFFF, Mode(),
                                      m_row.output_top_base));
  return SetSpeed(m_speed, true);
}

HRESULT CCooledC10::ConfigDdrFrames(uint32_t w, uint32_t h) {
  const DdrFrames3200 memory =
      DdrFrames3200Of(w & 0xFFFF, h & 0xFFFF, PlbIsHighDepth(), m_realtime != 0);
  m_ring_frames = memory.frames;
  (void)Send(memory.ring);
  HRESULT hr = S_OK;
  for (const HwTriple& t : memory.transfer.triples())
    hr = WriteRegister(this, t.reg, uint16_t(t.value));
  return hr;
}

// ---- Speed and depth ------------------------------------------------------------------------

HRESULT CCooledC10::SetSpeedInternal(uint16_t level, bool /*force*/) {
  (void)ConfigDdrFrames(window_width(), window_height());
  const uint8_t mode = Mode();
  const bool deep = PlbIsHighDepth();
  const uint32_t line = cooled_b::LineLength4128(level, mode, deep, Usb3());
  StoreLineLength(line);
  (void)WriteRegister(this, 0x0700, uint16_t(line));
  return Send(cooled_b::SpeedList4128(line, cooled_b::SensorLine4128(mode, deep, line)));
}

// The readout's tables again between the sensor's standby and operation; nothing is
// reported.
void CCooledC10::SetHighBitDepth(bool deep) {
  (void)Pause(1);
  win::SleepMs(1);
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)ConfigDdrFrames(window_width(), window_height());
  (void)WriteSonyI2C(this, 0x3000, 0x13);
  WriteSensorMode();
  (void)WriteSonyI2C(this, 0x3000, 0x00);
  (void)DdrFlush();
  win::SleepMs(10);
  (void)Pause(0);
}

// ---- Exposure, gain, conversion gain, sequencer -----------------------------------------------

HRESULT CCooledC10::SetExpoTimeInternal(uint32_t time) {
  return Send(
      cooled_b::ExposureOf4128(time, line_length(), Mode(), window_height(), global_reset()).list);
}

HRESULT CCooledC10::SetExpoGainInternal(uint16_t gain) {
  return Send(cooled_b::GainList4128(gain));
}

// The gain follows; the switch's own write is not looked at.
HRESULT CCooledC10::SetConversionGain(int32_t gain) {
  (void)WriteSonyI2C(this, 0x3092, gain != 0 ? 1 : 0);
  return CallExpoProcGain();
}

HRESULT CCooledC10::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  const uint32_t line = line_length();
  const Exposure4128 e =
      cooled_b::ExposureOf4128(time, line, Mode(), window_height(), global_reset());
  return SendPairs(SequencerExposureList4128(step, e, line));
}

HRESULT CCooledC10::SetSequencerGain(uint32_t step, uint32_t gain) {
  const HRESULT hr = WriteRegister(this, 0xEC52, uint16_t(step));
  if (FAILED(hr)) return hr;
  return WriteRegister(this, 0xEC43, InverseGainCode(gain));
}

HRESULT CCooledC10::IspSetGamma(const uint16_t* curve, uint8_t bit_depth) {
  if (!m_row.colour) return GroupCModel::IspSetGamma(curve, bit_depth);
  return UploadGamma2992(Port(), curve, bit_depth);
}

// In a trigger mode the strobe's rising edge reloads; its first write is not looked at.
HRESULT CCooledC10::ReloadSensor() {
  if (!Trigger()) return WriteRegister(this, kReload4128, 0);
  (void)WriteRegister(this, kReload4128, 0);
  return WriteRegister(this, kReload4128, 1);
}

// ---- Region -------------------------------------------------------------------------------

RoiRect CCooledC10::AlignRoi(const RoiRect& rect) {
  return cooled_b::AlignRoi4128(rect, Mode());
}

// All zero, or a region outside the readout: the whole readout. The sensor window counts
// from the frame's right edge.
void CCooledC10::WriteRoiRegisters(const RoiRect& rect) {
  const Size4128 full = cooled_b::FullFrame4128(Mode());
  const RoiRect r = RegionOrFrame(rect, full.width, full.height);
  (void)WriteSensorWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top),
                          full.width - uint32_t(r.right), uint32_t(r.top));
}

// ---- Trigger ------------------------------------------------------------------------------

HRESULT CCooledC10::RunFree() {
  HRESULT hr = WriteRegister(this, kTriggerEngine, 0);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = DdrFlush())) return hr;
  return WriteRegister(this, kStreamGate, 0xFFFF);
}

HRESULT CCooledC10::Arm() {
  HRESULT hr = WriteRegister(this, kStreamGate, 0);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = DdrFlush())) return hr;
  return WriteRegister(this, kTriggerEngine, 1);
}

HRESULT CCooledC10::Strobe() {
  return Send(HwList().Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0));
}

// The global reset stays as the pipeline stored it; video mode only takes it off the
// sensor and the I/O block. The sensor side is released whatever the steps answered.
void CCooledC10::SetTriggerMode(uint8_t /*previous*/) {
  (void)Pause(1);
  win::SleepMs(10);
  switch (m_trigger_mode.load(std::memory_order_relaxed)) {
    case 0:
      (void)WriteSonyI2C(this, 0x3008, 0);
      (void)WriteRegister(this, kGlobalReset4128, 0);
      (void)RunFree();
      (void)WriteRegister(this, kMixedTrigger4128, 0);
      if (SUCCEEDED(WriteRegister(this, 0xEC50, 0))) (void)CallExpoProcBoth();
      break;
    case 1:
      (void)Arm();
      (void)SetTriggerSource(kSoftwareSource);
      break;
    default:
      (void)Arm();
      (void)WriteRegister(this, kMixedTrigger4128, m_mixed_trigger.load() != 0 ? 1 : 0);
      break;
  }
  (void)DdrFlush();
  win::SleepMs(50);
  (void)Pause(0);
  win::SleepMs(10);
}

HRESULT CCooledC10::EncodeCount(uint16_t count) {
  const HwList l = TriggerCountList8256(Gen8256::kFourth, count, global_reset());
  (void)WriteRegister(this, l.triples()[0].reg, uint16_t(l.triples()[0].value));
  return WriteRegister(this, l.triples()[1].reg, uint16_t(l.triples()[1].value));
}

HRESULT CCooledC10::SetBurstCount(uint16_t count) {
  if (count == 0) return E_INVALIDARG;
  m_burst_count = count;
  return EncodeCount(count);
}

// With no count ever set nothing is written: the registers would otherwise say global
// reset while the count the camera runs was never encoded for it. The flag the pipeline
// stored is taken back (the camera has never run global reset without a count), so
// the exposure and counts keep the ordinary shutter and a later switch-on is not taken
// for a repeat.
HRESULT CCooledC10::SetGlobalReset(int32_t on) {
  if (m_burst_count == 0) {
    PlBase::m_global_reset = 0;
    return E_INVALIDARG;
  }
  (void)WriteSonyI2C(this, 0x3008, on != 0 ? 1 : 0);
  (void)WriteRegister(this, kGlobalReset4128, on != 0 ? 1 : 0);
  (void)CallExpoProcTime();
  return SetBurstCount(m_burst_count);
}

// 0 stops what is pending and arms the engine again with the remembered count; 0xFFFF
// counts continuously where the camera can (else runs free); another n is counted and,
// on the software source or with the mixed trigger, strobed.
HRESULT CCooledC10::SoftwareTrigger(uint16_t count) {
  HRESULT hr = S_OK;
  if (count == 0) {
    if (FAILED(hr = Pause(1))) return hr;
    if (FAILED(hr = WriteRegister(this, kTriggerEngine, 0))) return hr;
    if (FAILED(hr = DdrFlush())) return hr;
    if (FAILED(hr = WriteRegister(this, kStreamGate, 0xFFFF))) return hr;
    win::SleepMs(10);
    if (FAILED(hr = WriteRegister(this, kStreamGate, 0))) return hr;
    if (FAILED(hr = DdrFlush())) return hr;
    if (FAILED(hr = WriteRegister(this, kTriggerEngine, 1))) return hr;
    (void)SetBurstCount(m_burst_count);  // none set yet: refused, nothing written
    if (FAILED(hr = DdrFlush())) return hr;
    if (FAILED(hr = Pause(0))) return hr;
    win::SleepMs(10);
    return S_OK;
  }
  if (count != 0xFFFF) return CountedTrigger(count);
  if ((GetCaps() & kContinuousByCount) == 0) return RunFree();
  const HwList l = TriggerCountList8256(Gen8256::kFourth, 0xFFFF, global_reset());
  for (const HwTriple& t : l.triples())
    if (FAILED(hr = WriteRegister(this, t.reg, uint16_t(t.value)))) return hr;
  if (m_trigger_source != kSoftwareSource && m_mixed_trigger.load() == 0) return S_OK;
  return Strobe();
}

}  // namespace ostrel::models::cooled_c
