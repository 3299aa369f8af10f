#include "models/cooled_c/sensor_5280.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/usb/vendor_request.h"
#include "models/common/cooled_model.h"
#include "models/common/family_a10.h"
#include "models/common/frame_memory.h"
#include "models/common/group_c_frame_rows.h"
#include "models/common/io_family_timing.h"
#include "models/common/sensor_800.h"
#include "models/cooled_c/sensor_5440.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "win/clock.h"

namespace ostrel::models::cooled_c {

namespace {

constexpr Mode5280 kModes5280[] = {{5280, 3954}, {3952, 3952}, {2640, 1976}, {1760, 1316}, {576, 438}};

// Sensor `reg` (bank << 8 | address) through the window register of its bank.
constexpr HwTriple Bank5280(uint16_t reg, uint8_t data) {
  return {kTargetFpga, uint16_t(0x1000 + (reg >> 8)), uint16_t((reg & 0xFF) << 8 | data)};
}

// ---- Readout-mode tables ----
// The rows the camera documents are verbatim: the first row 2:01 (0x01 for modes 0 to 2,
// 0x0B and 0x0F for the 3 x 3 and 9 x 9 readouts), banks 2, 3, 4 and 5 in that order with
// the low conversion-gain bank-5 rows, the closing 0x0400 = mode. The other values are
// sensor trim not known here: placeholders at registers no operation of the driver
// writes (operating state, drive, shutter, window, gain, conversion gain, start-up rows).
// Replace them with the sensor maker's settings when a real camera is at hand; the
// simulator takes any value.
constexpr uint8_t Trim5280(uint16_t reg) { return uint8_t((reg * 71u + 0x17u) & 0xFF); }

template <size_t N>
constexpr std::array<HwTriple, N> BuildMode5280(uint8_t mode, uint8_t readout, uint16_t bank2_rows) {
  std::array<HwTriple, N> t{};
  size_t i = 0;
  t[i++] = Bank5280(0x0201, readout);
  for (uint16_t k = 0; k < bank2_rows; ++k) t[i++] = Bank5280(uint16_t(0x0220 + k), Trim5280(uint16_t(0x0220 + k)));
  for (uint16_t a = 0x0300; a <= 0x030B; ++a) t[i++] = Bank5280(a, Trim5280(a));
  for (uint16_t a = 0x0400; a <= 0x0407; ++a) t[i++] = Bank5280(a, Trim5280(a));
  for (const uint16_t a : {0x0500, 0x0502, 0x050A, 0x050B, 0x050C, 0x050D}) t[i++] = Bank5280(uint16_t(a), 0x00);
  t[i++] = {kTargetFpga, 0x0400, mode};
  return t;
}
constexpr std::array<std::array<HwTriple, 56>, 3> kModeWide5280 = {
    BuildMode5280<56>(0, 0x01, 28), BuildMode5280<56>(1, 0x01, 28), BuildMode5280<56>(2, 0x01, 28)};
constexpr std::array<std::array<HwTriple, 54>, 2> kModeBinned5280 = {BuildMode5280<54>(3, 0x0B, 26),
                                                                      BuildMode5280<54>(4, 0x0F, 26)};

// The engine switched by the class's own enable; video mode always gives the exposure back.
constexpr TriggerBlock kTrigger5280{.exposure_always = true, .own_enable = true};

constexpr uint32_t kLongExposure5280 = 5000000;  // us: a single frame past this runs the long drive

// The sensor's normal drive: long exposure off, readout 0xA1, running.
HwList NormalDrive5280() {
  return HwList().Fpga(0x1F03, 0).Add(Bank5280(0x0202, 0xA1)).Add(Bank5280(0x0200, 0x04));
}

HwList& Split32(HwList& l, uint16_t high, uint16_t low, uint32_t v) { return l.Fpga(high, v >> 16).Fpga(low, v & 0xFFFF); }

}  // namespace

Mode5280 ModeOf5280(uint8_t mode) { return kModes5280[std::min<uint8_t>(mode, 4)]; }

uint32_t MinFrame5280(uint8_t mode, uint32_t window_height) {
  return mode == 2 ? 2 * window_height + 40 : window_height + 34;
}

uint32_t BaseLine5280(bool usb3, uint8_t mode, bool deep) {
  constexpr uint32_t kUsb3[5] = {736, 736, 680, 554, 554};
  constexpr uint32_t kUsb2[5] = {7788, 7788, 3864, 2544, 806};
  const uint8_t m = std::min<uint8_t>(mode, 4);
  const uint32_t base = usb3 ? kUsb3[m] : kUsb2[m];
  return deep ? 2 * base : base;
}

Exposure5280 ExposureOf5280(uint32_t time_us, uint32_t line_length, uint32_t precise, uint32_t window_height,
                            uint8_t mode) {
  Exposure5280 x;
  x.ticks = SplitTicks(TicksOf(time_us, kClock5280), TickWidth::k48).value;
  const uint64_t line = line_length;
  const uint64_t q = line == 0 ? 0 : (uint64_t(time_us) * 50 + line / 2) / line;
  x.lines = std::max<uint32_t>(q > UINT32_MAX ? 0 : uint32_t(q), 2);
  const uint32_t min_frame = MinFrame5280(mode, window_height);
  uint32_t v = std::max(
      FrameLines({.numerator = kPreciseTicks5280, .line_length = line_length, .precise = precise, .min_frame = min_frame}),
      min_frame);
  if (uint64_t(x.lines) + 2 < v) {
    x.shutter = v - x.lines;
  } else {
    v = x.lines >= 0xFFFFFFFDu ? 0xFFFFFFFFu : x.lines + 2;
    x.shutter = 2;
  }
  x.frame = v;
  HwList& l = x.list;
  l.Add(Bank5280(0x0207, uint8_t(x.shutter & 0xFF))).Add(Bank5280(0x0208, uint8_t((x.shutter >> 8) & 0xFF)));
  Split32(l, 0x0500, 0x0600, v);
  l.Fpga(0xEC05, uint32_t(x.ticks >> 32) & 0xFFFF).Fpga(0xEC06, uint32_t(x.ticks >> 16) & 0xFFFF);
  l.Fpga(0xEC10, uint32_t(x.ticks) & 0xFFFF);
  Split32(l, 0xEC30, 0xEC31, line_length * x.shutter);  // 32 bits, as the registers take it
  const uint64_t readout = uint64_t(min_frame) * line_length;
  l.Fpga(0xEC24, uint32_t(readout >> 32) & 0xFFFF).Fpga(0xEC0C, uint32_t(readout >> 16) & 0xFFFF);
  l.Fpga(0xEC25, uint32_t(readout) & 0xFFFF);
  Split32(l, 0xEC62, 0xEC63, x.lines + 1);
  l.Fpga(0xEC66, min_frame);
  return x;
}

HwList SequencerRows5280(uint32_t step, const Exposure5280& x, uint32_t line_length) {
  // The step's tick registers hold 32 bits: a longer count saturates, never wraps.
  const TickWords o = SplitTicks(x.ticks, TickWidth::k32);
  HwList l;
  l.Fpga(0xEC52, step).Fpga(0xEC44, o.high).Fpga(0xEC46, o.low).Fpga(0xEC47, 0).Fpga(0xEC48, x.shutter);
  Split32(l, 0xEC49, 0xEC4A, x.frame);
  return Split32(l, 0xEC40, 0xEC41, line_length * x.shutter);
}

HwList GainList5280(uint32_t gain_percent) {
  const uint16_t c = GainCodeOf(kInverse12BitGainCodeDown, gain_percent);
  HwList l;
  for (const uint16_t reg : {uint16_t(0x0275), uint16_t(0x0277)}) {
    l.Add(Bank5280(reg, uint8_t(c & 0xFF))).Add(Bank5280(uint16_t(reg + 1), uint8_t((c >> 8) & 0x0F)));
  }
  return l;
}

HwList SequencerGainRows5280(uint32_t step, uint32_t gain_percent) {
  const uint32_t c = uint32_t(GainCodeOf(kInverse12BitGainCodeDown, gain_percent)) + 1;
  return HwList().Fpga(0xEC52, step).Fpga(0xEC42, c).Fpga(0xEC43, c);
}

HwList ConversionGainList5280(uint8_t mode, bool high) {
  HwList l;
  if (mode >= 3) return l;
  l.Add(Bank5280(0x03DE, high ? 0xDA : 0x84)).Add(Bank5280(0x03DF, high ? 0x00 : 0x01));
  constexpr uint16_t kBank5[] = {0x0500, 0x0502, 0x050A, 0x050B, 0x050C, 0x050D};
  constexpr uint8_t kHigh[] = {0x4D, 0xAD, 0x86, 0x10, 0x0E, 0x11};
  for (size_t i = 0; i < std::size(kBank5); ++i) l.Add(Bank5280(kBank5[i], high ? kHigh[i] : 0x00));
  return l;
}

HwList WindowList5280(uint8_t mode, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  struct Form {
    uint32_t y_mul, h_mul, h_add, column, top;
  };
  constexpr Form kForms[5] = {{1, 1, 4, 72, 23}, {1, 1, 4, 732, 23}, {2, 2, 4, 36, 11}, {3, 1, 2, 28, 9},
                              {9, 1, 2, 12, 9}};
  const Form& f = kForms[std::min<uint8_t>(mode, 4)];
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  const uint32_t start = (f.y_mul * y + 51) & 0xFFFF, size = (f.h_mul * h + f.h_add) & 0xFFFF;
  HwList l;
  l.Add(Bank5280(0x020E, uint8_t(start & 0xFF))).Add(Bank5280(0x020F, uint8_t((start >> 8) & 0x0F)));
  l.Add(Bank5280(0x0210, uint8_t(size & 0xFF))).Add(Bank5280(0x0211, uint8_t((size >> 8) & 0x0F)));
  return l.Fpga(0x0800, w / 4).Fpga(0x0900, h).Fpga(0x0A00, (x + f.column) / 4).Fpga(0x0B00, f.top);
}

std::span<const HwTriple> ModeTable5280(uint8_t mode) {
  if (mode <= 2) return kModeWide5280[mode];
  return kModeBinned5280[mode == 3 ? 0 : 1];
}

// ---- Driver -------------------------------------------------------------------------------

const Sensor5280Row kC14{.frame = *FrameRowOf("CCooledC14")};

CCooledC14::CCooledC14(const Sensor5280Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : GroupCModel(row.frame, kClock5280, {690, 5280, 3954, 3988, 690}, model, config, path) {}

CCooledC14::~CCooledC14() = default;

// ---- Start -------------------------------------------------------------------------------

// The set-up burst, the depth and the mode table report nothing; the running state and
// the image processor are answered. The stream starts with StartSensor.
HRESULT CCooledC14::InitSensor() {
  HwList setup;
  for (const auto& [reg, data] : {std::pair<uint16_t, uint8_t>{0x024A, 0x00}, {0x024B, 0x00}, {0x0209, 0x08},
                                  {0x0202, 0xA1}, {0x0212, 0x00}, {0x028E, 0x12}, {0x0293, 0x70},
                                  {0x02A2, 0x00}, {0x0458, 0x12}})
    setup.Add(Bank5280(reg, data));
  (void)Send(setup);
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  WriteModeTable32();
  ConversionGainAfterMode();
  HRESULT hr = WriteRegister(this, 0x1002, 0x0004);
  if (FAILED(hr)) return hr;
  return InitIsp(4, 1);
}

// The trigger mode may have been chosen while stopped, when no switch reached the
// camera: a trigger mode arms the engine on the remembered source (with the gate alone
// no trigger would ever release a frame), video mode runs free with the engine off.
HRESULT CCooledC14::StartSensor() {
  const HRESULT hr = ArmOrRun(kTrigger5280);
  if (FAILED(hr)) return hr;
  return WriteRegister(this, 0xEE00, 1);
}

HRESULT CCooledC14::ResolutionRoutine() {
  WriteModeTable32();
  return S_OK;
}

void CCooledC14::ConversionGainAfterMode() {
  if (Mode() <= 2) (void)Send(ConversionGainList5280(Mode(), PlbGetCG() != 0));
}

void CCooledC14::WriteModeTable32() {
  (void)Send(HwList().Append(ModeTable5280(Mode())));
  const Mode5280 full = ModeOf5280(Mode());
  (void)WriteWindow(full.width, full.height, 0, 0);
  (void)SetBandwidth(m_bandwidth, false);
  (void)CallExpoProcBoth();
}

HRESULT CCooledC14::StillRoutine(uint8_t mode) {
  m_resolution = mode;
  m_resolution_link = mode;
  (void)WriteRegister(this, kStreamGate, 0);
  (void)WriteRegister(this, 0x1000, 1);
  WriteModeTable32();
  (void)CallExpoProcGain();
  ConversionGainAfterMode();
  HRESULT hr = WriteRegister(this, 0x1000, 4);
  if (FAILED(hr)) return hr;
  win::SleepMs(10);
  return WriteRegister(this, kStreamGate, 0xFFFF);
}

// Every caller sets the bandwidth next, which programs the line length and the ring for
// the new window.
HRESULT CCooledC14::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  const HRESULT hr = Send(WindowList5280(Mode(), w, h, x, y));
  StoreWindow(w, h);
  return hr;
}

// ---- Line length, frame memory, depth -------------------------------------------------------

HRESULT CCooledC14::ConfigDdrFrames(uint32_t w, uint32_t h) {
  return WriteRing(ConfigDdrFrames31(w, h, PlbIsHighDepth(), m_realtime != 0));
}

HRESULT CCooledC14::SetBandwidth(uint8_t percent, bool apply) {
  return ApplyLineLength(percent, apply, MinFrame5280(Mode(), window_height()),
                         BaseLine5280(Usb3(), Mode(), PlbIsHighDepth()));
}

uint32_t CCooledC14::GetMaxFrameRate() { return MaxPreciseOf(kPreciseTicks5280, min_frame(), line_length()); }

uint32_t CCooledC14::GetMinFrameRate() { return MinPreciseOf(kPreciseTicks5280, min_line(), 65520); }

// The pipeline's speed again (what the camera's own form does) would not rerun an
// unchanged bandwidth here: the shared body sets the bandwidth again itself, so the line
// length and the ring follow the new sample size.
void CCooledC14::SetHighBitDepth(bool /*deep*/) { (void)HoldAndSetDepth(PlbIsHighDepth()); }

HRESULT CCooledC14::DdrFlush() { return group3::DdrFlushPaced(*this); }

// ---- Exposure, gain, conversion gain ------------------------------------------------------

Exposure5280 CCooledC14::ExposureNow(uint32_t time) const {
  return ExposureOf5280(time, line_length(), m_precise, window_height(), Mode());
}

HRESULT CCooledC14::SetExpoTimeInternal(uint32_t time) { return Send(ExposureNow(time).list); }

HRESULT CCooledC14::SetExpoGainInternal(uint16_t gain) { return Send(GainList5280(gain)); }

HRESULT CCooledC14::SetConversionGain(int32_t gain) {
  const HwList l = ConversionGainList5280(Mode(), gain != 0);
  return l.triples().empty() ? S_OK : Send(l);
}

HRESULT CCooledC14::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return Send(SequencerRows5280(step, ExposureNow(time), line_length()));
}

