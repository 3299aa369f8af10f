/*
 * Drives one camera model by turning settings into register values and sending them over USB.
 * Start-up, trigger mode changes, re-arming and shutdown are step lists run by RunSteps, which
 * comes back into the object through Source for values and Body for actions. The arithmetic sits
 * in free functions without device access, and the driver methods feed them the current state and
 * send the resulting lists. Window size and line length are the shared state: the window and speed
 * code stores them, the exposure code reads them. A window or depth change therefore ends by
 * applying the speed again, which refreshes the line length.
 */
#include "models/uncooled_f/model_122d.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/usb/vendor_request.h"
#include "models/common/stop_still_forms.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/common/service_aliases.h"
#include "models/uncooled_f/group_f_shared_122b.h"
#include "models/uncooled_f/group_f_shared_128a.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_f {

namespace {

// Bodies of the step lists.
constexpr uint16_t kBodyWindow122D = 1;      // the whole sensor window
constexpr uint16_t kBodyTriggerOn122D = 2;   // SetSensorTrigger(1)
constexpr uint16_t kBodyTriggerOff122D = 3;  // SetSensorTrigger(0)
constexpr uint16_t kBodyKeptSource122D = 4;  // the trigger source the I/O part keeps
constexpr uint16_t kBodySoftware122D = 5;    // the software source, kept
// A source id, looked up by Source and not by Body, so sharing the value 1 with kBodyWindow122D is
// no clash.
constexpr uint8_t kSrcMode122D = 1;          // the trigger mode

constexpr Step Ign122D(Step s) {
  s.fail = OnFail::kIgnore;
  return s;
}

// An attempt: the run stopped, a training started, 10 ms; state 1 ends it.
constexpr ListTriple kAttempt122D[] = {step::Pair(0x7400, 0xFFFF), step::Pair(0x7000, 1), step::Sleep(10)};
// The sensor's set-up, nine rows with their waits; a failure ends the start-up.
constexpr ListTriple kSensorTable122D[] = {step::Pair(0x1103, 0x0022), step::Sleep(10), step::Pair(0x1104, 0x00F3),
                                       step::Sleep(10),            step::Pair(0x1105, 0x005C), step::Sleep(10),
                                       step::Pair(0x8000, 0x0001), step::Pair(0x7200, 0x0001), step::Pair(0xEB00, 0)};

// The last number of a When step is how many of the following steps it governs: here 3, the
// trigger, its source and the flush. Adding or removing a step there means changing that count, or
// Result0 falls under the condition. The window body also applies the speed, so line length and
// readout wait are set after the sensor table.
constexpr Step kStartUp122D[] = {
    step::Write(0xE800, 0, OnFail::kReturn),
    {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kIgnore},
    step::Training(0x7E00, 1, kTrainingAttempts122D, kAttempt122D, "InitSensor"),
    step::Table(kSensorTable122D, OnFail::kReturn),
    Ign122D(step::Body(kBodyWindow122D)),
    step::Write(0x8800, 0, OnFail::kIgnore),
    step::Write(0x8400, 0, OnFail::kIgnore),
    step::Write(0xEE00, 1, OnFail::kIgnore),
    step::When(step_src::kTrigger, Cond::kNonZero, 0, 3),
    Ign122D(step::Body(kBodyTriggerOn122D)),
    Ign122D(step::Body(kBodyKeptSource122D)),
    Ign122D(step::DdrFlush()),
    step::Result0(),
};

// The mode switch under the legacy stop; nothing is looked at, and the stream starts again
// on every exit.
constexpr Step kModeSteps122D[] = {
    Ign122D(step::LegacyInit(0)),
    step::Wait(10),
    step::When(kSrcMode122D, Cond::kEqual, 0, 1),
    Ign122D(step::Body(kBodyTriggerOff122D)),
    step::When(kSrcMode122D, Cond::kEqual, 1, 2),
    Ign122D(step::Body(kBodyTriggerOn122D)),
    Ign122D(step::Body(kBodySoftware122D)),
    step::When(kSrcMode122D, Cond::kEqual, 2, 1),
    Ign122D(step::Body(kBodyTriggerOn122D)),
};
constexpr Step kModeClose122D[] = {Ign122D(step::LegacyInit(3)), step::Wait(10)};
// A mode other than 0, 1 or 2 matches none of the three tests, so the stream is only stopped and
// started again.
constexpr StepList kTriggerMode122D{.steps = kModeSteps122D, .close = kModeClose122D, .close_from = 0};

// The count of 0: the trigger mode left and entered again under the legacy stop; the
// first failure ends it, and the legacy start and its 10 ms run on every exit.
constexpr Step kRearmSteps122D[] = {step::LegacyInit(0), step::Wait(10), step::Body(kBodyTriggerOff122D, OnFail::kReturn),
                                step::Wait(1), step::Body(kBodyTriggerOn122D, OnFail::kReturn), step::Result0()};
constexpr Step kRearmClose122D[] = {step::LegacyInit(3), step::Wait(10)};
constexpr StepList kRearm122D{.steps = kRearmSteps122D, .close = kRearmClose122D, .close_from = 0};

// ---- Row ------------------------------------------------------------------------------------

constexpr VersionedTrailer kTrailer122D[] = {{0, TrailerPresetPlus20(100.0)}};

// The io_clock is the same constant the constructor puts in m_clock_factor, and stop_form picks
// the list that ShutdownCamera runs.
constexpr FrameRow kFrame122D{.label = "CPid122D",
                              .subsystem = 40,
                              .pids = {0x122D, 0x122E},
                              .base = SensorBase::kSonyCmos,
                              .io = IoMixin::kIoUsb,
                              .io_clock = kTicks122D,
                              .usb = UsbConstantsOf(SensorBase::kSonyCmos),
                              .chip_id = 0x0806,
                              .open = &uncooled_d::kOpenFf00ByteFe00,
                              .trailer = kTrailer122D,
                              .start_form = kOwnForm,
                              .stop_form = 8};

constexpr CapsFromVersion kCaps122D[] = {{0x0100, 0x1}};

// Line length / 0x7800 by level: USB 3 8-bit, USB 3 deep, USB 2 8-bit, USB 2 deep.
constexpr std::array<std::array<Speed122D, 4>, 4> kSpeeds122D = {{
    {{{1670, 770}, {2730, 1830}, {14835, 13935}, {31650, 22650}}},
    {{{1430, 530}, {2470, 1570}, {14835, 13935}, {31650, 22650}}},
    {{{1160, 260}, {1965, 1065}, {9980, 9060}, {29430, 20430}}},
    {{{910, 10}, {1680, 780}, {9960, 9060}, {29430, 20430}}},
}};

// The lowest gain of each code from 5 on.
// 4 below 230 %, one more at each of 230, 270, 300, 330, 370, 400, 430, 470, 500, 530, 570, 600.
constexpr GainRange kGainSteps122D[] = {{.last = 229, .code = 4},  {.last = 269, .code = 5},  {.last = 299, .code = 6},
                                        {.last = 329, .code = 7},  {.last = 369, .code = 8},  {.last = 399, .code = 9},
                                        {.last = 429, .code = 10}, {.last = 469, .code = 11}, {.last = 499, .code = 12},
                                        {.last = 529, .code = 13}, {.last = 569, .code = 14}, {.last = 599, .code = 15}};

}  // namespace

