/*
 * Turns camera settings into register lists and sends them to the FPGA, which carries the sensor
 * writes in its page registers. Free functions compute the lists, while the driver's methods
 * supply stored state to them and pass the result to Send. Starting runs the kInitSensor steps,
 * which call back through Steps::Body to load a readout table, set the full window and end in a
 * forced speed setting. Window height, line length and frame length tie the methods together:
 * exposure converts time with the first two and stores the third, from which a single trigger
 * chooses its arming list. So window and speed have to be in place before an exposure is computed,
 * and the exposure before a trigger.
 */
#include "models/common/cm2902_driver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "base/log/trace_log.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/frame/gain_codes.h"
#include "models/frame/open_form.h"
#include "models/frame/step_list.h"
#include "models/frame/usb_constants.h"
#include "models/common/cooler.h"
#include "models/common/frame_memory.h"
#include "models/common/register_pairs.h"
#include "models/common/tec_forms.h"
#include "win/clock.h"

namespace ostrel::models::group3 {

namespace {

// Pixel size of one readout, looked up by resolution index through ModeOf.
struct Geometry {
  uint32_t width, height;
};
// The reduced readouts are slightly smaller than a plain division of the full size (6064 / 2 is
// 3032, not 3024), so sizes must be looked up here and not calculated.
constexpr Geometry kModes[] = {{6064, 4040}, {3024, 2012}, {2016, 1342}};
// An index above 2 falls back to the full readout, which keeps the lookup inside the table.
Geometry ModeOf(uint8_t index) { return kModes[index < 3 ? index : 0]; }

// A non-zero src names a value that Steps::Source supplies when the list runs; the value given
// here is then a placeholder.
constexpr ListTriple LF(uint16_t reg, uint16_t value, uint8_t src = 0) { return {kTargetFpga, reg, value, src}; }
// LB(0xE9, 0x80) becomes a write of 0xE980 to page register 0x1000.
constexpr ListTriple LB(uint8_t reg, uint8_t data) {
  const HwTriple t = Cm2902Bridge(reg, data);
  return {t.target, t.reg, t.value};
}
// A camera-side wait; the FPGA also takes it on its own target.
constexpr ListTriple LW(uint16_t ms, uint8_t src = 0) { return {kTargetWait, kTargetWait, ms, src}; }
constexpr ListTriple LWFpga(uint16_t ms) { return {kTargetFpga, kTargetWait, ms}; }

// ---- Sensor tables ---------------------------------------------------------------------

constexpr ListTriple kSensorStart[] = {LB(0xE9, 0x80), LB(0xD9, 0x60), LF(0x1004, 0xE600), LB(0xC5, 0x00),
                                       LB(0xC6, 0x00), LB(0x00, 0x04), LB(0xCA, 0x01), LB(0x02, 0x00),
                                       LB(0x03, 0x01), LB(0x43, 0x02), LB(0xCE, 0x00)};
static_assert(std::size(kSensorStart) == 11);

// The readout-mode tables: 153 bridged sensor writes each, grouped by page (0x1000: 26,
// 0x1002: 6, 0x1004: 38, 0x1005: 42, 0x1006: 4, 0x1007: 35, 0x1008: 2). Their first
// row selects the mode (sensor 0x01) and their last two clear sensor 0xB6/0xB7 on page
// 0x1008; the rows between are placeholder trim writes into sensor registers 0x60 and
// up of each page, clear of every register this driver writes itself (standby,
// shutter, frame start and height, gain, black level, conversion gain, trigger
// control). The first 63 rows differ between the modes. The simulator takes any
// value; replace the placeholders with the sensor maker's values when a real camera
// is at hand.
constexpr size_t kModeRows2902 = 153;
struct PageRun2902 {
  uint16_t page;
  uint8_t rows;
};
// The row counts must add up to kModeRows2902, since ModeTable2902 advances one index across all
// runs. A larger sum would index past the array and fail to compile; a smaller one would leave
// zeroed rows.
constexpr PageRun2902 kModePages[] = {{0x1000, 26}, {0x1002, 6},  {0x1004, 38}, {0x1005, 42},
                                  {0x1006, 4},  {0x1007, 35}, {0x1008, 2}};
constexpr size_t kModeRowsDiffering = 63;

// Builds a table at compile time, numbering sensor registers from 0x60 again on each page. With
// seed 29, row 1 gets data 1 * 29 + 7 = 36 (0x24) for register 0x61, so its value is 0x6124.
constexpr std::array<HwTriple, kModeRows2902> ModeTable2902(uint8_t mode_byte, uint16_t seed) {
  std::array<HwTriple, kModeRows2902> t{};
  size_t i = 0;
  for (const PageRun2902& run : kModePages) {
    for (uint8_t k = 0; k < run.rows; ++k, ++i) {
      // From row 63 on, every mode uses seed 17, which makes the tails identical. Row 63 is the
      // 32nd row of page 0x1004: register 0x7F, data 63 * 17 + 7 = 1078, cut to 0x36.
      const uint16_t row_seed = i < kModeRowsDiffering ? seed : 17;
      const uint8_t data = uint8_t((i * row_seed + 7) & 0xFF);
      t[i] = {kTargetFpga, run.page, uint16_t((0x60 + k) << 8 | data)};
    }
  }
  // Overwrites the generated rows at both ends. Row 0 needs this to differ between modes, because
  // its generated data is 7 for any seed.
  t[0] = Cm2902Bridge(0x01, mode_byte);
  t[kModeRows2902 - 2] = {kTargetFpga, 0x1008, 0xB600};
  t[kModeRows2902 - 1] = {kTargetFpga, 0x1008, 0xB700};
  return t;
}
constexpr auto kModeFull2902 = ModeTable2902(0x29, 29);
constexpr auto kMode2x2 = ModeTable2902(0x39, 41);
constexpr auto kMode3x3 = ModeTable2902(0x2F, 43);

// Counts positions at which two tables hold different triples; used at compile time to check the
// seeds.
constexpr size_t RowsDiffering(const std::array<HwTriple, kModeRows2902>& a, const std::array<HwTriple, kModeRows2902>& b) {
  size_t n = 0;
  for (size_t i = 0; i < kModeRows2902; ++i) n += a[i] == b[i] ? 0 : 1;
  return n;
}
// Guards the choice of seeds. Data is cut to a byte, so two seeds can meet again at a later row:
// 29 and 45 differ by 16, and at row 16 the difference is 256, which wraps to 0 and would break
// the count of 63.
static_assert(RowsDiffering(kModeFull2902, kMode2x2) == kModeRowsDiffering &&
              RowsDiffering(kModeFull2902, kMode3x3) == kModeRowsDiffering &&
              RowsDiffering(kMode2x2, kMode3x3) == kModeRowsDiffering);
// Counting on the full-readout table is enough, since the page layout does not depend on the mode
// or seed.
constexpr size_t PageRows(uint16_t page) {
  size_t n = 0;
  for (const HwTriple& t : kModeFull2902) n += t.reg == page ? 1 : 0;
  return n;
}
static_assert(PageRows(0x1000) == 26 && PageRows(0x1005) == 42 && PageRows(0x1007) == 35 && PageRows(0x1008) == 2);

// ---- Step lists ------------------------------------------------------------------------

// Driver sources of the lists below.
constexpr uint8_t kSrcLowNoise = 1, kSrcPeriodTop = 2, kSrcPeriodHigh = 3, kSrcPeriodLow = 4, kSrcWait = 5,
                  kSrcCount = 6;
// Id that ties the body step in kInitSensor to Steps::Body; the two must agree or the body answers
// E_NOTIMPL.
constexpr uint16_t kBodyModeTable = 1;

// Low-noise state goes in first, with a 50 ms wait on each side of the 0x1F08 write. The mode
// table follows the general start table and the depth bit, and its body step ignores failure,
// whereas a failed single write ends the start.
constexpr Step kInitSensor[] = {{.kind = StepKind::kWrite, .reg = 0x1FDF, .src = kSrcLowNoise, .fail = OnFail::kReturn},
                                step::Wait(50),
                                step::Write(0x1F08, 1, OnFail::kReturn),
                                step::Wait(50),
                                step::Triples(kSensorStart),
                                {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kReturn},
                                step::Body(kBodyModeTable, OnFail::kIgnore),
                                step::Wait(10),
                                step::Result0()};

// Frame output stops, the sensor goes to standby (sensor 0x00 = 0x01).
constexpr Step kStopSensor[] = {step::Write(0x0100, 0), step::Write(0x1000, 0x0001)};

// Trigger arming.
constexpr ListTriple kTriggerPreamble[] = {LB(0x00, 0x04), LB(0xC5, 0x00), LB(0xC6, 0x00), LB(0xCA, 0x01)};
// A long single exposure: the camera times it from the frame period of the window.
constexpr ListTriple kLongArm[] = {LF(0x1F0A, 0, kSrcPeriodTop), LF(0x1F0B, 0, kSrcPeriodHigh),
                                   LF(0x1F0C, 0, kSrcPeriodLow), LF(0x1F03, 0), LB(0x02, 0x00),
                                   LF(0x0100, 0), LF(0x0100, 1), LW(10), LF(0x0100, 0)};
// Sent after the flush. kLongArm leaves the gate 0x0100 at 0, so the frame memory is cleared while
// output is closed, and this list then opens the gate for the real exposure.
constexpr ListTriple kLongRelease[] = {LF(0x1F03, 1), LW(1), LF(0x0100, 1)};
static_assert(std::size(kLongArm) == 9 && std::size(kLongRelease) == 3);
// A stretched single frame: the sensor is held in its trigger state for the period.
constexpr ListTriple kSingleArm[] = {LF(0x1F03, 0), LB(0x02, 0x00), LF(0x0100, 0),
                                     LF(0x0100, 1), LF(0x0100, 0), LW(1)};
// The sensor leaves its trigger state only after the kSrcWait pause, which Steps fills from
// wait_ms. The last three writes put 0xC5, 0xC6 and 0xCA back to the values of kTriggerPreamble,
// so the next trigger starts from the same state.
constexpr ListTriple kStretched[] = {LW(10), LB(0xCA, 0x00), LW(1), LB(0xC5, 0x03), LB(0xC6, 0x01),
                                     LB(0x00, 0x05), LF(0x0100, 1), LW(0, kSrcWait), LB(0x00, 0x04),
                                     LWFpga(10), LB(0xC5, 0x00), LB(0xC6, 0x00), LB(0xCA, 0x01)};
static_assert(std::size(kSingleArm) == 6 && std::size(kStretched) == 13);
// The value 0x0200 on page 0x1000 is sensor register 0x02 set to 0, the same write the other
// arming lists make through LB.
constexpr ListTriple kPlainArm[] = {step::Pair(0x1F03, 0), step::Pair(0x1000, 0x0200), step::Pair(0x0100, 0),
                                    step::Sleep(1)};

// The period triples in kLongArm read Steps::period, so SoftwareTrigger has to set it before
// running this list.
constexpr Step kTriggerLong[] = {step::Triples(kTriggerPreamble), step::Triples(kLongArm), step::DdrFlush(),
                                 step::Wait(10), step::Triples(kLongRelease)};
// Needs Steps::wait_ms set beforehand. The flush falls after kSingleArm has closed the gate and
// before kStretched reopens it.
constexpr Step kTriggerStretched[] = {step::Triples(kTriggerPreamble), step::Triples(kSingleArm), step::DdrFlush(),
                                      step::Triples(kStretched)};
// The count is written last, after gate close, flush and 10 ms, because writing it to 0x0100 is
// also what opens the gate. A failure in kPlainArm returns before that write.
constexpr Step kTriggerPlain[] = {step::Triples(kTriggerPreamble), step::Table(kPlainArm, OnFail::kReturn),
                                  step::DdrFlush(), step::Wait(10),
                                  {.kind = StepKind::kWrite, .reg = 0x0100, .src = kSrcCount, .fail = OnFail::kReturn}};
// Compared with a strict greater-than: an exposure of exactly 1000000 does not take the long list.
constexpr uint32_t kLongExposureFrom2902 = 1000000;

// ---- Frame values ----------------------------------------------------------------------

constexpr OpenTailStep kOpenTail2902[] = {{.op = OpenTailOp::kSleep, .pause_ms = 100},
                                      {.op = OpenTailOp::kVersionWord, .reg = 0xFE00}};
constexpr OpenForm kOpen2902{.chip_reg = 0xFFFF,
                         .first_wait_ms = 100,
                         .interval_ms = 100,
                         .mismatch_pause_ms = 30,
                         .limit_ms = 2000,
                         .give_up = GiveUp::kMoreThan,
                         .mismatch_line = false,
                         .timeout_line = TimeoutLine::kShort,
                         .tail = kOpenTail2902};
constexpr VersionedTrailer kFooter2902[] = {{0, {.length = 68, .counter_at = 48, .stamp_at = 56, .divisor = 180.0}}};
constexpr UsbConstants kUsb2902 = UsbConstantsOf(SensorBase::kSonyCmos);

// Ored into the capability word by GetCaps, on top of what the base classes report.
constexpr uint32_t kCapsReloadTailLight = 0x11;

}  // namespace

// The driver keeps a reference to its row, so a row must outlive the drivers built on it, as this
// namespace-scope constant does. The usb part feeds the base constructor, open and chip_id go to
// RunOpen, and FrameRead builds its plan from the whole frame row.
const Cm2902Row kCM2902 = {.frame = {.label = "CM2902",
                                     .subsystem = 29,
                                     .pids = {0x15D1, 0x15D2},
                                     .base = SensorBase::kSonyCmos,
                                     .io = IoMixin::kNone,
                                     .usb = kUsb2902,
                                     .chip_id = 0x1291,
                                     .open = &kOpen2902,
                                     .trailer = kFooter2902,
                                     .stop_form = kOwnForm,
                                     .caps = kCapsReloadTailLight,
                                     .ring_bytes = 512000000}};

// ---- Arithmetic ----------------------------------------------------------------------

Cm2902ExposureResult Cm2902Exposure(const Cm2902ExposureInputs& in, uint32_t time_us) {
  // Converts time to whole lines, then either places the shutter inside the normal frame or
  // lengthens the frame. At full readout, line length 950 and height 4040, 10000 us gives 758
  // lines, frame 4096 and shutter (4096 - 758) / 2 = 1669. For 100000 us it gives 7579 lines,
  // frame 7581 and shutter 2.
  Cm2902ExposureResult r;
  const double k = in.low_noise ? 36.0 : 72.0;
  uint32_t lines = 1;
  if (in.line_length != 0) {
    // Worked in double because time_us * 72 passes 32 bits at about 60 seconds. Adding 0.5 before
    // truncation rounds to the nearest line.
    const double l = std::trunc(double(time_us) * k / double(in.line_length) + 0.5);
    lines = l >= 4294967296.0 ? 0 : uint32_t(l);
  }
  // Very short times round to nothing: 5 us at line length 950 is 0.38 lines. One line is the
  // least that is programmed.
  if (lines == 0) lines = 1;
  r.lines = lines;
  uint32_t frame = in.window_height + 56;
  uint32_t shutter = 0;
  // The 2 x 2 readout keeps three lines of margin, the others two.
  const uint32_t margin = (in.resolution & ~2u) != 0 ? 3 : 2;
  // The exposure fits while it leaves the margin free within window height + 56 lines; the shutter
  // is then half of the unused lines.
  if (lines < frame - margin) {
    shutter = (frame - lines) / 2;
  } else {
    // Saturates so that lines + margin cannot wrap round to a tiny frame.
    frame = lines >= 0xFFFFFFFFu - margin ? 0xFFFFFFFFu - margin : lines + margin;
    shutter = margin;
  }
  r.frame = frame;
  r.shutter = shutter;
  // Widened before multiplying, since the period can exceed 32 bits; it is then sent as three
  // 16-bit words, highest first.
  r.period = uint64_t(in.line_length) * frame;
  r.list.Add(Cm2902Bridge(0x05, uint8_t(shutter & 0xFF)))
      .Add(Cm2902Bridge(0x06, uint8_t((shutter >> 8) & 0x7F)))
      .Fpga(0x0500, frame >> 16)
      .Fpga(0x0600, frame & 0xFFFF)
      .Fpga(0x1F05, uint32_t(r.period >> 32) & 0xFFFF)
      .Fpga(0x1F06, uint32_t(r.period >> 16) & 0xFFFF)
      .Fpga(0x1F07, uint32_t(r.period) & 0xFFFF);
  return r;
}

// The same 12-bit code goes to two register pairs, low byte first and then the upper four bits:
// 3580 (0xDFC) is sent as 0xFC and 0x0D.
HwList Cm2902GainList(uint16_t percent, bool conversion_gain) {
  const uint16_t g = GainCodeOf(kInverse12BitGain, percent);
  const bool extra = g >= 3580;
  // Conversion gain matters here only once the extra stage is in use; below code 3580 both
  // settings send the same words. A change of conversion gain therefore needs this list sent again
  // at high gain.
  const uint16_t stage = extra ? (conversion_gain ? 0x1F1D : 0x1F0E) : 0x1F00;
  const uint16_t extra_word = extra ? 0xE201 : 0xE200;
  HwList l;
  return l.Add(Cm2902Bridge(0x3D, uint8_t(g & 0xFF)))
      .Add(Cm2902Bridge(0x3E, uint8_t((g >> 8) & 0x0F)))
      .Add(Cm2902Bridge(0x3F, uint8_t(g & 0xFF)))
      .Add(Cm2902Bridge(0x40, uint8_t((g >> 8) & 0x0F)))
      .Fpga(0x1004, stage)
      .Fpga(0x1005, extra_word);
}

// Each speed level below 9 adds 100 ticks, or 200 at high depth. Full readout on USB 3 at 8 bits
// runs from 950 at level 9 to 1850 at level 0.
uint32_t Cm2902LineLength(bool usb3, uint8_t resolution, bool deep, uint16_t speed) {
  // [connection][index][deep]
  constexpr uint16_t kBase[2][3][2] = {{{7080, 14160}, {3540, 7080}, {2220, 4440}},
                                       {{950, 1900}, {900, 1800}, {450, 800}}};
  // High depth is not simply double: the 3 x 3 row on USB 3 holds 450 and 800. Keep the pairs as a
  // table.
  const uint16_t base = kBase[usb3 ? 1 : 0][resolution < 3 ? resolution : 2][deep ? 1 : 0];
  // Levels above 9 are treated as 9, otherwise 9 - level would go negative and shorten the line
  // below its base.
  const uint16_t level = std::min<uint16_t>(speed, 9);
  return uint16_t(base + (9 - level) * (deep ? 2 : 1) * 100);
}

// Translates a window given in readout pixels into sensor rows and FPGA units. Vertical offsets
// are multiplied back to sensor rows (2 * y or 3 * y), while width and column are sent in units of
// four pixels. A full window at 0, 0 gives start 59, column 2 and width 1516.
HwList Cm2902WindowList(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  uint32_t start = 0, column = 0, z = 0;
  switch (index) {
    case 1: start = 2 * y + 61, column = (x + 12) / 4, z = 47; break;
    case 2: start = 3 * y + 63, column = (x + 10) / 4, z = 33; break;
    default: start = y + 59, column = (x + 8) / 4, z = 51; break;
  }
  // For height 4040 this is 2040 (0x7F8), split into 0xF8 for register 0x24 and 0x07 for 0x25.
  const uint32_t half = (h + 40) / 2;
  HwList l;
  return l.Add(Cm2902Bridge(0x22, uint8_t(start & 0xFF)))
      .Add(Cm2902Bridge(0x23, uint8_t((start >> 8) & 0x3F)))
      .Add(Cm2902Bridge(0x24, uint8_t(half & 0xFF)))
      .Add(Cm2902Bridge(0x25, uint8_t((half >> 8) & 0x3F)))
      .Fpga(0x0800, w / 4)
      .Fpga(0x0900, h)
      .Fpga(0x0A00, column)
      .Fpga(0x0B00, z);
}

Cm2902Ring Cm2902RingOf(uint32_t width, uint32_t height, bool deep, bool realtime) {
  const DdrRing ring = ConfigDdrFrames1(width, height, deep, realtime);
  Cm2902Ring r;
  r.count = ring.count;
  // The frame triples go ahead of the block triples, and the list is sent in that order.
  r.list.Append(ring.frames.triples()).Append(ring.blocks.triples());
  return r;
}

// Rounds outwards first, then grows what is still too small. With a 96 x 32 minimum on 6064 x
// 4040, columns 100 to 130 become 96 to 144 and then 96 to 192; rows 10 to 20 become 8 to 20 and
// then 8 to 40. The minimums should be multiples of 16 and 4, or growing would undo the alignment.
RoiRect AlignRoiGrown(const RoiRect& rect, int32_t width, int32_t height, int32_t min_width, int32_t min_height) {
  RoiRect r = rect;
  r.top = r.top / 4 * 4;
  if (r.bottom % 4 != 0) r.bottom = r.bottom / 4 * 4 + 4;
  r.left = r.left / 16 * 16;
  if (r.right % 16 != 0) r.right = r.right / 16 * 16 + 16;
  // Tested after rounding, so a request such as left 5, top 2 with right and bottom 0 also counts
  // as the whole frame. The size is returned as given, without alignment.
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) {
    r.right = width;
    r.bottom = height;
    return r;
  }
  // Growth goes to the side with more room. Columns 6032 to 6064 have none on the right, so left
  // moves back to 5968.
  if ((r.left == 0 && r.right == 0) || r.right - r.left < min_width) {
    if (width - r.right > r.left) {
      r.right = r.left + min_width;
    } else {
      r.left = r.right - min_width;
    }
  }
  if (r.bottom - r.top < min_height) {
    if (height - r.bottom > r.top) {
      r.bottom = r.top + min_height;
    } else {
      r.top = r.bottom - min_height;
    }
  }
  return r;
}

