#include "models/group3/cm2904_driver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "base/log/trace_log.h"
#include "base/usb/vendor_request.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/open_form.h"
#include "models/frame/usb_constants.h"
#include "models/common/cooler.h"
#include "models/common/cm2807_driver.h"
#include "models/common/cm2902_driver.h"
#include "models/common/frame_memory.h"
#include "win/clock.h"

namespace ostrel::models::group3 {

namespace {

constexpr uint32_t kLongExposureFrom = 5000000;
constexpr uint64_t kLineClock = 72;  // sensor ticks per microsecond
constexpr uint64_t kFrameClock = 720000000;  // 72 MHz x 10 (precise is in 0.1 fps)

constexpr HwTriple P(uint8_t page, uint8_t reg, uint8_t data) { return Cm2904Page(page, reg, data); }
constexpr HwTriple F(uint16_t reg, uint16_t value) { return {kTargetFpga, reg, value}; }

// ---- Tables ----------------------------------------------------------------------------

constexpr HwTriple kStart[] = {P(0, 0x42, 0), P(0, 0x43, 0),    P(0, 0x44, 0),    P(0, 0x45, 0),
                               P(1, 0xEE, 1), P(0, 0x00, 0x04), P(0, 0x03, 0x10), P(0, 0x07, 0x01),
                               P(0, 0x51, 0x08), P(1, 0x13, 0), F(0x1F04, 0x00EE)};
static_assert(std::size(kStart) == 11);

constexpr HwTriple kLongOn[] = {P(0, 0x03, 0x11), F(0xEC69, 1), F(0x1F03, 1)};
constexpr HwTriple kLongOff[] = {F(0x1F03, 0), P(0, 0x03, 0x10), F(0xEC69, 0), P(1, 0xEE, 0x01)};

// The readout tables: one list of 125 bridged sensor writes in one order (page 0: 26,
// 1: 2, 2: 1, 4: 8, 5: 42, 6: 31, 7: 1, 10: 14). Their first six rows (page 0 0x01 mode,
// 0x02 depth, 0x0E, 0x27, 0x28, 0x2A column step), page 2 0xD3, page 6 0x77 and the
// closing page-10 rows 0x78-0x7B are the camera's; the rows between are placeholder
// trim writes into registers 0x60 and up of each page, clear of every register the
// driver writes itself (standby, readout, window, shutter, gain, black level,
// conversion gain, long exposure). The 8-bit tables differ from the deep ones in 48
// rows, the low-noise ones in 8. The simulator takes any value; replace the
// placeholders with the sensor maker's values when a real camera is at hand.
constexpr size_t kModeRows = 125;
struct PageRun {
  uint8_t page, rows, first;  // placeholders from register `first`
};
constexpr PageRun kRuns[] = {{0, 20, 0x60}, {1, 2, 0x60}, {2, 1, 0xD3}, {4, 8, 0x60},
                             {5, 42, 0x60}, {6, 31, 0x60}, {7, 1, 0x60}, {10, 10, 0x60}};

struct Variant {
  uint8_t mode;    // page 0 0x01
  uint8_t column;  // page 0 0x2A
  bool eight_bit;
  bool low_noise;
};

constexpr std::array<HwTriple, kModeRows> ModeTable(const Variant& v) {
  std::array<HwTriple, kModeRows> t{};
  size_t i = 0;
  t[i++] = P(0, 0x01, v.mode);
  t[i++] = P(0, 0x02, v.eight_bit ? 0x54 : 0x80);
  t[i++] = P(0, 0x0E, 0x18);
  t[i++] = P(0, 0x27, 0x06);
  t[i++] = P(0, 0x28, 0x00);
  t[i++] = P(0, 0x2A, v.column);
  for (const PageRun& run : kRuns) {
    for (uint8_t k = 0; k < run.rows; ++k, ++i) {
      const uint8_t reg = uint8_t(run.first + k);
      uint8_t data = uint8_t((i * 17 + 7) & 0xFF);
      // The 8-bit readout: 20 rows of page 0, 20 of page 5, 5 of page 6, 2 of page 10.
      const bool depth_row = (run.page == 0) || (run.page == 5 && k < 20) || (run.page == 6 && k < 5) ||
                             (run.page == 10 && k < 2);
      if (v.eight_bit && depth_row) data ^= 0x5A;
      // Low noise: page 2 0xD3, page 6 0x77 and six rows of page 10.
      if (run.page == 2) data = v.low_noise ? 0x01 : 0x00;
      if (run.page == 6 && reg == 0x77) data = v.low_noise ? 0x33 : 0x11;
      if (v.low_noise && run.page == 10 && k >= 4) data ^= 0x3C;
      t[i] = P(run.page, reg, data);
    }
  }
  for (uint8_t reg = 0x78; reg <= 0x7B; ++reg) t[i++] = P(10, reg, 0x00);
  return t;
}
constexpr auto kFullDeep = ModeTable({0x00, 0x0A, false, false});
constexpr auto kFull8 = ModeTable({0x00, 0x0A, true, false});
constexpr auto kFullDeepLowNoise = ModeTable({0x01, 0x0A, false, true});
constexpr auto kFull8LowNoise = ModeTable({0x01, 0x0A, true, true});
constexpr auto kBinned2 = ModeTable({0x05, 0x04, true, false});
// The 3 x 3 readout: the camera's 0x2000 = 2 before its 125 rows.
constexpr auto kBinned3 = [] {
  std::array<HwTriple, kModeRows + 1> t{};
  t[0] = F(0x2000, 2);
  const auto rows = ModeTable({0x07, 0x04, true, false});
  for (size_t i = 0; i < kModeRows; ++i) t[i + 1] = rows[i];
  return t;
}();

constexpr size_t Differing(const std::array<HwTriple, kModeRows>& a, const std::array<HwTriple, kModeRows>& b) {
  size_t n = 0;
  for (size_t i = 0; i < kModeRows; ++i) n += a[i] == b[i] ? 0 : 1;
  return n;
}
static_assert(Differing(kFullDeep, kFull8) == 48 && Differing(kFullDeepLowNoise, kFull8LowNoise) == 48);
static_assert(Differing(kFullDeep, kFullDeepLowNoise) == 1 + 8 && Differing(kFull8, kFull8LowNoise) == 1 + 8);
static_assert(Differing(kFull8, kBinned2) == 2);
static_assert(kFullDeep[kModeRows - 1] == P(10, 0x7B, 0) && kFullDeep[5] == P(0, 0x2A, 0x0A));

// ---- Frame values ----------------------------------------------------------------------

constexpr OpenForm kOpen2904{.chip_reg = 0xFF00, .mismatch_pause_ms = 30};
constexpr VersionedTrailer kFooter2904[] = {
    {0, {.length = 68, .counter_at = 48, .stamp_at = 56, .divisor = 180.0, .extra32_at = 32, .extra64_at = 40}}};
constexpr UsbConstants kUsb2904 = UsbConstantsOf(SensorBase::kSonyCmos);

}  // namespace

const Cm2904Row kCM2904 = {.frame = {.label = "CM2904",
                                     .subsystem = 29,
                                     .pids = {0x1529, 0x152A},
                                     .base = SensorBase::kSonyCmos,
                                     .io = IoMixin::kIoUsb,
                                     .io_clock = 50.0,
                                     .usb = kUsb2904,
                                     .chip_id = 0x1291,
                                     .open = &kOpen2904,
                                     .trailer = kFooter2904,
                                     .stop_form = kOwnForm,
                                     .still_form = kOwnForm,
                                     .caps = 0x30000007,
                                     .ring_bytes = 512000000}};

// ---- Arithmetic ----------------------------------------------------------------------

namespace {

// The shutter of the sensor's two forms: counted in single lines (2 x 2, and full
// resolution in low noise) or in line pairs.
struct Shutter {
  uint32_t lines, frame, span, shutter;
};
Shutter ShutterOf(uint32_t lines, uint32_t frame, bool single) {
  Shutter s{};
  const uint32_t margin = single ? 1 : 2;
  lines = std::max(lines, margin);
  if (lines < frame - std::min(frame, margin)) {
    s.span = frame - lines;
    s.shutter = single ? s.span : s.span / 2;
  } else {
    s.span = s.shutter = 1;
    frame = lines + margin;
  }
  if (lines >= 0xFFFFFFFDu) frame = 0xFFFFFFFDu;
  s.lines = lines;
  s.frame = frame;
  return s;
}

bool SingleStep(const Cm2904ExposureInputs& in) {
  return in.resolution == 1 || (in.resolution == 0 && in.low_noise);
}

uint32_t LinesOf(uint32_t line_length, uint32_t time_us) {
  if (line_length == 0) return 0;
  const uint64_t l = (uint64_t(time_us) * kLineClock + line_length / 2) / line_length;
  return l > 0xFFFFFFFFu ? 0 : uint32_t(l);
}

uint16_t Hi(uint64_t v) { return uint16_t(v >> 16); }
uint16_t Lo(uint64_t v) { return uint16_t(v); }

}  // namespace

Cm2904ExposureResult BridgedExposure(const BridgedExposureForm& form, const Cm2904ExposureInputs& in,
                                     uint32_t time_us) {
  Cm2904ExposureResult r;
  r.ticks = TicksOf(double(time_us), 50.0);
  const uint32_t lines = LinesOf(in.line_length, time_us);
  const uint64_t divisor = uint64_t(in.line_length) * in.precise;
  uint32_t frame = divisor == 0 ? in.min_frame : uint32_t(std::min<uint64_t>(kFrameClock / divisor, 0xFFFFFFFFu));
  frame = std::max(frame, in.min_frame);
  if (form.even_third && in.resolution == 2 && (frame & 1) != 0) ++frame;
  const Shutter s = ShutterOf(lines, frame, SingleStep(in));
  r.lines = s.lines;
  r.frame = s.frame;
  r.span = form.span_full_only && in.resolution != 0 ? 1 : s.span;
  r.shutter = s.shutter;
  const uint64_t h = in.line_length;
  // The readout lead: a window shorter than the sensor's 30 ms readout has none (0, not
  // a wrapped count).
  const uint64_t readout = h == 0 ? 0 : 2160000 / h;
  const uint64_t lead = r.frame > readout ? r.frame - readout : 0;
  // The span in I/O ticks: 64-bit, saturated at the 32 bits of its registers.
  const uint64_t span_ticks = std::min<uint64_t>(h * r.span * 50 / 72, 0xFFFFFFFFu);
  const TickWords e = SplitTicks(r.ticks, TickWidth::k48);
  const TickWords window = SplitTicks((h * 50 / 72) * in.window_height, TickWidth::k48);
  const uint64_t last = uint64_t(r.lines) + 1;
  r.list.Add(P(0, form.shutter_reg, uint8_t(r.shutter & 0xFF)))
      .Add(P(0, uint8_t(form.shutter_reg + 1), uint8_t((r.shutter >> 8) & 0x7F)))
      .Fpga(0x0500, r.frame >> 16)
      .Fpga(0x0600, r.frame & 0xFFFF)
      .Fpga(0x1F06, Hi(lead))
      .Fpga(0x1F07, Lo(lead))
      .Fpga(0xEC05, e.top)
      .Fpga(0xEC06, e.high)
      .Fpga(0xEC10, e.low)
      .Fpga(0xEC30, Hi(span_ticks))
      .Fpga(0xEC31, Lo(span_ticks))
      .Fpga(0xEC24, window.top)
      .Fpga(0xEC0C, window.high)
      .Fpga(0xEC25, window.low)
      .Fpga(0xEC62, Hi(std::min<uint64_t>(last, 0xFFFFFFFFu)))
      .Fpga(0xEC63, Lo(last))
      .Fpga(0xEC66, in.resolution == 2 && form.third_lines != 0 ? form.third_lines : in.window_height + form.frame_add);
  return r;
}

HwList BridgedGainList(uint8_t code_reg, uint8_t stage_reg, uint8_t level_reg, uint16_t percent, uint8_t cg) {
  const uint16_t c = GainCodeOf(kInverse12BitGain, percent);
  HwList l;
  return l.Add(P(0, code_reg, uint8_t(c & 0xFF)))
      .Add(P(0, uint8_t(code_reg + 1), uint8_t((c >> 8) & 0x0F)))
      .Add(P(0, uint8_t(code_reg + 2), uint8_t(c & 0xFF)))
      .Add(P(0, uint8_t(code_reg + 3), uint8_t((c >> 8) & 0x0F)))
      .Add(P(0, stage_reg, uint8_t((c >= 3580 ? 0x10 : 0x00) + cg)))
      .Add(P(0, level_reg, c >= 3580 ? 0x04 : c >= 2043 ? 0x02 : 0x00));
}

uint32_t Cm2904BaseLine(bool usb3, uint8_t resolution, bool deep, bool low_noise, uint32_t window_width) {
  if (usb3) {
    if (resolution == 0) {
      if (deep) return low_noise ? 5000 : 2500;
      return std::max<uint32_t>(450, uint32_t(double(window_width) / 6224.0 * 1200.0));
    }
    if (resolution == 1) return deep ? 1200 : 906;
    return deep ? 790 : 454;
  }
  if (resolution == 0) return deep ? 28800 : 14400;
  if (resolution == 1) return deep ? 9424 : 4712;
  return deep ? 5904 : 2952;
}

uint32_t Cm2904LineLength(uint32_t base, uint32_t bandwidth) {
  // No bandwidth (or a line past the register) runs at the slowest line.
  uint32_t h = bandwidth == 0 ? 65534 : std::min<uint32_t>(uint32_t(uint64_t(base) * 100 / bandwidth), 65534);
  if ((h & 1) != 0) ++h;
  return h;
}

HwList Cm2904WindowList(uint8_t resolution, uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool low_noise) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  const uint32_t height = h + 40;
  HwList l;
  if (resolution == 0) {
    const uint32_t start = y + 25;
    const uint32_t width = w + 40;
    return l.Add(P(0, 0xA7, 0x01))
        .Add(P(1, 0xD8, 0x04))
        .Add(P(0, 0x08, uint8_t(start & 0xFF)))
        .Add(P(0, 0x09, uint8_t((start >> 8) & 0x3F)))
        .Add(P(0, 0x0A, uint8_t(height & 0xFF)))
        .Add(P(0, 0x0B, uint8_t((height >> 8) & 0x3F)))
        .Add(P(0, 0xA8, uint8_t((x >> 4) & 0xFF)))
        .Add(P(0, 0xA9, uint8_t((x >> 12) & 0x01)))
        .Add(P(1, 0xDD, uint8_t(width & 0xFF)))
        .Add(P(1, 0xDE, uint8_t((width >> 8) & 0x7F)))
        .Fpga(0x0800, w >> 2)
        .Fpga(0x0900, h)
        .Fpga(0x0A00, 6)
        .Fpga(0x0B00, low_noise ? 43 : 45);
  }
  const uint32_t start = resolution == 1 ? 2 * y + 25 : 3 * y + 27;
  return l.Add(P(0, 0xA7, 0x00))
      .Add(P(1, 0xD8, 0x00))
      .Add(P(0, 0x08, uint8_t(start & 0xFF)))
      .Add(P(0, 0x09, uint8_t((start >> 8) & 0x3F)))
      .Add(P(0, 0x0A, uint8_t(height & 0xFF)))
      .Add(P(0, 0x0B, uint8_t((height >> 8) & 0x3F)))
      .Fpga(0x0800, w >> 2)
      .Fpga(0x0900, h)
      .Fpga(0x0A00, resolution == 1 ? (x + 24) >> 2 : (x + 16) >> 2)
      .Fpga(0x0B00, 23);
}