// The row is a constant with static lifetime, so the reference stays valid for the whole run.
const FrameRow& FrameRowCPid122D() { return kFrame122D; }

// ---- Arithmetic ------------------------------------------------------------------------------

Exposure122D ExposureOf122D(const ExposureInputs122D& in) {
  Exposure122D e;
  // Widened to 64 bits because time x 500 passes 32 bits from about 8.6 seconds on.
  const uint64_t h = in.line_length;
  // Guards the division; with a length of 0 the lines keep their default of 0.
  if (h != 0) {
    // Adding 6H, half the divisor, rounds to the nearest line. 1000 us at H 910 gives (500000 +
    // 5460) / 10920 = 46, while 10 us gives 10460 / 10920 = 0 lines.
    const uint64_t lines = (uint64_t(in.time_us) * 500 + 6 * h) / (12 * h);
    // A count too large for the register pair becomes 0 instead of wrapping. That takes an H of 41
    // or less; the speed table starts at 910.
    e.lines = lines < (uint64_t(1) << 32) ? uint32_t(lines) : 0;
  }
  // Independent of the line length, so a speed change leaves it alone: 1000 us x 50 = 50000.
  e.ticks = uint32_t(SplitTicks(TicksOf(double(in.time_us), in.ticks_per_us)).value);
  // The camera takes the first product as 32 bits.
  const uint32_t clocks = (in.window_height + 4) * in.line_length;
  // Converts line clocks to ticks, hence the second factor of 1.0. The whole sensor at H 910 gives
  // 5436 x 910 = 4946760 clocks, x 50 / 41.67 = 5935637 ticks, about 119 ms.
  e.readout = uint32_t(SplitTicks(TicksOf(double(clocks) * in.ticks_per_us / kLineClock122D, 1.0)).value);
  return e;
}

