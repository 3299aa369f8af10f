#include "models/uncooled_b/model_1007.h"

#include <iterator>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/cooled_a/cooled_factory.h"
#include "models/frame/frame_math.h"
#include "models/frame/roi_align.h"
#include "models/onboard_isp/cmodel_isp_bodies.h"
#include "models/uncooled_a/chip_183a.h"
#include "models/uncooled_a/chip_230b.h"
#include "models/uncooled_a/chip_230b_open.h"
#include "models/uncooled_a/chip_3054.h"

namespace ostrel::models::uncooled_b {

namespace {

constexpr uint16_t kFrames1007 = 0x0A00;  // 0 stops, n frames, 0xFFFF runs

// Driver sources and bodies of the step lists.
constexpr uint8_t kSrcFan1007 = 1;     // 1 when the pipeline's fan level is not 0
constexpr uint8_t kSrcCg1007 = 2;      // 16 while a conversion gain is chosen, else 0
constexpr uint8_t kSrcCgDepth1007 = 3; // that plus 1 on the deep path
constexpr uint8_t kSrcBinned1007 = 4;  // 1 in mode 1 while binning
constexpr uint16_t kBodyStartTable1007 = 1;  // the start table, the first failure answered
constexpr uint16_t kBodySetup1007 = 2;       // the rows after it, the first failure answered
constexpr uint16_t kBodyResolution1007 = 3;  // WriteResolutionTable
constexpr uint16_t kBodySpeed1007 = 4;       // the pipeline's speed with force
constexpr uint16_t kBodyExposure1007 = 5;    // the exposure of 1 ms
constexpr uint16_t kBodyBinRows1007 = 6;     // the binned mode's sensor rows, up to the first refusal

// After the table: the sensor's clamp, black level 0.
constexpr uint16_t kSetup1007[] = {0x3054, 0x67, 0x300A, 0x00, 0x300B, 0x00, 0x300E, 0x00};
// The binned mode's sensor rows.
constexpr uint16_t kBinRows1007[] = {0x3007, 0x00, 0x3005, 0x00, 0x3044, 0xE1, 0x3006, 0x22};

constexpr Step I2c1007(uint16_t reg, uint16_t value, uint8_t src = step_src::kNone) {
  return {.kind = StepKind::kSonyI2c, .reg = reg, .value = value, .src = src, .fail = OnFail::kIgnore};
}
constexpr Step Write1007(uint16_t reg, uint16_t value, uint8_t src = step_src::kNone) {
  return {.kind = StepKind::kWrite, .reg = reg, .value = value, .src = src, .fail = OnFail::kIgnore};
}
constexpr Step Trigger1007(uint16_t count) {
  return {.kind = StepKind::kTrigger, .value = count, .fail = OnFail::kIgnore};
}
constexpr Step Body1007(uint16_t id) { return step::Body(id, OnFail::kIgnore); }

// The start: the sensor stopped, its tables, the mode, running, the exposure and a first
// run of 100 ms, the binned mode's conversion word, then the fan word, which answers.
constexpr Step kStart1007[] = {I2c1007(0x3003, 1),
                               step::Wait(10),
                               step::Body(kBodyStartTable1007, OnFail::kReturn),
                               step::Body(kBodySetup1007, OnFail::kReturn),
                               Body1007(kBodyResolution1007),
                               Body1007(kBodySpeed1007),
                               I2c1007(0x3000, 0),
                               step::Wait(25),
                               Body1007(kBodyExposure1007),
                               Trigger1007(0xFFFF),
                               step::Wait(100),
                               step::When(kSrcBinned1007, Cond::kNonZero, 0, 1),
                               I2c1007(0x3009, 1, kSrcCg1007),
                               step::Wait(25),
                               Trigger1007(0),
                               step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
                               Trigger1007(0xFFFF),
                               {.kind = StepKind::kWrite, .reg = 0x0C00, .src = kSrcFan1007, .fail = OnFail::kKeep}};

// Every mode's rows begin with the mode word 0x2000 cleared and 10 ms.
constexpr Step kResolutionHead1007[] = {Write1007(0x2000, 0), step::Wait(10)};
// The full frame: its path in 0x0200, 0x3005 and 0x3044, and the mode word with the
// conversion gain.
constexpr Step kResolution0_1007[] = {I2c1007(0x3006, 0x00),
                                      I2c1007(0x3007, 0x40),
                                      Write1007(0x0200, 0, step_src::kDepth),
                                      I2c1007(0x3005, 0, step_src::kDepth),
                                      I2c1007(0x3044, 0xE0, step_src::kDepth),
                                      I2c1007(0x3009, 0, kSrcCgDepth1007)};
// The skipping mode: the path in 0x0200, then (at start after 0x2000 once more) its rows.
constexpr Step kSkipPath1007[] = {Write1007(0x0200, 0, step_src::kDepth)};
constexpr Step kSkipRows1007[] = {I2c1007(0x3007, 0x00), I2c1007(0x3005, 0, step_src::kDepth),
                                  I2c1007(0x3044, 0xE0, step_src::kDepth), I2c1007(0x3006, 0x33),
                                  I2c1007(0x3009, 0, kSrcCg1007)};
// The binned mode: the sensor rows, the mode word, then 0x0200 with bit 1 at 8 bits.
constexpr Step kBinRows1007Steps[] = {Body1007(kBodyBinRows1007),
                                      I2c1007(0x3009, 2, kSrcCg1007),
                                      step::When(step_src::kDepth, Cond::kZero, 0, 1),
                                      Write1007(0x0200, 3),
                                      step::When(step_src::kDepth, Cond::kNonZero, 0, 1),
                                      Write1007(0x0200, 1)};
constexpr Step kClear2000_1007[] = {Write1007(0x2000, 0)};

// The bin/skip switch after its mode's rows (the binned mode also settles its conversion
// word around a first exposure): the exposure, a first run of 100 ms, a stream reset, the
// speed, the legacy start, which answers.
constexpr Step kBinSettle1007[] = {Body1007(kBodyExposure1007), step::Wait(25), I2c1007(0x3009, 1, kSrcCg1007),
                                   step::Wait(25)};
constexpr Step kBinSkipTail1007[] = {Body1007(kBodyExposure1007),
                                     Trigger1007(0xFFFF),
                                     step::Wait(100),
                                     Trigger1007(0),
                                     {.kind = StepKind::kStreamReset, .fail = OnFail::kIgnore},
                                     step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
                                     Trigger1007(0xFFFF),
                                     Body1007(kBodySpeed1007),
                                     step::LegacyInit(3)};

// The stop: the frame count off, the fan off, the sensor stopped, 10 ms; nothing answered.
constexpr Step kStop1007[] = {Trigger1007(0), Write1007(0x0C00, 0), I2c1007(0x3003, 1), step::Wait(10)};

// The frame-marker byte is read before the chip id, as the 0x230B window boards read
// their version byte.
FrameRow WithOpen(FrameRow row, const OpenForm* open) {
  row.open = open;
  return row;
}

}  // namespace

const Row1007 kCModel1007{.frame = WithOpen(onboard_isp::CModelFrameRow("CModel1007"), &uncooled_a::kOpenUsb230b)};

// ---- Arithmetic ---------------------------------------------------------------------------

uncooled_a::ShutterTiming Exposure1007(uint32_t time_us, uint32_t line_length, uint8_t mode, bool deep, bool skip,
                                       uint32_t mode0_height, const SensorRow3054& sensor) {
  const double k = deep && (mode == 0 || skip) ? kDeepClock1007
                   : mode == 0                 ? kClock1007
                   : skip                      ? kSkipClock1007
                                               : kBinClock1007;
  const uint32_t base = mode > 1 ? 1100 : FrameBase3054(sensor, mode, mode0_height);
  return uncooled_a::CountBack3054(sensor, uncooled_a::RoundedLines(time_us, k, line_length), base);
}

HwList BlackLevelList1007(int32_t level, bool deep, bool high_conversion) {
  const uint32_t l = uint32_t(level);
  const uint32_t v = deep ? (high_conversion ? l : l / 4) : (high_conversion ? l * 16 : l * 4);
  HwList list;
  return list.Sensor(0x3001, 1).Sensor(0x300A, v & 0xFF).Sensor(0x300B, (v >> 8) & 1).Sensor(0x3001, 0);
}

uint16_t ConversionGainWord1007(int32_t gain, uint8_t mode, bool deep, bool skip) {
  const bool no_cg_bit = (mode == 0 && !deep) || (mode != 0 && skip);
  return uint16_t((gain != 0 ? 0x10 : 0x00) | (no_cg_bit ? 0 : 1));
}

uint32_t LineLength1007(uint16_t level, bool usb3, uint8_t mode, bool deep, bool skip, uint32_t width) {
  if (level > 2) return 600;
  if (mode != 0) {
    constexpr uint16_t kBinned[3] = {360, 270, 180};
    if (!skip) return kBinned[level];
    // By link and path: USB 3 8 bits, USB 3 deep, USB 2 8 bits, USB 2 deep.
    constexpr uint16_t kSkip[4][3] = {{432, 324, 216}, {720, 540, 360}, {1080, 828, 540}, {2160, 1620, 1080}};
    return kSkip[(usb3 ? 0 : 2) + (deep ? 1 : 0)][level];
  }
  if (usb3) {
    constexpr uint16_t kFull[2][3] = {{960, 720, 480}, {800, 600, 400}};
    return kFull[deep ? 1 : 0][level];
  }
  constexpr uint32_t kNum[3] = {18, 27, 9}, kDen[3] = {5, 10, 5};
  const uint32_t g = (width * kNum[level] / kDen[level]) & ~3u;
  return deep ? g : 6 * (g / 6);
}

HwList CameraWindow1007(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t mode) {
  HwList l;
  l.Fpga(0xA200, w).Fpga(0xA400, h);
  if (mode == 0) return l.Fpga(0xA600, 8).Fpga(0xA800, 22);
  return l.Fpga(0xA600, x + 8).Fpga(0xA800, y + 12);
}

RoiRect AlignRoi1007(const RoiRect& rect, uint8_t mode) {
  if (mode != 0) {
    return AlignRegion(rect, {.column_step = 4, .row_step = 2, .snap_only = true}, int32_t(kWidth1007 / 2),
                       int32_t(kHeight1007 / 2));
  }
  return AlignRegion(rect, {.column_step = 4, .row_step = 2, .min_width = 320, .min_height = 120},
                     int32_t(kWidth1007), int32_t(kHeight1007));
}

// ---- Driver -------------------------------------------------------------------------------

CModel1007::CModel1007(const Row1007& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : FrameMarkerModel<CModel1007>(row.frame, model, config, path), m_row(row) {}

CModel1007::~CModel1007() = default;

uint32_t CModel1007::Source(uint8_t src) {
  const uint32_t deep = PlbIsHighDepth() ? 1 : 0, cg = PlbGetCG() != 0 ? 16 : 0;
  switch (src) {
    case step_src::kDepth: return deep;
    case kSrcFan1007: return m_fan_speed != 0 ? 1 : 0;
    case kSrcCg1007: return cg;
    case kSrcCgDepth1007: return cg + deep;
    case kSrcBinned1007: return mode() != 0 && !skip() ? 1 : 0;
    default: return 0;
  }
}

HRESULT CModel1007::Body(const Step& step) {
  switch (step.id) {
    case kBodyStartTable1007:
      return WriteSonyI2CList(this, m_row.sensor.start.data(), uint32_t(m_row.sensor.start.size()));
    case kBodySetup1007: return WriteSonyI2CList(this, kSetup1007, uint32_t(std::size(kSetup1007)));
    case kBodyResolution1007: WriteResolutionTable(); return S_OK;
    case kBodySpeed1007: return SetSpeed(m_speed, true);
    case kBodyExposure1007: return SetExpoTimeInternal(1000);
    case kBodyBinRows1007: return WriteSonyI2CList(this, kBinRows1007, uint32_t(std::size(kBinRows1007)));
    default: return E_NOTIMPL;
  }
}

// ---- Start, stop --------------------------------------------------------------------------

HRESULT CModel1007::InitSensor() { return RunSteps(*this, *this, kStart1007); }

void CModel1007::ShutdownCamera() { (void)RunSteps(*this, *this, kStop1007); }

HRESULT CModel1007::StartSensor() { return S_OK; }

// Mode 1 clears 0x2000 once more after the pause, before its rows (skipping: after the path).
void CModel1007::WriteResolutionTable() {
  (void)RunSteps(*this, *this, kResolutionHead1007);
  if (mode() == 0) {
    (void)RunSteps(*this, *this, kResolution0_1007);
  } else if (skip()) {
    (void)RunSteps(*this, *this, kSkipPath1007);
    (void)RunSteps(*this, *this, kClear2000_1007);
    (void)RunSteps(*this, *this, kSkipRows1007);
  } else {
    (void)RunSteps(*this, *this, kClear2000_1007);
    (void)RunSteps(*this, *this, kBinRows1007Steps);
  }
  if (mode() == 0) {
    (void)WriteWindow(kWidth1007, kHeight1007, 0, 0);
  } else {
    (void)WriteWindow(kWidth1007 / 2, kHeight1007 / 2, 0, 0);
  }
}

// The legacy stop, the mode's rows, then the settling run; the legacy start answers.
HRESULT CModel1007::SetBinSkipMode(int32_t /*mode*/) {
  (void)bLegacyInit(0);
  if (mode() != 0 && skip()) {
    (void)RunSteps(*this, *this, kSkipPath1007);
    (void)RunSteps(*this, *this, kSkipRows1007);
  } else if (mode() != 0) {
    (void)RunSteps(*this, *this, kBinRows1007Steps);
    (void)RunSteps(*this, *this, kBinSettle1007);
  }
  return RunSteps(*this, *this, kBinSkipTail1007);
}

// ---- Window, speed, depth -----------------------------------------------------------------

HRESULT CModel1007::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  if (mode() == 0) {
    (void)SendSensorPairs(SensorWindow3054(w, h, x, y, m_row.sensor));
    m_mode0_w.store(w, std::memory_order_relaxed);
    m_mode0_h.store(h, std::memory_order_relaxed);
  } else {
    m_mode1_w.store(w, std::memory_order_relaxed);
    m_mode1_h.store(h, std::memory_order_relaxed);
  }
  const HwList words = CameraWindow1007(w, h, x, y, mode());
  for (const HwTriple& t : words.triples()) (void)WriteRegister(this, t.reg, t.value);
  return SetSpeed(m_speed, true);
}

HRESULT CModel1007::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = LineLength1007(level, Usb3(), mode(), PlbIsHighDepth(), skip(), mode0_width());
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(l));
}

