/*
 * Turns camera settings into register writes for the sensor and the FPGA. Free functions work out
 * exposure, line time, window, readout mode and frame ring as lists, and the class feeds them its
 * stored state and sends the result. Start, stop, still and trigger changes run as step tables,
 * whose driver-specific steps come back through the nested Steps hooks. Order matters: the readout
 * mode comes first, then the window, then the speed, because the ring is sized from the stored
 * window and each exposure is counted in lines of the stored line time.
 */
#include "models/group2/cm2801_driver.h"

#include <algorithm>
#include <cmath>

#include "base/config/implcfg.h"
#include "base/log/trace_log.h"
#include "base/sensor/isp_registers.h"
#include "base/usb/vendor_request.h"
#include "catalogue/model_record.h"
#include "models/frame/gain_codes.h"
#include "models/frame/open_form.h"
#include "models/frame/raw_frame.h"
#include "models/frame/step_list.h"
#include "models/common/cm28_frame_rows.h"
#include "models/common/cm28_stop_still_forms.h"
#include "win/clock.h"

namespace ostrel::models::group2 {

// ---- Shared bodies -----------------------------------------------------------------------

HwList BlackLevel3042List(int32_t level, bool deep, uint16_t sensor_target) {
  // Only the low byte is sent, so distinct values cover levels 0 to 63 in the 8-bit readout (63
  // gives 252) and 0 to 4095 in the deep one (4095 gives 255).
  const uint32_t v = deep ? uint32_t(level) >> 4 : uint32_t(level) * 4;
  return HwList(sensor_target).Sensor(0x3042, v & 0xFF);
}

RingRegisters RingRegistersOf(uint64_t image_bytes, uint64_t units, uint8_t realtime, bool packing_high_word) {
  RingRegisters r;
  r.layout = FrameRing(image_bytes, kRingMargin);
  const uint32_t slot = r.layout.slot_bytes;
  // The camera keeps the ring's extent as a 32-bit product of its 16-bit length.
  const uint32_t extent = uint32_t(r.layout.depth) * slot;
  // The bulk carries the count word, then slot size and total extent, each as low and high word.
  // The low word of the slot goes out with its lowest three bits cleared.
  r.bulk.Fpga(0xB600, RealtimeRingWord(realtime, r.layout.depth))
      .Fpga(0xB800, slot & 0xFFF8)
      .Fpga(0xBA00, slot >> 16)
      .Fpga(0xBC00, extent & 0xFFFF)
      .Fpga(0xBE00, extent >> 16);
  // The unit count plus 4 is split into blocks of 64 and a remainder, which sits in the high byte
  // of 0x5A00. A full 4128 x 2808 8-bit frame has 724464 units: 724468 gives 11319 blocks and
  // remainder 52, so 0x5A00 gets 0x3400, 0x5C00 gets 0x2C37 and 0x5E00 gets 0.
  const uint64_t blocks = (units + 4) / 64;
  r.packing = {0x5A00, uint16_t(((units + 4) % 64) << 8), 0x5C00, uint16_t(blocks & 0xFFFF)};
  if (packing_high_word) r.packing.insert(r.packing.end(), {0x5E00, uint16_t((blocks >> 16) & 0xFFFF)});
  return r;
}

// ---- CM2801 arithmetic -------------------------------------------------------------------

namespace cm2801 {

// Line times by speed: USB 3 resolutions 0/1 {deep, 8-bit}, 2, 3; USB 2 resolutions 0 to
// 3 {deep, 8-bit}.
struct SpeedLineTimes {
  std::array<uint32_t, 2> usb3_full;
  uint32_t usb3_bin2;
  uint32_t usb3_bin3;
  std::array<std::array<uint32_t, 2>, 4> usb2;
};
constexpr std::array<SpeedLineTimes, 3> kLineTimes = {{
    {{7200, 3600}, 2200, 1400, {{{63000, 39600}, {42000, 25500}, {18000, 12000}, {6400, 3200}}}},
    {{3600, 1800}, 1100, 700, {{{39600, 19800}, {33600, 16800}, {12000, 6000}, {3840, 1920}}}},
    {{2160, 1080}, 640, 458, {{{24000, 12000}, {25800, 12900}, {6600, 3300}, {3000, 1500}}}},
}};

// Frame length, minimum shutter row and window term by resolution.
struct ShutterRule {
  uint32_t frame_length;
  uint32_t min_row;
  uint32_t window_term;
};
ShutterRule ShutterRuleOf(uint8_t resolution, uint32_t window_height) {
  // Resolutions 0 and 1 count half the window's rows: a height of 2808 gives a frame length of
  // 1404 + 75 = 1479 and a window term of 1404. The default case is fixed, in line with
  // Cm2801WindowList, which writes no sensor window there.
  switch (resolution) {
    case 0: case 1: return {window_height / 2 + 75, 5, window_height / 2};
    case 2: return {window_height + 172, 5, window_height};
    default: return {1200, 7, 1200};
  }
}

constexpr uint16_t kSensor = kTargetSensor20;

}  // namespace cm2801

// Converts a time to clock ticks, then to whole sensor lines, and places the shutter row so that
// the lines between it and the frame's end make the exposure. A time too long for the window's own
// frame stretches the frame instead.
Cm2801Exposure Cm2801ExposureOf(const Cm2801Timing& timing, uint32_t time_us) {
  Cm2801Exposure e;
  e.ticks = TicksOf(double(time_us), kCm2801IoClock);
  // Before a speed set the line time is unknown: the shortest exposure.
  const double lines = timing.line_time != 0 ? double(e.ticks) / timing.line_time + 0.5 : 0.0;
  // Converting a double beyond the 32-bit range is undefined, so such a count becomes 0 here and
  // the next line lifts it to the minimum of 4 lines.
  e.lines = lines >= 4294967296.0 ? 0 : uint32_t(lines);
  e.lines = std::max<uint32_t>(e.lines, 4);
  const cm2801::ShutterRule rule = cm2801::ShutterRuleOf(timing.resolution, timing.window_height);
  e.window_term = rule.window_term;
  e.frame_length = rule.frame_length;
  // The subtraction cannot wrap, since each rule's frame length is well above its minimum row.
  // With frame length 1479, minimum row 5 and line time 3600, 480000 ticks make 133 lines and the
  // shutter row is 1479 - 133 = 1346. Under global reset the shutter stays at the minimum row and
  // the frame length is kept.
  if (e.lines < rule.frame_length - rule.min_row) {
    e.shutter = timing.global_reset ? rule.min_row : rule.frame_length - e.lines;
  } else {
    // Long exposure: the shutter rests at its minimum row and the frame grows around it. 48000000
    // ticks at line time 3600 make 13333 lines, so the frame length becomes 13338.
    e.shutter = rule.min_row;
    // Saturates rather than wrapping: a wrapped sum would turn the longest exposures into very
    // short frames. The limit leaves room for the largest minimum row, 7.
    e.frame_length = e.lines >= 0xFFFFFFF3u ? 0xFFFFFFFFu : e.lines + rule.min_row;
  }
  return e;
}

HwList Cm2801ExposureList(const Cm2801Timing& timing, const Cm2801Exposure& e) {
  // Widened to 64 bits before multiplying. The FPGA gets the shutter and window positions as ticks
  // as well as rows, so a list is only valid for the line time it was computed with.
  const uint64_t shutter_ticks = uint64_t(timing.line_time) * e.shutter;
  const uint64_t window_ticks = uint64_t(timing.line_time) * e.window_term;
  HwList list(cm2801::kSensor);
  // Both shutter bytes go between 0x302B = 1 and 0x302B = 0, the same bracket that the gain and
  // speed lists put around their multi-byte values.
  list.Sensor(0x302B, 1).Sensor(0x302C, e.shutter & 0xFF).Sensor(0x302D, (e.shutter >> 8) & 0xFF).Sensor(0x302B, 0);
  list.Fpga(0x0500, e.frame_length >> 16).Fpga(0x0600, e.frame_length & 0xFFFF);
  list.Fpga(0xEC05, uint32_t(e.ticks >> 32)).Fpga(0xEC06, uint32_t(e.ticks >> 16)).Fpga(0xEC10, uint32_t(e.ticks));
  list.Fpga(0xEC30, uint32_t(shutter_ticks >> 16)).Fpga(0xEC31, uint32_t(shutter_ticks));
  list.Fpga(0xEC24, uint32_t(window_ticks >> 32)).Fpga(0xEC0C, uint32_t(window_ticks >> 16))
      .Fpga(0xEC25, uint32_t(window_ticks));
  list.Fpga(0xEC62, e.lines >> 16).Fpga(0xEC63, e.lines & 0xFFFF);
  list.Fpga(0xEC64, e.shutter >> 16).Fpga(0xEC65, e.shutter & 0xFFFF);
  return list.Fpga(0xEC66, e.window_term);
}

std::vector<uint16_t> Cm2801SequencerTimePairs(uint32_t entry, const Cm2801Timing& timing, const Cm2801Exposure& e) {
  const uint64_t shutter_ticks = uint64_t(timing.line_time) * e.shutter;
  // The entry number in 0xEC52 must come first, because the registers after it hold values for
  // that entry. SetSequencerGain keeps the same order.
  return {0xEC52, uint16_t(entry),
          0xEC44, uint16_t(e.ticks >> 32),
          0xEC45, uint16_t(e.ticks >> 16),
          0xEC46, uint16_t(e.ticks),
          0xEC48, uint16_t(e.shutter),
          0xEC49, uint16_t(e.frame_length >> 16),
          0xEC4A, uint16_t(e.frame_length),
          0xEC40, uint16_t(shutter_ticks >> 16),
          0xEC41, uint16_t(shutter_ticks)};
}

HwList Cm2801GainList(uint16_t code) {
  // The code is 11 bits wide: the low byte goes to 0x300A and the top three bits to 0x300B. A code
  // of 0x5A3 is sent as 0xA3 and 0x05.
  return HwList(cm2801::kSensor).Sensor(0x302B, 1).Sensor(0x300A, code & 0xFF).Sensor(0x300B, (code >> 8) & 7).Sensor(0x302B, 0);
}

uint32_t Cm2801LineTime(uint16_t speed, bool usb3, uint8_t resolution, bool deep) {
  // The speed count of the records bounds the speed at 2.
  const cm2801::SpeedLineTimes& t = cm2801::kLineTimes[std::min<uint16_t>(speed, 2)];
  // Column 0 of each pair is the deep readout and column 1 the 8-bit one. Speed 1 over USB 3 at
  // resolution 0 gives 3600 deep and 1800 in 8-bit. Over USB 3, resolutions 2 and 3 have a single
  // value for both depths.
  const size_t d = deep ? 0 : 1;
  if (!usb3) return t.usb2[std::min<uint8_t>(resolution, 3)][d];
  switch (resolution) {
    case 0: case 1: return t.usb3_full[d];
    case 2: return t.usb3_bin2;
    default: return t.usb3_bin3;
  }
}

HwList Cm2801SpeedList(uint32_t line_time, uint8_t resolution, bool deep) {
  // Only resolution 2 passes the line time itself to the sensor; the others use a constant chosen
  // by depth, whatever the speed. The FPGA register 0x0700 takes the real line time in every case.
  uint32_t k = line_time;
  if (resolution <= 1) k = deep ? 2500 : 1280;
  if (resolution >= 3) k = deep ? 1080 : 540;
  HwList list(cm2801::kSensor);
  list.Fpga(0x0700, line_time).Sensor(0x302B, 1);
  // Each of the three registers takes the low byte and its neighbour the high byte. The deep value
  // 2500 is 0x09C4, so 0x3084 gets 0xC4 and 0x3085 gets 0x09.
  for (const uint16_t reg : {0x3084, 0x3086, 0x30AC}) list.Sensor(reg, k & 0xFF).Sensor(uint16_t(reg + 1), (k >> 8) & 0xFF);
  return list.Sensor(0x302B, 0);
}

RoiRect Cm2801AlignRoi(const RoiRect& rect, int32_t width, int32_t height) {
  // Cm2801WindowList divides x, y and w by as much as 4 and drops remainders, so a window off this
  // grid would not land where it was asked for.
  return AlignRegion(rect, RoiGrid{.column_step = 16, .row_step = 4, .min_width = 128, .min_height = 64}, width, height);
}

// Expects h no larger than the column's height_full, since the unsigned difference would wrap
// otherwise. At resolution 1 with y = 200 and h = 1080, 0x30E0 gets 200 / 4 = 50 and 0x30DE gets
// (2160 - 1080) / 4 = 270.
HwList Cm2801WindowList(uint8_t resolution, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  struct WindowColumn {
    uint32_t reg3035, x_add, end_add, height_full, y_div, y_add, reg30e2, reg312f, h3130, h3132;
    bool h3133;
  };
  static constexpr std::array<WindowColumn, 3> kColumns = {{
      {1, 48, 136, 2808, 4, 1, 0, 8, 54, 46, true},
      {1, 48, 128, 2160, 4, 0, 0, 8, 24, 16, true},
      {0, 0, 80, 1080, 2, 0, 3, 4, 20, 16, false},
  }};
  HwList list(cm2801::kSensor);
  // Resolution 3 has no column: its sensor window stays as Cm2801ModeList set it, and x and y
  // reach only the FPGA registers 0x0A00 and 0x0B00 at the end.
  if (resolution <= 2) {
    const WindowColumn& c = kColumns[resolution];
    list.Sensor(0x3034, 0).Sensor(0x3035, c.reg3035);
    list.SensorSplit(0x3036, x + c.x_add, 0x3F).SensorSplit(0x3038, x + w + c.end_add, 0x3F);
    list.Sensor(0x30DD, 1);
    list.SensorSplit(0x30E0, y / c.y_div + c.y_add, 0x3F).SensorSplit(0x30DE, (c.height_full - h) / c.y_div, 0x3F);
    list.Sensor(0x30E2, c.reg30e2).Sensor(0x312F, c.reg312f).SensorSplit(0x3130, h + c.h3130, 0x1F);
    if (c.h3133) {
      list.SensorSplit(0x3132, h + c.h3132, 0x1F);
    } else {
      list.Sensor(0x3132, (h + c.h3132) & 0xFF);
    }
  }
  list.Fpga(0x0800, w / 4).Fpga(0x0900, h);
  switch (resolution) {
    case 0: return list.Fpga(0x0A00, 2).Fpga(0x0B00, 15);
    case 1: return list.Fpga(0x0A00, 7).Fpga(0x0B00, 11);
    // Resolution 2 applies x both in the sensor window and here, while y is applied by the sensor
    // alone, so 0x0B00 stays constant.
    case 2: return list.Fpga(0x0A00, x / 4 + 8).Fpga(0x0B00, 11);
    default: return list.Fpga(0x0A00, x / 4 + 4).Fpga(0x0B00, y + 11);
  }
}

HwList Cm2801ModeList(uint8_t resolution, bool deep) {
  // Columns: resolution 0 8-bit, resolution 0 deep, 1, 2, 3.
  struct ModeRow {
    uint16_t reg;
    std::array<uint8_t, 5> v;
  };
  static constexpr ModeRow kRows[] = {
      {0x3004, {0x00, 0x00, 0x1A, 0x0A, 0x4F}}, {0x3005, {0x06, 0x0B, 0x06, 0x26, 0x35}},
      {0x3006, {0x00, 0x00, 0x00, 0x00, 0x00}}, {0x3007, {0xA0, 0xA0, 0xA0, 0xA1, 0xA0}},
      {0x3030, {0x77, 0x77, 0x77, 0x33, 0x77}}, {0x3068, {0x1A, 0x44, 0x1A, 0x1A, 0x44}},
      {0x3069, {0x00, 0x00, 0x00, 0x00, 0x00}}, {0x3080, {0x01, 0x00, 0x00, 0x00, 0x00}},
      {0x3081, {0x01, 0x01, 0x01, 0x00, 0x01}}, {0x30A8, {0x02, 0x03, 0x02, 0x02, 0x02}},
      {0x357F, {0x0C, 0x0A, 0x0C, 0x0C, 0x0C}}, {0x3580, {0x0A, 0x09, 0x0A, 0x0A, 0x0A}},
      {0x3581, {0x08, 0x07, 0x08, 0x08, 0x0A}}, {0x3583, {0x72, 0x51, 0x72, 0x72, 0x75}},
      {0x3600, {0x7D, 0x90, 0x90, 0x90, 0x90}}, {0x3601, {0x00, 0x00, 0x00, 0x00, 0x00}},
      {0x3846, {0x00, 0x00, 0x00, 0x00, 0x00}}, {0x3847, {0x00, 0x00, 0x00, 0x00, 0x00}},
      {0x384A, {0x00, 0x00, 0x00, 0x00, 0x00}}, {0x384B, {0x00, 0x00, 0x00, 0x00, 0x00}},
      {0x3E7E, {0x00, 0x00, 0x00, 0x00, 0x00}}, {0x3E7F, {0x08, 0x08, 0x08, 0x08, 0x08}},
      {0x3ED0, {0x60, 0x60, 0x60, 0x60, 0x60}}, {0x3ED1, {0x10, 0x10, 0x10, 0x10, 0x10}},
  };
  // The binned readouts' own window start; columns resolution 2, 3.
  static constexpr ModeRow kBinnedRows[] = {
      {0x3034, {0x00, 0x00}}, {0x3035, {0x01, 0x01}}, {0x3036, {0x30, 0x30}}, {0x3037, {0x00, 0x00}},
      {0x3038, {0x80, 0x80}}, {0x3039, {0x10, 0x10}}, {0x30E2, {0x03, 0x05}}, {0x312F, {0x04, 0x04}},
      {0x3130, {0x4C, 0xE4}}, {0x3131, {0x04, 0x02}}, {0x3132, {0x48, 0xE0}}, {0x3133, {0x04, 0x02}},
      {0x30DD, {0x00, 0x00}},
  };
  const uint8_t r = std::min<uint8_t>(resolution, 3);
  // Depth picks a column only at resolution 0, which takes the first two. Resolutions 1, 2 and 3
  // then shift up by one to columns 2, 3 and 4.
  const size_t column = r == 0 ? (deep ? 1 : 0) : size_t(r) + 1;
  HwList list(cm2801::kSensor);
  list.Fpga(0x0400, r);
  for (const ModeRow& row : kRows) list.Sensor(row.reg, row.v[column]);
  if (r >= 2) {
    // Only the first two values of these rows are used, indexed from resolution 2. Several of
    // these registers are written again by Cm2801WindowList at resolution 2, so this list has to
    // be sent before the window.
    for (const ModeRow& row : kBinnedRows) list.Sensor(row.reg, row.v[r - 2]);
  }
  return list;
}

RingRegisters Cm2801Ring(uint32_t w, uint32_t h, bool deep, uint8_t realtime) {
  // Multiplied in 64 bits. A deep pixel takes two bytes, so both the byte size and the 16-byte
  // unit count double against the 8-bit readout.
  const uint64_t pixels = uint64_t(w) * h;
  return RingRegistersOf(deep ? pixels * 2 : pixels, deep ? pixels / 8 : pixels / 16, realtime, true);
}

// ---- Start-up data -----------------------------------------------------------------------

namespace cm2801 {

// Driver sources and bodies of the step lists below.
constexpr uint8_t kSrcMixed = 1;
// These numbers mean something only to Steps::Source and Steps::Body. They share a switch with the
// step_src and step_body cases handled there, so each needs a value of its own.
constexpr uint8_t kSrcCgOn = 2;
constexpr uint16_t kBodyModeTable = 1;
constexpr uint16_t kBodyIspInit = 2;
constexpr uint16_t kBodyStreamStart = 3;
constexpr uint16_t kBodyTriggerMode = 4;
constexpr uint16_t kBodyLineModeSoftware = 5;
constexpr uint16_t kBodyBurstAgain = 6;

// Short forms for table rows: S writes the sensor, F writes the FPGA and P waits in milliseconds.
// A nonzero src names a value to be looked up when the list runs, which is why such rows carry 0
// as their value.
constexpr ListTriple S(uint16_t reg, uint16_t value) { return {kSensor, reg, value}; }
constexpr ListTriple F(uint16_t reg, uint16_t value, uint8_t src = 0) { return {kTargetFpga, reg, value, src}; }
constexpr ListTriple P(uint16_t ms) { return {kTargetWait, kTargetWait, ms}; }

constexpr ListTriple kStartHead[] = {
    P(50), F(0x0400, 0, step_src::kResolution), P(10), F(0x0200, 0, step_src::kDepth), S(0x3000, 0x13),
    S(0x3033, 0x10), S(0x303C, 0x01), {kSensor, 0x3092, 0, kSrcCgOn},
};
constexpr ListTriple kStartFirst[] = {
    S(0x31E8, 0x20), S(0x31E9, 0x01), S(0x3122, 0x02), S(0x3129, 0x90), S(0x312A, 0x02), S(0x311F, 0x00),
    S(0x3123, 0x00), S(0x3124, 0x00), S(0x3125, 0x01), S(0x3127, 0x02), S(0x312D, 0x02), P(10),
};
constexpr ListTriple kStartSecond[] = {
    S(0x3000, 0x12), S(0x3A43, 0), S(0x310B, 0), S(0x3008, 0), S(0x3019, 0), S(0x3042, 0), S(0x3043, 0),
};

// The sensor's analogue start-up table: 145 rows, of which the first five and the last
// six are the camera's. The 134 between them are placeholder writes into 0x3400-0x3485,
// a range no setting of this driver touches; the simulator takes any value. Replace them
// with the sensor maker's values when a real camera is at hand.
constexpr auto kStartAnalogue = [] {
  constexpr ListTriple head[] = {S(0x3047, 0x01), S(0x304E, 0x0B), S(0x304F, 0x24), S(0x3062, 0x25), S(0x3064, 0x78)};
  constexpr ListTriple tail[] = {S(0x313E, 0xCF), S(0x313F, 0x01), S(0x3140, 0x77),
                                 S(0x3141, 0x00), S(0x3142, 0x5F), S(0x3143, 0x00)};
  std::array<ListTriple, 145> table{};
  size_t n = 0;
  for (const ListTriple& t : head) table[n++] = t;
  // Fills up to the point where exactly the tail fits. The head takes 5 rows and the tail 6, so i
  // runs from 0 to 133 and the registers end at 0x3485.
  for (uint16_t i = 0; n < table.size() - std::size(tail); ++i) table[n++] = S(uint16_t(0x3400 + i), uint16_t((i * 37 + 11) & 0xFF));
  for (const ListTriple& t : tail) table[n++] = t;
  return table;
}();
// Index 4 is the last head row and 139 the first tail row. A tail of another length, or a row
// inserted ahead of 0x3064, stops the build.
static_assert(kStartAnalogue[4].reg == 0x3064 && kStartAnalogue[139].reg == 0x313E);

constexpr ListTriple kStartClosing[] = {
    S(0x3000, 0x02), S(0x35E5, 0x92), S(0x35E5, 0x9A), P(10), S(0x3033, 0x10), S(0x3000, 0x00),
};

// The mode table has to succeed for start-up to go on, whereas the ISP, stream and trigger bodies
// may fail without ending it. The last argument of each When matches the number of steps it
// guards, 5 for the trigger branch and 1 for video, so adding a step to a branch means changing
// that count.
constexpr Step kStartSteps[] = {
    step::Triples(kStartHead),
    step::Triples(kStartFirst),
    step::Triples(kStartSecond),
    step::Triples(kStartAnalogue),
    step::Body(kBodyModeTable, OnFail::kReturn),
    step::Triples(kStartClosing),
    step::Body(kBodyIspInit, OnFail::kIgnore),
    // A trigger mode holds the stream while it sets the trigger up.
    step::When(step_src::kTrigger, Cond::kNonZero, 1, 5),
    step::Pause(1),
    step::Body(kBodyStreamStart, OnFail::kIgnore),
    step::Wait(50),
    step::Body(kBodyTriggerMode, OnFail::kIgnore),
    step::Pause(0),
    step::When(step_src::kVideo, Cond::kNonZero, 1, 1),
    step::Body(kBodyStreamStart, OnFail::kIgnore),
    step::Write(0xEE00, 1),
};

constexpr Step Flush(OnFail fail) { return {.kind = StepKind::kDdrFlush, .fail = fail}; }

// The flush sits between leaving trigger operation (0xEC00 = 0) and opening the stream (0x0100 =
// 0xFFFF), so frames left in the memory do not lead the new stream. The software and external
// switches do the reverse: close, flush, then set 0xEC00 to 1.
constexpr Step kStreamStartSteps[] = {step::Write(0xEC00, 0, OnFail::kReturn), Flush(OnFail::kReturn),
                                      step::Write(0x0100, 0xFFFF, OnFail::kReturn)};

// Trigger-mode switches: the stream held, the mode's steps, then released on every exit.
constexpr Step kTriggerTail[] = {Flush(OnFail::kIgnore), step::Wait(50), {.kind = StepKind::kPause, .fail = OnFail::kIgnore},
                                 step::Wait(10)};
// Clears the two registers that SetGlobalReset writes, 0x3008 and 0xEC69, and leaves the sequencer
// through 0xEC50. Exposure and gain are sent last, as SetSequencerMode also does when it returns
// to mode 0.
constexpr Step kToVideo[] = {
    step::Pause(1), step::Wait(10), step::I2c(0x3008, 0), step::Write(0xEC69, 0), step::Body(kBodyStreamStart, OnFail::kIgnore), step::Write(0xEC29, 0),
    step::Write(0xEC50, 0, OnFail::kReturn), step::Body(step_body::kExpoBoth),
};
constexpr Step kToSoftware[] = {
    step::Pause(1), step::Wait(10), step::Write(0x0100, 0, OnFail::kReturn), Flush(OnFail::kReturn), step::Write(0xEC00, 1, OnFail::kReturn),
    step::Body(kBodyLineModeSoftware),
};
constexpr Step kToExternal[] = {
    step::Pause(1), step::Wait(10), step::Write(0x0100, 0, OnFail::kReturn), Flush(OnFail::kReturn), step::Write(0xEC00, 1, OnFail::kReturn),
    {.kind = StepKind::kWrite, .reg = 0xEC29, .src = kSrcMixed},
};

// The trigger cancel: the stream run once through and stopped again with the stored
// count; released on every exit.
constexpr Step kCancel[] = {
    step::Pause(1),
    step::Write(0xEC00, 0, OnFail::kReturn),
    Flush(OnFail::kReturn),
    step::Write(0x0100, 0xFFFF, OnFail::kReturn),
    step::Wait(10),
    step::Write(0x0100, 0, OnFail::kReturn),
    Flush(OnFail::kReturn),
    step::Write(0xEC00, 1, OnFail::kReturn),
    step::Body(kBodyBurstAgain, OnFail::kReturn),
    Flush(OnFail::kReturn),
    step::Result0(),
};
constexpr Step kCancelClose[] = {{.kind = StepKind::kPause, .fail = OnFail::kIgnore}, step::Wait(10)};

constexpr uint8_t kLineModeSoftware = 5;

}  // namespace cm2801

// ---- The driver ------------------------------------------------------------------------

class CM2801::Steps final : public StepHooks {
 public:
  explicit Steps(CM2801& d) : d_(d) {}
  uint32_t Source(uint8_t src) override {
    switch (src) {
      case step_src::kDepth: return d_.Deep() ? 1 : 0;
      case cm2801::kSrcCgOn: return d_.PlbGetCG() != 0 ? 1 : 0;
      case cm2801::kSrcMixed: return d_.m_mixed_trigger.load(std::memory_order_relaxed) != 0 ? 1 : 0;
      default: return 0;
    }
  }
  HRESULT Body(const Step& step) override {
    switch (step.id) {
      // A step carries only its id, so the new resolution arrives through m_switch_index, which
      // SwitchStill fills before it runs the list.
      case step_body::kSetResolution:
        d_.m_resolution = d_.m_switch_index;
        d_.m_resolution_link = d_.m_resolution;
        return S_OK;
      case step_body::kStartup: return d_.InitSensor();
      case step_body::kExpoBoth: return d_.CallExpoProcBoth();
      case cm2801::kBodyModeTable: return d_.WriteModeTable();
      case cm2801::kBodyIspInit: {
        // Without a configuration, the ISP value is built from raw = false and isp = 0.
        const bool raw = d_.Cam::m_config != nullptr && d_.Cam::m_config->raw;
        const int32_t isp = d_.Cam::m_config != nullptr ? d_.Cam::m_config->isp : 0;
        return IspInit(d_.Port(), IspEnableValue(isp, raw), 4, 1);
      }
      case cm2801::kBodyStreamStart: return d_.StreamStart();
      // SetTriggerMode returns nothing and ignores its argument, so this step reports success
      // whatever its inner list did.
      case cm2801::kBodyTriggerMode: d_.SetTriggerMode(0); return S_OK;
      case cm2801::kBodyLineModeSoftware: return d_.SetTriggerSource(cm2801::kLineModeSoftware);
      case cm2801::kBodyBurstAgain: return d_.WriteBurst(d_.m_burst_count);
      default: return E_NOTIMPL;
    }
  }

