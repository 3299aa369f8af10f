/*
 * Turns exposure, gain, window and trigger requests into ordered lists of register writes and
 * sends them to the camera. The free functions do pure arithmetic and build lists; the CCooledC02
 * methods read the current line length, rate and window, pass them in and send the result. Sensor
 * registers are reached through ports such as 0x1003 and 0x1004, with the register number in the
 * high byte and its value in the low byte. Exposure depends on the line length and the smallest
 * frame, so a changed readout sets the window first, then the bandwidth, then exposure and gain
 * again.
 */
#include "models/cooled_c/sensor_1600.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/log/trace_log.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/group_c_frame_rows.h"
#include "models/common/sensor_800.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "win/clock.h"

namespace ostrel::models::cooled_c {

namespace {

constexpr uint16_t kBracket = 0x1002;  // 0x3401 opens a grouped update, 0x3400 applies it
// The same sum, window height + 76, gives the readout time, the value of 0xEC66 and the line count
// behind the bandwidth, so these must change together.
constexpr uint32_t kReadoutAdd = 76;   // the readout counts the window height + 76 lines
// The shutter value is never below 16 lines; an exposure that would need less makes the frame
// longer instead.
constexpr uint32_t kShutterMargin = 16;
// One block serves the enable, the mode switch and the software trigger, so the three follow the
// same rules.
constexpr TriggerBlock kTrigger1600{.exposure_always = true};

constexpr size_t kTableRows = 165;
// The rows the camera documents open the table; the rows between are placeholder trim
// writes 0 through port 0x1010, which the driver never writes itself (the sensor
// maker's values replace them when a real camera is at hand); a 5 ms wait closes it.
constexpr std::array<HwTriple, kTableRows> MakeTable() {
  // Row 3 carries register number 0 and row 163 number 160, each in the high byte over a zero
  // value. The loop stops one short of the end to leave the last row for the wait.
  std::array<HwTriple, kTableRows> t{};
  t[0] = {kTargetFpga, 0x1004, 0x0005};
  t[1] = {kTargetFpga, 0x1017, 0x030F};
  t[2] = {kTargetFpga, 0x1002, 0x0555};
  for (size_t i = 3; i + 1 < kTableRows; ++i) t[i] = {kTargetFpga, 0x1010, uint16_t((i - 3) << 8)};
  t[kTableRows - 1] = {kTargetWait, kTargetWait, 5};
  return t;
}
// Built at compile time with static storage, so the span SensorTable1600 returns stays valid for
// the whole run.
constexpr std::array<HwTriple, kTableRows> kTable = MakeTable();

HwList PortRows(uint16_t port, std::initializer_list<uint16_t> values) {
  HwList l;
  for (uint16_t v : values) l.Fpga(port, v);
  return l;
}

}  // namespace

// The frame row is looked up by name and dereferenced at once, so the name must match an existing
// entry. The colour flag decides whether InitSensor sets up the image processor.
const Sensor1600Row kC02{.frame = *FrameRowOf("CCooledC02"), .colour = false};
const Sensor1600Row kC03{.frame = *FrameRowOf("CCooledC03"), .colour = true};

// ---- Arithmetic -----------------------------------------------------------------------

std::span<const HwTriple> SensorTable1600() { return kTable; }

// Works in lines of the sensor. For 1000 us at a line length of 640, 995 us are 49750 ticks,
// rounded to 78 lines; with a frame of 2256 the shutter is 2256 - 78 = 2178. An exposure of 3000
// lines does not fit that frame, so the frame grows to 3016 and the shutter stays at 16.
Exposure1600 ExposureOf1600(uint32_t time_us, uint32_t line_length, uint32_t precise, uint32_t min_frame) {
  Exposure1600 e;
  // The sensor takes 5 us off every exposure; a shorter one is the shortest it has.
  const uint32_t u = time_us > 5 ? time_us - 5 : 0;
  e.ticks = TicksOf(double(u), kClock1600);
  // The product is taken in 64 bits because a long time multiplied by 50 overflows 32. Adding half
  // a line rounds to the nearest one, and a zero line length gives 0 lines instead of a division
  // by zero.
  uint64_t lines = line_length == 0 ? 0 : (uint64_t(u) * 50 + line_length / 2) / line_length;
  if (lines > 0xFFFFFFFFull) lines = 0;
  // At least one line is exposed, even when the time is 5 us or less.
  e.lines = uint32_t(std::max<uint64_t>(lines, 1));
  e.rate_frame = std::max(FrameLines({.numerator = kPreciseTicks1600, .line_length = line_length,
                                      .precise = precise, .min_frame = min_frame}),
                          min_frame);
  e.frame = e.rate_frame;
  // Widened so that a line count near the top of 32 bits cannot wrap and pass for a short
  // exposure.
  if (uint64_t(e.lines) + kShutterMargin < e.frame) {
    e.shutter = e.frame - e.lines;
  } else {
    // 0xFFFFFFEF + 16 is exactly 0xFFFFFFFF, so from there on the frame is held at the limit
    // instead of wrapping.
    e.frame = e.lines >= 0xFFFFFFEF ? 0xFFFFFFFF : e.lines + kShutterMargin;
    e.shutter = kShutterMargin;
  }
  return e;
}

HwList ExposureList1600(const Exposure1600& e, uint32_t line_length, uint32_t window_height) {
  const TickWords expo = SplitTicks(e.ticks, TickWidth::k48);
  const uint32_t delay = line_length * e.shutter;  // the camera's 32-bit product
  // The cast comes before the multiplication, so the readout time keeps its upper bits for the
  // 48-bit split.
  const TickWords readout = SplitTicks(uint64_t(line_length) * (window_height + kReadoutAdd), TickWidth::k48);
  const uint32_t counted = e.lines + 1;
  HwList l;
  // The shutter goes out as three separate bytes: 2178 is 0x0882, sent as 0x4082, 0x4108 and
  // 0x4200. The bracket makes them take effect together; without it a frame could run on a mix of
  // old and new bytes.
  l.Fpga(kBracket, 0x3401).Fpga(0x1004, 0x4000 + (e.shutter & 0xFF)).Fpga(0x1004, 0x4100 + ((e.shutter >> 8) & 0xFF));
  l.Fpga(0x1004, 0x4200 + ((e.shutter >> 16) & 0xFF)).Fpga(kBracket, 0x3400);
  l.Fpga(0x0500, e.frame >> 16).Fpga(0x0600, e.frame & 0xFFFF);
  l.Fpga(0xEC30, delay >> 16).Fpga(0xEC31, delay & 0xFFFF);
  l.Fpga(0xEC05, expo.top).Fpga(0xEC06, expo.high).Fpga(0xEC10, expo.low);
  l.Fpga(0xEC24, readout.top).Fpga(0xEC0C, readout.high).Fpga(0xEC25, readout.low);
  l.Fpga(0xEC62, counted >> 16).Fpga(0xEC63, counted & 0xFFFF);
  return l.Fpga(0xEC66, window_height + kReadoutAdd);
}

HwList StepExposureList1600(uint32_t step, const Exposure1600& e, uint32_t line_length) {
  const TickWords expo = SplitTicks(e.ticks, TickWidth::k32);
  const uint32_t delay = line_length * e.shutter;
  HwList l;
  // The step number goes first because it selects the step that the following registers belong to.
  // Ticks are split to 32 bits here, against 48 for the live exposure.
  l.Fpga(0xEC52, step).Fpga(0xEC44, expo.high).Fpga(0xEC46, expo.low);
  l.Fpga(0xEC47, e.shutter >> 16).Fpga(0xEC48, e.shutter & 0xFFFF);
  l.Fpga(0xEC49, e.frame >> 16).Fpga(0xEC4A, e.frame & 0xFFFF);
  return l.Fpga(0xEC40, delay >> 16).Fpga(0xEC41, delay & 0xFFFF);
}

HwList SequencerGainList1600(uint32_t step, uint32_t gain_percent) {
  // A step takes the gain code plus one, where GainList1600 sends the code itself.
  return HwList().Fpga(0xEC52, step).Fpga(0xEC42, 0).Fpga(0xEC43, GainCodeOf(kTenthDbGain, gain_percent) + 1);
}

HwList GainList1600(uint32_t gain_percent) {
  const uint16_t code = GainCodeOf(kTenthDbGain, gain_percent);
  // The code is nine bits wide, split over two registers: 300 is 0x12C, sent as 0x142C and 0x1501,
  // inside the bracket so that both halves change at once.
  return PortRows(kBracket, {0x3401}).Fpga(0x1007, 0x1400 + (code & 0xFF)).Fpga(0x1007, 0x1500 + ((code >> 8) & 1))
      .Fpga(kBracket, 0x3400);
}

uint32_t BaseLine1600(bool usb3, bool deep) {
  // Over USB 3 the depth makes no difference; otherwise the deep format doubles the line.
  if (usb3) return 436;
  return deep ? 6640 : 3320;
}

Ring Ring1600Of(uint32_t w, uint32_t h, bool deep, bool realtime) {
  return ComputeRing(RingForm::kB, {.width = w & 0xFFFF, .height = h & 0xFFFF, .deep = deep, .realtime = realtime});
}

HwList WindowList1600(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // The sensor reads 16 columns and 8 rows more than the picture, while 0x0800 and 0x0900 take the
  // picture's own size. For 256 x 32 the sensor gets 272 x 40 and 0x0800 gets 64, the width in
  // units of four pixels.
  const uint32_t wide = w + 16, high = h + 8;
  HwList l = PortRows(0x1003, {0x0403, uint16_t(0x2000 + (x & 0xFF)), uint16_t(0x2100 + ((x >> 8) & 0x1F)),
                           uint16_t(0x2200 + (y & 0xFF)), uint16_t(0x2300 + ((y >> 8) & 0xF)),
                           uint16_t(0x2400 + (wide & 0xFF)), uint16_t(0x2500 + ((wide >> 8) & 0x1F)),
                           uint16_t(0x2600 + (high & 0xFF)), uint16_t(0x2700 + ((high >> 8) & 0xF))});
  return l.Fpga(0x0800, w >> 2).Fpga(0x0900, h).Fpga(0x0A00, 1).Fpga(0x0B00, 0x23);
}

RoiRect AlignRoi1600(const RoiRect& rect) { return AlignRoiGroupC(rect, kWidth1600, kHeight1600, 256, 32); }

// ---- Driver ----------------------------------------------------------------------------

CCooledC02::CCooledC02(const Sensor1600Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : GroupCModel(row.frame, kClock1600, {640, 3200, 2200, 2256, 640}, model, config, path), m_row(row) {}

CCooledC02::~CCooledC02() = default;

// ---- Start -------------------------------------------------------------------------------

HRESULT CCooledC02::InitSensor() {
  // Row by row: GCC 12 at -O2 reports a false overflow in a range insert into an empty list.
  HwList table;
  for (const HwTriple& t : SensorTable1600()) table.Add(t);
  // The order of the start matters: table, depth, port setup, full window, readout. A failure of a
  // checked step ends the start there, while the steps cast to void do not stop it.
  HRESULT hr = Send(table);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = Send(PortRows(0x1004, {0x2050, 0x2116, 0x2450, 0x2516}).Wait(10)))) return hr;
  if (FAILED(hr = WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0))) return hr;
  HwList setup = PortRows(kBracket, {0xDC00});
  setup.Fpga(0x1007, 0x0209).Fpga(0x1006, 0x3CF0).Fpga(0x1004, 0x0400).Fpga(0x1006, 0x4402).Fpga(0x1006, 0x4503);
  setup.Fpga(0x1006, 0x0000).Fpga(0x1004, 0x2693).Fpga(0x1007, 0xC010).Fpga(0x1007, 0xC100);
  if (FAILED(hr = Send(setup))) return hr;
  (void)WriteRegister(this, 0x1007, uint16_t(0x1000 | PlbGetCG()));
  (void)Send(PortRows(kBracket, {0x3401, 0x3C00, 0xE20C, 0xE30C, 0x3400}).Fpga(0x0400, 0));
  (void)WriteWindow(kWidth1600, kHeight1600, 0, 0);
  if (FAILED(hr = Send(PortRows(0x1007, {0x201F, 0x4000, 0x983F}).Fpga(kBracket, 0).Wait(25)))) return hr;
  (void)WriteRegister(this, kBracket, 0);
  (void)WriteRegister(this, 0x0400, m_resolution);
  // Runs after the sensor is configured and before 0xEE00 is set, so a failed image processor
  // setup returns without that last write.
  if (m_row.colour && FAILED(hr = InitIsp(4, 2))) return hr;
  return WriteRegister(this, 0xEE00, 1);
}