// The legacy stop and start around the whole start-up again on the new path, then speed
// and gain.
void CModel1007::SetHighBitDepth(bool /*deep*/) {
  (void)bLegacyInit(0);
  (void)bLegacyFini();
  win::SleepMs(20);
  (void)bLegacyInit(3);
  win::SleepMs(20);
  (void)InitSensor();
  (void)SetSpeed(m_speed, true);
  (void)CallExpoProcGain();
  (void)ostrel::StreamReset(*this);
}

// ---- Exposure, gain, conversion gain, black level, fan --------------------------------------

// The shutter pairs' failure answers; then the frame length, its low word answering.
HRESULT CModel1007::SetExpoTimeInternal(uint32_t time) {
  const uncooled_a::ShutterTiming x =
      Exposure1007(time, line_length(), mode(), PlbIsHighDepth(), skip(), mode0_height(), m_row.sensor);
  const HRESULT hr = SendSensorPairs(ShutterList3054(x.shutter, m_row.sensor));
  if (FAILED(hr)) return hr;
  (void)WriteRegister(this, 0x4000, uint16_t(x.frame >> 16));
  return WriteRegister(this, 0x5000, uint16_t(x.frame & 0xFFFF));
}

HRESULT CModel1007::SetExpoGainInternal(uint16_t gain) { return SendSensorPairs(GainList3054(gain, m_row.sensor)); }