 private:
  CM2801& d_;
};

const FrameRow& Cm2801FrameRow() {
  static const FrameRow& row = FrameRowOf("CM2801");
  return row;
}

CM2801::CM2801(const FrameRow& frame, const ModelRecord* model, Implcfg* config, const std::string& path)
    : SonyUsbDriver<CM2801>(frame, model, config, path, cm2801::kLineModeSoftware),
      PlUsb<CM2801>(model, config) {
  PlBase::m_sensor = this;
}

CM2801::~CM2801() = default;

Cm2801Timing CM2801::Snapshot() const {
  return {.line_time = m_line_time,
          .window_height = m_window_height,
          .resolution = m_resolution,
          .global_reset = m_global_reset != 0};
}

// ---- Start, stop, still ------------------------------------------------------------------

HRESULT CM2801::StartCamera(uint8_t resolution) {
  // The link copy is taken after this call and before InitSensor, whose lists depend on the
  // resolution.
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  return InitSensor();
}

HRESULT CM2801::InitSensor() {
  Steps hooks(*this);
  return RunSteps(*this, hooks, cm2801::kStartSteps);
}

HRESULT CM2801::StopCamera() {
  Steps hooks(*this);
  (void)RunSteps(*this, hooks, StopForm(m_frame.stop_form));
  // Stopping reports success even when a step failed.
  return S_OK;
}

HRESULT CM2801::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*flag*/) {
  m_switch_index = resolution;
  Steps hooks(*this);
  return RunSteps(*this, hooks, StillForm(m_frame.still_form));
}