uint16_t Cm2902SingleFrameWait(uint32_t frame, uint32_t line_length, bool low_noise) {
  // The divisor is ticks per millisecond. Frame 7581 at line length 950 is 7201950 ticks, or 100
  // ms at the normal rate, which leaves a wait of 50 ms.
  const uint64_t period_ms = uint64_t(frame) * line_length / (low_noise ? 36000u : 72000u);
  if (period_ms <= 50) return 0;
  // The wait travels in a 16-bit field, so longer periods are held at 65535 ms instead of
  // wrapping.
  return uint16_t(std::min<uint64_t>(period_ms - 50, 0xFFFF));
}

// Each value packs a sensor register and its data: on sends 0xE1 = 0x01, 0xA6 = 0x2A and 0xA8 =
// 0x29.
HwList Cm2902ConversionGainList(bool on) {
  HwList l;
  return l.Fpga(0x1005, 0xE100 | (on ? 1 : 0)).Fpga(0x1005, on ? 0xA62A : 0xA629).Fpga(0x1005, on ? 0xA829 : 0xA827);
}

HwList Cm2902BlackLevelList(uint16_t level, bool deep) {
  // An 8-bit level of 10 becomes 672 (0x2A0), sent as 0x5CA0 and 0x5D02. Level 255 gives 16352,
  // still within the 14 bits the two registers take.
  const uint16_t v = deep ? level : uint16_t(level * 64 + 32);
  HwList l;
  return l.Fpga(0x1000, 0x5C00 | (v & 0xFF)).Fpga(0x1000, 0x5D00 | ((v >> 8) & 0x3F));
}

