#include "models/uncooled_b/model_12cd.h"

#include "base/usb/vendor_request.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/common/family_a10.h"
#include "models/common/family_a7.h"
#include "models/common/family_a9.h"
#include "models/frame/roi_align.h"
#include "models/frame/step_list.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_b {

namespace {

using cooled_a::A9Board;
using cooled_a::A9Byte;

constexpr uint16_t kFrames12CD = 0x0A00;  // 0 stops, n frames, 0xFFFF runs
constexpr uint16_t kSensorRun12CD = 0x0200;   // sensor run mode: 1 standby, 4 streaming, 6 long

// ---- Readout tables ----
// Table A (55 rows) for the full, square and 2 x 2 readouts, tables B and C (51 rows) for
// the 3 x 3 and 9 x 9 readouts. The camera's own rows head them, the rest of the sensor's
// mode registers follow (A9ModeTable says which) and the low conversion-gain rows close
// them.
constexpr size_t kTableARows = 55;
constexpr size_t kTableBRows = 51;
constexpr A9Byte kHeadA[] = {{0x0201, 0x01}, {0x0234, 0xF9}, {0x023B, 0x10}, {0x023C, 0x03}, {0x0256, 0x00}};
constexpr A9Byte kHeadB[] = {{0x0201, 0x0B}, {0x0234, 0xF3}, {0x023C, 0x00}, {0x0256, 0x05}, {0x0257, 0x01}};
constexpr A9Byte kHeadC[] = {{0x0201, 0x0F}, {0x0234, 0xF3}, {0x023C, 0x00}, {0x0256, 0x05}, {0x0257, 0x01}};
constexpr auto kTableA = cooled_a::A9ModeTable<kTableARows>(kHeadA, 0x84, false);
constexpr auto kTableB = cooled_a::A9ModeTable<kTableBRows>(kHeadB, 0x81, true);
constexpr auto kTableC = cooled_a::A9ModeTable<kTableBRows>(kHeadC, 0x81, true);
static_assert(kTableA[4].reg == 0x0256 && kTableA[kTableARows - 8].reg == 0x03DE &&
              kTableA[kTableARows - 1].reg == 0x050D);
static_assert(kTableC[4].reg == 0x0257 && kTableC[kTableBRows - 8].reg == 0x03DE);
// The mode rows fill the tables exactly, the conversion-gain pair after them.
static_assert(kTableA[kTableARows - 9].reg == 0x04AB && kTableC[kTableBRows - 9].reg == 0x04AB);

}  // namespace

const Row12CD kCModel12CD{.frame = onboard_isp::CModelFrameRow("CModel12CD")};

// ---- Arithmetic ---------------------------------------------------------------------------

Exposure12CD ExposureOf12CD(uint32_t time_us, uint32_t line_length, uint32_t height, uint8_t resolution) {
  const cooled_a::A9Exposure e = cooled_a::A9ExposureOf(A9Board::kFirst, time_us, line_length, height, resolution, 1);
  return {.lines = e.lines, .frame = e.frame, .shutter = e.shutter, .list = e.list};
}

HwList GainList12CD(uint16_t gain_percent) { return cooled_a::A9GainList(A9Board::kFirst, gain_percent); }

uint32_t LineLength12CD(uint16_t level, uint8_t resolution, bool deep, bool usb3) {
  return cooled_a::A9LineLength(A9Board::kFirst, usb3, resolution, deep, level);
}

// The square readout shares the full readout's register value.
uint16_t ReadoutMode12CD(uint8_t resolution) { return resolution <= 1 || resolution > 4 ? 0 : resolution; }

HwList ReadoutTable12CD(uint8_t resolution) {
  if (resolution == 3) return cooled_a::A9SensorList(kTableB);
  if (resolution == 4) return cooled_a::A9SensorList(kTableC);
  return cooled_a::A9SensorList(kTableA);
}

// ---- Driver -------------------------------------------------------------------------------

