#include "models/uncooled_b/model_1156.h"

#include <algorithm>

#include "models/common/cmodel_isp_bodies.h"
#include "models/frame/gain_codes.h"
#include "models/common/chip_183a.h"
#include "models/uncooled_b/model_11c2.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_b {
namespace {

constexpr uint16_t kFrames1156 = 0x0A00;  // 0 stops, 0xFFFF runs

// Driver sources and bodies of the step lists.
constexpr uint8_t kSrcFan1156 = 1;            // 1 when the pipeline's fan level is not 0
constexpr uint16_t kBodySpeed1156 = 1;        // the pipeline's speed with force
constexpr uint16_t kBodyStillExposure1156 = 2;  // the line length and the scaled exposure
constexpr uint16_t kBodyGain1156 = 3;         // CallExpoProcGain

// Release of the group, black level 0, out of standby, 25 ms.
constexpr ListTriple kRun1156[] = {step::Pair(0x1002, 0x0100), step::Pair(0x1002, 0x0E00), step::Pair(0x1002, 0x0A00),
                                   step::Pair(0x1002, 0x0B00), step::Pair(0x1002, 0x0000), step::Sleep(25)};

constexpr Step Sourced1156(uint16_t reg, uint8_t src, OnFail fail) {
  return {.kind = StepKind::kWrite, .reg = reg, .src = src, .fail = fail};
}

// Standby, 100 ms, the sensor's start-up table, the group hold and the sample path, the
// format rows, the mode rows of the stored index. `table` and `rows` say whether a
// refused table or refused format row ends the list (the start) or only itself (the
// mode switch).
#define OSTREL_HEAD_1156(table, rows)                                                       \
  step::Write(0x1002, 0x0301, OnFail::kIgnore), step::Wait(100), step::Table(StartTable11C2(), table), \
      step::Write(0x1002, 0x0101, OnFail::kIgnore), Sourced1156(0x0200, step_src::kDepth, OnFail::kIgnore), \
      step::Table(kFormatE317, rows), step::When(step_src::kResolution, Cond::kNotEqual, 1, 1),        \
      step::Table(kMode0E317, OnFail::kIgnore), step::When(step_src::kResolution, Cond::kEqual, 1, 1),   \
      step::Table(kMode1E317, OnFail::kIgnore)

// The start: after the mode rows the speed (with the pipeline's exposure), the run list,
// then the stream runs continuously and the fan word answers.
const Step kStart1156[] = {OSTREL_HEAD_1156(OnFail::kReturn, OnFail::kReturn),
                           step::Body(kBodySpeed1156, OnFail::kIgnore),
                           step::Table(kRun1156, OnFail::kReturn),
                           step::Write(kFrames1156, 0, OnFail::kIgnore),
                           step::Write(kFrames1156, 0xFFFF, OnFail::kReturn),
                           Sourced1156(0x0C00, kSrcFan1156, OnFail::kKeep)};

// The readout switch: every list runs whatever the one before answered; into the still
// readout the exposure follows the bin ratio, back out the pipeline's exposure is applied
// through the speed; the stream's restart answers.
const Step kSwitch1156[] = {OSTREL_HEAD_1156(OnFail::kIgnore, OnFail::kIgnore),
                            step::When(step_src::kStillOn, Cond::kNonZero, 0, 1),
                            step::Body(kBodyStillExposure1156, OnFail::kIgnore),
                            step::When(step_src::kStillOn, Cond::kZero, 0, 1),
                            step::Body(kBodySpeed1156, OnFail::kIgnore),
                            step::Body(kBodyGain1156, OnFail::kIgnore),
                            step::Table(kRun1156, OnFail::kIgnore),
                            step::Write(kFrames1156, 0, OnFail::kIgnore),
                            step::Write(kFrames1156, 0xFFFF, OnFail::kKeep)};
#undef OSTREL_HEAD_1156

// The stop: the stream off twice, the fan off, standby, 100 ms; nothing answered.
constexpr Step kStop1156[] = {step::Write(kFrames1156, 0, OnFail::kIgnore), step::Write(kFrames1156, 0, OnFail::kIgnore),
                              step::Write(0x0C00, 0, OnFail::kIgnore), step::Write(0x1002, 0x0301, OnFail::kIgnore),
                              step::Wait(100)};

}  // namespace

