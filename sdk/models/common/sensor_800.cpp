/*
 * Turns exposure, gain, window, depth and trigger requests into register writes for the 800 x 600
 * camera. The free functions hold the arithmetic and, apart from SeqGainEC42, only return values
 * or register lists; the driver methods feed them the current settings and send the result. The
 * settings build on one another: the window height gives the minimum frame, the depth, USB speed
 * and readout give the base line length, and the exposure rows need both. Hence ResolutionRoutine
 * stores the window first, sets the bandwidth next and sends the exposure last. Start-up sends the
 * sensor table and then runs a step list that calls back into ResolutionRoutine through a hook
 * object; a low-noise switch repeats this and then puts the region back.
 */
#include "models/common/sensor_800.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/log/trace_log.h"
#include "base/sensor/capability.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/group_c_frame_rows.h"
#include "models/common/io_family_timing.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/step_list.h"
#include "win/clock.h"

namespace ostrel::models::cooled_c {

namespace {

constexpr uint16_t kSequencer = 0xEC50;
// Fixed whatever the window: a smaller region or the binned readout still reports 630 lines,
// 798,840 ticks at a line length of 1268.
constexpr uint32_t kReadoutLines = 630;  // the readout time counts 630 lines

// The rows the camera documents; every other row of the two tables is a placeholder
// trim value 0 on a register the driver never programs itself (the sensor maker's
// values replace them when a real camera is at hand). The driver's own registers in the
// bank (shutter 0x100B-0x100E, window 0x1016-0x1018, gain 0x111F/0x1120, start-up
// 0x11C2/0x11D5/0x11D7) are written after the table in either readout.
constexpr bool DriverRegister(uint16_t reg) {
  return (reg >= 0x100B && reg <= 0x100E) || (reg >= 0x1016 && reg <= 0x1018) || reg == 0x111F || reg == 0x1120 ||
         reg == 0x11C2 || reg == 0x11D5 || reg == 0x11D7;
}

constexpr size_t kLowNoiseRows = 512;
constexpr size_t kNormalRows = 381;

// Covers the driver's own shutter, window, gain and start-up registers too and sets them to 0, so
// this table has to be sent before any of those are programmed.
constexpr std::array<HwTriple, kLowNoiseRows> MakeLowNoiseTable() {
  std::array<HwTriple, kLowNoiseRows> t{};
  for (size_t i = 0; i < kLowNoiseRows; ++i) t[i] = {kTargetFpga, uint16_t(0x1000 + i), 0};
  t[0].value = 0x10;
  t[1].value = 0x30;
  t[2].value = 0x08;
  return t;
}

// Ascending from 0x1000 to 0x11DC; the placeholder rows skip the driver's registers.
constexpr std::array<HwTriple, kNormalRows> MakeNormalTable() {
  std::array<HwTriple, kNormalRows> t{};
  t[0] = {kTargetFpga, 0x1000, 0x10};
  t[1] = {kTargetFpga, 0x1001, 0x30};
  t[2] = {kTargetFpga, 0x1002, 0x0C};
  uint16_t reg = 0x1003;
  // The loop stops one short because the last row is fixed at 0x11DC. It fills 377 rows from
  // 0x1003 and passes over nine driver registers on the way, so it ends at 0x1184; the assertion
  // below catches a row count that would run into the last row.
  for (size_t i = 3; i + 1 < kNormalRows; ++i, ++reg) {
    while (DriverRegister(reg)) ++reg;
    t[i] = {kTargetFpga, reg, 0};
  }
  t[kNormalRows - 1] = {kTargetFpga, 0x11DC, 0};
  return t;
}

constexpr std::array<HwTriple, kLowNoiseRows> kLowNoiseTable = MakeLowNoiseTable();
constexpr std::array<HwTriple, kNormalRows> kNormalTable = MakeNormalTable();
static_assert(kNormalTable[kNormalRows - 2].reg < 0x11DC, "the normal table stays ascending");

// The start-up pulses: a failing write ends them quietly.
constexpr Step kStartupTail[] = {step::Table(kStartupPulses800), step::Wait(3), step::Body(step_body::kResolutionRoutine,
                                                                                       OnFail::kReturn),
                                 step::Write(0x1000, 0x10, OnFail::kReturn), step::Write(0x1F04, 1, OnFail::kReturn),
                                 step::Write(kStreamGate, 0xFFFF, OnFail::kReturn), step::Write(0xEE00, 1, OnFail::kReturn)};

struct Resolution800 {
  uint32_t width, height;
};
// Indexed by the resolution setting: 0 is the full sensor, 1 the binned readout. The users of this
// table treat any index other than 1 as full size, so it is never read out of range.
constexpr Resolution800 kResolutions[] = {{800, 600}, {400, 300}};

// The start-up's resolution routine.
class StartupHooks final : public StepHooks {
 public:
  explicit StartupHooks(CCooledC01& d) : d_(d) {}
  // RunSteps hands over the steps the list cannot express as plain writes. The start-up list has
  // one such step; any other id is answered with E_NOTIMPL instead of being passed over silently.
  HRESULT Body(const Step& step) override {
    return step.id == step_body::kResolutionRoutine ? d_.ResolutionRoutine() : E_NOTIMPL;
  }

