#include "models/uncooled_b/model_10f6.h"

#include <array>
#include <cstring>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/cooled_a/cooled_factory.h"
#include "models/frame/roi_align.h"
#include "models/onboard_isp/cmodel_isp_bodies.h"
#include "models/uncooled_a/chip_183a.h"
#include "models/uncooled_a/chip_230b.h"
#include "models/uncooled_a/chip_230b_i2c.h"

namespace ostrel::models::uncooled_b {

namespace {

constexpr uint16_t kFrames10F6 = 0x0A00;  // 0 stops, n frames, 0xFFFF runs

// Driver sources and bodies of the step lists.
constexpr uint8_t kSrcFan10F6 = 1;  // 1 when the pipeline's fan level is not 0
constexpr uint16_t kBodyStartTable10F6 = 1;  // the member's start table, the first failure answered
constexpr uint16_t kBodySetup10F6 = 2;       // the rows after it, the first failure answered
constexpr uint16_t kBodyResolution10F6 = 3;  // WriteResolutionTable
constexpr uint16_t kBodySpeed10F6 = 4;       // the pipeline's speed with force
constexpr uint16_t kBodyExposure10F6 = 5;    // the exposure of 1 ms
constexpr uint16_t kBodyWindow10F6 = 6;      // the mode's whole window at (0, 0)

// The sensor's start table: the camera's first eight rows, 0x33B9 as the 39th row (100B
// pauses 5 ms after it) and its last five rows with the closing pause, as the 0x230B
// I2C board sends them; the rows between are placeholder writes of 0 into sensor
// registers 0x3300-0x331D and 0x3340-0x3369, clear of every register the driver writes
// itself. Replace them with the sensor maker's values when a real camera is at hand.
constexpr size_t kFillA10F6 = 30, kFillB10F6 = 42;
template <bool kPauseAfter33B9>
constexpr auto MakeStartTable10F6() {
  std::array<uint16_t, 2 * (87 + (kPauseAfter33B9 ? 1 : 0))> t{};
  size_t n = 0;
  for (const uint16_t w : uncooled_a::kStartHeadUa18) t[n++] = w;
  for (size_t i = 0; i < kFillA10F6; ++i) t[n++] = uint16_t(0x3300 + i), t[n++] = 0;
  t[n++] = 0x33B9, t[n++] = 0x00;
  if (kPauseAfter33B9) t[n++] = 0xFFFF, t[n++] = 5;
  for (size_t i = 0; i < kFillB10F6; ++i) t[n++] = uint16_t(0x3340 + i), t[n++] = 0;
  for (const uint16_t w : uncooled_a::kStartTailUa18) t[n++] = w;
  return t;
}
constexpr auto kStartTable10F6 = MakeStartTable10F6<false>();
constexpr auto kStartTable100B = MakeStartTable10F6<true>();
static_assert(kStartTable10F6[2 * 38] == 0x33B9 && kStartTable10F6[2 * 86] == 0xFFFF &&
              kStartTable100B[2 * 39] == 0xFFFF && kStartTable100B[2 * 87 + 1] == 5);

// After the table: hold, standby off, the readout rows' defaults, black level 0.
constexpr uint16_t kSetup10F6[] = {0x3007, 0x01, 0x3004, 0x00, 0x3059, 0x02, 0x3066, 0x06,
                                   0x301B, 0x1E, 0x3015, 0x00, 0x3016, 0x00, 0x3018, 0x00};

constexpr Step I2c10F6(uint16_t reg, uint16_t value, OnFail fail) {
  return {.kind = StepKind::kSonyI2c, .reg = reg, .value = value, .fail = fail};
}
constexpr Step Trigger10F6(uint16_t count) {
  return {.kind = StepKind::kTrigger, .value = count, .fail = OnFail::kIgnore};
}

// The start: the sensor stopped, its tables, the mode, out of hold and standby, the
// exposure and a first run of 200 ms (none of these answered), then the fan word.
constexpr Step kStart10F6[] = {step::Wait(30),
                               I2c10F6(0x3009, 1, OnFail::kIgnore),
                               step::Wait(100),
                               step::Body(kBodyStartTable10F6, OnFail::kReturn),
                               step::Body(kBodySetup10F6, OnFail::kReturn),
                               step::Body(kBodyResolution10F6, OnFail::kIgnore),
                               step::Body(kBodySpeed10F6, OnFail::kIgnore),
                               I2c10F6(0x3007, 0, OnFail::kIgnore),
                               I2c10F6(0x3000, 0, OnFail::kIgnore),
                               step::Wait(25),
                               step::Body(kBodyExposure10F6, OnFail::kIgnore),
                               Trigger10F6(0xFFFF),
                               step::Wait(200),
                               Trigger10F6(0),
                               step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
                               Trigger10F6(0xFFFF),
                               {.kind = StepKind::kWrite, .reg = 0x0C00, .src = kSrcFan10F6, .fail = OnFail::kKeep}};

// The readout rows; a refused row ends them (kEnd).
constexpr Step kResolution0_10F6[] = {
    {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kEnd},
    step::When(step_src::kDepth, Cond::kNonZero, 0, 2),
    I2c10F6(0x300D, 2, OnFail::kEnd),
    I2c10F6(0x3059, 2, OnFail::kEnd),
    step::When(step_src::kDepth, Cond::kZero, 0, 2),
    I2c10F6(0x300D, 0, OnFail::kEnd),
    I2c10F6(0x3059, 0, OnFail::kEnd),
    I2c10F6(0x300E, 0x00, OnFail::kEnd),
    I2c10F6(0x300F, 0x00, OnFail::kEnd),
    I2c10F6(0x3010, 0x00, OnFail::kEnd),
    I2c10F6(0x3101, 0x30, OnFail::kEnd)};
// The binned mode's sample path also sets bit 1 at 8 bits.
constexpr Step kResolution1_10F6[] = {step::When(step_src::kDepth, Cond::kZero, 0, 1),
                                      step::Write(0x0200, 3, OnFail::kEnd),
                                      step::When(step_src::kDepth, Cond::kNonZero, 0, 1),
                                      step::Write(0x0200, 1, OnFail::kEnd),
                                      I2c10F6(0x300E, 0x23, OnFail::kEnd),
                                      I2c10F6(0x300F, 0x00, OnFail::kEnd),
                                      I2c10F6(0x3010, 0x01, OnFail::kEnd),
                                      I2c10F6(0x300D, 0x05, OnFail::kEnd),
                                      I2c10F6(0x3059, 0x02, OnFail::kEnd),
                                      I2c10F6(0x3101, 0x30, OnFail::kEnd)};

// The stop: the frame count off, the fan off, the sensor stopped, 100 ms; nothing answered.
constexpr Step kStop10F6[] = {Trigger10F6(0), step::Write(0x0C00, 0, OnFail::kIgnore),
                              I2c10F6(0x3009, 1, OnFail::kIgnore), step::Wait(100)};

// 10F6 reads the frame-marker flag before the chip id, as the 0x230B window boards read
// their version byte; 100B's roster form reads it after the match.
FrameRow WithOpen(FrameRow row, const OpenForm* open) {
  row.open = open;
  return row;
}

}  // namespace

const Row10F6 kCModel10F6{.frame = WithOpen(onboard_isp::CModelFrameRow("CModel10F6"), &uncooled_a::kOpenUsb230b),
                          .deep_clock = kClock10F6,
                          .start_table = kStartTable10F6};
const Row10F6 kCModel100B{.frame = onboard_isp::CModelFrameRow("CModel100B"),
                          .deep_clock = kDeepClock100B,
                          .start_table = kStartTable100B};

std::span<const uint16_t> StartTable10F6() { return kStartTable10F6; }
std::span<const uint16_t> StartTable100B() { return kStartTable100B; }
std::span<const Step> ResolutionSteps10F6(uint8_t mode) {
  return mode == 0 ? std::span<const Step>(kResolution0_10F6) : std::span<const Step>(kResolution1_10F6);
}
std::span<const uint16_t> SetupRows10F6() { return kSetup10F6; }

// ---- Arithmetic ---------------------------------------------------------------------------

uncooled_a::ShutterTiming Exposure10F6(uint32_t time_us, uint32_t line_length, uint8_t mode, bool deep,
                                       double deep_clock, uint32_t mode0_height) {
  uint32_t lines = 0;
  if (mode == 0 && !deep) {
    lines = uncooled_a::RoundedLines(time_us, kClock8Bit10F6, 10 * line_length);
  } else {
    lines = uncooled_a::RoundedLines(time_us, mode == 0 ? deep_clock : kClock10F6, line_length);
  }
  const uint32_t base = mode == 0 ? mode0_height + 100 : mode == 1 ? 2200 : 2145;
  return uncooled_a::CountBackLines(lines, base, 8, 7);
}

HwList BlackLevelList10F6(int32_t level, uint8_t mode, bool deep) {
  const uint32_t l = uint32_t(level);
  const uint32_t v = mode == 0 ? (deep ? l : l * 4) : (deep ? l / 4 : l * 16);
  HwList list;
  return list.Sensor(0x3007, 1).Sensor(0x3015, v & 0xFF).Sensor(0x3016, (v >> 8) & 0x0F).Sensor(0x3007, 0);
}

uint32_t LineLength10F6(uint16_t level, bool usb3, uint8_t mode, bool deep, uint32_t width) {
  if (level > 2) return 3750;
  if (usb3) {
    constexpr uint16_t kUsb3[3][3] = {{784, 1120, 800}, {588, 840, 600}, {392, 560, 400}};
    return kUsb3[level][mode != 0 ? 2 : deep ? 1 : 0];
  }
  if (mode != 0) {
    constexpr uint16_t kBinned[3] = {1600, 1200, 800};
    return uint32_t(kBinned[level]) * (deep ? 2 : 1);
  }
  if (deep) {
    switch (level) {
      case 0: return width * 4;
      case 1: return uint32_t(double(width) * 2 * 1.5) & ~3u;
      default: return (width / 2) * 4;
    }
  }
  // Taken to 16 bits, then down to a multiple of 28.
  constexpr double kFactor[3] = {2, 1.5, 1};
  const uint16_t l = uint16_t(uint32_t(double(width) * 1.4 * kFactor[level]));
  return l - l % 28;
}

HwList SensorWindow10F6(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  l.Sensor(0x31A5, 1).Sensor(0x31A4, 1);
  l.Sensor(0x319C, x & 0xFF).Sensor(0x319D, x >> 8).Sensor(0x31A0, y & 0xFF).Sensor(0x31A1, y >> 8);
  return l.Sensor(0x319E, (w + 16) & 0xFF).Sensor(0x319F, (w + 16) >> 8).Sensor(0x31A2, (h + 16) & 0xFF)
      .Sensor(0x31A3, (h + 16) >> 8);
}

HwList CameraWindow10F6(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t mode) {
  HwList l;
  l.Fpga(0xA200, w / 10).Fpga(0xA400, h);
  if (mode == 0) return l.Fpga(0xA600, 1).Fpga(0xA800, 22);
  return l.Fpga(0xA600, x / 10 + 1).Fpga(0xA800, y + 16);
}

RoiRect AlignRoi10F6(const RoiRect& rect, uint8_t mode) {
  if (mode != 0) {
    return AlignRegion(rect, {.column_step = 20, .row_step = 2, .snap_only = true}, int32_t(kWidth10F6 / 2),
                       int32_t(kHeight10F6 / 2));
  }
  return AlignRegion(rect, {.column_step = 20, .row_step = 2, .min_width = 360, .min_height = 320},
                     int32_t(kWidth10F6), int32_t(kHeight10F6));
}

// ---- Driver -------------------------------------------------------------------------------

CModel10F6::CModel10F6(const Row10F6& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : FrameMarkerModel<CModel10F6>(row.frame, model, config, path), m_row(row) {}

CModel10F6::~CModel10F6() = default;

uint32_t CModel10F6::Source(uint8_t src) {
  switch (src) {
    case step_src::kDepth: return PlbIsHighDepth() ? 1 : 0;
    case kSrcFan10F6: return m_fan_speed != 0 ? 1 : 0;
    default: return 0;
  }
}

HRESULT CModel10F6::Body(const Step& step) {
  switch (step.id) {
    case kBodyStartTable10F6:
      return WriteSonyI2CList(this, m_row.start_table.data(), uint32_t(m_row.start_table.size()));
    case kBodySetup10F6: return WriteSonyI2CList(this, kSetup10F6, uint32_t(std::size(kSetup10F6)));
    case kBodyResolution10F6: WriteResolutionTable(); return S_OK;
    case kBodySpeed10F6: return SetSpeed(m_speed, true);
    case kBodyExposure10F6: return SetExpoTimeInternal(1000);
    case kBodyWindow10F6:
      return mode() == 0 ? WriteWindow(kWidth10F6, kHeight10F6, 0, 0) : WriteWindow(kWidth10F6 / 2, kHeight10F6 / 2, 0, 0);
    default: return E_NOTIMPL;
  }
}

// ---- Start, stop --------------------------------------------------------------------------

HRESULT CModel10F6::InitSensor() { return RunSteps(*this, *this, kStart10F6); }

void CModel10F6::ShutdownCamera() { (void)RunSteps(*this, *this, kStop10F6); }

HRESULT CModel10F6::StartSensor() { return S_OK; }

void CModel10F6::WriteResolutionTable() {
  (void)RunSteps(*this, *this, ResolutionSteps10F6(mode()));
  const Step window{.kind = StepKind::kBody, .id = kBodyWindow10F6};
  (void)Body(window);
}

// ---- Window, speed, depth -----------------------------------------------------------------

HRESULT CModel10F6::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  if (mode() == 0) {
    (void)SendSensorPairs(SensorWindow10F6(w, h, x, y));
    m_mode0_w.store(w, std::memory_order_relaxed);
    m_mode0_h.store(h, std::memory_order_relaxed);
  } else {
    m_mode1_w.store(w, std::memory_order_relaxed);
    m_mode1_h.store(h, std::memory_order_relaxed);
  }
  const HwList words = CameraWindow10F6(w, h, x, y, mode());
  for (const HwTriple& t : words.triples()) (void)WriteRegister(this, t.reg, t.value);
  return SetSpeed(m_speed, true);
}

HRESULT CModel10F6::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = LineLength10F6(level, Usb3(), mode(), PlbIsHighDepth(), mode0_width());
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(l));
}