// ---- Driver --------------------------------------------------------------------------

class Cm2902Driver::Steps final : public StepHooks {
 public:
  // Supplies run-time values to the constant step lists, so one list serves every exposure and
  // count. An instance lives for a single RunSteps call; InitSensor leaves the three fields at 0
  // because its list does not read them.
  explicit Steps(Cm2902Driver& d) : d_(d) {}
  uint64_t period = 0;
  uint16_t wait_ms = 0;
  uint16_t count = 0;

  // An unknown source id yields 0 and no error, so a new kSrc constant needs its case here.
  uint32_t Source(uint8_t src) override {
    switch (src) {
      case step_src::kDepth: return d_.Deep() ? 1 : 0;
      case kSrcLowNoise: return d_.PlbIsLowNoise() ? 1 : 0;
      case kSrcPeriodTop: return uint32_t(period >> 32) & 0xFFFF;
      case kSrcPeriodHigh: return uint32_t(period >> 16) & 0xFFFF;
      case kSrcPeriodLow: return uint32_t(period) & 0xFFFF;
      case kSrcWait: return wait_ms;
      case kSrcCount: return count;
      default: return 0;
    }
  }
  HRESULT Body(const Step& s) override {
    if (s.id != kBodyModeTable) return E_NOTIMPL;
    // WriteModeTable reports nothing, so this step succeeds even when its register writes fail.
    d_.WriteModeTable();
    return S_OK;
  }