uint32_t Cm2904MaxPrecise(uint32_t min_frame, uint32_t line_length) {
  const uint64_t d = uint64_t(min_frame) * line_length;
  return d == 0 ? 0 : uint32_t(std::min<uint64_t>(kFrameClock / d, 0xFFFFFFFFu));
}

uint32_t Cm2904MinPrecise(uint32_t base_line) {
  const uint64_t d = uint64_t(base_line) * 16777214u;
  return d == 0 ? 1 : uint32_t(kFrameClock / d + 1);
}

uint32_t Cm2904TriggerFrames(uint16_t count, bool long_exposure) {
  return long_exposure ? 2u * count - 1 : count;
}

HwList Cm2904SequencerExposure(const Cm2904ExposureInputs& in, uint32_t index, uint32_t time_us) {
  const TickWords e = SplitTicks(TicksOf(double(time_us), 50.0), TickWidth::k48);
  const Shutter s = ShutterOf(LinesOf(in.line_length, time_us), in.window_height + 56, SingleStep(in));
  const uint32_t m = s.shutter;
  HwList l;
  return l.Fpga(0xEC52, index)
      .Fpga(0xEC44, e.top)
      .Fpga(0xEC45, e.high)
      .Fpga(0xEC46, e.low)
      .Fpga(0xEC48, m)
      .Fpga(0xEC49, s.frame >> 16)
      .Fpga(0xEC4A, s.frame & 0xFFFF)
      .Fpga(0xEC40, Hi(uint32_t(in.line_length * m)))
      .Fpga(0xEC41, Lo(uint32_t(in.line_length * m)));
}