 private:
  CCooledC01& d_;
};

}  // namespace

// ---- Arithmetic -----------------------------------------------------------------------

std::span<const HwTriple> SensorTable800(bool low_noise) {
  if (low_noise) return kLowNoiseTable;
  return kNormalTable;
}

Exposure800 ExposureOf800(uint32_t time_us, uint32_t line_length, uint32_t precise, uint32_t min_frame) {
  Exposure800 e;
  e.ticks = TicksOf(double(time_us), kClock800);
  // Adding 0.5 before the floor rounds to the nearest line: 10 ms is 480,000 ticks, 378.5 lines of
  // 1268, which becomes 379. The zero test keeps the division from running on an unset line
  // length.
  uint64_t lines = line_length == 0 ? 0 : uint64_t(std::floor(double(e.ticks) / line_length + 0.5));
  // Without this the narrowing below would keep only the low 32 bits and give an arbitrary
  // exposure. The 0 is then raised to 2 lines.
  if (lines > 0xFFFFFFFFull) lines = 0;
  e.lines = uint32_t(std::max<uint64_t>(lines, 2));
  e.rate_frame = std::max(FrameLines({.numerator = kPreciseTicks800, .line_length = line_length,
                                      .precise = precise, .min_frame = min_frame}),
                          min_frame);
  e.frame = e.rate_frame;
  // Added in 64 bits so that a line count near the 32-bit limit cannot wrap and look short. 379
  // lines in a frame of 3785 leave a shutter of 3406; 3783 lines already take the other branch.
  if (uint64_t(e.lines) + 2 < e.frame) {
    e.shutter = e.frame - e.lines;
  } else {
    // The frame length has 28 usable bits here, as the shutter's top byte is masked to four. From
    // 0x0FFFFFFD lines upward, lines + 2 would reach or pass that limit, so the longest frame is
    // used instead.
    e.frame = e.lines >= 0x0FFFFFFD ? kLongestFrame800 : e.lines + 2;
    e.shutter = 0;
  }
  return e;
}

// The line length and frame length go to 0 before the shutter bytes change, and 0x1000 holds 0x12
// until the group is complete. The closing 0x10 and the real line length must stay last, or the
// camera would be given a line length while the other values are half written.
HwList ExposureList800(const Exposure800& e, uint32_t line_length) {
  const TickWords expo = SplitTicks(e.ticks, TickWidth::k48);
  // With the ordinary 10 ms case, 1268 x 3406 = 4,318,808, sent as 0x0041 and 0xE658. A stretched
  // frame has shutter 0 and therefore no delay.
  const uint32_t delay = line_length * e.shutter;  // the camera's 32-bit product
  const TickWords readout = SplitTicks(uint64_t(line_length) * kReadoutLines, TickWidth::k48);
  HwList l;
  l.Fpga(0x0700, 0).Fpga(0x0500, 0).Fpga(0x0600, 0).Fpga(0x1000, 0x12);
  l.Fpga(0x100B, e.shutter & 0xFF).Fpga(0x100C, (e.shutter >> 8) & 0xFF).Fpga(0x100D, (e.shutter >> 16) & 0xFF);
  l.Fpga(0x100E, (e.shutter >> 24) & 0xF);
  l.Fpga(0x0500, e.frame >> 16).Fpga(0x0600, e.frame & 0xFFFF);
  l.Fpga(0xEC05, expo.top).Fpga(0xEC06, expo.high).Fpga(0xEC10, expo.low);
  l.Fpga(0xEC30, delay >> 16).Fpga(0xEC31, delay & 0xFFFF);
  l.Fpga(0xEC24, readout.top).Fpga(0xEC0C, readout.high).Fpga(0xEC25, readout.low);
  return l.Fpga(0x1000, 0x10).Fpga(0x0700, line_length);
}

// The step number leads the list. The line length itself is not among the rows and enters only
// through the delay, so a step computed for one line length has to be sent again when the line
// length changes.
HwList StepExposureList800(uint32_t step, const Exposure800& e, uint32_t line_length) {
  const TickWords expo = SplitTicks(e.ticks, TickWidth::k48);
  const uint32_t delay = line_length * e.shutter;
  HwList l;
  l.Fpga(0xEC52, step).Fpga(0xEC44, expo.top).Fpga(0xEC45, expo.high).Fpga(0xEC46, expo.low);
  l.Fpga(0xEC40, e.shutter >> 16).Fpga(0xEC41, e.shutter & 0xFFFF);
  l.Fpga(0xEC4A, e.frame & 0xFFFF).Fpga(0xEC49, e.frame >> 16);
  return l.Fpga(0xEC47, delay >> 16).Fpga(0xEC48, delay & 0xFFFF);
}

Gain800 GainOf800(uint32_t gain_percent) {
  const SteppedPair p = GainCodeOf(QuarterSteps(true), gain_percent);
  return {p.first, p.second};
}

HwList GainList800(uint32_t gain_percent, bool hdr, bool low_noise) {
  // Low noise wins over HDR: the code then follows the requested gain, so 450 % gives a fine code
  // of 16 rather than 24.
  const Gain800 g = hdr && !low_noise ? Gain800{24, 2} : GainOf800(gain_percent);
  return HwList().Fpga(0x111F, g.fine).Fpga(0x1120, g.coarse);
}

// The step is selected first, and a failure there returns before the gain is written, so a gain
// cannot land on whichever step was selected before. Both codes share one word: 450 % is (16, 15),
// or 15 x 256 + 16 = 3856. The readout mode plays no part here, unlike in GainList800.
HRESULT SeqGainEC42(RegisterPort& port, uint32_t step, uint32_t gain_percent, bool hdr) {
  const Gain800 g = hdr ? Gain800{16, 2} : GainOf800(gain_percent);
  const HRESULT hr = port.WriteRegister(0xEC52, uint16_t(step));
  if (FAILED(hr)) return hr;
  return port.WriteRegister(0xEC42, uint16_t(g.coarse * 256 + g.fine));
}

uint32_t BaseLine800(bool usb3, uint8_t resolution, bool deep, bool low_noise) {
  // Tested before the readout, so USB 2 at full size in high depth gets 2536, twice the normal
  // 1268, even with low noise on.
  if (!usb3 && resolution == 0 && deep) return 2536;
  return low_noise ? 1500 : 1268;
}

uint32_t MinFrame800(uint32_t window_height, uint8_t resolution) {
  // A binned row stands for two sensor rows, so both full windows come to the same minimum: 600 +
  // 30 and 300 x 2 + 30 are 630.
  return (resolution == 1 ? window_height * 2 : window_height) + 30;
}

Ring800 Ring800Of(uint32_t w, uint32_t h, bool deep, bool realtime) {
  w &= 0xFFFF;
  h &= 0xFFFF;
  const Ring ring = ComputeRing(RingForm::kD, {.width = w, .height = h, .deep = deep, .realtime = realtime});
  Ring800 r;
  r.frames = ring.count;
  r.ring = ring.bulk;
  // 512 samples of two bytes or 1024 of one to a block.
  const uint32_t shift = deep ? 9 : 10;
  const uint32_t below = w & ((1u << shift) - 1);
  uint32_t blocks = w >> shift;
  const uint32_t rest = deep ? below >> 3 : below >> 4;
  // Written before the count is rounded up, so this word holds whole blocks and the remainder
  // separately. 800 two-byte samples are 1 block and 288 samples over, 36 units of 16 bytes. The
  // remainder is at most 63 units and fits its byte.
  r.packing.Fpga(0x5A00, (rest << 8) | blocks);
  // A remainder of 8 bytes or more occupies a block of its own, while a smaller one adds none. In
  // the example above the line counts 2 blocks, and 600 lines give 1200.
  if (below >= (deep ? 4u : 8u)) ++blocks;
  const uint32_t rows = blocks * h;
  r.packing.Fpga(0x5C00, rows & 0xFFFF).Fpga(0x5E00, rows >> 16);
  return r;
}

HwList WindowList800(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t resolution) {
  HwList l;
  // The binned sensor terms are the full-size ones with y and h doubled: (h + 6) << 4 equals (2h +
  // 12) << 3, so 300 binned rows give the same 4896 as 600 full ones. The output window below
  // stays in binned pixels, its columns counted in fours.
  if (resolution == 1) {
    l.Fpga(0x1016, 2 * (y + 12)).Fpga(0x1017, (((2 * y + 22) >> 8) & 7) + ((h + 6) << 4));
    l.Fpga(0x1018, (2 * h + 12) >> 5);
    return l.Fpga(0x0800, w >> 2).Fpga(0x0900, h).Fpga(0x0A00, (x >> 2) + 2).Fpga(0x0B00, 7);
  }
  l.Fpga(0x1016, y + 24).Fpga(0x1017, (((y + 22) >> 8) & 7) + ((h + 12) << 3)).Fpga(0x1018, (h + 12) >> 5);
  return l.Fpga(0x0800, w >> 2).Fpga(0x0900, h).Fpga(0x0A00, (x >> 2) + 5).Fpga(0x0B00, 13);
}

RoiRect AlignRoi800(const RoiRect& rect, uint8_t resolution) {
  const Resolution800 full = kResolutions[resolution == 1 ? 1 : 0];
  return AlignRoiGroupC(rect, full.width, full.height, 128, resolution == 1 ? 128 : 256);
}

RoiRect AlignRoiGroupC(const RoiRect& rect, uint32_t width, uint32_t height, int32_t min_w, int32_t min_h) {
  // Edges outside the frame are taken at its border, so no rounding overflows.
  const auto clamp = [](int32_t v, uint32_t limit) { return std::clamp<int32_t>(v, 0, int32_t(limit)); };
  RoiRect r{clamp(rect.left, width), clamp(rect.top, height), clamp(rect.right, width), clamp(rect.bottom, height)};
  // Rounded outward, but never past a frame whose size is no multiple of the step
  // (5280 x 3954): a window beyond the sensor is a frame the camera never sends.
  r.top = r.top / 4 * 4;
  r.bottom = std::min((r.bottom + 3) / 4 * 4, int32_t(height));
  r.left = r.left / 16 * 16;
  r.right = std::min((r.right + 15) / 16 * 16, int32_t(width));
  // Checked after clamping and rounding, so a rectangle that shrinks to nothing at the origin,
  // such as one lying wholly above and left of the frame, also selects the whole frame.
  if (r == RoiRect{}) return {0, 0, int32_t(width), int32_t(height)};
  // For 700 to 800 in an 800 frame, left rounds to 688 and leaves 112 columns; there is no room on
  // the right, so left moves to 672. The moved edge stays inside the frame as long as the minimum
  // is at most half the frame size, and stays aligned as long as the minimum is a multiple of the
  // rounding step. A new caller's minimums must keep to both.
  if (r.right - r.left < min_w) {
    if (int32_t(width) - r.right > r.left) {
      r.right = r.left + min_w;
    } else {
      r.left = r.right - min_w;
    }
  }
  if (r.bottom - r.top < min_h) {
    if (int32_t(height) - r.bottom > r.top) {
      r.bottom = r.top + min_h;
    } else {
      r.top = r.bottom - min_h;
    }
  }
  return r;
}

// ---- Driver ----------------------------------------------------------------------------

const Sensor800Row kC01{.frame = *FrameRowOf("CCooledC01")};

CCooledC01::CCooledC01(const Sensor800Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : GroupCModel(row.frame, kClock800, {1600, 800, 600, 600, 800}, model, config, path) {}

CCooledC01::~CCooledC01() = default;

uint32_t CCooledC01::ResolutionWidth() const { return kResolutions[Index() == 1 ? 1 : 0].width; }
uint32_t CCooledC01::ResolutionHeight() const { return kResolutions[Index() == 1 ? 1 : 0].height; }

// ---- Start, stop, still ------------------------------------------------------------------

HRESULT CCooledC01::InitSensor() {
  // FirstFailure keeps the earliest error but its second argument still runs, so all three mode
  // writes are attempted. The table is sent only when they all succeeded.
  HRESULT hr = WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  hr = FirstFailure(hr, WriteRegister(this, 0x0C00, PlbGetCG()));
  hr = FirstFailure(hr, WriteRegister(this, 0x0F00, PlbIsLowNoise() ? 1 : 0));
  if (FAILED(hr)) return hr;
  if (FAILED(hr = Send(HwList().Append(SensorTable800(PlbIsLowNoise()))))) return hr;
  StartupHooks hooks(*this);
  // Must follow the table, which in the low-noise readout clears the registers that the pulses and
  // the window write set.
  return RunSteps(*this, hooks, kStartupTail);
}

HRESULT CCooledC01::ResolutionRoutine() {
  const uint16_t binned = Index() == 1 ? 1 : 0;
  HRESULT hr = Send(HwList().Fpga(0x0400, binned).Fpga(0x0D00, binned).Fpga(0x0E00, 0));
  // The window comes before the bandwidth because SetBandwidth takes its minimum frame from the
  // stored window height, and the exposure comes last because it is computed from the resulting
  // line length and minimum frame.
  hr = FirstFailure(hr, WriteWindow(ResolutionWidth(), ResolutionHeight(), 0, 0));
  hr = FirstFailure(hr, SetBandwidth(m_bandwidth, false));
  return FirstFailure(hr, CallExpoProcBoth());
}

// ---- Window, ring, bandwidth, depth, low noise -------------------------------------------

HRESULT CCooledC01::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // Stored before anything is sent, so later bandwidth and ring calculations use the new size even
  // if a write fails.
  StoreWindow(w, h);
  HRESULT hr = Send(WindowList800(w, h, x, y, Index()));
  hr = FirstFailure(hr, ConfigDdrFrames(w, h));
  return FirstFailure(hr, DdrFlush());
}

HRESULT CCooledC01::ConfigDdrFrames(uint32_t w, uint32_t h) {
  const Ring800 r = Ring800Of(w, h, PlbIsHighDepth(), m_realtime != 0);
  m_ring_frames = r.frames;
  HRESULT hr = Send(r.ring);
  // Sent one at a time, unlike the ring rows, and carried on after a failure; the first error is
  // the one returned.
  for (const HwTriple& t : r.packing.triples()) hr = FirstFailure(hr, WriteRegister(this, t.reg, t.value));
  return hr;
}

// The base line depends on depth, USB speed, resolution and readout, so this has to run again
// after any of them changes. At 50 % a base of 1268 becomes 2536.
HRESULT CCooledC01::SetBandwidth(uint8_t percent, bool apply) {
  return ApplyLineLength(percent, apply, MinFrame800(window_height(), Index()),
                         BaseLine800(Usb3(), Index(), PlbIsHighDepth(), PlbIsLowNoise()));
}

uint32_t CCooledC01::GetMaxFrameRate() { return MaxPreciseOf(kPreciseTicks800, min_frame(), line_length()); }

uint32_t CCooledC01::GetMinFrameRate() { return MinPreciseOf(kPreciseTicks800, min_line(), 0x0FFFFFFD); }

// The register takes the argument, but SetBandwidth reads the stored depth, so the caller must
// have stored the new depth already for the line length to match.
void CCooledC01::SetHighBitDepth(bool deep) {
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetBandwidth(m_bandwidth, true);
}

// The gain is sent again afterwards because GainList800 chooses its code by the conversion gain.
HRESULT CCooledC01::SetConversionGain(int32_t gain) {
  const HRESULT hr = WriteRegister(this, 0x0C00, uint16_t(gain & 0xFF));
  return FirstFailure(hr, CallExpoProcGain());
}

// The stream stops, the sensor table of the new readout is loaded and the window, ring
// and line length follow; the first failure is answered.
HRESULT CCooledC01::SetLowNoiseInternal(int32_t /*on*/) {
  // The argument is unused: InitSensor and SetBandwidth read the stored readout setting, which
  // must already hold the new value.
  HRESULT hr = WriteRegister(this, kStreamGate, 0);
  win::SleepMs(100);
  hr = FirstFailure(hr, InitSensor());
  hr = FirstFailure(hr, WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0));
  // InitSensor has just programmed the full window through ResolutionRoutine, so the stored region
  // is written again here. An all-zero region means none was chosen and stands for the full size.
  RoiRect roi{m_roi_left.load(), m_roi_top.load(), m_roi_right.load(), m_roi_bottom.load()};
  if (roi == RoiRect{}) roi = {0, 0, int32_t(ResolutionWidth()), int32_t(ResolutionHeight())};
  hr = FirstFailure(hr, WriteWindow(uint32_t(roi.right - roi.left), uint32_t(roi.bottom - roi.top), uint32_t(roi.left),
                             uint32_t(roi.top)));
  hr = FirstFailure(hr, SetBandwidth(m_bandwidth, true));
  hr = FirstFailure(hr, ConfigDdrFrames(window_width(), window_height()));
  hr = FirstFailure(hr, SetBandwidth(m_bandwidth, false));
  return FirstFailure(hr, SetSpeed(m_speed, true));
}

