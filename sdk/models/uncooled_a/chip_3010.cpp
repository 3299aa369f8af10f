#include "models/common/chip_3010_start.h"
#include "models/frame/gain_codes.h"
#include "models/uncooled_a/chip_3010.h"

#include <cmath>
#include <iterator>

#include "base/log/trace_log.h"
#include "base/usb/vendor_request.h"
#include "models/common/chip_3054.h"
#include "models/common/family_a10.h"
#include "models/frame/frame_math.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_a {

namespace {

// The first start list of both models (chip_3010_start.h).
constexpr auto& kStart1 = kStartList3010;

constexpr uint16_t kStart2[] = {0x3044, 0x61, 0x3007, 0x00, 0x3047, 0x08, 0x3046, 0x00};
constexpr uint16_t kRunUa09[] = {0x3049, 0x0A, 0x300A, 0x00, 0x300B, 0x00, 0x300E, 0x00,
                                 0x3001, 0x00, 0x3002, 0x00, 0x3000, 0x00, 0xFFFF, 25};
constexpr uint16_t kRunUa32[] = {0x300A, 0x00, 0x300B, 0x00, 0x300E, 0x00, 0x3001, 0x00, 0x3000, 0x00, 0xFFFF, 25};
constexpr uint16_t kStillRun[] = {0x3049, 0x0A, 0x300A, 0x00, 0x300B, 0x00, 0x3001, 0x00};
constexpr uint16_t kStillClose[] = {0x3002, 0x00, 0x3000, 0x00, 0xFFFF, 25};

constexpr uint16_t kFrames3010 = 0x0A00;  // Ua32: 0 stops, n frames, 0xFFFF runs

constexpr uint16_t kBodyChipId3010 = 1;     // Ua09's identification poll
constexpr uint16_t kBodyStart13010 = 2;     // the first start list
constexpr uint16_t kBodyStart23010 = 3;     // the second
constexpr uint16_t kBodyReadout3010 = 4;    // the read-out mode, then the speed
constexpr uint16_t kBodyRun = 5;        // the run list
constexpr uint16_t kBodyExposure = 6;   // Ua32: the exposure for 10 ms
constexpr uint16_t kBodyTrigger = 7;    // Ua32: the frame count `value`
constexpr uint8_t kSrcIdentified3010 = 1;   // 1 once Ua09's start found the sensor

constexpr Step I2c3010(uint16_t reg, uint16_t value) {
  return {.kind = StepKind::kSonyI2c, .reg = reg, .value = value, .fail = OnFail::kIgnore};
}
constexpr Step Depth3010() {
  return {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kIgnore};
}
constexpr Step Frames3010(uint16_t count) {
  return {.kind = StepKind::kBody, .value = count, .fail = OnFail::kReturn, .id = kBodyTrigger};
}

// The lists end the start at their first failure; the rest is not checked.
constexpr Step kStartUa09[] = {step::Body(kBodyChipId3010, OnFail::kReturn), I2c3010(0x3003, 1), step::Wait(20),
                               step::Body(kBodyStart13010, OnFail::kReturn), I2c3010(0x3001, 1), Depth3010(),
                               step::Body(kBodyStart23010, OnFail::kReturn), step::Body(kBodyReadout3010, OnFail::kIgnore),
                               step::Body(kBodyRun, OnFail::kReturn), step::Result0()};
// Ua32 ends its start streaming in video mode and stopped in a trigger mode.
constexpr Step kStartUa32[] = {I2c3010(0x3003, 1),
                               step::Wait(100),
                               step::Body(kBodyStart13010, OnFail::kReturn),
                               I2c3010(0x3001, 1),
                               Depth3010(),
                               step::Body(kBodyStart23010, OnFail::kReturn),
                               step::Body(kBodyReadout3010, OnFail::kIgnore),
                               step::Body(kBodyRun, OnFail::kReturn),
                               step::Body(kBodyExposure, OnFail::kIgnore),
                               Frames3010(0xFFFF),
                               step::Wait(600),
                               Frames3010(0),
                               step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
                               Frames3010(0xFFFF),
                               step::Result0()};

constexpr Step kStopUa09[] = {step::When(kSrcIdentified3010, Cond::kNonZero, 0, 2), I2c3010(0x3003, 1), step::Wait(20)};
constexpr Step kStopUa32[] = {{.kind = StepKind::kBody, .value = 0, .fail = OnFail::kIgnore, .id = kBodyTrigger},
                              I2c3010(0x3003, 1), step::Wait(100)};

// Ua09: the USB open without its legacy start; no identification at open.
constexpr OpenForm kOpenUsb3010Ua09{.legacy_init = false, .source = ChipSource::kNone, .result = OpenResult::kZero};
// Ua32: the USB open; its identification follows on the sensor's own addresses.
constexpr OpenForm kOpenUsb3010Ua32{.source = ChipSource::kNone, .result = OpenResult::kZero};

}  // namespace