 private:
  Cm2902Driver& d_;
};

Cm2902Driver::Cm2902Driver(const Cm2902Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CSonyCmos(&m_resolution_link, row.frame.usb.endpoint, model, config, path, row.frame.usb.transfer_blocks,
                row.frame.usb.framing),
      PlUsb<Cm2902Driver>(model, config),
      m_row(row) {
  // The base constructors above receive the address of m_resolution_link before its own
  // initialiser has run; its value is set to 0 once both bases are built.
  PlBase::m_sensor = this;
}

Cm2902Driver::~Cm2902Driver() = default;

HRESULT Cm2902Driver::OpenDevice() {
  OpenOutcome out;
  const HRESULT hr = RunOpen(*this, *m_row.frame.open, m_row.frame.chip_id, out);
  // A failed open leaves the earlier version untouched. FrameRead and ReadFpgaVersion use this
  // cached value and do not ask the device again; it is 0 until an open succeeds.
  if (SUCCEEDED(hr)) m_version = out.version;
  return hr;
}

FrameReadPlan Cm2902Driver::FrameRead() {
  FrameReadPlan plan = FrameReadPlanOf(m_row.frame, m_version);
  // The wait limit depends on whether a trigger mode is set and on the longest exposure, so it is
  // worked out again each time a plan is requested.
  plan.wait_ms = FrameWaitLimitMs(m_trigger_mode.load(std::memory_order_relaxed) != 0, m_expo_max);
  plan.capacity = Cam::m_model->framesize;
  return plan;
}

bool Cm2902Driver::Usb3() const {
  return Cam::m_model != nullptr && (Cam::m_model->info.flag & kFlagUsb3) != 0;
}

HRESULT Cm2902Driver::Send(const HwList& list) {
  if (list.triples().empty()) return S_OK;
  return SendHwList(*this, list);
}

// The bases add the defect-table bit (model flag 56) and the feature-level bit.
uint32_t Cm2902Driver::GetCaps() {
  return CUsb::GetCaps() | m_row.frame.caps;
}

HRESULT Cm2902Driver::ReadFpgaVersion(uint16_t* version) {
  if (version == nullptr) return E_POINTER;
  *version = m_version;
  return S_OK;
}

// ---- Start, stop ---------------------------------------------------------------------

HRESULT Cm2902Driver::StartCamera(uint8_t resolution) {
  // This must come first: m_resolution is copied for the link afterwards, and InitSensor picks the
  // mode table and window from m_resolution, not from the argument.
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  return InitSensor();
}

HRESULT Cm2902Driver::InitSensor() {
  Steps hooks(*this);
  return RunSteps(*this, hooks, std::span<const Step>(kInitSensor));
}

// The full readout writes 0x1F02 as well as selecting index 0 in register 0x0400. Results are
// dropped on purpose at each write, in line with the ignoring body step.
void Cm2902Driver::WriteModeTable() {
  const uint8_t index = m_resolution;
  if (index == 1 || index == 2) {
    (void)WriteRegister(this, 0x0400, index);
    (void)Send(HwList().Append(index == 1 ? kMode2x2 : kMode3x3));
  } else {
    (void)WriteRegister(this, 0x0400, 0);
    (void)WriteRegister(this, 0x1F02, 2);
    (void)Send(HwList().Append(kModeFull2902));
  }
  // Loading a table also returns the window to the whole readout, so a region has to be written
  // after this and not before.
  const Geometry g = ModeOf(index);
  (void)WriteSensorWindow(g.width, g.height, 0, 0);
}

HRESULT Cm2902Driver::StopCamera() {
  // The stop list holds fixed values only, so it needs no Steps object.
  NoStepHooks hooks;
  return RunSteps(*this, hooks, std::span<const Step>(kStopSensor));
}

HRESULT Cm2902Driver::StartSensor() {
  // In video mode the gate is opened with 0xFFFF. In a trigger mode it is left alone, because
  // SoftwareTrigger writes the count there itself.
  if (m_trigger_mode.load(std::memory_order_relaxed) == 0) {
    const HRESULT hr = WriteRegister(this, 0x0100, 0xFFFF);
    if (FAILED(hr)) return hr;
  }
  return WriteRegister(this, 0xEE00, 1);
}

HRESULT Cm2902Driver::DdrFlush() {
  return DdrFlushPaced(*this);
}

HRESULT Cm2902Driver::SetRealtime(uint8_t mode) {
  m_realtime_on = mode;
  // Real-time mode writes 0 in place of the ring size; leaving it restores the count last computed
  // by SetupDdrRing. The stored mode also enters the next ring calculation.
  return WriteRegister(this, 0xB600, mode != 0 ? 0 : m_ring_count);
}

// ---- Exposure, gain, speed -------------------------------------------------------------

HRESULT Cm2902Driver::SetExpoTimeInternal(uint32_t time) {
  const Cm2902ExposureResult r =
      Cm2902Exposure({.line_length = line_length(), .window_height = m_window_height, .resolution = m_resolution,
                      .low_noise = PlbIsLowNoise()},
                     time);
  // Stored for SoftwareTrigger, which recognises a stretched exposure by a frame longer than
  // window height + 56.
  m_frame_length.store(r.frame, std::memory_order_relaxed);
  return Send(r.list);
}

HRESULT Cm2902Driver::SetExpoGainInternal(uint16_t gain) {
  return Send(Cm2902GainList(gain, PlbGetCG() != 0));
}

HRESULT Cm2902Driver::SetSpeedInternal(uint16_t level, bool /*force*/) {
  (void)SetupDdrRing(m_window_width, m_window_height);
  // Depth selects the line length here as well as the ring layout, so a depth change has to pass
  // through this method.
  const bool deep = Deep();
  const uint32_t line = Cm2902LineLength(Usb3(), m_resolution, deep, level);
  // Exposure counts in lines of this length, but the shutter is not reprogrammed here; the new
  // length takes effect on it at the next SetExpoTimeInternal.
  m_line_length.store(line, std::memory_order_relaxed);
  (void)WriteRegister(this, 0x0700, uint16_t(line));
  return WriteRegister(this, 0x1A00, deep ? 2000 : 400);
}

// The register takes the argument, while ring and line length read Deep(), so the stored depth
// must already match the argument when this is called.
void Cm2902Driver::SetHighBitDepth(bool deep) {
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetupDdrRing(m_window_width, m_window_height);
  (void)SetSpeed(m_speed, true);
}

HRESULT Cm2902Driver::SetupDdrRing(uint32_t width, uint32_t height) {
  const Cm2902Ring r = Cm2902RingOf(width, height, Deep(), m_realtime_on != 0);
  // Remembered so that SetRealtime can write the count back without computing the ring again.
  m_ring_count = r.count;
  return Send(r.list);
}

// ---- Region ----------------------------------------------------------------------------

HRESULT Cm2902Driver::WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // Stored before SetSpeed because SetSpeedInternal sizes the ring from these fields. The 16-bit
  // masks match those in Cm2902WindowList, keeping state and registers equal.
  m_window_width = w & 0xFFFF;
  m_window_height = h & 0xFFFF;
  m_window_x = x & 0xFFFF;
  m_window_y = y & 0xFFFF;
  (void)Send(Cm2902WindowList(m_resolution, w, h, x, y));
  return SetSpeed(m_speed, true);
}