HRESULT CCooledC14::SetSequencerGain(uint32_t step, uint32_t gain) { return Send(SequencerGainRows5280(step, gain)); }

// ---- Region ------------------------------------------------------------------------------------

RoiRect CCooledC14::AlignRoi(const RoiRect& rect) {
  const Mode5280 full = ModeOf5280(Mode());
  return AlignRoiGroupC(rect, full.width, full.height, 256, 32);
}

// All zero, or a region outside the readout: the full frame.
void CCooledC14::WriteRoiRegisters(const RoiRect& rect) {
  const Mode5280 full = ModeOf5280(Mode());
  ApplyRegion(RegionOrFrame(rect, full.width, full.height), full.width, full.height);
}

// ---- Trigger ------------------------------------------------------------------------------

HRESULT CCooledC14::SetBurstCount(uint16_t count) {
  if (count == 0) return E_INVALIDARG;
  return WriteRegister(this, 0xEC03, count);
}

HRESULT CCooledC14::ApplyTriggerMode2(uint8_t on) {
  HRESULT hr = S_OK;
  if (on != 0) {
    if (FAILED(hr = WriteRegister(this, kStreamGate, 0))) return hr;
    if (FAILED(hr = DdrFlush())) return hr;
    return WriteRegister(this, kTriggerEngine, on);
  }
  (void)Send(NormalDrive5280());
  if (FAILED(hr = DdrFlush())) return hr;
  if (FAILED(hr = WriteRegister(this, kStreamGate, 0xFFFF))) return hr;
  return WriteRegister(this, kTriggerEngine, 0);
}