const Row3010 kUa09{.frame = UncooledFrameRow("Ua09", 0x3723, 0x4723, kChipId3010, &kOpenUsb3010Ua09, kTrailerPlus4),
                    .model = Model3010::kUa09};
const Row3010 kUa32{.frame = UncooledFrameRow("Ua32", 0x400C, 0x400D, kChipId3010, &kOpenUsb3010Ua32, kTrailerPlus4),
                    .model = Model3010::kUa32};

uint32_t ExposureLines3010(Model3010 model, uint32_t time_us, uint32_t line_length) {
  if (model == Model3010::kUa32) {
    return ShutterCountBackRounded(time_us, 147.72727272727272, line_length, 0, 0).lines;
  }
  if (line_length == 0) return 1;
  // An exposure below the 3.85 us offset counts as no line at all, not as a wrapped one.
  const double x = (double(time_us) - 3.85) * 150.5 / double(line_length);
  const uint32_t lines = x < 0.0 || x >= 4294967296.0 ? 0 : uint32_t(x);
  return lines == 0 ? 1 : lines;
}

ShutterTiming Exposure3010(Model3010 model, uint32_t time_us, uint32_t line_length, uint8_t index) {
  const uint32_t v0 = index == 1 ? 660 : 1320;
  return CountBackFromLastLine(ExposureLines3010(model, time_us, line_length), v0, v0 - 1, 0, 1,
                               model == Model3010::kUa09 ? 0x1FFFFu : 0xFFFFFFFFu);
}

HwList ExposureList3010Ua09(const ShutterTiming& t) {
  HwList l;
  l.Fpga(0x3001, 1).Fpga(0x3018, t.frame & 0xFF).Fpga(0x3019, (t.frame >> 8) & 0xFF).Fpga(0x301A, (t.frame >> 16) & 1);
  l.Fpga(0x3020, t.shutter & 0xFF).Fpga(0x3021, (t.shutter >> 8) & 0xFF).Fpga(0x3022, (t.shutter >> 16) & 1);
  return l.Fpga(0x3001, 0);
}

HwList ShutterList3010Ua32(uint32_t shutter) {
  HwList l;
  return l.Fpga(0x3020, shutter & 0xFF).Fpga(0x3021, (shutter >> 8) & 0xFF).Fpga(0x3022, (shutter >> 16) & 1);
}

HwList FrameList3010Ua32(uint32_t frame) {
  HwList l;
  return l.Fpga(0x4000, frame >> 16).Fpga(0x5000, frame & 0xFFFF).Fpga(0x1002, 0x0100);
}

uint32_t LineLength3010(uint16_t level, bool usb3, uint8_t index, bool deep) {
  if (level > 2) return kInitialLine3010;
  // [level]: USB 3 full HD / 8 bits, USB 3 binned, USB 2 full HD / 8 bits, USB 2 binned HD / 8 bits.
  constexpr uint16_t kLines[3][7] = {{5250, 4500, 5400, 19000, 9500, 15000, 7750},
                                     {4500, 3750, 4500, 17000, 8500, 10500, 5250},
                                     {3750, 3120, 3600, 15000, 7500, 7500, 3750}};
  const int column = usb3 ? (index == 0 ? (deep ? 0 : 1) : 2) : (index == 0 ? (deep ? 3 : 4) : (deep ? 5 : 6));
  return kLines[level][column];
}