HwList Cm2904SequencerGain(uint32_t index, uint16_t percent) {
  const uint16_t c = GainCodeOf(kInverse12BitGain, percent);
  HwList l;
  return l.Fpga(0xEC52, index).Fpga(0xEC42, c >= 3580 ? 0x410 : c >= 2043 ? 0x200 : 0).Fpga(0xEC43, c + 1);
}

HwList BridgedBlackLevelList(uint8_t first_reg, uint16_t level, bool deep) {
  const uint8_t low = deep ? uint8_t(level & 0xFF) : 0x80;
  const uint8_t high = deep ? uint8_t(level >> 8) : uint8_t(level);
  HwList l;
  return l.Add(P(0, first_reg, low))
      .Add(P(0, uint8_t(first_reg + 1), high))
      .Add(P(0, uint8_t(first_reg + 2), low))
      .Add(P(0, uint8_t(first_reg + 3), high));
}

const BridgedModeTables kCm2904ModeTables{.binned2 = kBinned2,
                                          .binned3 = kBinned3,
                                          .full8 = kFull8,
                                          .full8_low_noise = kFull8LowNoise,
                                          .full_deep = kFullDeep,
                                          .full_deep_low_noise = kFullDeepLowNoise};

std::span<const HwTriple> Cm2904ModeTable(uint8_t resolution, bool deep, bool low_noise) {
  return kCm2904ModeTables.Select(resolution, deep, low_noise);
}

