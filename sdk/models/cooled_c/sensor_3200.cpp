/*
 * Turns exposure times, windows, line lengths and rate bounds into numbers, and those numbers into
 * ordered register lists for the caller to send. Nothing here touches hardware or keeps state
 * between calls. ExposureOf3200 does the exposure arithmetic and its result feeds
 * ExposureList3200, while the line length and fewest frame lines it takes as inputs have their own
 * functions below. Row order within a list matters, because sensor settings are grouped between an
 * opening and an applying write.
 */
#include "models/cooled_c/sensor_3200.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "models/cooled_c/sensor_1600.h"
#include "models/frame/frame_math.h"

namespace ostrel::models::cooled_c {

namespace {

constexpr uint16_t kBracket3200 = 0x1002;  // 0x3401 opens a grouped update, 0x3400 applies it

// Appends to the caller's list, highest word first: 4,999,999,750 ticks go out as 1, 0x2A05,
// 0xF106.
HwList& Words48(HwList& l, uint16_t top, uint16_t high, uint16_t low, uint64_t value) {
  const TickWords w = SplitTicks(value, TickWidth::k48);
  return l.Fpga(top, w.top).Fpga(high, w.high).Fpga(low, w.low);
}
HwList& Words32_3200(HwList& l, uint16_t high, uint16_t low, uint32_t value) {
  return l.Fpga(high, value >> 16).Fpga(low, value & 0xFFFF);
}
HwList PortRows3200(uint16_t port, std::initializer_list<uint16_t> values) {
  HwList l;
  for (uint16_t v : values) l.Fpga(port, v);
  return l;
}

// The exposure-mode set through port 0x1007: the ordinary one and the long one.
constexpr uint16_t kNormalSet[] = {0x9CFF, 0x9D0F, 0x9EFF, 0x9F0F, 0xA8FF, 0xA90F,
                                   0xAAFF, 0xAB0F, 0xB0FF, 0xB10F, 0xB2FF, 0xB30F};
// Names the same twelve high bytes in the same order as the ordinary set, so sending either one
// replaces the other completely. Both arrays must keep equal lengths, or the conditional that
// picks one in ExposureList3200 no longer compiles.
constexpr uint16_t kLongSet[] = {0x9CCC, 0x9D01, 0x9E8C, 0x9F00, 0xA8CC, 0xA901,
                                 0xAA00, 0xAB00, 0xB0CC, 0xB101, 0xB27C, 0xB301};

// The sensor's exposure: no ticks for 5 us or less, never a wrapped count.
uint32_t ExposedUs(uint32_t time_us) { return time_us > 5 ? time_us - 5 : 0; }

// At index 0 the sensor crops, with 16 columns and 8 rows to spare, and the camera's window starts
// at a fixed offset. Otherwise the camera cuts at x and y itself. Each crop value is split into a
// low and a high byte under its own prefix: width 3200 becomes 3216, sent as 0x2490 and 0x250C.
HwList SensorWindowList(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint16_t full_y,
                        uint32_t binned_y) {
  w &= 0xFFFF;
  h &= 0xFFFF;
  x &= 0xFFFF;
  y &= 0xFFFF;
  if (index == 0) {
    const uint32_t wide = w + 16, high = h + 8;
    HwList l = PortRows3200(0x1003, {0x0403, uint16_t(0x2000 | (x & 0xFF)), uint16_t(0x2100 | ((x >> 8) & 0x1F)),
                                 uint16_t(0x2200 | (y & 0xFF)), uint16_t(0x2300 | ((y >> 8) & 0xF)),
                                 uint16_t(0x2400 | (wide & 0xFF)), uint16_t(0x2500 | ((wide >> 8) & 0x1F)),
                                 uint16_t(0x2600 | (high & 0xFF)), uint16_t(0x2700 | ((high >> 8) & 0xF))});
    return l.Fpga(0x0800, w >> 2).Fpga(0x0900, h).Fpga(0x0A00, 2).Fpga(0x0B00, full_y);
  }
  HwList l = PortRows3200(0x1003, {0x0400, 0x0500});
  return l.Fpga(0x0800, w >> 2).Fpga(0x0900, h).Fpga(0x0A00, (x >> 2) + 1).Fpga(0x0B00, (y + binned_y) & 0xFFFF);
}

}  // namespace

Exposure3200 ExposureOf3200(uint32_t time_us, const Exposure3200Inputs& in) {
  Exposure3200 e;
  const uint32_t u = ExposedUs(time_us);
  e.ticks = TicksOf(double(u), kClock3200);
  // The rate's period in ticks; no rate set yet (0) means no period, never a division by 0.
  e.period = in.precise == 0 ? 0 : uint32_t(std::min<uint64_t>(TicksOf(double(10000000u / in.precise), kClock3200),
                                                                0xFFFFFFFFull));
  // Tested on the requested time, not on the time less 5 us, so 100,000,001 us already takes the
  // long line.
  e.line = time_us > kLongLineFrom3200 ? kLongLine3200 : in.line_length;
  const double q = e.line == 0 ? 0 : std::floor(double(u) * kSensorMhz3200 / e.line + 0.5);
  e.lines = q < 1 || q > 4294967295.0 ? 1 : uint32_t(q);
  e.rate_frame = std::max(FrameLines({.numerator = kPreciseTicks3200, .line_length = e.line, .precise = in.precise,
                                      .min_frame = in.min_frame}),
                          in.min_frame);
  e.frame = e.rate_frame;
  const uint32_t margin = in.index == 1 ? 14 : 12;
  const uint32_t readout_lines = in.index == 1 ? 1200 : in.window_height + 60;
  // Summed in 64 bits so that a huge line count can't wrap and pass as short. With a frame of
  // 11601, 115 lines fit and leave a shutter of 11486; 116015 lines don't, and the frame grows to
  // 116027.
  if (uint64_t(e.lines) + margin < e.frame) {
    e.shutter = e.frame - e.lines;
  } else {
    // The frame goes out as three bytes, so the cap keeps lines plus margin from running past 24
    // bits.
    e.frame = e.lines >= 0xFFFFEF ? 0xFFFFFF : e.lines + margin;
    e.shutter = margin;
  }
  // The clock is already multiplied in, hence the factor 1.0. It uses the line chosen above, so a
  // long exposure also lengthens the readout.
  e.readout = TicksOf(double(e.line) * kClock3200 * readout_lines / kSensorMhz3200, 1.0);
  if (!in.trigger) {
    // Counts on the stored line length even when the exposure uses the long line. Microseconds are
    // truncated before the conversion: 11490 lines of 640 give 99038 us, then 4,951,900 ticks. In
    // a trigger mode the field stays 0.
    const double lines_us = std::trunc((double(e.shutter) + 4) * in.line_length / kSensorMhz3200);
    e.shutter_ticks = uint32_t(std::min<uint64_t>(TicksOf(lines_us, kClock3200), 0xFFFFFFFFull));
  }
  e.long_set = in.trigger && time_us > kLongSetFrom3200;
  return e;
}

HwList ExposureList3200(const Exposure3200& e) {
  HwList l;
  for (const uint16_t v : e.long_set ? kLongSet : kNormalSet) l.Fpga(0x1007, v);
  l.Fpga(kBracket3200, 0x3401);
  l.Fpga(0x1004, 0x4000 | (e.shutter & 0xFF)).Fpga(0x1004, 0x4100 | ((e.shutter >> 8) & 0xFF));
  l.Fpga(0x1004, 0x4200 | ((e.shutter >> 16) & 0xFF));
  l.Fpga(kBracket3200, 0xD400 | (e.frame & 0xFF)).Fpga(kBracket3200, 0xD500 | ((e.frame >> 8) & 0xFF));
  l.Fpga(kBracket3200, 0xD600 | ((e.frame >> 16) & 0xFF)).Fpga(kBracket3200, 0x3400);
  Words48(l, 0xEC05, 0xEC06, 0xEC10, e.ticks);
  l.Fpga(0xEC26, uint32_t(kClock3200 * 5));
  Words48(l, 0xEC24, 0xEC0C, 0xEC25, e.readout);
  Words32_3200(l, 0xEC35, 0xEC36, e.period);
  Words32_3200(l, 0xEC30, 0xEC31, e.shutter);
  Words32_3200(l, 0xEC1C, 0xEC1D, e.shutter_ticks);
  return l.Fpga(0xEC20, 0).Fpga(0xEC20, 0);
}

// The older layout leaves 0xEC45 unwritten and saturates, so 100 s is sent there as 0xFFFF,
// 0xFFFF.
HwList SequencerExposureList3200(uint16_t step, uint32_t time_us, uint16_t version) {
  const uint64_t ticks = TicksOf(double(ExposedUs(time_us)), kClock3200);
  HwList l;
  l.Fpga(0xEC52, step);
  if (version < kTriggerRateFpga3200) {
    const TickWords w = SplitTicks(ticks, TickWidth::k32);
    return l.Fpga(0xEC44, w.high).Fpga(0xEC46, w.low);
  }
  return Words48(l, 0xEC44, 0xEC45, 0xEC46, ticks);
}

uint32_t MinFrame3200(uint8_t index, uint32_t window_height) { return index == 1 ? 1156 : window_height + 56; }

// Deep readout doubles the line except for binned USB 3, which goes from 480 to 632.
uint32_t LineLengthBase3200(uint8_t index, bool usb3, bool deep) {
  if (usb3) return index == 1 ? (deep ? 632 : 480) : (deep ? 1280 : 640);
  const uint32_t base = index == 1 ? 3568 : 6580;
  return deep ? 2 * base : base;
}

uint32_t LineLength3200(uint32_t base, uint8_t percent, uint32_t exposure_us) {
  const uint32_t b = std::clamp<uint32_t>(percent, 1, 100);
  const uint64_t from = exposure_us > kLongLineFrom3200 ? kLongLine3200 : base;
  // Multiplied in 64 bits to avoid overflow. The cap is even, so the step that raises odd lengths
  // can't pass it: 640 at 30 % gives 2133, then 2134.
  uint32_t l = uint32_t(std::min<uint64_t>(from * 100 / b, 0xFFFE));
  if (l & 1) ++l;
  return l;
}

HwList LineLengthList3200(uint32_t line_length) {
  return PortRows3200(kBracket3200, {0x3401, uint16_t(0xD800 | (line_length & 0xFF)),
                             uint16_t(0xD900 | ((line_length >> 8) & 0xFF)), 0x3400});
}

uint32_t MaxPrecise3200(const Bounds3200Inputs& in) {
  if (in.trigger_rate) {
    // The added 1 keeps the divisor above zero even for a line length of 0.
    const double d = (double(in.window_height) + 100) * in.line_length / kSensorMhz3200 + 1;
    return uint32_t(std::trunc(10000000.0 / d));
  }
  const uint64_t d = uint64_t(in.min_frame) * in.line_length;
  return d == 0 ? 0 : uint32_t(kPreciseTicks3200 / d);
}

uint32_t MinPrecise3200(const Bounds3200Inputs& in) {
  if (in.trigger_rate) return uint32_t(std::trunc(10000000.0 / (in.line_length * 882.6262626262626 + 15000000.0)));
  const uint64_t d = uint64_t(in.min_line) * 0x00FFFFFEull;
  // Adding one after the truncating division keeps the frame length at this rate within 0xFFFFFE
  // lines.
  return d == 0 ? 1 : uint32_t(kPreciseTicks3200 / d) + 1;
}

HwList SensorWindowList4(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  return SensorWindowList(index, w, h, x, y, 0x14, 16);
}

HwList SensorWindowList5(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  return SensorWindowList(index, w, h, x, y, 0x13, 17);
}

// The full readout ignores top and the other ignores bottom. A bottom of 1100 gives 1100, and one
// of 4000 clamps to 0 instead of wrapping.
uint32_t RegionStartY3200(uint8_t index, int32_t top, int32_t bottom) {
  if (index != 0) return uint32_t(std::max(top, 0));
  return uint32_t(std::clamp(2200 - bottom, 0, 2200));
}

HwList ResolutionList3200(uint8_t index) {
  const bool binned = index == 1;
  return PortRows3200(kBracket3200, {0x3401, uint16_t(binned ? 0x3C11 : 0x3C00), uint16_t(binned ? 0xE20E : 0xE20C),
                             uint16_t(binned ? 0xE30A : 0xE308), 0x3400})
      .Fpga(0x0400, index);
}

HwList TriggerEnableList3200(bool on) {
  HwList l = PortRows3200(kBracket3200, {0x0001, 0x0C01, 0x3401});
  l.Fpga(0x1006, on ? 1 : 0).Fpga(0x1004, on ? 0x303B : 0x3039);
  return l.Fpga(kBracket3200, 0x3400).Fpga(kBracket3200, 0x0000).Wait(10);
}

// The family's start-up rows of the 1600 x 1100 readout, opened by a 10 ms pause and
// closed by a 5 ms one: its first 152 rows (the documented openers, then the trim rows
// that are placeholders there too).
HwList SensorTable3200() {
  HwList l;
  l.Wait(10);
  const std::span<const HwTriple> family = SensorTable1600();
  // Indexing a span is unchecked, so the 1600 table must keep at least 152 rows, and its leading
  // rows are shared with this sensor.
  for (size_t i = 0; i < 152; ++i) l.Add(family[i]);
  return l.Wait(5);
}

HwList SetupList3200() {
  HwList l = PortRows3200(kBracket3200, {0xDC00});
  l.Fpga(0x1007, 0x0209).Fpga(0x1006, 0x3CF0).Fpga(0x1004, 0x0400).Fpga(0x1006, 0x4401).Fpga(0x1006, 0x4501);
  l.Fpga(0x1006, 0x0000).Fpga(0x1004, 0x2693).Fpga(0x1007, 0xC010).Fpga(0x1007, 0xC100);
  return l.Fpga(0x1007, 0x1001);
}

HwList ClosingList3200() { return PortRows3200(0x1007, {0x201F, 0x4000, 0x983F}).Fpga(kBracket3200, 0x0000).Wait(25); }

}  // namespace ostrel::models::cooled_c