HwList LineList3010Ua09(uint32_t line_length) {
  HwList l;
  return l.Fpga(0x3001, 1).Fpga(0x301B, line_length & 0xFF).Fpga(0x301C, (line_length >> 8) & 0xFF).Fpga(0x3001, 0);
}

uint16_t LineRegister3010Ua32(uint32_t line_length, uint8_t index) {
  return uint16_t(index == 1 ? line_length >> 1 : line_length);
}

HwList ReadoutList3010Ua09(uint8_t index) {
  HwList l;
  if (index == 0) return l.Fpga(0x3005, 0x11).Fpga(0x3006, 0x00).Fpga(0x3018, 0x28).Fpga(0x3019, 0x05).Fpga(0x301A, 0);
  if (index == 1) return l.Fpga(0x3005, 0x10).Fpga(0x3006, 0x22).Fpga(0x3018, 0x94).Fpga(0x3019, 0x02).Fpga(0x301A, 0);
  return l;
}

HwList ReadoutSensorList3010Ua32(uint8_t index) {
  HwList l;
  if (index == 0) return l.Fpga(0x3005, 0x11).Fpga(0x3006, 0x00);
  if (index == 1) return l.Fpga(0x3005, 0x10).Fpga(0x3006, 0x22);
  return l;
}

HwList ReadoutCameraList3010Ua32(uint8_t index) {
  HwList l;
  if (index > 1) return l;
  return l.Fpga(0x4000, 0).Fpga(0x5000, index == 0 ? 1320 : 660);
}

std::span<const uint16_t> StartList1Of3010() { return kStart1; }
std::span<const uint16_t> StartList2Of3010() { return kStart2; }
std::span<const uint16_t> RunListOf3010(Model3010 model) {
  return model == Model3010::kUa09 ? std::span<const uint16_t>(kRunUa09) : std::span<const uint16_t>(kRunUa32);
}
std::span<const uint16_t> StillRunListOf3010() { return kStillRun; }
std::span<const uint16_t> StillCloseListOf3010() { return kStillClose; }

// ---- Driver -------------------------------------------------------------------------------

CUa3010::CUa3010(const Row3010& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : UncooledModel<CUa3010>(row.frame, model, config, path), m_row(row) {}

CUa3010::~CUa3010() = default;

uint32_t CUa3010::Source(uint8_t src) {
  switch (src) {
    case step_src::kDepth: return PlbIsHighDepth() ? 1 : 0;
    case kSrcIdentified3010: return m_identified ? 1 : 0;
    default: return 0;
  }
}

HRESULT CUa3010::Body(const Step& step) {
  switch (step.id) {
    case kBodyChipId3010: {
      const HRESULT hr = PollSonyI2C(this, kChipIdReg3010, kChipId3010, "InitSensor");
      m_identified = SUCCEEDED(hr);
      return hr;
    }
    case kBodyStart13010: return WriteList(StartList1Of3010());
    case kBodyStart23010: return WriteList(StartList2Of3010());
    case kBodyReadout3010: WriteReadoutMode(); return SetSpeed(m_speed, true);
    case kBodyRun: return WriteList(RunListOf3010(m_row.model));
    case kBodyExposure: return SetExpoTimeInternal(10000);
    case kBodyTrigger: return SoftwareTrigger(step.value);
    default: return E_NOTIMPL;
  }
}

HRESULT CUa3010::OpenDevice() {
  HRESULT hr = UncooledModel<CUa3010>::OpenDevice();
  if (FAILED(hr)) return hr;
  if (m_row.model == Model3010::kUa09) return bLegacyInit(0);
  const HRESULT id = PollSonyI2C(this, kChipIdReg3010, kChipId3010, "OpenUSB", true);
  return FAILED(id) ? id : hr;
}

HRESULT CUa3010::InitSensor() {
  return m_row.model == Model3010::kUa09 ? RunSteps(*this, *this, kStartUa09) : RunSteps(*this, *this, kStartUa32);
}

void CUa3010::ShutdownCamera() {
  (void)(m_row.model == Model3010::kUa09 ? RunSteps(*this, *this, kStopUa09) : RunSteps(*this, *this, kStopUa32));
}

HRESULT CUa3010::StartSensor() { return S_OK; }

// Ua09's mode word through SetSensorMode and the sensor list; Ua32's mode register, the
// sensor words and the FPGA frame length. Nothing checked.
void CUa3010::WriteReadoutMode() {
  const uint8_t r = index();
  if (r > 1) return;
  if (m_row.model == Model3010::kUa09) {
    (void)WriteRegister(this, 0x2000, r);
    win::SleepMs(10);
    (void)SendSensorPairs(ReadoutList3010Ua09(r));
    return;
  }
  (void)WriteRegister(this, 0x2000, r);
  win::SleepMs(10);
  (void)SendSensorPairs(ReadoutSensorList3010Ua32(r));
  const HwList camera = ReadoutCameraList3010Ua32(r);
  for (const HwTriple& t : camera.triples()) (void)WriteRegister(this, t.reg, t.value);
}

HRESULT CUa3010::SwitchStill(uint8_t resolution, uint8_t still, uint8_t /*raw*/) {
  if (m_row.model != Model3010::kUa09) return S_OK;
  const uint8_t old = index();
  this->m_resolution = resolution;
  m_resolution_link = resolution;
  (void)WriteSonyI2C(this, 0x3003, 1);
  win::SleepMs(20);
  (void)WriteList(StartList1Of3010());
  (void)WriteSonyI2C(this, 0x3001, 1);
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)WriteList(StartList2Of3010());
  WriteReadoutMode();
  if (still != 0) {
    const uint32_t t = PlbGetExpoTime();
    (void)SetSpeedInternal(0, true);
    win::SleepMs(5);
    const uint32_t scaled = (old + 1u) * (old + 1u) * t / ((resolution + 1u) * (resolution + 1u));
    (void)SetExpoTimeInternal(scaled);
  } else {
    (void)SetSpeed(m_speed, true);
  }
  (void)WriteList(StillRunListOf3010());
  (void)CallExpoProcGain();
  (void)WriteList(StillCloseListOf3010());
  return S_OK;
}