RoiRect Cm2902Driver::AlignRoi(const RoiRect& rect) {
  const Geometry g = ModeOf(m_resolution);
  return Cm2902AlignRoi(rect, int32_t(g.width), int32_t(g.height));
}

void Cm2902Driver::WriteRoiRegisters(const RoiRect& rect) {
  // An all-zero region means the whole readout; without this branch a window of zero size would be
  // sent.
  if (rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0) {
    const Geometry g = ModeOf(m_resolution);
    (void)WriteSensorWindow(g.width, g.height, 0, 0);
    return;
  }
  (void)WriteSensorWindow(uint32_t(rect.right - rect.left), uint32_t(rect.bottom - rect.top), uint32_t(rect.left),
                          uint32_t(rect.top));
}

// ---- Trigger ---------------------------------------------------------------------------

HRESULT Cm2902Driver::SoftwareTrigger(uint16_t count) {
  // Chooses one of three arming lists. With line length 950 and 4040 rows, one 2 s exposure takes
  // the long list, one of 100 ms has frame 7581 > 4096 and takes the stretched list with a 50 ms
  // wait, and one of 10 ms takes the plain list.
  const uint32_t t = PlbGetExpoTime();
  Steps hooks(*this);
  hooks.count = count;
  const uint32_t frame = frame_length();
  std::span<const Step> list = kTriggerPlain;
  // Any count other than 1 takes the plain list, whatever the exposure. SetTriggerMode relies on
  // this when it passes 0 or 0xFFFF.
  if (count == 1 && t > kLongExposureFrom2902) {
    // Uses the window height, not the stored frame length, which a long exposure has already
    // stretched.
    hooks.period = uint64_t(m_window_height) * line_length();
    list = kTriggerLong;
  } else if (count == 1 && frame > m_window_height + 56) {
    hooks.wait_ms = Cm2902SingleFrameWait(frame, line_length(), PlbIsLowNoise());
    list = kTriggerStretched;
  }
  const HRESULT hr = RunSteps(*this, hooks, list);
  return FAILED(hr) ? hr : S_OK;
}