// ---- Driver --------------------------------------------------------------------------

Cm2904Driver::Cm2904Driver(const Cm2904Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : BridgedDriver<Cm2904Driver>(row.frame, model, config, path), PlUsb<Cm2904Driver>(model, config) {
  PlBase::m_sensor = this;
}

Cm2904Driver::~Cm2904Driver() = default;

Cm2904ExposureInputs Cm2904Driver::Inputs() const {
  return {.line_length = line_length(),
          .precise = m_precise,
          .min_frame = min_frame(),
          .window_height = m_window_height,
          .resolution = m_resolution,
          .low_noise = PlbIsLowNoise()};
}

// ---- Start, stop, still ----------------------------------------------------------------

HRESULT Cm2904Driver::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  win::SleepMs(100);
  return InitSensorWith(kStart);
}

HRESULT Cm2904Driver::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*flag*/) {
  m_resolution = resolution;
  m_resolution_link = resolution;
  (void)WriteRegister(this, 0x0100, 0);
  (void)Send(HwList().Add(P(0, 0x00, 0x01)));
  WriteModeTable();
  (void)CallExpoProcGain();
  (void)Send(HwList().Add(P(0, 0x00, 0x00)));
  win::SleepMs(50);
  (void)WriteRegister(this, 0x0100, 0xFFFF);
  return S_OK;
}