// ---- Speed, depth, version, trigger -------------------------------------------------------

HRESULT CUa3010::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = LineLength3010(level, Usb3(), index(), PlbIsHighDepth());
  m_line_length.store(l, std::memory_order_relaxed);
  if (m_row.model == Model3010::kUa09) return SendSensorPairs(LineList3010Ua09(l));
  return WriteRegister(this, 0x8000, LineRegister3010Ua32(l, index()));
}

void CUa3010::SetHighBitDepth(bool deep) {
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

// The version word is read at each call.
HRESULT CUa3010::ReadFpgaVersion(uint16_t* version) { return cooled_a::ReadFpgaVersionNow(*this, version); }

void CUa3010::SetTriggerMode(uint8_t previous) {
  if (m_row.model != Model3010::kUa32) return CSonyCmos::SetTriggerMode(previous);
  (void)RunSteps(*this, *this, kTriggerModeSwitch);
}

// 0x0A00 = 0 first (its failure answered, the count then never written), then the count.
HRESULT CUa3010::SoftwareTrigger(uint16_t count) {
  if (m_row.model != Model3010::kUa32) return CSonyCmos::SoftwareTrigger(count);
  NoStepHooks none;
  return TriggerFrames(*this, none, kFrames3010, count);
}

// ---- Exposure, gain -----------------------------------------------------------------------

HRESULT CUa3010::SetExpoTimeInternal(uint32_t time) {
  const ShutterTiming t = Exposure3010(m_row.model, time, line_length(), index());
  if (m_row.model == Model3010::kUa09) return SendSensorPairs(ExposureList3010Ua09(t));
  (void)WriteRegister(this, 0x1002, 0x0101);
  const HwList shutter = ShutterList3010Ua32(t.shutter);
  for (const HwTriple& p : shutter.triples()) (void)WriteSonyI2C(this, p.reg, p.value);
  return SendPairs(FrameList3010Ua32(t.frame));
}

HRESULT CUa3010::SetExpoGainInternal(uint16_t gain) { return WriteSonyI2C(this, 0x3014, GainCodeOf(kThirdDbGain, gain)); }

}  // namespace ostrel::models::uncooled_a