// One readout: the window of the whole frame again.
HRESULT CCooledC02::ResolutionRoutine() {
  // The window comes first because SetBandwidth counts lines from its height, and the exposure
  // last because it needs the new line length. Each step runs even after an earlier failure, and
  // the first failure is returned.
  HRESULT hr = WriteWindow(kWidth1600, kHeight1600, 0, 0);
  hr = FirstFailure(hr, SetBandwidth(m_bandwidth, false));
  return FirstFailure(hr, CallExpoProcBoth());
}

// ---- Window, ring, bandwidth, depth -----------------------------------------------------

HRESULT CCooledC02::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // The size is stored before the writes, so it stands even if one of them is refused. The ring is
  // then computed for the new size before the flush.
  StoreWindow(w, h);
  HRESULT hr = Send(WindowList1600(w, h, x, y));
  hr = FirstFailure(hr, ConfigDdrFrames(w, h));
  return FirstFailure(hr, DdrFlush());
}

HRESULT CCooledC02::ConfigDdrFrames(uint32_t w, uint32_t h) {
  // The ring depends on the depth and the real-time setting as well as on the size, so it has to
  // be written again when one of them changes.
  return WriteRing(Ring1600Of(w, h, PlbIsHighDepth(), m_realtime != 0));
}

HRESULT CCooledC02::SetBandwidth(uint8_t percent, bool apply) {
  return ApplyLineLength(percent, apply, window_height() + kReadoutAdd, BaseLine1600(Usb3(), PlbIsHighDepth()));
}