// ---- Exposure and gain ------------------------------------------------------------------------

HRESULT CCooledC01::SetExpoTimeInternal(uint32_t time) {
  // Read once so that the line count, the shutter delay and the line length row all come from the
  // same value.
  const uint32_t line = line_length();
  const Exposure800 e = ExposureOf800(time, line, m_precise, min_frame());
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal", e.rate_frame, m_precise,
               line);
  return Send(ExposureList800(e, line));
}

HRESULT CCooledC01::SetExpoGainInternal(uint16_t gain) {
  return Send(GainList800(gain, PlbGetCG() == 2, PlbIsLowNoise()));
}

// ---- Region -------------------------------------------------------------------------------

RoiRect CCooledC01::AlignRoi(const RoiRect& rect) { return AlignRoi800(rect, Index()); }

void CCooledC01::WriteRoiRegisters(const RoiRect& rect) { ApplyRegion(rect, ResolutionWidth(), ResolutionHeight()); }

// ---- Trigger ------------------------------------------------------------------------------

HRESULT CCooledC01::ApplyTriggerEnable(bool on) {
  HRESULT hr = S_OK;
  if (!on) return EngineOff();
  // The real exposure is put back by CallExpoProcBoth after the stream gate has been cycled and
  // the memory flushed. The engine is switched on last, so any earlier failure leaves it unarmed
  // by this call.
  if (FAILED(hr = SetExpoTimeInternal(100))) return hr;  // a short frame to re-arm on
  if (FAILED(hr = WriteRegister(this, kStreamGate, 0))) return hr;
  if (FAILED(hr = WriteRegister(this, kStreamGate, 1))) return hr;
  if (FAILED(hr = DdrFlush())) return hr;
  if (FAILED(hr = CallExpoProcBoth())) return hr;
  return WriteRegister(this, kTriggerEngine, 1);
}

