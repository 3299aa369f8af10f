/*
 * Computes register values for another sensor variant of the family and drives its two models,
 * again from one class over two rows. The exposure path splits by model: the earlier one reuses
 * ExposureOf2, the later one has its own arithmetic with a start offset and a doubled period, and
 * both go out through ExposureList2. Speed changes store the extension that exposure and sequencer
 * periods are computed from. Trigger modes fire one short priming frame, which overwrites the
 * exposure and the count per trigger, so the order of steps in StartSensor and SetTriggerMode
 * matters.
 */
#include "models/common/family_2048_variant_3.h"

#include <algorithm>
#include <cmath>

#include "base/sensor/sensor_service.h"
#include "models/common/cm2804_driver.h"
#include "models/common/group_c_frame_rows.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "win/clock.h"

namespace ostrel::models::cooled_d {

namespace {

// As the speed goes from 0 to 3 the extension shrinks in every table. The index is clamped to 3,
// so each table needs its four entries.
constexpr uint32_t kSpeed3Usb3[] = {1040, 518, 260, 30};
constexpr uint32_t kSpeed3FullDeep[] = {22716, 11100, 7228, 5290};
constexpr uint32_t kSpeed3Full[] = {11100, 5290, 3354, 2386};
constexpr uint32_t kSpeed3BinnedDeep[] = {3354, 2386, 1418, 934};
constexpr uint32_t kSpeed3Binned[] = {1032, 644, 412, 208};

// The later model starts counting an exposure 237 ticks in.
constexpr double kExposureOffsetTicks = 237.0;

// Lines of a rounded count: negative and 2^32 or more as 0, and at least 1.
uint32_t LinesOf(double rounded) {
  const double lines = std::floor(rounded);
  // The negated comparison also catches NaN, and the upper bound is tested before the cast because
  // converting an out-of-range double is undefined. At clock 25, 1 us gives 25 - 237 = -212 ticks,
  // which ends as one line.
  if (!(lines >= 1) || lines >= 4294967296.0) return 1;
  return uint32_t(lines);
}

}  // namespace

// ---- Arithmetic -----------------------------------------------------------------------

uint32_t ExtensionOf3(uint16_t speed, bool usb3, uint8_t resolution, bool deep) {
  const size_t i = std::min<size_t>(speed, 3);
  if (usb3) return kSpeed3Usb3[i];
  if (resolution == 1) return deep ? kSpeed3BinnedDeep[i] : kSpeed3Binned[i];
  return deep ? kSpeed3FullDeep[i] : kSpeed3Full[i];
}

// For 1000 us at clock 25 over a 1558-tick line and 2048 rows: (25000 - 237) / 1558 + 0.5 = 16.4,
// so 16 lines, and p = 2 x 1558 x (2120 - 16) = 6556064. `ticks` keeps the full 25000 without the
// offset. `v` stays 0, since ExposureList2 reads it only for the earlier model.
Exposure2 ExposureOf3(uint32_t time_us, double clock, uint32_t line_ticks, uint16_t window_height) {
  Exposure2 e;
  e.ticks = TicksOf(double(time_us), clock);
  // A line of 0 ticks never comes from the speeds; it counts as one tick.
  const double line = double(std::max<uint32_t>(line_ticks, 1));
  e.lines = LinesOf((double(time_us) * clock - kExposureOffsetTicks) / line + 0.5);
  const uint32_t h = window_height;
  // The two branches meet: at h + 11 lines the factor is 72 - 11 = 61, the value kept for every
  // longer exposure. The test also keeps the unsigned subtraction from wrapping.
  e.p = e.lines < h + 12 ? 2 * line_ticks * (h + 72 - e.lines) : 2 * line_ticks * 61;
  return e;
}

// A sequencer step counts with its own line base and an undoubled period, so Exposure2::p cannot
// stand in for this value.
uint32_t StepPeriodOf3(uint32_t extension, uint32_t lines, uint16_t window_height) {
  const uint32_t line = extension + kStepLineBase3;
  const uint32_t frame = uint32_t(window_height) + 12;
  return lines < frame ? line * (frame - lines) : line;
}

// The codes are not in order of gain everywhere: the second table adds code 4 for the lowest
// gains, ahead of code 1. At 100 % the first table gives 1 and the second 4; at 300 % both give 2,
// and gains past the last range give 7.
constexpr GainRange kSteps3[] = {{.last = 248, .code = 1}, {.last = 367, .code = 2}, {.last = 369, .code = 3},
                                 {.last = 494, .code = 5}, {.last = 724, .code = 6}};
constexpr GainRange kStepsC3[] = {{.last = 128, .code = 4}, {.last = 248, .code = 1}, {.last = 367, .code = 2},
                                  {.last = 369, .code = 3}, {.last = 494, .code = 5}, {.last = 724, .code = 6}};

uint8_t GainToStep(uint16_t gain_percent) { return uint8_t(GainCodeOf(RangeGain{.ranges = kSteps3, .top = 7}, gain_percent)); }

uint8_t GainToStepC(uint16_t gain_percent) {
  return uint8_t(GainCodeOf(RangeGain{.ranges = kStepsC3, .top = 7}, gain_percent));
}

HwList GainList3(uint16_t gain_percent, bool hdr) {
  if (hdr) return HwList().Fpga(0x100C, 0x8A61).Fpga(0x100D, 0x2647);
  const uint8_t s = GainToStepC(gain_percent);
  // The code's lowest bit sets the top bit of 0x100C, and the code is spread over 0x100D as 4s + s
  // / 2. For 300 %, s = 2 gives 0x0A61 and 0x2640 + 8 + 1 = 0x2649.
  return HwList().Fpga(0x100C, (s & 1) != 0 ? 0x8A61 : 0x0A61).Fpga(0x100D, 0x2640 + 4u * s + s / 2u);
}

HwList GainList3Earlier(uint16_t gain_percent, bool low_cg) {
  const uint8_t s = GainToStep(gain_percent);
  // The conversion gain moves only the base. At 600 %, s = 6 adds 24 + 3, giving 0x201B, or 0x24DB
  // with the low conversion gain.
  const uint32_t base = low_cg ? 0x24C0 : 0x2000;
  return HwList().Fpga(0x100C, (s & 1) != 0 ? 0xAA69 : 0x2A69).Fpga(0x100D, base + 4u * s + s / 2u);
}

HwList WindowList3(uint16_t w, uint16_t h, uint16_t x, uint16_t y, bool binned, bool earlier) {
  HwList l;
  if (earlier) {
    l.Fpga(0xA800, y).Fpga(0xA400, binned ? 2u * h : h).Fpga(0xA600, x).Fpga(0xA200, w);
    // 0x6200 takes half the sensor rows plus 7. 2048 full rows and 1024 binned ones both give
    // 1031, because binning reads twice the rows.
    return l.Fpga(0x8000, binned ? 2u * y + 4 : y + 4u).Fpga(0x6200, binned ? h + 7u : h / 2u + 7);
  }
  const uint32_t rows = binned ? 2u * h : h;
  const uint32_t first = binned ? 2u * y : y;
  l.Fpga(0x0B00, first).Fpga(0x0900, rows).Fpga(0x0A00, x).Fpga(0x0800, w);
  // The readout starts 3 rows past the window's first row and is 13 rows longer, so 2048 rows give
  // 2061.
  return l.Fpga(0x1F08, first + 3).Fpga(0x1F09, rows + 13);
}

// ---- Rows ---------------------------------------------------------------------------------

namespace {

Variant3Row Variant3(const char* label, bool earlier) {
  Variant3Row row;
  row.frame = *cooled_c::FrameRowOf(label);
  row.clock = 25.0;
  row.initial_extension = 0;  // the line counts 518 ticks until the first speed
  row.min_width = 128;
  row.min_height = 16;
  row.free_run_as_list = true;
  row.earlier = earlier;
  if (!earlier) {
    CoolOnMap2(row);
    row.caps = 0x30000023;
    row.extension_register = 0x1F0B;
    row.sequencer = {0xEC47, 0xEC48, 0xEC40, 0xEC41, 0xEC44, 0xEC46, 0xEC42};
    row.priming_us = 50;
  } else {
    CoolOnEarlierMap1(row);
    row.caps = 0x3000002B;
    row.extension_register = 0x8800;
    // The first six addresses must follow the order StepExposureList2 expects, and the seventh is
    // the gain. 0xEC42 is the low lines word here but the gain on the later model, so the lists
    // cannot be exchanged.
    row.sequencer = {0xEC38, 0xEC39, 0xEC41, 0xEC42, 0xEC45, 0xEC46, 0xEC40};
    row.priming_us = 100;
  }
  return row;
}

}  // namespace

const Variant3Row kD03 = Variant3("CCooledD03", false);
const Variant3Row kD10 = Variant3("CCooledD10", true);

// ---- Driver ------------------------------------------------------------------------------

CCooledD03::CCooledD03(const Variant3Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : Family2048Model(row, model, config, path), m_v3(row) {}

CCooledD03::~CCooledD03() = default;

uint32_t CCooledD03::GetCaps() { return FamilyCapsOf(m_v3.caps); }

HRESULT CCooledD03::InitSensor() {
  HRESULT hr = WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  if (FAILED(hr)) return hr;
  const uint8_t cg = PlbGetCG();
  // On the later model a failed sensor write ends the start, while on the earlier one these writes
  // are attempted and their results ignored.
  if (!m_v3.earlier) {
    if (FAILED(hr = WriteRegister(this, 0x1009, 0x2A00))) return hr;
    if (FAILED(hr = WriteRegister(this, 0x100C, 0x0A61))) return hr;
  } else {
    (void)WriteRegister(this, 0x104F, cg != 0 ? 0x0705 : 0x0715);
    (void)WriteRegister(this, 0x1048, cg != 0 ? 0 : 0x2A);
    (void)WriteRegister(this, 0x1049, 0x2A00);
    (void)WriteRegister(this, 0x104C, 0x2A69);
  }
  const TrainingPlan plan{.start_wait_ms = 30, .restart_wait_ms = 10};
  // Nothing about the window is written until the link has trained. Past this point only the last
  // write, 0xEE00, decides the answer.
  if (FAILED(hr = TrainAdcLink(*this, map(), plan))) return hr;
  (void)ResolutionRoutine();
  if (!m_v3.earlier) (void)WriteRegister(this, map().denoise_control, 8);
  (void)WriteRegister(this, map().conversion_gain, cg);
  (void)bSendInitCmd(Port(), nullptr);
  (void)DdrFlush();
  return WriteRegister(this, 0xEE00, 1);
}

HRESULT CCooledD03::ApplyWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
  return ProgramWindow(w, h, WindowList3(w, h, x, y, Index() == 1, m_v3.earlier));
}

HRESULT CCooledD03::SetSpeedInternal(uint16_t level, bool /*force*/) {
  (void)ConfigDdr(window_width(), window_height());
  const uint32_t e = ExtensionOf3(level, Usb3(), Index(), PlbIsHighDepth());
  StoreExtension(e);
  // The register takes the whole line, base included, while StoreExtension keeps the extension
  // alone. Storing the sum would count the base twice in later exposures.
  return WriteRegister(this, m_v3.extension_register, uint16_t(e + kLineBase3));
}

// The gain words depend on the conversion gain, so the gain is pushed again after the switch,
// followed by exposure and gain together. Only the result of that last push is returned. The
// earlier model's two extra registers take the same values as in InitSensor.
HRESULT CCooledD03::SetConversionGain(int32_t gain) {
  const uint8_t value = uint8_t(gain);
  (void)WriteRegister(this, map().conversion_gain, value);
  if (m_v3.earlier) {
    (void)WriteRegister(this, 0x1048, value != 0 ? 0 : 0x2A);
    (void)WriteRegister(this, 0x104F, value != 0 ? 0x0705 : 0x0715);
  }
  (void)CallExpoProcGain();
  return CallExpoProcBoth();
}

// The later model gets the pulse as one bulk transfer. The earlier one gets it write by write,
// stopping at the first failure.
HRESULT CCooledD03::Pulse() {
  if (!m_v3.earlier) return SendBulkPairs(TriggerPulseList());
  const HwList pulse = TriggerPulseList();
  for (const HwTriple& t : pulse.triples()) {
    const HRESULT hr = WriteRegister(this, t.reg, t.value);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// Video mode: the short exposure, the flush, the exposure and gain again. A trigger mode:
// the engine armed on the software source, one short frame fired, the stored source
// again, the mixed trigger, the flush.
HRESULT CCooledD03::StartSensor() {
  HRESULT hr = S_OK;
  if (!Trigger()) {
    (void)SetExpoTimeInternal(100);
    if (FAILED(hr = DdrFlush())) return hr;
    (void)CallExpoProcBoth();
    return S_OK;
  }
  if (FAILED(hr = TriggerEnable(1))) return hr;
  (void)WriteTriggerSource(kSoftwareSource);
  (void)SetExpoTimeInternal(100);
  // The pulse needs the software source selected just before. The next step restores from
  // m_trigger_source, so the temporary switch must leave that field alone.
  if (FAILED(hr = Pulse())) return hr;
  (void)SetTriggerSource(m_trigger_source);
  (void)WriteRegister(this, kMixedTrigger, m_mixed_trigger.load() != 0 ? 1 : 0);
  win::SleepMs(50);
  return DdrFlush();
}

// The short exposure goes out before the pulse so that the frame fired uses it. Afterwards 0xEC03
// holds 1, and the caller has to write the real count back.
void CCooledD03::Prime(bool software_source) {
  (void)SetExpoTimeInternal(m_v3.priming_us);
  if (software_source) (void)WriteTriggerSource(kSoftwareSource);
  HwList l;
  l.Fpga(0xEC03, 1);
  if (!m_v3.earlier) l.Fpga(map().frames, 1);
  (void)SendBulkPairs(l.Append(TriggerPulseList().triples()));
}

// The new mode is stored; nothing the switch writes is reported. The camera's read-back
// of its trigger block decides the priming frame (0xEA00: the engine already on) and the
// frames per trigger restored at the end (0xEA03). A count unread or read as 0 restores
// the driver's stored count (1 when none is stored): 0 would leave the camera giving no
// frames on a trigger.
void CCooledD03::SetTriggerMode(uint8_t /*previous*/) {
  (void)bLegacyInit(0);
  win::SleepMs(10);
  uint16_t primed = 0;
  uint16_t count = 0;
  (void)ReadRegister(this, kPrimedRegister, &primed);
  // The count is read before any priming, because Prime overwrites 0xEC03 with 1. If it reads as 0
  // and m_burst_count is 0 too, 1 is restored.
  if (FAILED(ReadRegister(this, kCountReadBack, &count)) || count == 0) count = std::max<uint16_t>(m_burst_count, 1);
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  if (mode == 0) {
    (void)TriggerEnable(0);
    (void)WriteRegister(this, kMixedTrigger, 0);
    (void)WriteRegister(this, kSequencer, 0);
    // The sequencer is switched off a second time, and the exposure and gain are pushed only if
    // that write succeeds.
    if (SUCCEEDED(WriteRegister(this, kSequencer, 0))) (void)CallExpoProcBoth();
  } else if (mode == 1) {
    EnterTrigger();
    (void)SetTriggerSource(kSoftwareSource);
    if (primed == 0) Prime(false);
  } else if (mode == 2) {
    EnterTrigger();
    (void)WriteRegister(this, kMixedTrigger, m_mixed_trigger.load() != 0 ? 1 : 0);
    // In this mode the source may be an external one, so Prime selects the software source itself
    // and the stored source is set after the frame. Mode 1 is already on the software source and
    // passes false.
    if (primed == 0) Prime(true);
    (void)SetTriggerSource(m_trigger_source);
  }
  (void)DdrFlush();
  win::SleepMs(50);
  (void)WriteRegister(this, 0xEC03, count);
  (void)bLegacyInit(3);
  win::SleepMs(10);
}

// ---- Exposure and gain ------------------------------------------------------------------

Exposure2 CCooledD03::ExposureOf(uint32_t time) const {
  // The earlier model needs ExposureOf2 because its register list sends `v`, which ExposureOf3
  // leaves at 0.
  if (m_v3.earlier) return ExposureOf2(time, m_clock_factor, line_ticks(), window_height());
  return ExposureOf3(time, m_clock_factor, line_ticks(), window_height());
}

HRESULT CCooledD03::SetExpoTimeInternal(uint32_t time) {
  return SendBulkPairs(ExposureList2(map(), ExposureOf(time), m_v3.earlier));
}

HRESULT CCooledD03::SetExpoGainInternal(uint16_t gain) {
  if (m_v3.earlier) return SendBulkPairs(GainList3Earlier(gain, group2::PlbIsLowCG(*this)));
  return SendBulkPairs(GainList3(gain, PlbGetCG() == 2));
}

HRESULT CCooledD03::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  const Exposure2 e = ExposureOf(time);
  // Only the lines and ticks of `e` reach the step's registers; the period is recomputed from the
  // extension for the step's own line.
  return SendBulkPairs(StepExposureList2(step, m_v3.sequencer, StepPeriodOf3(extension(), e.lines, window_height()), e));
}

HRESULT CCooledD03::SetSequencerGain(uint32_t step, uint32_t gain) {
  const HRESULT hr = WriteRegister(this, 0xEC52, uint16_t(step));
  if (FAILED(hr)) return hr;
  const uint16_t g = uint16_t(gain);
  const uint8_t s = m_v3.earlier ? GainToStep(g) : GainToStepC(g);
  // The step register counts codes from 1: 300 % is code 2 and is written as 3. A refused step
  // index has already returned, so the gain cannot land on another step.
  return WriteRegister(this, m_v3.sequencer[6], s + 1u);
}

}  // namespace ostrel::models::cooled_d