class CModel12CD::Steps final : public StepHooks {
 public:
  explicit Steps(CModel12CD& d) : d_(d) {}
  uint32_t Source(uint8_t src) override {
    switch (src) {
      case step_src::kDepth: return d_.PlbIsHighDepth() ? 1 : 0;
      case cooled_a::a9_first::kSrcConversionGain: return d_.PlbGetCG() != 0 ? 1 : 0;
      case cooled_a::a9_first::kSrcSmallIndex: return d_.Index() <= 2 ? 1 : 0;
      default: return 0;
    }
  }
  HRESULT Body(const Step& s) override {
    switch (s.id) {
      case cooled_a::a9_first::kBodyStart21: return cooled_a::WriteSensorRowsA9(d_, cooled_a::A9StartList(true));
      case cooled_a::a9_first::kBodyStart9: return cooled_a::WriteSensorRowsA9(d_, cooled_a::A9StartList(false));
      case cooled_a::a9_first::kBodyModeSetup: return d_.WriteResolutionTable();
      case cooled_a::a9_first::kBodyConversionGain: return d_.WriteConversionGainRows(d_.PlbGetCG() != 0);
      case cooled_a::a9_first::kBodyRun: return d_.SoftwareTrigger(0xFFFF);
      default: return E_NOTIMPL;
    }
  }

 private:
  CModel12CD& d_;
};

CModel12CD::CModel12CD(const Row12CD& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CModel12CD>(row.frame, model, config, path) {}

CModel12CD::~CModel12CD() = default;

// The running camera's version word, read at each query.
HRESULT CModel12CD::ReadFpgaVersion(uint16_t* version) { return cooled_a::ReadFpgaVersionNow(*this, version); }

// ---- Start, stop --------------------------------------------------------------------------

// The 21 and 9 sensor rows, the readout, depth and conversion gain, the conversion-gain
// rows of the three large readouts, the sensor streaming, in video mode the stream.
HRESULT CModel12CD::InitSensor() {
  Steps hooks(*this);
  return RunSteps(*this, hooks, cooled_a::A9FirstInitSteps());
}

void CModel12CD::ShutdownCamera() {
  (void)WriteRegister(this, kFrames12CD, 0);
  (void)WriteSensorReg8(this, kSensorRun12CD, 0x01);  // standby
  (void)WriteRegister(this, 0x0C00, 0);            // fan off
}

// In trigger mode one 100 us dummy frame goes through, the caller's exposure and gain
// come back and the frame memory is flushed; in video mode the stream runs.
HRESULT CModel12CD::StartSensor() {
  HRESULT hr = S_OK;
  if (Trigger()) {
    if (FAILED(hr = SendExposure(100))) return hr;
    static constexpr ListTriple kDummyFrame[] = {step::Pair(kFrames12CD, 0), step::Pair(kFrames12CD, 1),
                                                 step::Pair(kFrames12CD, 0)};
    NoStepHooks none;
    if (FAILED(hr = SendHostPairs(*this, none, kDummyFrame))) return hr;
    (void)CallExpoProcBoth();
    win::SleepMs(5);
    if (FAILED(hr = DdrFlush())) return hr;
  } else if (FAILED(hr = WriteRegister(this, kFrames12CD, 0xFFFF))) {
    return hr;
  }
  return WriteRegister(this, 0xEE00, 1);
}

// ---- Readout, window, speed, depth ----------------------------------------------------------

HRESULT CModel12CD::WriteResolutionTable() {
  const uint8_t index = Index();
  (void)WriteRegister(this, 0x2000, ReadoutMode12CD(index));
  (void)cooled_a::WriteSensorRowsA9(*this, ReadoutTable12CD(index));
  const ResolutionEntry& res = Cam::m_model->restab[index];
  return SetWindow(res.width, res.height, 0, 0);
}

HRESULT CModel12CD::SetWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  m_window_w = uint16_t(w), m_window_x = uint16_t(x), m_window_y = uint16_t(y);
  m_frame_height.store(h & 0xFFFF, std::memory_order_relaxed);
  cooled_a::WriteWindowA9First(*this, Index(), w & 0xFFFF, h & 0xFFFF, x & 0xFFFF, y & 0xFFFF, PlbIsHighDepth());
  if (!Trigger()) (void)SoftwareTrigger(0xFFFF);
  return SetSpeed(m_speed, true);
}