uint32_t CCooledC02::GetMaxFrameRate() { return MaxPreciseOf(kPreciseTicks1600, min_frame(), line_length()); }

// Uses min_line() where the maximum uses the current line length.
uint32_t CCooledC02::GetMinFrameRate() { return MinPreciseOf(kPreciseTicks1600, min_line(), 0x00FFFFFE); }

// The depth while the stream is held; nothing is reported.
void CCooledC02::SetHighBitDepth(bool /*deep*/) { (void)HoldAndSetDepth(PlbIsHighDepth()); }

HRESULT CCooledC02::SetConversionGain(int32_t gain) {
  // Any nonzero gain selects the same setting, 0x1001. The exposure gain is then applied again,
  // even if this write failed.
  const HRESULT hr = WriteRegister(this, 0x1007, gain != 0 ? 0x1001 : 0x1000);
  return FirstFailure(hr, CallExpoProcGain());
}

// This cooler stage settles for 40 ms before its target is written.
HRESULT CCooledC02::SetTECTarget(int16_t target) {
  win::SleepMs(20);
  return GroupCModel::SetTECTarget(target);
}

// ---- Exposure and gain ------------------------------------------------------------------------

HRESULT CCooledC02::SetExpoTimeInternal(uint32_t time) {
  // Read once, so that the line count and the delay built from it agree even if the line length
  // changes meanwhile.
  const uint32_t line = line_length();
  const Exposure1600 e = ExposureOf1600(time, line, m_precise, min_frame());
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal", e.rate_frame, m_precise,
               line);
  return Send(ExposureList1600(e, line, window_height()));
}