HRESULT Cm2904Driver::StartSensor() {
  HRESULT hr = group2::TriggerEnableBody(*this, Trigger());
  if (FAILED(hr)) return hr;
  if (FAILED(hr = SetTriggerSource(kSoftwareSource))) return hr;
  return WriteRegister(this, 0xEE00, 1);
}

// ---- Exposure, gain, timing ------------------------------------------------------------

HRESULT Cm2904Driver::SwitchLongExposure(uint32_t time) {
  const bool want = time >= kLongExposureFrom;
  if (want == (m_long_exposure != 0)) return S_OK;
  m_long_exposure = want ? 1 : 0;
  const HRESULT hr = want ? Send(HwList().Append(kLongOn)) : Send(HwList().Append(kLongOff));
  if (FAILED(hr)) return hr;
  if (m_burst_count >= 1) (void)WriteTriggerFrames();
  return S_OK;
}

HRESULT Cm2904Driver::WriteTriggerFrames() {
  const uint32_t d = Cm2904TriggerFrames(m_burst_count, m_long_exposure != 0);
  const HRESULT hr = WriteRegister(this, 0xEC0E, uint16_t(d >> 16));
  if (FAILED(hr)) return hr;
  return WriteRegister(this, 0xEC03, uint16_t(d & 0xFFFF));
}

HRESULT Cm2904Driver::SetExpoTimeInternal(uint32_t time) {
  const Cm2904ExposureResult r = Cm2904Exposure(Inputs(), time);
  OSTREL_TRACE_VERBOSE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal", r.frame, m_precise,
                       line_length());
  if (Trigger()) {
    const HRESULT hr = SwitchLongExposure(time);
    if (FAILED(hr)) return hr;
  }
  return Send(r.list);
}