HRESULT CM2801::StreamStart() {
  Steps hooks(*this);
  return RunSteps(*this, hooks, cm2801::kStreamStartSteps);
}

// ---- Exposure, gain, speed ---------------------------------------------------------------

HRESULT CM2801::SetExpoTimeInternal(uint32_t time) {
  const Cm2801Timing timing = Snapshot();
  return Send(Cm2801ExposureList(timing, Cm2801ExposureOf(timing, time)));
}

HRESULT CM2801::SetExpoGainInternal(uint16_t gain) { return Send(Cm2801GainList(GainCodeOf(kInverseFraction11Bit, gain))); }

HRESULT CM2801::SetSpeedInternal(uint16_t level, bool /*force*/) {
  (void)ConfigDdrFrames(m_window_width, m_window_height);
  // Stored before the list is sent, so exposures computed from now on use the new line time even
  // if the send fails. The ring is set up first, from the window fields that SetSensorWindow
  // stored.
  m_line_time = Cm2801LineTime(level, Usb3(), m_resolution, Deep());
  return Send(Cm2801SpeedList(m_line_time, m_resolution, Deep()));
}

// The ring and the mode table read the depth through Deep(), not from the argument, so the base's
// depth state must already match it. Results are dropped so that the closing Pause(0) is reached
// after any failed write.
void CM2801::SetHighBitDepth(bool deep) {
  (void)Pause(1);
  win::SleepMs(1);
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)ConfigDdrFrames(m_window_width, m_window_height);
  (void)WriteSonyI2C(this, 0x3000, 0x13);
  (void)WriteModeTable();
  (void)WriteSonyI2C(this, 0x3000, 0);
  (void)DdrFlush();
  win::SleepMs(10);
  (void)Pause(0);
}