HRESULT CCooledC02::SetExpoGainInternal(uint16_t gain) { return Send(GainList1600(gain)); }

HRESULT CCooledC02::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  const uint32_t line = line_length();
  return Send(StepExposureList1600(step, ExposureOf1600(time, line, m_precise, min_frame()), line));
}

HRESULT CCooledC02::SetSequencerGain(uint32_t step, uint32_t gain) {
  return SendBulkPairs(SequencerGainList1600(step, gain));
}

// ---- Region -------------------------------------------------------------------------------

RoiRect CCooledC02::AlignRoi(const RoiRect& rect) { return AlignRoi1600(rect); }

void CCooledC02::WriteRoiRegisters(const RoiRect& rect) { ApplyRegion(rect, kWidth1600, kHeight1600); }

// ---- Trigger ------------------------------------------------------------------------------

HRESULT CCooledC02::ApplyTriggerEnable(bool on) { return TriggerEnable(kTrigger1600, on); }

HRESULT CCooledC02::StartSensor() {
  HRESULT hr = S_OK;
  if (Trigger()) {
    hr = ApplyTriggerEnable(true);
    if (SUCCEEDED(hr)) {
      // The source is chosen only once the engine is on; a failure of either step is returned
      // before the stream starts.
      hr = SetTriggerSource(kSoftwareSource);
      win::SleepMs(5);
    }
  } else {
    hr = ApplyTriggerEnable(false);
  }
  if (FAILED(hr)) return hr;
  // Reached only when the trigger state is in place; the flush follows as the last step.
  if (FAILED(hr = WriteRegister(this, 0xEE00, 1))) return hr;
  return DdrFlush();
}

void CCooledC02::SetTriggerMode(uint8_t /*previous*/) { SwitchTriggerMode(kTrigger1600); }

HRESULT CCooledC02::SoftwareTrigger(uint16_t count) { return TriggerFrames(kTrigger1600, count); }

}  // namespace ostrel::models::cooled_c