// The whole start-up again on the new path, then speed and gain.
void CModel10F6::SetHighBitDepth(bool /*deep*/) {
  (void)InitSensor();
  (void)SetSpeed(m_speed, true);
  (void)CallExpoProcGain();
  (void)ostrel::StreamReset(*this);
}

// ---- Exposure, gain, black level, fan -----------------------------------------------------

// The shutter pairs and the frame length's high word are not looked at; the low word answers.
HRESULT CModel10F6::SetExpoTimeInternal(uint32_t time) {
  const uncooled_a::ShutterTiming x =
      Exposure10F6(time, line_length(), mode(), PlbIsHighDepth(), m_row.deep_clock, mode0_height());
  (void)SendSensorPairs(uncooled_a::ShutterList230bI2c(x.shutter));
  (void)WriteRegister(this, 0x4000, uint16_t(x.frame >> 16));
  return WriteRegister(this, 0x5000, uint16_t(x.frame & 0xFFFF));
}

HRESULT CModel10F6::SetExpoGainInternal(uint16_t gain) { return SendSensorPairs(uncooled_a::GainList230bI2c(gain)); }

HRESULT CModel10F6::SetBlackLevel(int32_t level) {
  return SendSensorPairs(BlackLevelList10F6(level, mode(), PlbIsHighDepth()));
}