const Row1156 kCModel1156{.frame = onboard_isp::CModelFrameRow("CModel1156")};

// ---- Arithmetic ---------------------------------------------------------------------------

// In 64 bits: a long exposure four times over would wrap a 32-bit product.
uint32_t StillExposure1156(uint32_t time_us, uint8_t from, uint8_t to) {
  const uint64_t f = uint64_t(from) + 1, t = uint64_t(to) + 1;
  return uint32_t(std::min<uint64_t>(uint64_t(time_us) * f * f / (t * t), 0xFFFFFFFFu));
}

std::span<const ListTriple> RunRows1156() { return kRun1156; }

// ---- Driver -------------------------------------------------------------------------------

CModel1156::CModel1156(const Row1156& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CModel1156>(row.frame, model, config, path), m_row(row) {}

CModel1156::~CModel1156() = default;

uint32_t CModel1156::Source(uint8_t src) {
  switch (src) {
    case step_src::kDepth: return PlbIsHighDepth() ? 1 : 0;
    case step_src::kStillOn: return m_still_on ? 1 : 0;
    case kSrcFan1156: return m_fan_speed != 0 ? 1 : 0;
    default: return 0;
  }
}

HRESULT CModel1156::Body(const Step& step) {
  switch (step.id) {
    case kBodySpeed1156: return SetSpeed(m_speed, true);
    case kBodyStillExposure1156: {
      // The exposure in force, before the line length of the new readout is set.
      const uint32_t e = PlbGetExpoTime();
      (void)SetSpeedInternal(m_speed, false);
      win::SleepMs(5);
      return SetExpoTimeInternal(StillExposure1156(e, m_still_from, mode()));
    }
    case kBodyGain1156: return CallExpoProcGain();
    default: return E_NOTIMPL;
  }
}

// ---- Start, stop, still -------------------------------------------------------------------

HRESULT CModel1156::InitSensor() { return RunSteps(*this, *this, kStart1156); }

void CModel1156::ShutdownCamera() { (void)RunSteps(*this, *this, kStop1156); }

HRESULT CModel1156::SwitchStill(uint8_t resolution, uint8_t still, uint8_t /*flag*/) {
  m_still_from = mode();
  m_still_on = still != 0;
  m_resolution = resolution;
  m_resolution_link = resolution;
  const HRESULT hr = RunSteps(*this, *this, kSwitch1156);
  m_still_on = false;
  return hr;
}

// ---- Speed, depth, exposure, gain, fan ----------------------------------------------------

// The whole value is kept for the exposure; the FPGA gets half of it in the 2 x 2 mode.
HRESULT CModel1156::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = LineLength11C2(kLinesE317, level, Usb3(), mode(), PlbIsHighDepth());
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(mode() == 1 ? l >> 1 : l));
}

void CModel1156::SetHighBitDepth(bool deep) {
  (void)SetSampleDepth(this, 0, deep ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

HRESULT CModel1156::SetExpoTimeInternal(uint32_t time) {
  return SendPairs(ExposureList11C2(Exposure11C2(time, kClockE317, line_length(), mode())));
}

HRESULT CModel1156::SetExpoGainInternal(uint16_t gain) {
  return WriteRegister(this, 0x1002, uint16_t(0x1400 + GainCodeOf(kThirdDbGain, gain)));
}

HRESULT CModel1156::SetFanSpeed(int32_t speed) { return uncooled_a::SetFanSpeed0C00(*this, speed); }

}  // namespace ostrel::models::uncooled_b