HRESULT Cm2904Driver::SetExpoGainInternal(uint16_t gain) {
  return Send(Cm2904GainList(gain, PlbGetCG() != 0));
}

HRESULT Cm2904Driver::SetFrameTiming3(uint32_t bandwidth, bool reapply) {
  m_min_frame.store(m_window_height + 56, std::memory_order_relaxed);
  ConfigDdrFrames(m_window_width, m_window_height, false);
  const bool deep = Deep();
  m_base_line = Cm2904BaseLine(Usb3(), m_resolution, deep, PlbIsLowNoise(), m_window_width);
  const uint32_t line = Cm2904LineLength(m_base_line, bandwidth);
  m_line_length.store(line, std::memory_order_relaxed);
  (void)WriteRegister(this, 0x0700, uint16_t(line));
  (void)WriteRegister(this, 0x1A00, deep ? 2000 : 400);
  if (reapply) (void)SetPrecise(m_precise);
  return S_OK;
}

HRESULT Cm2904Driver::SetBandwidth(uint8_t percent, bool apply) {
  return SetFrameTiming3(percent, apply);
}

uint32_t Cm2904Driver::GetMaxFrameRate() {
  return Cm2904MaxPrecise(min_frame(), line_length());
}

uint32_t Cm2904Driver::GetMinFrameRate() {
  return Cm2904MinPrecise(m_base_line);
}

void Cm2904Driver::SetHighBitDepth(bool /*deep*/) {
  if (m_resolution == 0) WriteModeTable();
  const RoiRect r = FullOrRegion(Roi());
  SetSensorWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
  (void)SetFrameTiming3(m_bandwidth, true);
  (void)WriteRegister(this, 0x0200, Deep() ? 1 : 0);
}

HRESULT Cm2904Driver::SetLowNoiseInternal(int32_t /*on*/) {
  if (m_resolution != 0) return S_OK;
  const bool low = PlbIsLowNoise();
  (void)Send(HwList().Append(Cm2904ModeTable(0, Deep(), low)));
  (void)WriteRegister(this, 0x0B00, low ? 43 : 45);
  (void)SetFrameTiming3(m_bandwidth, true);
  return S_OK;
}

HRESULT Cm2904Driver::SetConversionGain(int32_t gain) {
  const uint8_t low_code = GainCodeOf(kInverse12BitGain, m_last_gain.load(std::memory_order_relaxed)) < 3580 ? 0x10 : 0;
  return Send(HwList().Add(P(0, 0x2F, uint8_t((gain != 0 ? 0x11 : 0x10) - low_code))));
}

HRESULT Cm2904Driver::SetBlackLevel(int32_t level) {
  return Send(Cm2904BlackLevelList(uint16_t(level), Deep()));
}

// ---- Region ----------------------------------------------------------------------------

void Cm2904Driver::WriteRoiRegisters(const RoiRect& rect) {
  const RoiRect r = FullOrRegion(rect);
  SetSensorWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
  (void)SetFrameTiming3(m_bandwidth, true);
}

void Cm2904Driver::SetSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  m_window_width = w & 0xFFFF;
  m_window_height = h & 0xFFFF;
  (void)Send(Cm2904WindowList(m_resolution, w, h, x, y, PlbIsLowNoise()));
}

// ---- Trigger ---------------------------------------------------------------------------

HRESULT Cm2904Driver::WriteTriggerCount(uint16_t count) {
  m_burst_count = count;
  return WriteTriggerFrames();
}

void Cm2904Driver::LeaveTriggerSetUp() {
  if (m_long_exposure == 0) return;
  m_long_exposure = 0;
  (void)Send(HwList().Append(kLongOff));
  (void)SetExpoTimeInternal(50);
  (void)Pulse();
}

HRESULT Cm2904Driver::SetBurstCount(uint16_t count) {
  if (count == 0) return E_INVALIDARG;
  m_burst_count = count;
  return WriteTriggerFrames();
}

// ---- Sequencer -------------------------------------------------------------------------

// ---- Cooling ---------------------------------------------------------------------------

HRESULT Cm2904Driver::SetHeat(int32_t level) {
  return ostrel::SetHeat(Port(), level);
}

HRESULT Cm2904Driver::SetTecEnable(int32_t on) {
  return SetTec(Port(), m_cooler_on, on != 0);
}

HRESULT Cm2904Driver::SetFanSpeed(int32_t speed) {
  return SetFan(Port(), m_cooler_on, speed);
}

}  // namespace ostrel::models::group3
