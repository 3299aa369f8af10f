/*
 * Drives three cameras with one class, the Row1104 it is built with choosing the line table and
 * the start-up. Free functions turn time, gain, mode and depth into register rows; the driver
 * methods send those rows to the board or through its sensor window. Mode() and Deep() are read
 * afresh by the methods that need them, so resolution and pixel format must be set before the call
 * that applies them. SetSpeedInternal stores the line length that SetExpoTimeInternal later
 * divides by, so speed goes before exposure. Streaming starts and stops through the frame count at
 * 0x0A00.
 */
#include "models/uncooled_b/model_1104.h"

#include <algorithm>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/common/chip_183a.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_b {

namespace {

constexpr uint16_t kFrames1104 = 0x0A00;  // 0 stops, n frames, 0xFFFF runs
constexpr uint16_t kLineRegister1104 = 0x8000;
// The 8-bit full readout's frame: the cooled board's window-height rule at the full
// 3506 + 202 rows gives this board's fixed 3809.
constexpr uint32_t kFullHeight8Bit1104 = 3809 - 101;

// Sensor lists through the board's window; 0xFFFF is a wait in ms.
constexpr uint16_t kWake1104[] = {0x11, 0x3C40, 0xFFFF, 100, 0x11, 0x3C43};
constexpr uint16_t kSetup1104[] = {0x2D, 0x1041, 0x1CC, 0x0000, 0x2CC, 0x0000};
// The same three rows as kSetup1104 behind a 50 ms wait, sent after SetHighBitDepth has rewritten
// 0x1200.
constexpr uint16_t kDepthSetup1104[] = {0xFFFF, 50, 0x2D, 0x1041, 0x1CC, 0x0000, 0x2CC, 0x0000};
// Unlike kWake1104 this first writes 0 to sensor 0x00 and waits 30 ms, because the sensor is
// already running when the mode is switched.
constexpr uint16_t kModeSwitchWake1158[] = {0x00,   0x0000, 0xFFFF, 30,   0x11,
                                            0x3C40, 0xFFFF, 100,    0x11, 0x3C43};

template <size_t kWords>
HRESULT SensorList(CUsb* usb, const uint16_t (&list)[kWords]) {
  // The length passed is in words, not pairs: kWake1104 counts 6 for two writes and one wait.
  return WriteSensorRegPairList(usb, list, uint32_t(kWords));
}

// The monochrome cooled camera on this sensor runs the same line lengths (read at use:
// its row is another unit's).
const cooled_b::LineTable4640& Lines1104() {
  return *cooled_b::kTB36.lines;
}

// 1158 runs three levels at its own USB 3 line lengths; its USB 2 columns are the others'.
// [level][mode] {deep, 8-bit}; a cell without a depth difference carries its value twice.
constexpr cooled_b::LineCell4640 kUsb3Lines1158[3][3] = {{{4400, 5160}, {4800, 3600}, {1920, 1920}},
                                                         {{3000, 3600}, {3000, 2400}, {1440, 1440}},
                                                         {{2200, 2580}, {2400, 1800}, {960, 960}}};
// Built once, on the first call, from a copy of the shared table, so the USB 2 columns stay the
// same as the 1104's and only the USB 3 cells are replaced.
const cooled_b::LineTable4640& Lines1158() {
  static const cooled_b::LineTable4640 table = [] {
    cooled_b::LineTable4640 t = Lines1104();
    t.levels = 3;
    // Runs over four levels although 1158 has three: the copied fourth row is blanked so that no
    // 1104 line length stays behind in it.
    for (size_t level = 0; level < 4; ++level)
      for (size_t mode = 0; mode < 3; ++mode)
        t.usb3[level][mode] = level < 3 ? kUsb3Lines1158[level][mode] : cooled_b::LineCell4640{};
    return t;
  }();
  return table;
}

}  // namespace

// The driver keeps a reference to its row, not a copy, so a row must outlive each camera opened
// with it.
const Row1104 kCModel1104{.frame = onboard_isp::CModelFrameRow("CModel1104"),
                          .lines = Lines1104,
                          .start = Start1104::kMono};