HRESULT CCooledC01::StartSensor() {
  if (!Trigger()) return DdrFlush();
  HRESULT hr = ApplyTriggerEnable(true);
  if (FAILED(hr)) return hr;
  // The source is set only once the engine is armed; free run needs neither and just flushes.
  if (FAILED(hr = SetTriggerSource(m_trigger_source))) return hr;
  return DdrFlush();
}

// The stream is released whatever the sequence answered.
void CCooledC01::SetTriggerMode(uint8_t /*previous*/) {
  (void)Pause(1);
  // Works from the stored mode, so the new mode must be stored before the call. Every value other
  // than 0 and 1 takes the mixed-trigger branch.
  switch (m_trigger_mode.load(std::memory_order_relaxed)) {
    case 0:
      (void)ApplyTriggerEnable(false);
      (void)WriteRegister(this, kMixedTrigger, 0);
      if (SUCCEEDED(WriteRegister(this, kSequencer, 0))) (void)CallExpoProcBoth();
      break;
    case 1:
      if (SUCCEEDED(ApplyTriggerEnable(true))) (void)SetTriggerSource(kSoftwareSource);
      break;
    default:
      if (SUCCEEDED(ApplyTriggerEnable(true))) (void)WriteRegister(this, kMixedTrigger, m_mixed_trigger.load() != 0 ? 1 : 0);
      break;
  }
  win::SleepMs(50);
  (void)Pause(0);
}