// L is kept before the write: the exposure that follows uses it even when the write fails.
HRESULT CModel12CD::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = LineLength12CD(level, Index(), PlbIsHighDepth(), Usb3());
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(l));
}

void CModel12CD::SetHighBitDepth(bool deep) {
  (void)SoftwareTrigger(0);
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetWindow(m_window_w, frame_height(), m_window_x, m_window_y);
  if (!Trigger()) (void)SoftwareTrigger(0xFFFF);
}

// ---- Exposure, gain, black level, conversion gain ---------------------------------------------

HRESULT CModel12CD::SendExposure(uint32_t time) {
  const Exposure12CD e = ExposureOf12CD(time, line_length(), frame_height(), Index());
  return cooled_a::WriteSensorRowsA9(*this, e.list);
}

HRESULT CModel12CD::SetExpoTimeInternal(uint32_t time) { return SendExposure(time); }

HRESULT CModel12CD::SetExpoGainInternal(uint16_t gain) { return cooled_a::WriteSensorRowsA9(*this, GainList12CD(gain)); }

HRESULT CModel12CD::SetBlackLevel(int32_t level) {
  return cooled_a::WriteSensorRowsA9(*this, cooled_a::A9BlackLevelList(uint16_t(level), PlbIsHighDepth()));
}

HRESULT CModel12CD::WriteConversionGainRows(bool high) {
  return cooled_a::WriteSensorRowsA9(*this, cooled_a::A9ConversionGainList(high));
}

// 0x0600 = the value's low byte; the sensor rows only on the three large readouts. The
// answer is 0 whatever the camera took.
HRESULT CModel12CD::SetConversionGain(int32_t gain) {
  (void)WriteRegister(this, 0x0600, uint16_t(gain & 0xFF));
  if (Index() <= 2) (void)WriteConversionGainRows((gain & 0xFF) != 0);
  return S_OK;
}

HRESULT CModel12CD::SetRealtime(uint8_t mode) { return cooled_a::SetRealtime(*this, mode); }

// The level itself, not only on or off.
HRESULT CModel12CD::SetFanSpeed(int32_t speed) { return WriteRegister(this, 0x0C00, uint16_t(speed)); }

HRESULT CModel12CD::GetTemperature(int16_t* temperature) { return uncooled_a::ReadBoardTenths(*this, temperature); }

// ---- Region -------------------------------------------------------------------------------

RoiRect CModel12CD::AlignRoi(const RoiRect& rect) {
  const ResolutionEntry& res = Cam::m_model->restab[Index()];
  return cooled_a::A9AlignRoi(A9Board::kFirst, rect, res.width, res.height);
}

// All zero, or a region outside the readout: the whole readout.
void CModel12CD::WriteRoiRegisters(const RoiRect& rect) {
  const ResolutionEntry& res = Cam::m_model->restab[Index()];
  const RoiRect r = RegionOrFrame(rect, res.width, res.height);
  (void)SetWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

// ---- Trigger, flush -----------------------------------------------------------------------------

HRESULT CModel12CD::DdrFlush() { return cooled_a::DdrFlushA9First(*this); }

HRESULT CModel12CD::SoftwareTrigger(uint16_t count) {
  return cooled_a::TriggerA9First(*this, count, PlbGetExpoTime(), m_long_exposure);
}

void CModel12CD::SetTriggerMode(uint8_t /*previous*/) {
  NoStepHooks none;
  (void)RunSteps(*this, none, uncooled_a::kTriggerModeSwitch);
}

}  // namespace ostrel::models::uncooled_b