// A readout of 5935637 (0x5A9215) goes out as 0x005A to 0xEC24 and 0x9215 to 0xEC25.
HwList ExposureList122D(const Exposure122D& e) {
  HwList l;
  AppendPairF(l, 0x7C00, 0x7600, e.lines);
  AppendPairF(l, 0xEC05, 0xEC06, e.ticks);
  return AppendPairF(l, 0xEC24, 0xEC25, e.readout);
}

// The gain falls in the first range whose last value it does not pass: 250 gives 5, and 600 lies
// beyond the table and gives 16. The cast wraps, so 65536 counts as 0 and gives 4.
uint16_t GainCodeOf122D(uint32_t gain_percent) {
  return GainCodeOf(RangeGain{.ranges = kGainSteps122D, .top = 16}, uint16_t(gain_percent));
}

// At 230 % the code is 5, so 0x1115 gets 21 and 0x1116 gets 5.
HwList GainList122D(uint32_t gain_percent) {
  const uint16_t code = GainCodeOf122D(gain_percent);
  return HwList().Fpga(0x1115, code * 4 + 1).Fpga(0x1116, code);
}

// The index must follow the column order of kSpeeds122D: USB 2 adds 2, deep samples add 1. Level 2
// on USB 2 with deep samples is column 3, {29430, 20430}.
Speed122D SpeedOf122D(uint16_t level, bool usb3, bool deep) {
  return SpeedRowOf(kSpeeds122D, level)[(usb3 ? 0 : 2) + (deep ? 1 : 0)];
}

// The divisions drop remainders, so w and x need to be multiples of 8, which the 16-column grid of
// AlignRoi122D provides. The whole sensor gives 988, 5434, 0, 0.
HwList WindowList122D(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  return HwList().Fpga(0xA200, w / 8).Fpga(0xA400, h + 2).Fpga(0xA600, x / 8).Fpga(0xA800, y);
}

// The minimum width is changed on a local copy, leaving the group's shared grid as it is.
RoiRect AlignRoi122D(const RoiRect& rect) {
  RoiGrid grid = kRoiGridF;
  grid.min_width = 32;
  return AlignRegion(rect, grid, int32_t(kWidth122D), int32_t(kHeight122D));
}

// ---- Driver ----------------------------------------------------------------------------------

CPid122D::CPid122D(const FrameRow& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CPid122D>(row, model, config, path) {
  m_device = &Port();
  m_clock_factor = kTicks122D;
  // Gives the kept-source step of the start-up a defined source before another one has been
  // chosen.
  m_trigger_source = kSoftwareSourceF;
}

CPid122D::~CPid122D() = default;

uint32_t CPid122D::GetCaps() { return CUsb::GetCaps() | CapsOfVersion(kCaps122D, m_version); }

uint32_t CPid122D::Source(uint8_t src) {
  switch (src) {
    case step_src::kDepth: return PlbIsHighDepth() ? 1 : 0;
    case kSrcMode122D: return m_trigger_mode.load(std::memory_order_relaxed);
    default: return 0;
  }
}

// The window body answers S_OK whatever its writes returned. The qualified SetTriggerSource calls
// go straight to the CIoUsb version, past any override. An unknown id answers E_NOTIMPL.
HRESULT CPid122D::Body(const Step& step) {
  switch (step.id) {
    case kBodyWindow122D: WriteSensorWindow(kWidth122D, kHeight122D, 0, 0); return S_OK;
    case kBodyTriggerOn122D: return SetSensorTrigger(true);
    case kBodyTriggerOff122D: return SetSensorTrigger(false);
    case kBodyKeptSource122D: return CIoUsb::SetTriggerSource(m_trigger_source);
    case kBodySoftware122D: return CIoUsb::SetTriggerSource(kSoftwareSourceF);
    default: return E_NOTIMPL;
  }
}

HRESULT CPid122D::InitSensor() { return RunSteps(*this, *this, kStartUp122D); }

void CPid122D::ShutdownCamera() { (void)RunSteps(*this, *this, cmos_a::StopForm(m_frame.stop_form)); }

// ---- Window, geometry, speed, depth, region ------------------------------------------------------

void CPid122D::WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // Masked first, so that the stored size and the size sent to the registers agree.
  w &= 0xFFFF, h &= 0xFFFF;
  // Both sizes must be stored before SetSpeed below, because SetSpeedInternal reads them back for
  // the frame geometry.
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  const HwList window = WindowList122D(w, h, x, y);
  for (const HwTriple& t : window.triples()) (void)WriteRegister(this, t.reg, t.value);
  (void)SetSpeed(m_speed, true);
}