const Row1104 kCModel1102{.frame = onboard_isp::CModelFrameRow("CModel1102"),
                          .lines = Lines1104,
                          .start = Start1104::kColour};
const Row1104 kCModel1158{.frame = onboard_isp::CModelFrameRow("CModel1158"),
                          .lines = Lines1158,
                          .start = Start1104::kContinuous};

// ---- Arithmetic ---------------------------------------------------------------------------

uint32_t LineLength1104(const Row1104& row, uint16_t level, uint8_t mode, bool deep, bool usb3) {
  return cooled_b::LineLength4640(row.lines(), level, mode, deep, usb3);
}

// Example: 1000 us at line length 7800, mode 0, 8-bit gives trunc(1000 x 588.929 / 78000 + 0.5) =
// 8 lines, so shutter 3809 - 8 = 3801 in a frame of 3809.
cooled_b::Exposure4640 ExposureOf1104(uint32_t time_us, uint32_t line_length, uint8_t mode,
                                      bool deep) {
  cooled_b::Exposure4640 x =
      cooled_b::ExposureOf4640(time_us, line_length, mode, deep, kFullHeight8Bit1104);
  // The frame is split over two 16-bit registers: 89231677 lines go out as 1361 in 0x4000 and
  // 37181 in 0x5000.
  x.list = HwList()
               .Sensor(0x56, 0)
               .Sensor(0x57, x.shutter & 0x1FFF)
               .Fpga(0x4000, x.frame >> 16)
               .Fpga(0x5000, x.frame & 0xFFFF);
  return x;
}

HwList GainList1104(uint16_t gain_percent, uint8_t mode, bool deep) {
  return HwList()
      .Sensor(0x52, cooled_b::GainCode4640(gain_percent, mode, deep) & 0x3FF)
      .Sensor(0x54, 0x100);
}

// Level 10 becomes 40 at 8 bits in any mode, 10 deep in mode 0, and 2 deep in modes 1 and 2, where
// the division drops the remainder.
uint32_t BlackLevel1104(int32_t level, uint8_t mode, bool deep) {
  if (!deep) return uint32_t(level) * 4;
  return mode == 0 ? uint32_t(level) : uint32_t(level / 4);
}

// Depth changes the 0x1200 value in mode 0 alone, which is why SetHighBitDepth rewrites that
// register only there.
HwList ModeRegisters1104(uint8_t mode, bool deep) {
  const uint16_t depth = mode == 0 ? (deep ? 4 : 1) : uint16_t(mode + 1);
  return HwList().Fpga(0x2000, mode).Fpga(0x1200, depth);
}

// ---- Driver -------------------------------------------------------------------------------

CModel1104::CModel1104(const Row1104& row, const ModelRecord* model, Implcfg* config,
                       const std::string& path)
    : uncooled_a::UncooledModel<CModel1104>(row.frame, model, config, path), m_row(row) {}

CModel1104::~CModel1104() = default;