HRESULT CCooledC14::ApplyTriggerEnable(bool on) { return ApplyTriggerMode2(on ? 1 : 0); }

void CCooledC14::SetTriggerMode(uint8_t /*previous*/) { SwitchTriggerMode(kTrigger5280); }

HRESULT CCooledC14::SoftwareTrigger(uint16_t count) {
  if (count == 0 || count == 0xFFFF) return TriggerFrames(kTrigger5280, count);
  HRESULT hr = S_OK;
  if (count == 1 && PlbGetExpoTime() > kLongExposure5280) {
    // The long drive, and its one frame fired whatever the trigger source.
    HwList enter;
    enter.Add(Bank5280(0x0202, 0xA1)).Add(Bank5280(0x0200, 0x04)).Wait(10).Add(Bank5280(0x0202, 0xA5));
    if (FAILED(hr = SendPairs(enter.Fpga(0x1F03, 1).Wait(1)))) return hr;
    if (FAILED(hr = DdrFlush())) return hr;
    if (FAILED(hr = SetBurstCount(1))) return hr;
    return SendPairs(HwList().Wait(10).Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0).Wait(1)
                         .Add(Bank5280(0x0200, 0x06)).Wait(10).Fpga(0x1F03, 1));
  }
  if (FAILED(hr = SendPairs(NormalDrive5280().Wait(1)))) return hr;
  if (FAILED(hr = DdrFlush())) return hr;
  win::SleepMs(10);
  return CountedTrigger(count);
}

}  // namespace ostrel::models::cooled_c
