/*
 * Computes exposure, speed and window settings for a 2048-row sensor as plain numbers, turns them
 * into ordered register lists, and sends those from the driver methods. The calls share the stored
 * window, the timing extension and the clock factor: a window change stores the size, the speed
 * step derives the extension, and the exposure then reads it. That order matters, since an
 * exposure pushed earlier would be computed from the old frame length. One class serves two
 * models, and a constant row selects their differences.
 */
#include "models/common/family_2048_variant_1.h"

#include <algorithm>

#include "base/log/trace_log.h"
#include "base/sensor/sensor_service.h"
#include "models/common/cm2804_driver.h"
#include "models/common/group_c_frame_rows.h"
#include "models/frame/frame_math.h"
#include "win/clock.h"

namespace ostrel::models::cooled_d {

namespace {

constexpr uint32_t kRows = 2048;

// Lines added by each speed: with USB 3, else by resolution.
constexpr uint32_t kExtensionUsb3[] = {5000, 2000, 1000, 0};
constexpr uint32_t kExtensionFull[] = {30000, 21350, 13550, 9651};
constexpr uint32_t kExtensionBinned[] = {3500, 2500, 1551, 877};

}  // namespace

// ---- Arithmetic -----------------------------------------------------------------------

uint32_t ExtensionOf1(uint16_t speed, bool usb3, uint8_t resolution, bool deep) {
  // Speeds past the end of the table use its last entry, so 9 acts as 3 and gives 877 lines when
  // binned without USB 3.
  const size_t i = std::min<size_t>(speed, 3);
  if (usb3) return kExtensionUsb3[i];
  const uint32_t e = resolution == 1 ? kExtensionBinned[i] : kExtensionFull[i];
  return deep ? 2 * e : e;
}

Exposure1 ExposureOf1(uint32_t time_us, double clock, uint32_t extension, uint16_t version, bool earlier) {
  Exposure1 e;
  e.ticks = TicksOf(double(time_us), clock);
  // The rounding counts 50 ticks a microsecond whatever the clock.
  const uint64_t lines = (uint64_t(time_us) * 50 + kLine1 / 2) / kLine1;
  const uint64_t frame = uint64_t(extension) + kRows;
  // An exposure shorter than the rows keeps the whole extension. The rest is taken before the line
  // count is raised to 1, so 3 us rounds to 0 lines and gives a rest of 2048 with 1 line, while 10
  // us gives 2047 with 1.
  if (lines < kRows) {
    e.frame_extension = extension;
    e.rest = uint32_t(kRows - lines);
    e.lines = uint32_t(std::max<uint64_t>(lines, 1));
  } else {
    // From 2048 lines on, the exposure uses up the extension. With an extension of 5000 the frame
    // is 7048 lines: 21872 us is 2048 lines and leaves 5000; 75300 us is 7051 lines and leaves 0
    // instead of wrapping.
    e.lines = uint32_t(lines);
    e.rest = lines < frame ? uint32_t(frame - lines) : 0;
    e.frame_extension = e.rest;
  }
  // The models differ in P only for short exposures, as the long branch makes both operands equal.
  // At 10 us with extension 5000 the earlier model gets 5001 x 534, the later one 2048 x 534.
  e.p = ((earlier ? e.frame_extension : e.rest) + 1) * kLine1;
  e.q = earlier || version < 0x0408 ? uint32_t(frame * kLine1) : e.p;
  return e;
}

HwList LinesList1(const Exposure1& e) {
  return HwList().Fpga(0x7800, e.frame_extension).Fpga(0x7C00, e.lines >> 16).Fpga(0x7600, e.lines & 0xFFFF);
}

HwList TimesList1(const Exposure1& e, bool old_fpga) {
  // Two words carry the ticks modulo 2^32, so 100 s at 50 MHz, 5000000000 ticks, goes out as
  // 705032704. 0xEC24 and 0xEC25 stay untouched because SetSpeedInternal puts the frame timing
  // there on these builds.
  if (old_fpga) return HwList().Fpga(0xEC05, (e.ticks >> 16) & 0xFFFF).Fpga(0xEC06, e.ticks & 0xFFFF);
  const TickWords t = SplitTicks(e.ticks, TickWidth::k48);
  HwList l;
  l.Fpga(0xEC05, t.top).Fpga(0xEC06, t.high).Fpga(0xEC10, t.low);
  l.Fpga(0xEC24, 0).Fpga(0xEC0C, e.q >> 16).Fpga(0xEC25, e.q & 0xFFFF);
  return l.Fpga(0xEC30, e.p >> 16).Fpga(0xEC31, e.p & 0xFFFF);
}

HwList ExposureList1(const Exposure1& e) {
  HwList l = LinesList1(e);
  return l.Append(TimesList1(e, false).triples());
}

HwList StepExposureList1(uint32_t step, const Exposure1& e, bool old_fpga) {
  if (old_fpga) return HwList().Fpga(0xEC52, step).Fpga(0xEC41, e.lines >> 16).Fpga(0xEC42, e.lines & 0xFFFF);
  // P counts the extension for both models here, so for a short exposure on the later model it
  // differs from e.p.
  const uint32_t p = (e.frame_extension + 1) * kLine1;
  HwList l;
  l.Fpga(0xEC52, step).Fpga(0xEC38, p >> 16).Fpga(0xEC39, p & 0xFFFF);
  l.Fpga(0xEC41, e.lines >> 16).Fpga(0xEC42, e.lines & 0xFFFF);
  return l.Fpga(0xEC45, (e.ticks >> 16) & 0xFFFF).Fpga(0xEC46, e.ticks & 0xFFFF);
}

uint32_t OldFrameTiming1(uint16_t window_height, double clock) {
  // A zero or negative clock gives 0 without dividing. The product fits 32 bits even at height
  // 65535; height 2048 at clock 50 gives 2049 x 560 = 1147440.
  if (clock <= 0) return 0;
  return uint32_t((uint32_t(window_height) + 1) * 28000u / clock);
}

HwList WindowList1(uint16_t w, uint16_t h, uint16_t x, uint16_t y, bool binned) {
  // Binned, h 32 and y 8 give 64 rows from row 16, and 76 in 0x6200; 0xA800 still takes the
  // unscaled 8.
  const uint32_t rows = binned ? 2u * h : h;
  const uint32_t first = binned ? 2u * y : y;
  HwList l;
  l.Fpga(0xA800, y).Fpga(0xA400, rows).Fpga(0xA600, x).Fpga(0xA200, w);
  return l.Fpga(0x8000, first).Fpga(0x6200, rows + 12);
}

// ---- Driver ------------------------------------------------------------------------------

namespace {

// Map 1's first cooler generation: the switch (0x4600, 0x4700 on FPGA builds below
// 0x0400), its three start-up registers, the target, the fan pre-register, the heater
// (0x2400, below 0x0400 0x2500) with its level 0x9A00, the thermometer 0x9800.
constexpr FirstGenerationCooler Map1Cooler(uint16_t tec, uint16_t heater) {
  return {.tec = tec, .target = 0x9200, .fan = 0xB100, .heater_enable = heater, .heater_level = 0x9A00,
          .temperature = 0x9800, .heater_level4 = 0, .stage = 0x8C00, .cooler_start = 0x9600,
          .cooler_stop = 0x8E00, .priming_fails = true};
}
constexpr FirstGenerationCooler kCoolerBefore0400 = Map1Cooler(0x4700, 0x2500);

FamilyRow Variant1Family(const char* label, bool earlier) {
  return {.frame = *cooled_c::FrameRowOf(label),
          .map = &kMap1,
          .clock = 50.0,
          .cooler = Map1Cooler(0x4600, 0x2400),
          .fan_speed = 0x2B00,
          .tec_voltage = 0x8300,
          .initial_extension = 16,
          .cooler_before_0400 = earlier ? &kCoolerBefore0400 : nullptr,
          .ring_host_pairs = earlier};
}

Variant1Row Variant1(const char* label, bool earlier, uint16_t adc_104a, uint16_t adc_1049) {
  Variant1Row row;
  static_cast<FamilyRow&>(row) = Variant1Family(label, earlier);
  row.adc_104a = adc_104a;
  row.adc_1049 = adc_1049;
  row.earlier = earlier;
  return row;
}

}  // namespace

const Variant1Row kD01 = Variant1("CCooledD01", false, 0xA0F5, 0x807C);
const Variant1Row kD08 = Variant1("CCooledD08", true, 0xA0F3, 0x5A7C);

// The driver keeps a reference to the row, so the row must outlive it; kD01 and kD08 do, being
// namespace-scope constants.
CCooledD01::CCooledD01(const Variant1Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : Family2048Model(row, model, config, path), m_v1(row) {}

CCooledD01::~CCooledD01() = default;

uint32_t CCooledD01::GetCaps() { return FamilyCapsOf(kCaps | (version() >= 0x0500 ? 0x8u : 0u)); }

// ---- Start ------------------------------------------------------------------------------

HRESULT CCooledD01::InitSensor() {
  HRESULT hr = WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  if (FAILED(hr)) return hr;
  (void)WriteRegister(this, 0x104F, 0x7CC7);
  (void)WriteRegister(this, 0x104A, m_v1.adc_104a);
  (void)WriteRegister(this, 0x1049, m_v1.adc_1049);
  // The ADC values are written before training, and a failed training ends the start before any
  // window or mode register is touched.
  if (FAILED(hr = TrainAdcLink(*this, map()))) return hr;
  (void)ApplyWindow(uint16_t(ResolutionWidth()), uint16_t(ResolutionHeight()), 0, 0);
  (void)WriteRegister(this, map().resolution, Index());
  (void)WriteRegister(this, map().mode, 0);
  (void)WriteRegister(this, map().conversion_gain, PlbGetCG());
  (void)WriteRegister(this, map().denoise_control, 8);
  (void)bSendInitCmd(Port(), nullptr);
  return WriteRegister(this, 0xEE00, 1);
}

// The window, then the speed again (its ring), the timing applied and the exposure and
// gain pushed again; the flush's result is answered.
HRESULT CCooledD01::ApplyWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
  // The size is stored first because SetSpeedInternal sizes the ring, and on old builds the frame
  // timing, from the stored window.
  StoreWindow(w, h);
  (void)SendBulkPairs(WindowList1(w, h, x, y, Index() == 1));
  (void)SetSpeed(m_speed, true);
  win::SleepMs(100);
  (void)WriteRegister(this, map().apply, 1);
  (void)CallExpoProcBoth();
  return OldFpga() ? S_OK : DdrFlush();
}

// Older FPGA builds keep no ring of their own and take the frame timing from the window.
HRESULT CCooledD01::SetSpeedInternal(uint16_t level, bool /*force*/) {
  (void)ConfigDdr(window_width(), window_height(), !OldFpga());
  // The extension is only stored here; it reaches the camera with the next exposure push, which
  // ApplyWindow makes after setting the speed.
  StoreExtension(ExtensionOf1(level, Usb3(), Index(), PlbIsHighDepth()));
  if (!OldFpga()) return S_OK;
  const uint32_t x = OldFrameTiming1(window_height(), m_clock_factor);
  (void)WriteRegister(this, 0xEC24, uint16_t(x >> 16));
  return WriteRegister(this, 0xEC25, uint16_t(x & 0xFFFF));
}

HRESULT CCooledD01::StartSensor() {
  if (!Trigger()) return OldFpga() ? S_OK : DdrFlush();
  const HRESULT hr = ArmTrigger();
  if (FAILED(hr)) return hr;
  win::SleepMs(5);
  (void)CallExpoProcBoth();
  return DdrFlush();
}

// The new mode is stored; nothing the switch writes is reported.
void CCooledD01::SetTriggerMode(uint8_t /*previous*/) { SwitchTriggerMode(false, true); }

HRESULT CCooledD01::AfterCount(uint16_t count) {
  if (OldFpga()) return CallExpoProcTime();
  return Trigger() ? WriteRegister(this, map().frames, count) : S_OK;
}

HRESULT CCooledD01::SetRealtime(uint8_t mode) {
  if (!OldFpga()) return Family2048Model::SetRealtime(mode);
  // The mode is stored before the write, so it is kept even if the write fails.
  m_realtime = mode;
  return WriteRegister(this, 0xB000, mode);
}

// ---- Exposure and gain ------------------------------------------------------------------

HRESULT CCooledD01::SetExpoTimeInternal(uint32_t time) {
  const Exposure1 e = ExposureOf1(time, m_clock_factor, extension(), version(), m_v1.earlier);
  if (!m_v1.earlier) return SendBulkPairs(ExposureList1(e));
  // The earlier model sends lines and ticks as two transfers; if the first fails, the ticks are
  // not sent.
  const HRESULT hr = SendBulkPairs(LinesList1(e));
  if (FAILED(hr)) return hr;
  return SendBulkPairs(TimesList1(e, OldFpga()));
}

HRESULT CCooledD01::SetExpoGainInternal(uint16_t gain) {
  // The list depends on the conversion gain, so a change to or from 2 needs the gain pushed again.
  return SendBulkPairs(group2::Cm2804GainList(gain, PlbGetCG() == 2));
}

HRESULT CCooledD01::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return SendBulkPairs(
      StepExposureList1(step, ExposureOf1(time, m_clock_factor, extension(), version(), m_v1.earlier), OldFpga()));
}

HRESULT CCooledD01::SetSequencerGain(uint32_t step, uint32_t gain) {
  return SendBulkPairs(HwList().Fpga(0xEC52, step).Fpga(0xEC40, group2::GainToCode64(gain) + 1u));
}

}  // namespace ostrel::models::cooled_d