void Cm2902Driver::SetTriggerMode(uint8_t /*previous*/) {
  (void)SoftwareTrigger(m_trigger_mode.load(std::memory_order_relaxed) == 0 ? 0xFFFF : 0);
  // The stream is reset after the new gate value has had 20 ms, and the pause afterwards keeps the
  // caller from going on at once. The method reads m_trigger_mode, so the new mode must be stored
  // before the call.
  win::SleepMs(20);
  (void)StreamReset(*this);
  win::SleepMs(30);
}

// ---- Sensor controls -------------------------------------------------------------------

HRESULT Cm2902Driver::SetConversionGain(int32_t gain) {
  return Send(Cm2902ConversionGainList(gain != 0));
}

HRESULT Cm2902Driver::SetBlackLevel(int32_t level) {
  return SendRegisterPairs(*this, Cm2902BlackLevelList(uint16_t(level), Deep()));
}

// Closes the gate and puts the sensor in standby before switching, then runs the whole sensor
// start again. The argument is ignored: the new state is read through PlbIsLowNoise and must be
// stored beforehand.
HRESULT Cm2902Driver::SetLowNoiseInternal(int32_t /*on*/) {
  (void)WriteRegister(this, 0x0100, 0);
  (void)WriteRegister(this, 0x1000, 0x0001);
  (void)DdrFlush();
  win::SleepMs(100);
  (void)WriteRegister(this, 0x1FDF, PlbIsLowNoise() ? 1 : 0);
  win::SleepMs(100);
  (void)InitSensor();
  // Repeats the order of StartSensor: open the gate in video mode, then write 0xEE00, which is
  // skipped if the gate write fails. Conversion gain and gain follow because the start tables have
  // just been reloaded.
  const bool video = m_trigger_mode.load(std::memory_order_relaxed) == 0;
  if (!video || SUCCEEDED(WriteRegister(this, 0x0100, 0xFFFF))) (void)WriteRegister(this, 0xEE00, 1);
  (void)SetConversionGain(PlbGetCG());
  (void)CallExpoProcGain();
  return S_OK;
}