HRESULT CPid122D::WriteFrameGeometry(uint32_t w, uint32_t h) { return WriteLinePackingF(*this, w, h, PlbIsHighDepth()); }

// Both writes are made; the first that failed is answered (a refused wait is not reported
// as a speed that took). The line length is kept before the writes.
HRESULT CPid122D::SetSpeedInternal(uint16_t level, bool /*force*/) {
  // The depth picks the column, so the same level gives another line length after a depth change:
  // level 0 on USB 3 goes from 1670 to 2730.
  const Speed122D s = SpeedOf122D(level, Usb3(), PlbIsHighDepth());
  m_line_length.store(s.line_length, std::memory_order_relaxed);
  // Elements of a braced list are evaluated left to right, so the geometry is written before the
  // wait at 0x7800.
  const HRESULT results[] = {WriteFrameGeometry(window_width(), window_height()), WriteRegister(this, 0x7800, s.wait)};
  return FirstFailureF(results);
}

// The argument is ignored; the depth comes from PlbIsHighDepth(), which must already reflect the
// new format when this is called.
void CPid122D::SetHighBitDepth(bool /*deep*/) {
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}
void CPid122D::SetPixelFormat(uint8_t /*previous*/) { SetHighBitDepth(PlbIsHighDepth()); }

RoiRect CPid122D::AlignRoi(const RoiRect& rect) { return AlignRoi122D(rect); }

// All zero (or off the sensor): the whole sensor. Columns count from the right edge.
void CPid122D::WriteRoiRegisters(const RoiRect& rect) {
  const RoiRect g = RegionOrFrame(rect, kWidth122D, kHeight122D);
  // Region {16, 8, 528, 408} becomes 512 x 400 at x = 7904 - 528 = 7376, y = 8. The sensor width
  // is itself a multiple of 16, so mirroring keeps an aligned x aligned.
  WriteSensorWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), kWidth122D - uint32_t(g.right),
                    uint32_t(g.top));
}

// ---- Exposure, gain ------------------------------------------------------------------------------

HRESULT CPid122D::SetExpoTimeInternal(uint32_t time) {
  // Line length and height are those stored by the last speed and window change, so those must
  // come before the exposure.
  return SendBulkPairs(ExposureList122D(ExposureOf122D(
      {.time_us = time, .line_length = line_length(), .window_height = window_height(), .ticks_per_us = m_clock_factor})));
}

HRESULT CPid122D::SetExpoGainInternal(uint16_t gain) { return SendBulkPairs(GainList122D(gain)); }

// ---- Trigger ------------------------------------------------------------------------------------

HRESULT CPid122D::SetSensorTrigger(bool on) {
  // The switch at 0xEC00 comes first in both directions, and the first failure ends the sequence
  // with 0xEC00 possibly already changed. Other success codes are flattened to S_OK.
  HRESULT hr = WriteRegister(this, 0xEC00, on ? 1 : 0);
  if (FAILED(hr)) return hr;
  if (on) return FAILED(hr = DdrFlush()) ? hr : S_OK;
  if (FAILED(hr = WriteRegister(this, 0x7400, 0xFFFF))) return hr;
  return FAILED(hr = WriteRegister(this, 0x7200, 1)) ? hr : S_OK;
}

// The previous mode is not needed: the list reads the new one from m_trigger_mode through Source,
// so it must be stored before this call.
void CPid122D::SetTriggerMode(uint8_t /*previous*/) { (void)RunSteps(*this, *this, kTriggerMode122D); }

// 0xFFFF switches the sensor trigger off without stopping the stream, whereas 0 goes off and on
// again under the legacy stop. Counts from 1 to 0xFFFE go to the group's counted trigger.
HRESULT CPid122D::SoftwareTrigger(uint16_t count) {
  if (count == 0xFFFF) return SetSensorTrigger(false);
  if (count == 0) return RunSteps(*this, *this, kRearm122D);
  return CountedTriggerF(*this, *this, count);
}

}  // namespace ostrel::models::uncooled_f