// ---- Window and ring ---------------------------------------------------------------------

RoiRect CM2801::AlignRoi(const RoiRect& rect) {
  const ResolutionEntry& res = Cam::m_model->restab[m_resolution];
  return Cm2801AlignRoi(rect, int32_t(res.width), int32_t(res.height));
}

void CM2801::WriteRoiRegisters(const RoiRect& rect) {
  const ResolutionEntry& res = Cam::m_model->restab[m_resolution];
  RoiRect r = rect;
  // An all-zero rectangle means the full frame. For the mirrored x, a window from 0 to 1024 on a
  // 4128-wide readout gives x = 4128 - 1024 = 3104.
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) r = {0, 0, int32_t(res.width), int32_t(res.height)};
  // The sensor reads mirrored horizontally: its x counts from the right edge.
  SetSensorWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(int32_t(res.width) - r.right),
                  uint32_t(r.top));
}

void CM2801::SetSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // Both sizes are stored before the speed call, because the ring and the shutter rule are
  // computed from these fields and would otherwise describe the previous window.
  m_window_width = w;
  m_window_height = h;
  (void)Send(Cm2801WindowList(m_resolution, w, h, x, y));
  (void)SetSpeed(m_speed, true);
}

HRESULT CM2801::WriteModeTable() {
  const HRESULT hr = Send(Cm2801ModeList(m_resolution, Deep()));
  if (FAILED(hr)) return hr;
  const uint8_t r = std::min<uint8_t>(m_resolution, 3);
  // Rewriting the mode resets the window to the full frame, so a region set earlier has to be
  // applied again afterwards. A failure in this call is not reported.
  SetSensorWindow(Cam::m_model->restab[r].width, kCm2801Heights[r], 0, 0);
  return S_OK;
}

