/*
 * Turns exposure time, gain, window and readout speed into camera register lists, and sends them
 * from one driver class that serves two models. The models differ through rows of register
 * addresses and flags, which the driver reads by reference, so a row must outlive its driver.
 * SetSpeedInternal stores the timing extension, line_ticks() adds 560 to it, and the exposure
 * methods divide by that sum. Exposure registers computed before a change of speed or window
 * therefore no longer fit and have to be sent again.
 */
#include "models/common/family_2048_variant_2.h"

#include <algorithm>
#include <cmath>

#include "base/sensor/sensor_service.h"
#include "models/common/group_c_frame_rows.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "win/clock.h"

namespace ostrel::models::cooled_d {

namespace {

// Each table runs from speed 0 to speed 3, and a higher speed gives a shorter line. ExtensionOf2
// clamps its index to 3, so a table must keep four entries.
constexpr uint32_t kSpeed2Usb3[] = {1000, 500, 100, 0};
constexpr uint32_t kSpeed2FullDeep[] = {11920, 5680, 3600, 2550};
constexpr uint32_t kSpeed2Full[] = {5680, 2550, 1520, 996};
constexpr uint32_t kSpeed2BinnedDeep[] = {1520, 750, 350, 278};
constexpr uint32_t kSpeed2Binned[] = {1000, 500, 100, 16};

// k of a gain, gains below 100 % as 100 %.
uint32_t GainStep(uint32_t gain_percent) { return (std::max<uint32_t>(gain_percent & 0xFFFF, 100) - 100) / 50; }

}  // namespace

// ---- Arithmetic -----------------------------------------------------------------------

uint32_t ExtensionOf2(uint16_t speed, bool usb3, uint8_t resolution, bool deep) {
  const size_t i = std::min<size_t>(speed, 3);
  if (usb3) return kSpeed2Usb3[i];
  if (resolution == 1) return deep ? kSpeed2BinnedDeep[i] : kSpeed2Binned[i];
  return deep ? kSpeed2FullDeep[i] : kSpeed2Full[i];
}

// For 1000 us at clock 50 over a 1560-tick line and 2048 rows: 50000 ticks, 50000 / 1560 = 32.05,
// so 32 lines; p = 1560 x (2060 - 32) = 3163680 and v = 1560 x 2049 = 3196440.
Exposure2 ExposureOf2(uint32_t time_us, double clock, uint32_t line_ticks, uint16_t window_height) {
  Exposure2 e;
  e.ticks = TicksOf(double(time_us), clock);
  // A line of 0 ticks never comes from the speeds; it counts as one tick.
  const double lines = std::floor(double(time_us) * clock / std::max<uint32_t>(line_ticks, 1) + 0.5);
  // Converting a double beyond the uint32_t range is undefined, so such a count becomes 0 first.
  // The next line lifts it to 1, together with exposures that round down to no line at all.
  e.lines = lines >= 4294967296.0 ? 0 : uint32_t(lines);
  if (e.lines == 0) e.lines = 1;
  const uint32_t frame = uint32_t(window_height) + 12;
  // The subtraction is unsigned and would wrap once the exposure reaches the frame, hence the
  // test. 100000 us over 1560 ticks is 3205 lines, past 2060, so p is a single line, 1560.
  e.p = e.lines < frame ? line_ticks * (frame - e.lines) : line_ticks;
  e.v = uint64_t(line_ticks) * (uint64_t(window_height) + 1);
  return e;
}

HwList ExposureList2(const RegisterMap& map, const Exposure2& e, bool earlier) {
  const TickWords t = SplitTicks(e.ticks, TickWidth::k48);
  HwList l;
  l.Fpga(map.expo_hi, e.lines >> 16).Fpga(map.expo_lo, e.lines & 0xFFFF);
  l.Fpga(0xEC05, t.top).Fpga(0xEC06, t.high).Fpga(0xEC10, t.low);
  // Both branches fill the same three registers, so the list keeps its length and order. With p =
  // 3163680 (0x304620) the later model gets 0, 0x30, 0x4620 here and the same p again in the last
  // two pairs.
  if (earlier) {
    const TickWords v = SplitTicks(e.v, TickWidth::k48);
    l.Fpga(0xEC24, v.top).Fpga(0xEC0C, v.high).Fpga(0xEC25, v.low);
  } else {
    l.Fpga(0xEC24, 0).Fpga(0xEC0C, e.p >> 16).Fpga(0xEC25, e.p & 0xFFFF);
  }
  return l.Fpga(0xEC30, e.p >> 16).Fpga(0xEC31, e.p & 0xFFFF);
}

// `regs` is indexed up to 5 without a size test, so it needs at least six entries. The period
// comes in separately because variant 3 computes its own for a step instead of using e.p.
HwList StepExposureList2(uint32_t step, std::span<const uint16_t> regs, uint32_t p, const Exposure2& e) {
  HwList l;
  l.Fpga(0xEC52, step).Fpga(regs[0], p >> 16).Fpga(regs[1], p & 0xFFFF).Fpga(regs[2], e.lines >> 16);
  return l.Fpga(regs[3], e.lines & 0xFFFF).Fpga(regs[4], (e.ticks >> 16) & 0xFFFF).Fpga(regs[5], e.ticks & 0xFFFF);
}

HwList GainList2(uint32_t gain_percent, bool hdr) {
  const uint32_t k = GainStep(gain_percent);
  // These start values are the fields of k = 31 with the last word of k = 40, so any k above 40
  // uses them untouched. For 250 %, k = 3 gives a = 0x30, b = 0 and c = 0xC000. k = 0 is raised to
  // 1, so 100 % and 150 % send the same words.
  uint16_t a = 0x1F0, b = 7, c = 0xC000, d = 0xA9F1;
  if (k <= 31) {
    const uint32_t n = std::max<uint32_t>(k, 1);
    a = uint16_t(n << 4);
    b = uint16_t(n >> 2);
    c = uint16_t((n & 3) << 14);
    d = 0x89F1;
  } else if (k <= 40) {
    d = uint16_t(0x09F1 + k * 0x400);
  }
  // Only d follows the gain here, and it stays 0x89F1 through k = 32, so HDR gains up to 1749 %
  // send identical words.
  if (hdr) return HwList().Fpga(0x100B, 0xB010).Fpga(0x100A, 0x0004).Fpga(0x1009, 0xC19E).Fpga(0x1007, d);
  return HwList().Fpga(0x100B, uint16_t(a + 0xB000)).Fpga(0x100A, b & 7).Fpga(0x1009, uint16_t(c + 0x019E)).Fpga(0x1007, d);
}

HwList WindowList2(const RegisterMap& map, uint16_t w, uint16_t h, uint16_t x, uint16_t y, bool binned) {
  const uint32_t rows = binned ? 2u * h : h;
  const uint32_t first = binned ? 2u * y : y;
  HwList l;
  l.Fpga(map.win_row, y + 1u).Fpga(map.win_rows, rows).Fpga(map.win_column, x).Fpga(map.win_columns, w);
  return l.Fpga(map.readout_row, first).Fpga(map.readout_rows, rows + 12);
}

HRESULT WriteStepGain2(CUsb& usb, uint32_t step, uint32_t gain_percent) {
  const StepGain2 g = StepGainOf2(gain_percent);
  HRESULT hr = WriteRegister(&usb, 0xEC52, uint16_t(step));
  // The gain registers apply to the step just selected; going on after a refused index would write
  // this gain to another step.
  if (FAILED(hr)) return hr;
  (void)WriteRegister(&usb, 0xEC42, g.fine);
  win::SleepMs(1);
  return WriteRegister(&usb, 0xEC43, g.coarse);
}

StepGain2 StepGainOf2(uint32_t gain_percent) {
  // The gain kept to 16 bits, as the gain words take it.
  const SteppedPair p = GainCodeOf(kHalfUnitySteps, gain_percent & 0xFFFF);
  return {uint16_t(p.first + 1), p.second};
}

// ---- Rows ---------------------------------------------------------------------------------

namespace {

// The rows are filled during static initialization, so whatever FrameRowOf reads must be ready by
// then, and the label must be one it knows because the result is dereferenced at once.
Variant2Row Variant2(const char* label, bool earlier) {
  Variant2Row row;
  row.frame = *cooled_c::FrameRowOf(label);
  row.clock = 50.0;
  row.initial_extension = 16;
  row.min_width = 128;
  row.min_height = 16;
  row.earlier = earlier;
  if (!earlier) {
    CoolOnMap2(row);
    row.caps = 0x30004023;
    row.extension_register = 0x1F0B;
    row.training_ack = 0x1001;
    row.training_restarts = true;
    row.denoise_at_start = 8;
    row.sequencer = {0xEC47, 0xEC48, 0xEC40, 0xEC41, 0xEC44, 0xEC46, 0xEC42, 0xEC43};
  } else {
    CoolOnEarlierMap1(row);
    row.caps = 0x3000002B;
    row.extension_register = 0x8800;
    row.training_ack = 0x1041;
    row.training_restarts = false;
    row.denoise_at_start = 0;
    // 0xEC40 and 0xEC42 change roles between the models: here they are fine gain and lines low, on
    // the later model lines high and fine gain. Using the wrong row would write a gain over an
    // exposure.
    row.sequencer = {0xEC38, 0xEC39, 0xEC41, 0xEC42, 0xEC45, 0xEC46, 0xEC40, 0xEC43};
  }
  return row;
}

}  // namespace

const Variant2Row kD02 = Variant2("CCooledD02", false);
const Variant2Row kD09 = Variant2("CCooledD09", true);

// ---- Driver ------------------------------------------------------------------------------

CCooledD02::CCooledD02(const Variant2Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : Family2048Model(row, model, config, path), m_v2(row) {}

CCooledD02::~CCooledD02() = default;

uint32_t CCooledD02::GetCaps() { return FamilyCapsOf(m_v2.caps); }

HRESULT CCooledD02::InitSensor() {
  HRESULT hr = WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  if (FAILED(hr)) return hr;
  const TrainingPlan plan{.ack = m_v2.training_ack, .restart = m_v2.training_restarts};
  // An untrained link ends the start here, before the window and the final 0xEE00 write. Of the
  // writes that follow, only that last one has its result reported.
  if (FAILED(hr = TrainAdcLink(*this, map(), plan))) return hr;
  (void)ApplyWindow(uint16_t(ResolutionWidth()), uint16_t(ResolutionHeight()), 0, 0);
  (void)WriteRegister(this, map().resolution, Index());
  (void)WriteRegister(this, map().mode, 0);
  (void)WriteRegister(this, map().denoise_control, m_v2.denoise_at_start);
  (void)WriteRegister(this, map().conversion_gain, PlbGetCG());
  (void)bSendInitCmd(Port(), nullptr);
  return WriteRegister(this, 0xEE00, 1);
}

// The window, its first row counted from 1.
HRESULT CCooledD02::ApplyWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
  return ProgramWindow(w, h, WindowList2(map(), w, h, x, y, Index() == 1));
}

HRESULT CCooledD02::SetSpeedInternal(uint16_t level, bool /*force*/) {
  (void)ConfigDdr(window_width(), window_height());
  const uint32_t e = ExtensionOf2(level, Usb3(), Index(), PlbIsHighDepth());
  // The extension is stored before it is written, so later exposures count with the new line even
  // if the write fails. The largest value, 11920, fits the 16-bit register.
  StoreExtension(e);
  return WriteRegister(this, m_v2.extension_register, uint16_t(e));
}

HRESULT CCooledD02::StartSensor() {
  if (Trigger()) {
    const HRESULT hr = ArmTrigger();
    if (FAILED(hr)) return hr;
    (void)WriteRegister(this, kMixedTrigger, m_mixed_trigger.load() != 0 ? 1 : 0);
    win::SleepMs(50);
  }
  return DdrFlush();
}

// The new mode is stored; nothing the switch writes is reported. The trigger modes end
// on the 100 us exposure until the pipeline pushes its own again.
void CCooledD02::SetTriggerMode(uint8_t /*previous*/) { SwitchTriggerMode(true, false); }

HRESULT CCooledD02::AfterCount(uint16_t count) { return FramesThenExposure(count); }

HRESULT CCooledD02::SetExpoTimeInternal(uint32_t time) {
  const Exposure2 e = ExposureOf2(time, m_clock_factor, line_ticks(), window_height());
  return SendBulkPairs(ExposureList2(map(), e, m_v2.earlier));
}

HRESULT CCooledD02::SetExpoGainInternal(uint16_t gain) { return SendBulkPairs(GainList2(gain, PlbGetCG() == 2)); }

HRESULT CCooledD02::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  const Exposure2 e = ExposureOf2(time, m_clock_factor, line_ticks(), window_height());
  return SendBulkPairs(StepExposureList2(step, m_v2.sequencer, e.p, e));
}

HRESULT CCooledD02::SetSequencerGain(uint32_t step, uint32_t gain) {
  const StepGain2 g = StepGainOf2(gain);
  const auto& r = m_v2.sequencer;
  // The 0xFFFF entry sits where WriteStepGain2 sleeps 1 ms; the driver test sees just three
  // register writes from this list, none of them to 0xFFFF.
  if (m_v2.earlier) return SendPairs(HwList().Fpga(0xEC52, step).Fpga(r[6], g.fine).Fpga(0xFFFF, 1).Fpga(r[7], g.coarse));
  return WriteStepGain2(*this, step, gain);
}

}  // namespace ostrel::models::cooled_d