HRESULT CModel1104::Sensor(const HwList& list) {
  for (const HwTriple& t : list.triples()) {
    HRESULT hr = S_OK;
    if (t.target == kTargetWait) {
      win::SleepMs(t.value);
    } else if (t.target == kTargetFpga) {
      hr = WriteRegister(this, t.reg, uint16_t(t.value));
    } else {
      hr = WriteSensorRegPair(this, t.reg, uint16_t(t.value));
    }
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// ---- Start, stop ------------------------------------------------------------------------

HRESULT CModel1104::TriggerFrames(uint16_t n) {
  HRESULT hr = WriteSensorRegPair(this, 0x0A, 1);
  if (SUCCEEDED(hr)) hr = WriteRegister(this, kFrames1104, 0);
  // With n = 0 this writes 0 a second time, so a stop shows up as two zeros in a trace.
  if (SUCCEEDED(hr)) hr = WriteRegister(this, kFrames1104, n);
  return hr;
}

// The mode rows' results are not looked at; the 50 ms lets the readout settle.
HRESULT CModel1104::WriteModeRegisters() {
  const HwList rows = ModeRegisters1104(Mode(), Deep());
  for (const HwTriple& t : rows.triples()) (void)WriteRegister(this, t.reg, uint16_t(t.value));
  win::SleepMs(50);
  return S_OK;
}

HRESULT CModel1104::InitSensor() {
  return m_row.start == Start1104::kContinuous ? StartContinuous() : StartMono();
}

// Serves both kMono and kColour. The speed is set before the 1000 us exposure because the exposure
// is computed from the line length that the speed stores.
HRESULT CModel1104::StartMono() {
  HRESULT hr = S_OK;
  if (m_row.start == Start1104::kColour) {
    // Two single writes: only the first one's refusal ends the start-up.
    if (FAILED(hr = WriteSensorRegPair(this, 0x11, 0x3C40))) return hr;
    win::SleepMs(100);
    (void)WriteSensorRegPair(this, 0x11, 0x3C43);
  } else if (FAILED(hr = SensorList(this, kWake1104))) {
    return hr;
  }
  (void)WriteModeRegisters();
  hr = SensorList(this, kSetup1104);
  // On kMono a refused set-up list is passed over and hr is not returned, so the start can still
  // answer S_OK.
  if (FAILED(hr) && m_row.start == Start1104::kColour) return hr;
  (void)WriteRegister(this, 0x0200, Deep() ? 1 : 0);
  win::SleepMs(20);
  (void)SetSpeed(m_speed, true);
  win::SleepMs(20);
  (void)SetExpoTimeInternal(1000);
  // Run, 600 ms, stop: the sensor's first frames are thrown away; video mode runs again.
  (void)TriggerFrames(0xFFFF);
  win::SleepMs(600);
  (void)TriggerFrames(0);
  // In trigger mode the count stays at 0 and the camera waits for SoftwareTrigger.
  if (!Trigger()) (void)TriggerFrames(0xFFFF);
  return WriteRegister(this, 0x0C00, m_fan_speed != 0 ? 1 : 0);
}

// No frames are thrown away and no 1000 us exposure is forced here: the stream is started once and
// left running. A refused wake or set-up list ends the start before the stream runs.
HRESULT CModel1104::StartContinuous() {
  HRESULT hr = SensorList(this, kWake1104);
  if (FAILED(hr)) return hr;
  (void)WriteModeRegisters();
  if (FAILED(hr = SensorList(this, kSetup1104))) return hr;
  (void)WriteRegister(this, 0x0200, Deep() ? 1 : 0);
  win::SleepMs(20);
  (void)SetSpeed(m_speed, true);
  win::SleepMs(20);
  (void)TriggerFrames(0xFFFF);
  return WriteRegister(this, 0x0C00, m_fan_speed != 0 ? 1 : 0);
}

// Results are ignored so that a refused write does not keep the later ones from being tried: fan
// off, frames stopped, then sensor 0x00 cleared.
void CModel1104::ShutdownCamera() {
  (void)WriteRegister(this, 0x0C00, 0);
  (void)WriteRegister(this, kFrames1104, 0);
  (void)WriteSensorRegPair(this, 0x00, 0);
}

HRESULT CModel1104::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*flag*/) {
  if (m_row.start != Start1104::kContinuous) return S_OK;
  // Stored before any write, since the mode rows, gain and line length below are all worked out
  // from Mode(). Resolution 2 at 8 bits thus sends 0x2000 = 2 and 0x1200 = 3.
  m_resolution = resolution;
  m_resolution_link = resolution;
  (void)WriteRegister(this, kFrames1104, 0);
  (void)SensorList(this, kModeSwitchWake1158);
  (void)WriteModeRegisters();
  (void)CallExpoProcGain();
  (void)SensorList(this, kSetup1104);
  (void)WriteRegister(this, 0x0200, Deep() ? 1 : 0);
  win::SleepMs(20);
  (void)SetSpeed(m_speed, true);
  win::SleepMs(20);
  return TriggerFrames(0xFFFF);
}

// ---- Speed, depth -------------------------------------------------------------------------

// L is kept before the write: the exposure that follows uses it even when the write fails.
HRESULT CModel1104::SetSpeedInternal(uint16_t level, bool /*force*/) {
  // The force flag is not consulted, so each call writes the register.
  const uint32_t l = LineLength1104(m_row, level, Mode(), Deep(), Usb3());
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, kLineRegister1104, uint16_t(l));
}