HRESULT CM2801::ConfigDdrFrames(uint32_t w, uint32_t h) {
  const RingRegisters ring = Cm2801Ring(w, h, Deep(), m_realtime);
  // Kept so that SetRealtime can rewrite 0xB600 without working out the ring again. In turn,
  // m_realtime is read here so that a new ring keeps the real-time setting.
  m_ring_length = ring.layout.depth;
  const HRESULT hr = Send(ring.bulk);
  if (FAILED(hr)) return hr;
  return WriteRegisterList(this, ring.packing.data(), uint32_t(ring.packing.size()));
}

HRESULT CM2801::SetRealtime(uint8_t mode) {
  m_realtime = mode;
  return WriteRegister(this, 0xB600, RealtimeRingWord(mode, m_ring_length));
}

// ---- Trigger -----------------------------------------------------------------------------

void CM2801::SetTriggerMode(uint8_t /*previous*/) {
  // Mode 0 is video and 1 is software; any other value takes the external list. The shared closing
  // steps run from the first step on, so the stream is released even if the switch ends early.
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  const std::span<const Step> steps = mode == 0 ? std::span<const Step>(cm2801::kToVideo)
                                      : mode == 1 ? std::span<const Step>(cm2801::kToSoftware)
                                                  : std::span<const Step>(cm2801::kToExternal);
  Steps hooks(*this);
  (void)RunSteps(*this, hooks, StepList{.steps = steps, .close = cm2801::kTriggerTail, .close_from = 0});
}