// Index and period are ignored; this drives the same light as SetTaillight.
HRESULT Cm2902Driver::SetLedState(uint8_t /*index*/, uint16_t state, uint16_t /*period*/) {
  return SetLight(Port(), state);
}

HRESULT Cm2902Driver::SetTaillight(int32_t on) {
  return SetLight(Port(), on);
}

HRESULT Cm2902Driver::SetHeat(int32_t level) {
  constexpr CoolerRow kHeater{.heater_level4 = 100};
  // The qualified name is required, as a plain SetHeat would find this member and hide the free
  // function.
  const HRESULT hr = ostrel::SetHeat(Port(), level, kHeater);
  // Switching the heater off reports success even if the write failed; other levels pass the
  // result on.
  return level == 0 ? S_OK : hr;
}

HRESULT Cm2902Driver::SetTecEnable(int32_t on) {
  // The same m_cooler_on flag is handed to the fan, temperature and voltage calls below, so they
  // all work from one view of the cooler's state.
  return SetTecPaused(Port(), m_cooler_on, on != 0, kTecPauses10);
}

HRESULT Cm2902Driver::SetTECTarget(int16_t target) {
  return SetTecTarget(Port(), target);
}

HRESULT Cm2902Driver::SetFanSpeed(int32_t speed) {
  return SetFanPaused(Port(), m_cooler_on, speed, kTecPauses10);
}

HRESULT Cm2902Driver::GetTemperature(int16_t* temperature) {
  // A null pointer is refused before any request goes to the device.
  if (temperature == nullptr) return E_POINTER;
  return ReadCoolerTemperature(Port(), m_cooler_on, temperature);
}

int32_t Cm2902Driver::GetTecVoltage() {
  return ReadCoolerValue(Port(), m_cooler_on, cooler_reg::kCoolerValue);
}

}  // namespace ostrel::models::group3
