/*
 * Drives the CM2913, CM2920 and CM2921 cameras by turning settings into lists of register writes
 * and sending them over USB. Free functions do the arithmetic and return lists without touching
 * hardware, so they can be tested alone; the driver methods feed them from member state and send
 * the result. Window size, line length and minimum frame are shared state: a window change updates
 * the size first, then SetBandwidth derives the line length and minimum frame, and the exposure is
 * computed from those. Model differences sit in constant rows, not in subclasses. Trigger changes
 * prime the sensor with a short software-triggered burst before the user's source is selected.
 */
#include "models/group3/cm2913_driver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "base/log/trace_log.h"
#include "base/sensor/roi.h"
#include "base/sensor/sensor_service.h"
#include "base/sensor/sensor_temperature.h"
#include "base/usb/vendor_request.h"
#include "models/common/denoise_map.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/open_form.h"
#include "models/frame/roi_align.h"
#include "models/frame/usb_constants.h"
#include "models/common/register_pairs.h"
#include "win/clock.h"

namespace ostrel::models::group3 {

namespace {

// Trigger source number for software pulses. The priming sequences select it for a while even when
// the user has chosen another source.
constexpr uint8_t kSoftwareSource2913 = 5;
constexpr uint32_t kCaps2913 = 0x3000086B;  // trigger, mixed trigger, camera-side sharpening and
                                        // denoise, sequencer
constexpr uint32_t kShutterMargin = 52;
// The frame length goes out as three sensor bytes, so 24 bits are the most it can hold.
constexpr uint32_t kFrameLimit = 0xFFFFFF;

// Sensor registers are reached through the FPGA too: the register picks a sensor page, and the
// value carries the address within it in the high byte and the data in the low byte.
constexpr HwTriple Pair(uint16_t reg, uint16_t value) { return {kTargetFpga, reg, value}; }
// Hold and release enclose sensor values that are spread over several byte writes. A list that
// adds kHold must add kRelease after the last byte of the group.
constexpr HwTriple kHold = Pair(0x1002, 0x3409);
constexpr HwTriple kRelease = Pair(0x1002, 0x3408);

// Start table A: sensor clock set-up.
constexpr uint16_t kStartA2913[] = {0x1004, 0x2050, 0x1004, 0x2116, 0x1004, 0x2456, 0x1004, 0x2558};

// Start table B, 89 pairs on CM2913 and 87 on CM2920 and CM2921 (without the two model
// rows). The first six and the last five rows and the two model rows are the camera's;
// the rows between are placeholder trim writes into sensor registers 0x0860 and up,
// clear of every sensor block the driver writes itself (0x02-0x07, 0x0C). The
// simulator takes any value; replace the placeholders with the sensor maker's values
// when a real camera is at hand.
constexpr size_t kStartBRows = 89;
constexpr size_t kStartBShortRows = 87;
constexpr std::array<uint16_t, 12> kStartBHead2913 = {0x1002, 0xF780, 0x1004, 0x4426, 0x1004, 0x4826,
                                                  0x1004, 0x4C26, 0x1004, 0x62A5, 0x1004, 0x6300};
constexpr std::array<uint16_t, 4> kStartBModelRows = {0x1018, 0x6F2F, 0x101B, 0x0702};
constexpr std::array<uint16_t, 10> kStartBTail2913 = {0x101C, 0x8EDE, 0x101C, 0x8F00, 0x101C,
                                                  0x92DE, 0x101C, 0x9300, 0x101C, 0xD1CC};
// Head, model rows and tail are 6 + 2 + 5 = 13 pairs, which leaves 76 filler rows. Both tables use
// the same number: the short one is 6 + 76 + 5 = 87.
constexpr size_t kStartBPlaceholders = kStartBRows - (kStartBHead2913.size() + kStartBModelRows.size() + kStartBTail2913.size()) / 2;

// Builds the table at compile time as alternating register and value words. The array size is
// fixed by kLong, so writing a row too many is a compile error rather than an overrun.
template <bool kLong>
constexpr auto StartTableB() {
  std::array<uint16_t, 2 * (kLong ? kStartBRows : kStartBShortRows)> t{};
  size_t n = 0;
  for (uint16_t w : kStartBHead2913) t[n++] = w;
  for (size_t i = 0; i < kStartBPlaceholders; ++i) {
    // Eight addresses per register, then on to the next: row 0 gives 0x1008 with 0x6000, row 75
    // gives 0x1011 with 0x6300.
    t[n++] = uint16_t(0x1008 + i / 8);
    t[n++] = uint16_t((0x60 + i % 8) << 8);
  }
  if constexpr (kLong) {
    for (uint16_t w : kStartBModelRows) t[n++] = w;
  }
  for (uint16_t w : kStartBTail2913) t[n++] = w;
  return t;
}
constexpr auto kStartB = StartTableB<true>();
constexpr auto kStartBShort = StartTableB<false>();
static_assert(kStartB.size() == 2 * 89 && kStartBShort.size() == 2 * 87);
// Row 88 is the last of the long table and row 82 the first tail row of the short one. These
// checks catch a block that was lost or moved while the total length still fits.
static_assert(kStartB[2 * 88] == 0x101C && kStartB[2 * 88 + 1] == 0xD1CC);
static_assert(kStartBShort[2 * 82] == 0x101C && kStartBShort[2 * 82 + 1] == 0x8EDE);

// Start table C, written one by one (register 0xFFFF: a host pause in ms); the last row
// starts the stream.
constexpr size_t kStartCRows = 20;
constexpr HwTriple kStartC[] = {
    Pair(0x1004, 0x0024), Pair(0x1006, 0x3001), Pair(0x1007, 0xC86F), Pair(0x1002, 0xDC01),
    Pair(0x1002, 0xE308), Pair(0x1002, 0xE626), Pair(0x1004, 0x0402), Pair(0x1004, 0x2692),
    Pair(0x1004, 0x3029), Pair(0x1004, 0x3100), Pair(0x1006, 0x0000), Pair(0x1006, 0x3CC0),
    Pair(0x1006, 0x4401), Pair(0x1006, 0x4502), Pair(0x1007, 0xC010), Pair(0x1007, 0xC100),
    Pair(0x1002, 0x0000), Pair(0x1002, 0x0C00), Pair(0xFFFF, 80),     Pair(0xEE00, 0x0001)};
static_assert(std::size(kStartC) == kStartCRows);

// The priming burst of a trigger-mode change: two frames triggered at the short exposure.
constexpr HwTriple kPulse2913[] = {Pair(0xEC0A, 0), Pair(0xEC0A, 1), Pair(0xEC0A, 0)};

constexpr OpenTailStep kOpenTailFeff[] = {{.op = OpenTailOp::kRevisionByte},
                                          {.op = OpenTailOp::kVersionWord, .reg = 0xFEFF}};
constexpr OpenTailStep kOpenTailFe00[] = {{.op = OpenTailOp::kRevisionByte},
                                          {.op = OpenTailOp::kVersionWord, .reg = 0xFE00}};
constexpr OpenForm kOpenFfff{.chip_reg = 0xFFFF, .limit_ms = 1999, .give_up = GiveUp::kMoreThan, .tail = kOpenTailFeff};
constexpr OpenForm kOpenFf00{.chip_reg = 0xFF00, .limit_ms = 1999, .give_up = GiveUp::kMoreThan, .tail = kOpenTailFe00};
// The footer counter counts 100 MHz ticks (integer quotient) on CM2913, sensor-clock
// ticks on the others.
constexpr VersionedTrailer kFooter100[] = {{0, {.length = 68, .divisor = 100.0, .integer_quotient = true}}};
constexpr VersionedTrailer kFooterSensorClock[] = {{0, {.length = 68, .divisor = kCm2913SensorClockMhz}}};
constexpr UsbConstants kUsb2913 = UsbConstantsOf(SensorBase::kSonyCmos);

// Holds what the three models share. They differ only in label, product ids, chip id, opening form
// and footer.
constexpr FrameRow Frame2913(std::string_view label, std::array<uint16_t, 4> pids, uint16_t chip_id,
                         const OpenForm* open, std::span<const VersionedTrailer> footer) {
  return {.label = label,
          .subsystem = 29,
          .pids = pids,
          .base = SensorBase::kSonyCmos,
          .io = IoMixin::kIoUsb,
          .io_clock = 50.0,
          .usb = kUsb2913,
          .chip_id = chip_id,
          .open = open,
          .trailer = footer,
          .caps = kCaps2913,
          .ring_bytes = 0};
}

// The start_ values only seed the driver's fields, so that rates and exposures can be computed
// before the first window or bandwidth call replaces them. The identity must lie within
// identity_mask shifted up by 8, plus a low byte: 0x7E0 is 7 and 0xE0.
constexpr Cm2913Model kModel2560{.width = 2560,
                                 .height = 2048,
                                 .start_line = 488,
                                 .start_window_width = 2592,
                                 .start_window_height = 2056,
                                 .start_min_frame = 2056,
                                 .start_timer_frame = 2140,
                                 .binned_frame = 1116,
                                 .base_usb3 = 560,
                                 .base_usb3_deep = 976,
                                 .long_start_table = false,
                                 .identity_mask = 7,
                                 .identity = 0x7E0};
// CM2921: as CM2920 but for its deep line length, an even frame length, the start pause
// first, its sensor identity and a 10 us priming exposure in external trigger mode.
constexpr Cm2913Model Model2921() {
  Cm2913Model m = kModel2560;
  m.base_usb3_deep = 964;
  m.even_frame = true;
  m.sleep_first = true;
  m.identity_mask = 3;
  m.identity = 0x3E0;
  m.external_priming_us = 10;
  return m;
}
constexpr Cm2913Model kModel2921 = Model2921();

}  // namespace

// The empty model takes the default values that Cm2913Model declares for its members.
const Cm2913Row kCM2913 = {.frame = Frame2913("CM2913", {0x155E, 0x155F, 0, 0}, 0x992A, &kOpenFfff, kFooter100),
                           .model = {}};
const Cm2913Row kCM2920 = {.frame = Frame2913("CM2920", {0x1531, 0x1532, 0, 0}, 0x992A, &kOpenFfff, kFooterSensorClock),
                           .model = kModel2560};
const Cm2913Row kCM2921 = {.frame = Frame2913("CM2921", {0x1533, 0x1534, 0, 0}, 0x992B, &kOpenFf00, kFooterSensorClock),
                           .model = kModel2921};

// The view points at constant tables that live as long as the program. Its size counts words, two
// to a row.
std::span<const uint16_t> Cm2913StartTableB(const Cm2913Model& model) {
  if (model.long_start_table) return kStartB;
  return kStartBShort;
}

// ---- Arithmetic ----------------------------------------------------------------------

SensorClockExposure SensorClockExposureOf(uint32_t time_us, uint32_t line_length, uint32_t frame) {
  SensorClockExposure e;
  // Below 8 us the camera's offset leaves nothing (the difference would wrap).
  e.offset_us = time_us > 8 ? time_us - 8 : 0;
  // A line length of 0 gives one line; at least one line always, since no lines would
  // program the longest exposure the frame allows.
  uint64_t n = 1;
  if (line_length != 0) {
    // Adding 0.5 rounds to the nearest line: 9992 x 74.25 / 490 + 0.5 = 1514.6, so 1514. The next
    // line limits the result to 32 bits before it is narrowed.
    const double lines = double(e.offset_us) * kCm2913SensorClockMhz / double(line_length) + 0.5;
    n = lines >= 4294967295.0 ? 0xFFFFFFFFu : uint64_t(lines);
  }
  e.lines = uint32_t(std::max<uint64_t>(n, 1));
  // The exposure runs from the shutter line to the end of the frame, so a later shutter means less
  // light. The first test keeps the unsigned subtraction from wrapping when the frame is 52 lines
  // or shorter.
  if (frame > kShutterMargin && e.lines < frame - kShutterMargin) {
    e.frame = frame;
    e.shutter = frame - e.lines;
  } else {
    // An exposure too long for the frame stretches the frame: 303060 lines need 303112. The limit
    // is tested before the margin is added, since saturated lines would wrap. At the limit,
    // e.lines keeps the requested count although the frame is shorter.
    e.frame = e.lines >= kFrameLimit - kShutterMargin ? kFrameLimit : e.lines + kShutterMargin;
    e.shutter = kShutterMargin;
  }
  return e;
}

// Turns a rate in tenths of a frame per second into lines: 742500000 is the 74.25 MHz sensor clock
// times ten, so 300 (30 frames per second) at 490 clocks a line gives 5051. A rate faster than the
// window can be read ends at min_frame.
uint32_t PreciseFrameLength(uint32_t line_length, uint32_t precise, uint32_t frames_per_frame, uint32_t min_frame) {
  // A precise value of 0 gives the minimum frame.
  const uint64_t span = uint64_t(frames_per_frame) * line_length * precise;
  return std::max<uint32_t>(span == 0 ? 0 : uint32_t(742500000u / span), min_frame);
}

HwList& AppendExposureTimers(HwList& list, const ExposureTimerInputs& in) {
  // Each timer is a pair of 16-bit words, so larger values stop at 0xFFFFFFFF instead of wrapping
  // to a short time.
  const auto low = [](uint64_t x) { return uint32_t(std::min<uint64_t>(x, 0xFFFFFFFFu)); };
  const uint32_t ticks = low(uint64_t(in.io_clock * double(in.offset_us)));
  // Converts the readout of one frame from sensor clocks to FPGA ticks: 490 x 50 x 1628 / 74.25 =
  // 537185.
  const uint32_t frame_ticks =
      low(uint64_t(double(in.line_length) * in.io_clock * double(in.timer_frame) / kCm2913SensorClockMhz));
  // The period is first cut to whole microseconds and then scaled: 10000000 / 300 = 33333 us,
  // times 50 is 1666650. Scaling first would give 1666666. A rate of 0 skips the division and
  // writes 0.
  const uint32_t period = in.precise == 0 ? 0 : low(uint64_t(in.io_clock * double(10000000u / in.precise)));
  return list.Fpga(0xEC05, ticks >> 16)
      .Fpga(0xEC06, ticks & 0xFFFF)
      .Fpga(0xEC26, uint32_t(in.io_clock * 8))
      .Fpga(0xEC24, frame_ticks >> 16)
      .Fpga(0xEC25, frame_ticks & 0xFFFF)
      .Fpga(0xEC35, period >> 16)
      .Fpga(0xEC36, period & 0xFFFF);
}

// Adding 0x100 to the base moves to the next sensor address, so base 0x4000 with 3537 gives
// 0x40D1, 0x410D and 0x4200. Bits above 23 are dropped, so the caller has to limit the value.
HwList& AppendSensorTriple(HwList& list, uint16_t reg, uint16_t base, uint32_t value) {
  return list.Fpga(reg, base | (value & 0xFF))
      .Fpga(reg, (base + 0x100) | ((value >> 8) & 0xFF))
      .Fpga(reg, (base + 0x200) | ((value >> 16) & 0xFF));
}

// Mode 0 writes 0x3029 and mode 1 writes 0x302B, and the FPGA gets the same mode last. The list
// leaves 0x1002 at 0x0C01 as its first step set it; SetSensorTriggerMode ends that with 0x0C00
// after a pause.
HwList SensorTriggerModeList(uint16_t mode) {
  HwList l;
  return l.Fpga(0x1002, 0x0C01).Fpga(0x1002, 0x0001).Fpga(0x1006, mode).Fpga(0x1004, 0x3029 + 2 * mode).Fpga(0x1002, 0x0000).Fpga(0xEC00, mode);
}

Cm2913Exposure Cm2913ExposureOf(const Cm2913Timing& t, uint32_t time_us) {
  uint32_t v = PreciseFrameLength(t.line_length, t.precise, 1, t.min_frame);
  // Adds the lowest bit, so 5067 becomes 5068 and an even length stays as it is.
  if (t.even_frame) v += v & 1;
  const SensorClockExposure x = SensorClockExposureOf(time_us, t.line_length, v);
  Cm2913Exposure e;
  e.lines = x.lines;
  e.frame = x.frame;
  e.shutter = x.shutter;
  // The FPGA times the readout of the window, not the programmed frame, which may be far longer at
  // a low rate or a long exposure.
  e.timer_frame = t.binned ? t.binned_frame : t.window_height + 92;
  // All six sensor bytes go inside one hold, so shutter and frame change together. The FPGA timers
  // follow after the release.
  e.list.Add(kHold);
  AppendSensorTriple(e.list, 0x1004, 0x4000, e.shutter);
  AppendSensorTriple(e.list, 0x1002, 0xD400, e.frame).Add(kRelease);
  AppendExposureTimers(e.list, {.offset_us = x.offset_us,
                                .line_length = t.line_length,
                                .timer_frame = e.timer_frame,
                                .precise = t.precise,
                                .io_clock = t.io_clock});
  return e;
}

HwList Cm2913GainList(uint32_t gain_percent) {
  const uint16_t code = GainCodeOf(kTenthDbGain, gain_percent);
  HwList l;
  // The code has nine bits: eight go to address 0x14 and the ninth to 0x15.
  return l.Add(kHold).Fpga(0x1007, 0x1400 | (code & 0xFF)).Fpga(0x1007, 0x1500 | ((code >> 8) & 1)).Add(kRelease);
}

// The shortest line, in sensor clocks, that the link can carry at full bandwidth. On USB 3 a
// binned line is 489 at either depth; on USB 2 two bytes per pixel double the line, binned or not.
uint32_t Cm2913BaseLine(const Cm2913Model& model, bool usb3, bool binned, bool deep) {
  if (usb3) {
    if (binned) return 489;
    return deep ? model.base_usb3_deep : model.base_usb3;
  }
  const uint32_t base = binned ? 2762 : 5774;
  return deep ? base * 2 : base;
}

uint32_t Cm2913LineLength(uint32_t base, uint32_t percent) {
  // Less bandwidth means a longer line: 489 at 50 percent is 978. A percentage of 0 takes the
  // longest line and so avoids the division. The product is formed in 64 bits and limited to
  // 0xFFFE, as the line register has two bytes.
  uint32_t l = percent == 0 ? 0xFFFE : uint32_t(std::min<uint64_t>(uint64_t(base) * 100 / percent, 0xFFFE));
  if (l == 0) l = 2;
  // Odd lengths go up by one, 489 to 490. The limit of 0xFFFE is even, so rounding cannot push the
  // result past 16 bits.
  return l + (l & 1);
}

HwList Cm2913LineList(uint32_t line_length) {
  HwList l;
  return l.Add(kHold).Fpga(0x1002, 0xD800 | (line_length & 0xFF)).Fpga(0x1002, 0xD900 | ((line_length >> 8) & 0xFF)).Add(kRelease);
}

uint32_t Cm2913MaxPrecise(bool trigger, uint32_t timer_frame, uint32_t min_frame, uint32_t line_length) {
  if (trigger) {
    // One triggered frame takes the readout time plus 1 us. 1628 lines of 490 clocks last 10743.7
    // us, which allows 930 tenths of a frame per second.
    return uint32_t(10000000.0 / (double(timer_frame) * double(line_length) / kCm2913SensorClockMhz + 1.0));
  }
  const uint64_t span = uint64_t(min_frame) * line_length;
  // A zero window or line sets no bound, so the largest value is returned instead of dividing by
  // zero.
  return span == 0 ? 0xFFFFFFFFu : uint32_t(742500000u / span);
}

uint32_t Cm2913MinPrecise(bool trigger, uint32_t line_length, uint32_t base_line) {
  // The divisor is at least 60000000, so after the cast this is 0 for every line length.
  if (trigger) return uint32_t(10000000.0 / (double(line_length) * 882.6262626262626 + 60000000.0));
  const uint64_t span = uint64_t(base_line) * 0xFFFFFEu;
  // Based on the longest even frame length that fits in 24 bits. Adding 1 after the cut-off
  // division keeps the rate high enough for that frame to hold it.
  return (span == 0 ? 0 : uint32_t(742500000u / span)) + 1;
}

Cm2913Ring Cm2913RingOf(uint32_t width, uint32_t height, bool deep, bool realtime) {
  const uint64_t bytes = uint64_t(width) * height * (deep ? 2 : 1);
  const RingLayout ring = FrameRing(bytes, kRingMarginWide);
  Cm2913Ring r;
  r.count = ring.depth;
  const uint32_t size = ring.slot_bytes;
  // Real-time mode tells the camera a depth of 0, while r.count keeps the true one for the caller
  // to store.
  r.frames.Fpga(0xB600, realtime ? 0 : r.count)
      .Fpga(0xB800, size & 0xFFF8)
      .Fpga(0xBA00, size >> 16)
      .Fpga(0xBC00, ring.ring_bytes & 0xFFFF)
      .Fpga(0xBE00, ring.ring_bytes >> 16);
  // Counts the image plus 64 bytes in 512-byte blocks, with the rest in units of 8. An 8-bit 2048
  // x 1536 image gives 6144 blocks and a rest of 8 units.
  const uint64_t b = bytes + 64;
  r.blocks.Fpga(0x5A00, uint32_t((b % 512) / 8)).Fpga(0x5C00, uint32_t((b / 512) & 0xFFFF)).Fpga(0x5E00, uint32_t((b / 512) >> 16));
  return r;
}

HwList Cm2913WindowList(bool binned, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF;
  h &= 0xFFFF;
  x &= 0xFFFF;
  y &= 0xFFFF;
  HwList l;
  // With binning the sensor window is not touched and the FPGA does all the cropping, so y is
  // added to its fixed row offset of 24. Columns are counted in groups of four.
  if (binned) return l.Fpga(0xA200, w / 4).Fpga(0xA400, h).Fpga(0xA600, x / 4).Fpga(0xA800, y + 24);
  // The sensor sends eight lines more than the window holds. It also starts at row y by itself
  // here, so the FPGA row offset below stays at 24 and must not include y.
  const uint32_t lines = h + 8;
  return l.Add(kHold)
      .Fpga(0x1003, 0x2000)
      .Fpga(0x1003, 0x2100)
      .Fpga(0x1003, 0x2200 | (y & 0xFF))
      .Fpga(0x1003, 0x2300 | ((y >> 8) & 0xF))
      .Fpga(0x1003, 0x24A0)
      .Fpga(0x1003, 0x250A)
      .Fpga(0x1003, 0x2600 | (lines & 0xFF))
      .Fpga(0x1003, 0x2700 | ((lines >> 8) & 0xF))
      .Add(kRelease)
      .Fpga(0xA200, w / 4)
      .Fpga(0xA400, h)
      .Fpga(0xA600, x / 4)
      .Fpga(0xA800, 24);
}

// Left edges snap down to a multiple of 8 and small regions grow to 128 x 8, so {13, 5, 100, 9}
// becomes {8, 5, 136, 13}.
RoiRect Cm2913AlignRoi(const RoiRect& rect, int32_t width, int32_t height) {
  return AlignRegion(rect, {.column_step = 8, .row_step = 1, .min_width = 128, .min_height = 8}, width, height);
}

HwList Cm2913RegionList(std::span<const RoiRect> regions, const RoiRect& bounding) {
  HwList l;
  // The empty list is the refusal: callers must test for it. A ninth region would need mask bits
  // 16 and 17, which the two mask bytes do not have.
  if (regions.empty() || regions.size() > kCm2913MaxRegions) return l;
  // Two enable bits per region: three regions give 0x3F, eight give 0xFFFF. The shift is at most
  // 16 and so stays within 32 bits.
  const uint32_t mask = ((1u << (2 * regions.size())) - 1) & 0xFFFF;
  l.Fpga(0x1002, 0x0C01).Fpga(0x1002, 0x0001).Add(kHold).Fpga(0x1003, 0x0400 | (mask & 0xFF)).Fpga(0x1003, 0x0500 | (mask >> 8));
  for (size_t i = 0; i < regions.size(); ++i) {
    const RoiRect& r = regions[i];
    // Each region owns eight consecutive sensor addresses, the first from 0x20, the second from
    // 0x28, the eighth from 0x58 to 0x5F.
    const uint32_t b = 0x20 + 8 * uint32_t(i);
    const uint32_t left = uint32_t(r.left + 96);
    // The sensor counts rows from line 2048 upwards.
    const uint32_t start = uint32_t(2048 - r.bottom);
    const uint32_t width = uint32_t(r.right - r.left);
    // Only the last region carries the eight extra lines that a single window also has, so three
    // regions of 100 rows send 100, 100 and 108.
    const uint32_t lines = uint32_t(r.bottom - r.top) + (i + 1 == regions.size() ? 8 : 0);
    l.Fpga(0x1003, b << 8 | (left & 0xFF))
        .Fpga(0x1003, (b + 1) << 8 | ((left >> 8) & 0x1F))
        .Fpga(0x1003, (b + 2) << 8 | (start & 0xFF))
        .Fpga(0x1003, (b + 3) << 8 | ((start >> 8) & 0xF))
        .Fpga(0x1003, (b + 4) << 8 | (width & 0xFF))
        .Fpga(0x1003, (b + 5) << 8 | ((width >> 8) & 0x1F))
        .Fpga(0x1003, (b + 6) << 8 | (lines & 0xFF))
        .Fpga(0x1003, (b + 7) << 8 | ((lines >> 8) & 0xF));
  }
  // The FPGA receives the regions as one image of the bounding size. Its column offset is 0
  // because the sensor has already placed the left edges.
  return l.Add(kRelease)
      .Fpga(0x1002, 0x0000)
      .Fpga(0xA200, uint32_t(bounding.right - bounding.left) / 4)
      .Fpga(0xA400, uint32_t(bounding.bottom - bounding.top))
      .Fpga(0xA600, 0)
      .Fpga(0xA800, 24)
      .Fpga(0x1002, 0x0C00);
}

HwList Cm2913SequencerExpoList(uint32_t entry, uint32_t time_us, double io_clock) {
  // Below the camera's 8 us offset nothing is left (the difference would wrap).
  const uint64_t ticks = time_us > 8 ? uint64_t(io_clock * double(time_us - 8)) : 0;
  const uint32_t t = uint32_t(std::min<uint64_t>(ticks, 0xFFFFFFFFu));
  HwList l;
  // The entry number goes first, since it selects the sequencer step that the following words
  // fill.
  return l.Fpga(0xEC52, entry).Fpga(0xEC41, t >> 16).Fpga(0xEC42, t & 0xFFFF);
}

HwList Cm2913SequencerGainList(uint32_t entry, uint32_t gain_percent) {
  HwList l;
  // Entries hold the code plus one, so the lowest gain is stored as 1 and not as 0.
  return l.Fpga(0xEC52, entry).Fpga(0xEC40, uint32_t(GainCodeOf(kTenthDbGain, gain_percent)) + 1);
}

double Cm2913TemperatureOf(uint16_t lo, uint16_t hi) {
  // The reading is a 12-bit two's complement number in eighths of a degree. Bit 3 of hi is the
  // sign and weighs -256; eight bits of whole degrees follow, and the lowest three bits of lo are
  // the fraction. 0x0F with 0xF8 is 255 - 256 = -1.
  const int whole = int(((hi & 7) << 5) | ((lo >> 3) & 0x1F)) - 256 * ((hi >> 3) & 1);
  return whole + 0.5 * ((lo >> 2) & 1) + 0.25 * ((lo >> 1) & 1) + 0.125 * (lo & 1);
}

HwList Cm2913BlackLevelList(uint32_t level, bool deep) {
  // The register works on the deep scale, so an 8-bit level is multiplied by 16: 10 becomes 160.
  const uint16_t v = uint16_t(deep ? level : level * 16);
  HwList l;
  return l.Fpga(0x1007, 0xC000 | (v & 0xFF)).Fpga(0x1007, 0xC100 | (v >> 8));
}

HwList Cm2913DenoiseList(uint8_t level) { return DenoiseCoefficientList(kDenoiseImageBlockMap, level); }

HRESULT SetIoControlSwitch(RegisterPort& port, bool on) {
  return port.WriteRegister(0x7F00, on ? 1 : 0);
}

// ---- Driver --------------------------------------------------------------------------

Cm2913Driver::Cm2913Driver(const Cm2913Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : group2::SonyUsbDriver<Cm2913Driver>(row.frame, model, config, path, kSoftwareSource2913),
      PlUsb<Cm2913Driver>(model, config),
      m_row(row),
      m_line(row.model.start_line),
      m_window_width(row.model.start_window_width),
      m_window_height(row.model.start_window_height),
      m_min_frame(row.model.start_min_frame),
      m_base_line(row.model.start_line),
      m_timer_frame(row.model.start_timer_frame) {
  PlBase::m_sensor = this;
}

Cm2913Driver::~Cm2913Driver() = default;

// ---- Start and stop ------------------------------------------------------------------

HRESULT Cm2913Driver::StartCamera(uint8_t resolution) {
  // The resolution has to be handed over before m_resolution is copied, and before InitSensor,
  // which asks for the binning state and the frame size.
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  return InitSensor();
}

// Runs the three start tables in order, with the readout mode and the full window set between B
// and C because the last row of C starts the stream. A failed table write ends the start; the
// single mode writes are not checked. Firmware from 0x0101 on also has its sensor identity
// compared.
HRESULT Cm2913Driver::InitSensor() {
  const Cm2913Model& m = m_row.model;
  // The 10 ms pause falls either here or after table A, never in both places.
  if (m.sleep_first) win::SleepMs(10);
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)WriteRegister(this, 0x1002, 0x0001);
  HRESULT hr = bWriteRegBulk(this, uint32_t(sizeof(kStartA2913)), kStartA2913);
  if (FAILED(hr)) return hr;
  if (!m.sleep_first) win::SleepMs(10);
  const std::span<const uint16_t> b = Cm2913StartTableB(m);
  if (FAILED(hr = bWriteRegBulk(this, uint32_t(b.size_bytes()), b.data()))) return hr;
  if (Binned()) {
    (void)WriteRegister(this, 0x1003, 0x0400);
    (void)WriteRegister(this, 0x1002, 0x3C11);
    (void)WriteRegister(this, 0x8000, 1);
  } else {
    (void)WriteRegister(this, 0x1003, 0x0403);
    (void)WriteRegister(this, 0x1002, 0x3C00);
    (void)WriteRegister(this, 0x8000, 0);
  }
  // Each start begins with the full window, which also sizes the frame ring while the stream is
  // still off.
  SetWindowAndCrop(ResolutionWidth(), ResolutionHeight(), 0, 0);
  for (const HwTriple& row : kStartC) {
    // This register number marks a pause on the host, and the row must not reach the camera.
    if (row.reg == 0xFFFF) {
      win::SleepMs(row.value);
      continue;
    }
    if (FAILED(hr = WriteRegister(this, row.reg, row.value))) return hr;
  }
  (void)SetBlackLevel(m_black_level);
  if (m_version < 0x0101) return S_OK;
  uint16_t low = 0;
  uint16_t high = 0;
  // A failed read is not returned as an error. It counts as 0 and is left to the identity
  // comparison below.
  if (FAILED(ReadRegister(this, 0x1815, &low))) low = 0;
  if (FAILED(ReadRegister(this, 0x1816, &high))) high = 0;
  // The mask selects the bits of the high register that count: with mask 7, a high byte of 0x07
  // and a low byte of 0xE0 give 0x7E0. CM2921 looks at two bits only.
  const uint32_t identity = ((high & m.identity_mask) << 8) + (low & 0xFF);
  if (identity != m.identity) {
    OSTREL_TRACE_ERROR("%s: sensor id 0x%x, expected 0x%x", "InitSensor", identity, uint32_t(m.identity));
    // The Windows code for a device that does not work (ERROR_GEN_FAILURE as an HRESULT).
    return HRESULT(0x8007001Fu);
  }
  return S_OK;
}

// The result of the sensor write is ignored so that the cooler and fan are switched off even when
// it fails. The value returned is theirs.
HRESULT Cm2913Driver::StopCamera() {
  (void)WriteRegister(this, 0x1002, 0x0001);
  win::SleepMs(20);
  return CoolerAndFanOff();
}

// The cooler goes first, and its result is dropped so that the two remaining registers are still
// cleared. Fan speed 0 ends up here too, so stopping the fan also stops the cooler.
HRESULT Cm2913Driver::CoolerAndFanOff() {
  (void)SetCoolerSwitch(0);
  for (uint16_t reg : {uint16_t(0xE000), uint16_t(0xF000)}) {
    win::SleepMs(20);
    const HRESULT hr = WriteRegister(this, reg, 0);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT Cm2913Driver::StartSensor() {
  // In trigger mode the sensor is primed with two software-triggered frames at a short exposure.
  // The user's exposure and trigger source come back only after that, so an outside signal cannot
  // disturb the burst. Free-running mode needs just the flush.
  if (Trigger()) {
    HRESULT hr = SetSensorTriggerMode(1);
    if (FAILED(hr)) return hr;
    (void)WriteTriggerSource(kSoftwareSource2913);
    (void)SetExpoTimeInternal(50);
    if (FAILED(hr = PrimingBurst())) return hr;
    (void)CallExpoProcBoth();
    if (FAILED(hr = SetTriggerSource(m_trigger_source))) return hr;
    win::SleepMs(10);
  }
  return DdrFlush();
}

// ---- Exposure, gain, rate --------------------------------------------------------------

HRESULT Cm2913Driver::SetExpoTimeInternal(uint32_t time) {
  // Everything but the time comes from members, so a change of line length, rate, window or
  // binning reaches the camera only when the exposure is sent again.
  const Cm2913Exposure e = Cm2913ExposureOf({.line_length = m_line,
                                             .precise = m_precise,
                                             .min_frame = m_min_frame,
                                             .window_height = m_window_height,
                                             .binned = Binned(),
                                             .binned_frame = m_row.model.binned_frame,
                                             .even_frame = m_row.model.even_frame,
                                             .io_clock = m_clock_factor},
                                            time);
  // GetMaxFrameRate reads this in trigger mode, so that bound follows the last exposure call.
  m_timer_frame = e.timer_frame;
  return SendRegisterPairs(*this, e.list);
}

HRESULT Cm2913Driver::SetExpoGainInternal(uint16_t gain) {
  return SendRegisterPairs(*this, Cm2913GainList(gain));
}

// Recomputes everything that depends on window, depth and link speed. The window fields must
// already be up to date, since the minimum frame (1536 + 92 = 1628) and the ring come from them.
// With apply set, the frame rate is set again on top of the new line length.
HRESULT Cm2913Driver::SetBandwidth(uint8_t percent, bool apply) {
  m_min_frame = Binned() ? m_row.model.binned_frame : m_window_height + 92;
  SetupFrameRing(m_window_width, m_window_height);
  m_base_line = Cm2913BaseLine(m_row.model, Usb3(), Binned(), PlbIsHighDepth());
  m_line = Cm2913LineLength(m_base_line, percent);
  const HRESULT hr = SendRegisterPairs(*this, Cm2913LineList(m_line));
  if (FAILED(hr)) return hr;
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

uint32_t Cm2913Driver::GetMaxFrameRate() {
  return Cm2913MaxPrecise(Trigger(), m_timer_frame, m_min_frame, m_line);
}

uint32_t Cm2913Driver::GetMinFrameRate() {
  return Cm2913MinPrecise(Trigger(), m_line, m_base_line);
}

// Register 0xB200 is raised for the duration of the change and cleared after a short pause.
// SetBandwidth asks PlbIsHighDepth() rather than this argument, so the stored depth must already
// match when this is called. Two bytes per pixel change both the ring slots and the line length.
void Cm2913Driver::SetHighBitDepth(bool deep) {
  HwList l;
  (void)SendRegisterPairs(*this, l.Fpga(0xB200, 1).Fpga(0x0200, deep ? 1 : 0));
  (void)SetBandwidth(m_bandwidth, true);
  win::SleepMs(1);
  (void)WriteRegister(this, 0xB200, 0);
}

HRESULT Cm2913Driver::SetConversionGain(int32_t gain) {
  return WriteRegister(this, 0x1007, gain != 0 ? 0x1001 : 0x1000);
}

HRESULT Cm2913Driver::SetBlackLevel(int32_t level) {
  const HwList l = Cm2913BlackLevelList(uint32_t(level), PlbIsHighDepth());
  (void)WriteRegister(this, l.triples()[0].reg, l.triples()[0].value);
  return WriteRegister(this, l.triples()[1].reg, l.triples()[1].value);
}

HRESULT Cm2913Driver::SetRealtime(uint8_t mode) {
  // m_ddr_count is the depth that SetupFrameRing stored, which is why it is kept even while the
  // camera is told 0.
  return SetRealtimeFrameSize(Port(), mode, m_ddr_count);
}

// ---- Window and regions ----------------------------------------------------------------

void Cm2913Driver::SetupFrameRing(uint32_t w, uint32_t h) {
  const Cm2913Ring r = Cm2913RingOf(w, h, PlbIsHighDepth(), m_realtime != 0);
  (void)SendRegisterPairs(*this, r.frames);
  // Stored from the computed ring and not from what was sent, as the two differ in real-time mode.
  m_ddr_count = r.count;
  for (const HwTriple& t : r.blocks.triples()) (void)WriteRegister(this, t.reg, t.value);
}

void Cm2913Driver::SetWindowAndCrop(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // The size is kept in 16 bits, as the registers hold it, for SetBandwidth and the exposure to
  // use later. The flush comes last, when the window and ring settings are both in place.
  m_window_width = w & 0xFFFF;
  m_window_height = h & 0xFFFF;
  (void)SendRegisterPairs(*this, Cm2913WindowList(Binned(), w, h, x, y));
  SetupFrameRing(m_window_width, m_window_height);
  (void)DdrFlush();
}

RoiRect Cm2913Driver::AlignRoi(const RoiRect& rect) {
  return Cm2913AlignRoi(rect, int32_t(ResolutionWidth()), int32_t(ResolutionHeight()));
}

HRESULT Cm2913Driver::CheckRoiList(RoiRect* bounding, const RoiRect* rects, uint32_t count) {
  // The region registers hold eight regions; more are refused before anything is written.
  if (count > kCm2913MaxRegions) return E_INVALIDARG;
  return CheckRoiN(bounding, rects, count, 8, 4, 8, 4);
}

void Cm2913Driver::WriteRoiRegisters(const RoiRect& rect) {
  RoiRect r = rect;
  // A rectangle of four zeros stands for the full frame at the current resolution.
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) {
    r.right = int32_t(ResolutionWidth());
    r.bottom = int32_t(ResolutionHeight());
  }
  // The window has to be set before SetBandwidth, which derives the minimum frame from the new
  // height.
  SetWindowAndCrop(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
  (void)SetBandwidth(m_bandwidth, true);
}

void Cm2913Driver::WriteRoiListRegisters(const RoiRect* rects, uint32_t count, const RoiRect& bounding) {
  if (count == 0 || rects == nullptr) {
    SetWindowAndCrop(ResolutionWidth(), ResolutionHeight(), 0, 0);
    (void)SetBandwidth(m_bandwidth, true);
  } else {
    // More regions than the registers hold write nothing (CheckRoiList refuses them).
    const HwList l = Cm2913RegionList(std::span<const RoiRect>(rects, count), bounding);
    // Leaves before any member changes, so the stored window still describes what the camera has.
    if (l.triples().empty()) return;
    (void)SendRegisterPairs(*this, l);
  }
  // The region list bypasses SetWindowAndCrop, so the size is stored here. It is that of the
  // bounding rectangle, the image the host receives, and it must be in place before the ring and
  // bandwidth are computed.
  m_window_width = uint32_t(bounding.right - bounding.left) & 0xFFFF;
  m_window_height = uint32_t(bounding.bottom - bounding.top) & 0xFFFF;
  SetupFrameRing(m_window_width, m_window_height);
  (void)DdrFlush();
  (void)SetBandwidth(m_bandwidth, true);
}

// ---- Trigger ---------------------------------------------------------------------------

HRESULT Cm2913Driver::SetSensorTriggerMode(uint16_t mode) {
  const HRESULT hr = SendRegisterPairs(*this, SensorTriggerModeList(mode));
  if (FAILED(hr)) return hr;
  // The sensor gets 5 ms in the new mode before 0x0C00 replaces the 0x0C01 that began the list.
  win::SleepMs(5);
  return WriteRegister(this, 0x1002, 0x0C00);
}

HRESULT Cm2913Driver::PrimingBurst() {
  HwList l;
  // Asks for two frames, pulses once, then puts the user's burst count back, all in one list.
  l.Fpga(0xEC03, 2).Append(kPulse2913).Fpga(0xEC03, m_burst_count);
  return SendRegisterPairs(*this, l);
}

HRESULT Cm2913Driver::SoftwarePulse() {
  // With a hardware source and mixed trigger off, a software pulse does nothing and still reports
  // success.
  if (m_trigger_source != kSoftwareSource2913 && m_mixed_trigger.load(std::memory_order_relaxed) == 0) return S_OK;
  HwList l;
  return SendRegisterPairs(*this, l.Append(kPulse2913));
}

// The new mode is read from m_trigger_mode, which must be set before the call; the argument is not
// used. Streaming is taken down with bLegacyInit(0) and brought back with bLegacyInit(3), so the
// sensor is switched between the two, except in mode 0.
void Cm2913Driver::SetTriggerMode(uint8_t /*previous*/) {
  (void)bLegacyInit(0);
  win::SleepMs(10);
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  switch (mode) {
    // Free running restarts the transfer before the sensor leaves trigger mode. It also clears the
    // mixed trigger and the sequencer, and returns early because it has already done the flush and
    // restart that the other modes share.
    case 0:
      (void)DdrFlush();
      (void)bLegacyInit(3);
      (void)WriteRegister(this, 0xEC29, 0);
      (void)WriteRegister(this, 0xEC50, 0);
      (void)CallExpoProcBoth();
      (void)SetSensorTriggerMode(0);
      return;
    // Software trigger: the priming frames are taken at 50 us, and CallExpoProcBoth follows them
    // so that this short time is not what remains set.
    case 1:
      (void)SetSensorTriggerMode(1);
      (void)SetTriggerSource(kSoftwareSource2913);
      (void)SetExpoTimeInternal(50);
      (void)PrimingBurst();
      (void)CallExpoProcBoth();
      break;
    // External trigger primes from the software source as well, so the burst does not wait for an
    // outside signal. The user's source is selected only as the last step. CM2921 uses 10 us for
    // the priming exposure.
    case 2:
      (void)SetSensorTriggerMode(1);
      (void)WriteRegister(this, 0xEC29, m_mixed_trigger.load(std::memory_order_relaxed) != 0 ? 1 : 0);
      (void)WriteTriggerSource(kSoftwareSource2913);
      (void)SetExpoTimeInternal(m_row.model.external_priming_us);
      (void)PrimingBurst();
      (void)CallExpoProcBoth();
      (void)SetTriggerSource(m_trigger_source);
      break;
    default: return;
  }
  (void)DdrFlush();
  win::SleepMs(10);
  (void)bLegacyInit(3);
}

HRESULT Cm2913Driver::SoftwareTrigger(uint16_t count) {
  HRESULT hr = S_OK;
  // The largest count goes straight to the burst register without passing through SetBurstCount.
  if (count == 0xFFFF) {
    if (FAILED(hr = WriteRegister(this, 0xEC03, 0xFFFF))) return hr;
    return SoftwarePulse();
  }
  // A count of 0 cancels: the transfer stops, the FPGA trigger mode drops to 0 and returns to 1,
  // the buffered frames are flushed and the transfer starts again. No pulse is sent.
  if (count == 0) {
    if (FAILED(hr = bLegacyInit(0))) return hr;
    win::SleepMs(10);
    if (FAILED(hr = WriteRegister(this, 0xEC00, 0))) return hr;
    win::SleepMs(10);
    if (FAILED(hr = WriteRegister(this, 0xEC00, 1))) return hr;
    if (FAILED(hr = DdrFlush())) return hr;
    if (FAILED(hr = bLegacyInit(3))) return hr;
    win::SleepMs(10);
    return S_OK;
  }
  if (FAILED(hr = SetBurstCount(count))) return hr;
  return SoftwarePulse();
}

// ---- Sensor controls -------------------------------------------------------------------

HRESULT Cm2913Driver::SetSharpen(int32_t strength) {
  // Scales the strength by a third, so 100 becomes 33. The same value goes to both sharpening
  // registers.
  const uint8_t v = uint8_t(uint16_t(strength) / 3);
  (void)WriteRegister(this, 0x7800, v);
  return WriteRegister(this, 0x4200, v);
}

HRESULT Cm2913Driver::SetDenoise(uint8_t strength) {
  return SendRegisterPairs(*this, Cm2913DenoiseList(strength));
}

HRESULT Cm2913Driver::SetSequencerMode(uint8_t mode) {
  const HRESULT hr = WriteRegister(this, 0xEC50, mode);
  if (FAILED(hr)) return hr;
  // Leaving the sequencer sends the plain exposure again.
  if (mode == 0) (void)CallExpoProcBoth();
  return S_OK;
}

HRESULT Cm2913Driver::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return SendRegisterPairs(*this, Cm2913SequencerExpoList(step, time, m_clock_factor));
}

HRESULT Cm2913Driver::SetSequencerGain(uint32_t step, uint32_t gain) {
  return SendRegisterPairs(*this, Cm2913SequencerGainList(step, gain));
}

HRESULT Cm2913Driver::SetOutputSwitch(bool on) {
  return SetIoControlSwitch(Port(), on);
}

// ---- Cooling ---------------------------------------------------------------------------

HRESULT Cm2913Driver::SetCoolerSwitch(uint8_t value) {
  // Switching off is recorded before the write, switching on only after it succeeded, so a failed
  // write never leaves the cooler noted as running. The pauses around the write apply on failure
  // too.
  if (value == 0) m_cooler_mode = 0;
  win::SleepMs(20);
  const HRESULT hr = WriteRegister(this, 0x4000, value);
  if (SUCCEEDED(hr)) m_cooler_mode = value;
  win::SleepMs(100);
  return hr;
}

HRESULT Cm2913Driver::SetTecEnable(int32_t on) {
  // The cooler is switched off before its registers change and switched on again last, with 20 ms
  // ahead of every write. A failure on the way returns with the switch still off.
  HRESULT hr = SetCoolerSwitch(0);
  if (FAILED(hr)) return hr;
  if (on == 0) {
    win::SleepMs(20);
    return WriteRegister(this, 0xF000, 0);
  }
  for (const auto& [reg, value] : {std::pair<uint16_t, uint16_t>{0xD200, 0}, {0xD000, 0}, {0xA000, 50}}) {
    win::SleepMs(20);
    if (FAILED(hr = WriteRegister(this, reg, value))) return hr;
  }
  win::SleepMs(20);
  return SetCoolerSwitch(1);
}

HRESULT Cm2913Driver::SetTECTarget(int16_t target) {
  win::SleepMs(20);
  // The cast keeps the two's complement form of a target below zero: -100 is sent as 0xFF9C.
  return WriteRegister(this, 0x4600, uint16_t(target));
}

HRESULT Cm2913Driver::SetFanSpeed(int32_t speed) {
  win::SleepMs(20);
  // Speed is only on or off here: each non-zero value writes the same thing.
  if (speed != 0) return WriteRegister(this, 0xD200, 0);
  return CoolerAndFanOff();
}

int32_t Cm2913Driver::GetTecVoltage() {
  return ReadRegisterPrimed(Port(), 0x8200, m_cooler_mode);
}

HRESULT Cm2913Driver::GetTemperature(int16_t* temperature) {
  if (temperature == nullptr) return E_POINTER;
  // The pair 0x8832 then 0x8833 raises bit 0 of the thermometer control and must come before the
  // two reads.
  HRESULT hr = WriteRegister(this, 0x1007, 0x8832);
  if (FAILED(hr) || FAILED(hr = WriteRegister(this, 0x1007, 0x8833))) return hr;
  uint16_t lo = 0;
  uint16_t hi = 0;
  if (FAILED(hr = ReadRegister(this, 0x1A90, &lo)) || FAILED(hr = ReadRegister(this, 0x1A91, &hi))) return hr;
  const double tenths = Cm2913TemperatureOf(lo, hi) * 10.0;
  // Converting a negative double to an unsigned type is undefined in C++, so 65536 is added first:
  // -10 tenths become 65526, or 0xFFF6.
  const uint16_t word = tenths < 0 ? uint16_t(uint32_t(tenths + 65536.0)) : uint16_t(uint32_t(tenths));
  // The reading is also passed back to the camera. The caller's value is set only after both
  // writes succeed, so it stays untouched on every error.
  if (FAILED(hr = WriteRegister(this, 0x8800, word)) || FAILED(hr = WriteRegister(this, 0x8800, word))) return hr;
  *temperature = int16_t(std::trunc(tenths));
  return S_OK;
}

}  // namespace ostrel::models::group3