HRESULT CM2801::WriteBurst(uint32_t count) {
  // Global reset exposes on every second frame start: 2n - 1 starts give n frames.
  const uint32_t e = m_global_reset != 0 ? 2 * count - 1 : count;
  // The high word is needed under global reset: 65535 frames take 131069 starts, sent as 1 and
  // 0xFFFD.
  const HRESULT hr = WriteRegister(this, 0xEC0E, uint16_t(e >> 16));
  if (FAILED(hr)) return hr;
  return WriteRegister(this, 0xEC03, uint16_t(e));
}

HRESULT CM2801::SetBurstCount(uint16_t count) {
  // Zero frames has no valid start count, as 2n - 1 would wrap. The accepted count is stored
  // before the write, for SetGlobalReset and the trigger cancel to send again.
  if (count == 0) return E_INVALIDARG;
  m_burst_count = count;
  return WriteBurst(count);
}

HRESULT CM2801::PulseWhenSoftware() {
  // With a purely external source nothing is pulsed and the call still succeeds: the counter is
  // set and the outside signal starts the frames. Otherwise 0xEC0A goes 0, 1, 0 to give one clean
  // edge.
  if (m_trigger_source != cm2801::kLineModeSoftware && m_mixed_trigger.load(std::memory_order_relaxed) == 0) return S_OK;
  return Send(HwList().Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0));
}