HRESULT CCooledC01::SoftwareTrigger(uint16_t count) {
  // Two counts are commands: 0xFFFF switches the trigger engine off and 0 cancels what is pending.
  // Anything else is a number of frames.
  if (count == 0xFFFF) return ApplyTriggerEnable(false);
  if (count == 0) {
    // Stop: the engine off and armed again, so no frame is pending; the stream is
    // released on every exit.
    HRESULT hr = Pause(1);
    hr = FirstFailure(hr, ApplyTriggerEnable(false));
    win::SleepMs(10);
    // Re-arming is skipped if the pause or the switch-off failed, but the Pause(0) below still
    // runs, as an argument is evaluated whatever the earlier result.
    if (SUCCEEDED(hr)) hr = ApplyTriggerEnable(true);
    if (SUCCEEDED(hr)) hr = DdrFlush();
    hr = FirstFailure(hr, Pause(0));
    win::SleepMs(10);
    return hr;
  }
  return CountedTrigger(count);
}

// ---- Board controls ----------------------------------------------------------------------

HRESULT CCooledC01::DdrFlush() {
  NoStepHooks hooks;
  return RunSteps(*this, hooks, cooled_a::kFrameMemoryFlush);
}

HRESULT CCooledC01::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  const uint32_t line = line_length();
  // Uses the same arithmetic as a normal exposure, including the stretched frame, so a step longer
  // than the frame rate allows lengthens its own frame.
  return Send(StepExposureList800(step, ExposureOf800(time, line, m_precise, min_frame()), line));
}

HRESULT CCooledC01::SetSequencerGain(uint32_t step, uint32_t gain) {
  return SeqGainEC42(Port(), step, gain, PlbGetCG() == 2);
}

}  // namespace ostrel::models::cooled_c