// The write's result answers, so a refused switch is not reported as made.
HRESULT CModel1007::SetConversionGain(int32_t gain) {
  return WriteSonyI2C(this, 0x3009, ConversionGainWord1007(gain, mode(), PlbIsHighDepth(), skip()));
}

// The scale follows the sensor's conversion bit as 0x3044 reads it; a refused read counts
// as the bit clear (bReadSonyI2C logs a bad status and keeps the value it got).
HRESULT CModel1007::SetBlackLevel(int32_t level) {
  uint8_t conversion = 0;
  (void)uncooled_a::bReadSonyI2C(this, 0x3044, &conversion);
  return SendSensorPairs(BlackLevelList1007(level, PlbIsHighDepth(), (conversion & 1) != 0));
}

HRESULT CModel1007::SetFanSpeed(int32_t speed) { return uncooled_a::SetFanSpeed0C00(*this, speed); }

// ---- Region -------------------------------------------------------------------------------

RoiRect CModel1007::AlignRoi(const RoiRect& rect) { return AlignRoi1007(rect, mode()); }

// All zero, or a region outside the mode's frame: the whole frame.
void CModel1007::WriteRoiRegisters(const RoiRect& rect) {
  const uint32_t w = mode() == 0 ? kWidth1007 : kWidth1007 / 2, h = mode() == 0 ? kHeight1007 : kHeight1007 / 2;
  const RoiRect r = RegionOrFrame(rect, w, h);
  (void)WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

// ---- Trigger ------------------------------------------------------------------------------

void CModel1007::SetTriggerMode(uint8_t /*previous*/) { (void)RunSteps(*this, *this, uncooled_a::kTriggerModeSwitch); }

// 0x0A00 = 0 first (its failure answered, the count then never written), then the count.
HRESULT CModel1007::SoftwareTrigger(uint16_t count) {
  NoStepHooks none;
  return TriggerFrames(*this, none, kFrames1007, count);
}

}  // namespace ostrel::models::uncooled_b

ostrel::ICam* ostrel::factory::M1007(const char* id, ostrel::Implcfg* config, const ::ModelInfo* model) {
  return ostrel::models::cooled_a::NewCooledCamera<ostrel::models::uncooled_b::CModel1007>(
      ostrel::models::uncooled_b::kCModel1007, id, config, model);
}