HRESULT CModel10F6::SetFanSpeed(int32_t speed) { return uncooled_a::SetFanSpeed0C00(*this, speed); }

// ---- Region -------------------------------------------------------------------------------

RoiRect CModel10F6::AlignRoi(const RoiRect& rect) { return AlignRoi10F6(rect, mode()); }

// All zero, or a region outside the mode's frame: the whole frame.
void CModel10F6::WriteRoiRegisters(const RoiRect& rect) {
  const uint32_t w = mode() == 0 ? kWidth10F6 : kWidth10F6 / 2, h = mode() == 0 ? kHeight10F6 : kHeight10F6 / 2;
  const RoiRect r = RegionOrFrame(rect, w, h);
  (void)WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

// ---- Trigger ------------------------------------------------------------------------------

void CModel10F6::SetTriggerMode(uint8_t /*previous*/) { (void)RunSteps(*this, *this, uncooled_a::kTriggerModeSwitch); }

// 0x0A00 = 0 first (its failure answered, the count then never written), then the count.
HRESULT CModel10F6::SoftwareTrigger(uint16_t count) {
  NoStepHooks none;
  return TriggerFrames(*this, none, kFrames10F6, count);
}

}  // namespace ostrel::models::uncooled_b

#define OSTREL_MODEL_10F6_FACTORY(key, row)                                                   \
  ostrel::ICam* ostrel::factory::key(const char* id, ostrel::Implcfg* config,                 \
                                     const ::ModelInfo* model) {                              \
    return ostrel::models::cooled_a::NewCooledCamera<ostrel::models::uncooled_b::CModel10F6>( \
        ostrel::models::uncooled_b::row, id, config, model);                                  \
  }

OSTREL_MODEL_10F6_FACTORY(M10F6, kCModel10F6)
OSTREL_MODEL_10F6_FACTORY(M100B, kCModel100B)