HRESULT CM2801::SoftwareTrigger(uint16_t count) {
  HRESULT hr = S_OK;
  // Zero cancels, 0xFFFF runs without a stored count, and any other value is a burst of that many
  // frames.
  if (count == 0) {
    Steps hooks(*this);
    return RunSteps(*this, hooks, StepList{.steps = cm2801::kCancel, .close = cm2801::kCancelClose, .close_from = 0});
  }
  if (count == 0xFFFF) {
    // Without this capability bit the stream is simply opened, with the same writes as
    // kStreamStartSteps.
    if ((GetCaps() & 0x40) == 0) {
      if (FAILED(hr = WriteRegister(this, 0xEC00, 0)) || FAILED(hr = DdrFlush())) return hr;
      return WriteRegister(this, 0x0100, 0xFFFF);
    }
    const bool global = m_global_reset != 0;
    // These are the words WriteBurst would send for 65535 frames in either mode, but m_burst_count
    // keeps its earlier value.
    if (FAILED(hr = WriteRegister(this, 0xEC0E, global ? 1 : 0)) ||
        FAILED(hr = WriteRegister(this, 0xEC03, global ? 0xFFFD : 0xFFFF))) {
      return hr;
    }
    return PulseWhenSoftware();
  }
  m_burst_count = count;
  if (FAILED(hr = WriteBurst(count)) || FAILED(hr = PulseWhenSoftware())) return hr;
  return S_OK;
}