// The argument is ignored and the depth is read from Deep(), so the pixel format must already be
// changed when this is called.
void CModel1104::SetHighBitDepth(bool /*deep*/) {
  const bool deep = Deep();
  (void)bLegacyInit(0);  // the legacy stream stopped while the readout changes
  if (Mode() == 0) {
    (void)WriteRegister(this, 0x1200, deep ? 4 : 1);
    (void)SensorList(this, kDepthSetup1104);
    (void)CallExpoProcGain();
    // Cameras with their own trigger repeat the start-up's run, 600 ms and stop before the stream
    // reset; 1158 resets and goes straight back to streaming.
    if (OwnTrigger()) {
      (void)SetExpoTimeInternal(1000);
      (void)TriggerFrames(0xFFFF);
      win::SleepMs(600);
      (void)TriggerFrames(0);
      (void)ostrel::StreamReset(*this);
      if (!Trigger()) (void)TriggerFrames(0xFFFF);
    } else {
      (void)ostrel::StreamReset(*this);
      (void)TriggerFrames(0xFFFF);
    }
  }
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetSpeed(m_speed, true);
  (void)bLegacyInit(3);
}

// ---- Exposure, gain, black level, fan ---------------------------------------------------------

HRESULT CModel1104::SetExpoTimeInternal(uint32_t time) {
  const cooled_b::Exposure4640 x = ExposureOf1104(time, line_length(), Mode(), Deep());
  HRESULT hr = S_OK;
  // All four rows are sent even if one is refused; the answer is that of the last, 0x5000.
  for (const HwTriple& t : x.list.triples())
    hr = t.target == kTargetFpga ? WriteRegister(this, t.reg, uint16_t(t.value))
                                 : WriteSensorRegPair(this, t.reg, uint16_t(t.value));
  return hr;
}

HRESULT CModel1104::SetExpoGainInternal(uint16_t gain) {
  const HwList l = GainList1104(gain, Mode(), Deep());
  HRESULT hr = S_OK;
  for (const HwTriple& t : l.triples()) hr = WriteSensorRegPair(this, t.reg, uint16_t(t.value));
  return hr;
}

HRESULT CModel1104::SetBlackLevel(int32_t level) {
  // 1158 leaves the black level to the base class, which writes nothing to 0x1CC or 0x2CC.
  if (!OwnTrigger()) return CSonyCmos::SetBlackLevel(level);
  const uint16_t v = uint16_t(BlackLevel1104(level, Mode(), Deep()));
  (void)WriteSensorRegPair(this, 0x1CC, v);
  return WriteSensorRegPair(this, 0x2CC, v);
}

HRESULT CModel1104::SetFanSpeed(int32_t speed) {
  return uncooled_a::SetFanSpeed0C00(*this, speed);
}

// ---- Trigger ------------------------------------------------------------------------------

void CModel1104::SetTriggerMode(uint8_t previous) {
  if (!OwnTrigger()) {
    CSonyCmos::SetTriggerMode(previous);
    return;
  }
  HRESULT hr = WriteSensorRegPair(this, 0x0A, 1);
  if (SUCCEEDED(hr)) hr = WriteRegister(this, kFrames1104, 0);
  // The new mode must already be set, because Trigger() decides between holding at 0 and running
  // at 0xFFFF; `previous` matters only to the base class.
  if (SUCCEEDED(hr)) (void)WriteRegister(this, kFrames1104, Trigger() ? 0 : 0xFFFF);
  // The waits and the stream reset follow even when a write above was refused.
  win::SleepMs(20);
  (void)ostrel::StreamReset(*this);
  win::SleepMs(30);
}

HRESULT CModel1104::SoftwareTrigger(uint16_t count) {
  // On 1158 the base class answers with a failure and the frame count is untouched; elsewhere a
  // count of 3 writes 0, then 3, to 0x0A00.
  if (!OwnTrigger()) return CSonyCmos::SoftwareTrigger(count);
  return TriggerFrames(count);
}

}  // namespace ostrel::models::uncooled_b