// ---- Sensor controls ---------------------------------------------------------------------

HRESULT CM2801::IspSetGamma(const uint16_t* curve, uint8_t bit_depth) {
  if (curve == nullptr) return E_POINTER;
  if (bit_depth > 16) return E_INVALIDARG;
  // The curve must hold 2^bit_depth entries; the check above caps that at 65536. A table shorter
  // than one chunk goes out as a single short block, longer ones as full chunks numbered from
  // 0x2200. A failure leaves the blocks already sent in place.
  const uint32_t entries = 1u << bit_depth;
  const uint32_t blocks = std::max<uint32_t>(entries / kGammaChunkEntries, 1);
  const uint32_t block_entries = std::min<uint32_t>(entries, kGammaChunkEntries);
  for (uint32_t i = 0; i < blocks; ++i) {
    const HRESULT hr = VenReq({0, kGammaRequest, 0, uint16_t(0x2200 + i)},
                              const_cast<uint16_t*>(curve + size_t(i) * kGammaChunkEntries),
                              block_entries * sizeof(uint16_t), nullptr, true);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CM2801::SetBlackLevel(int32_t level) { return Send(BlackLevel3042List(level, Deep())); }

HRESULT CM2801::SetConversionGain(int32_t gain) {
  const HRESULT hr = WriteSonyI2C(this, 0x3092, gain != 0 ? 1 : 0);
  if (FAILED(hr)) return hr;
  // The gain is sent again after the switch so that the sensor's gain registers are set under the
  // new conversion gain.
  return CallExpoProcGain();
}

// The argument is not stored here, while the exposure and burst code read m_global_reset, so that
// field must already hold the new state. The burst count is resent because its start count changes
// between n and 2n - 1.
HRESULT CM2801::SetGlobalReset(int32_t on) {
  const uint16_t flag = on != 0 ? 1 : 0;
  HRESULT hr = WriteSonyI2C(this, 0x3008, flag);
  if (SUCCEEDED(hr)) hr = WriteRegister(this, 0xEC69, flag);
  if (SUCCEEDED(hr)) hr = CallExpoProcTime();
  if (SUCCEEDED(hr) && m_burst_count != 0) hr = SetBurstCount(m_burst_count);
  return hr;
}

HRESULT CM2801::SetSequencerMode(uint8_t mode) {
  const HRESULT hr = WriteRegister(this, 0xEC50, mode);
  // Back in mode 0 the normal exposure and gain are sent again; a failure there does not change
  // the result.
  if (SUCCEEDED(hr) && mode == 0) (void)CallExpoProcBoth();
  return hr;
}

HRESULT CM2801::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  const Cm2801Timing timing = Snapshot();
  // Uses the same exposure arithmetic as live control, so an entry fits only the line time, window
  // and resolution in force now. A later change of speed or window calls for writing it again.
  const std::vector<uint16_t> pairs = Cm2801SequencerTimePairs(step, timing, Cm2801ExposureOf(timing, time));
  return WriteRegisterList(this, pairs.data(), uint32_t(pairs.size()));
}

HRESULT CM2801::SetSequencerGain(uint32_t step, uint32_t gain) {
  const HRESULT hr = WriteRegister(this, 0xEC52, uint16_t(step));
  if (FAILED(hr)) return hr;
  return WriteRegister(this, 0xEC43, GainCodeOf(kInverseFraction11Bit, gain));
}

}  // namespace ostrel::models::group2
