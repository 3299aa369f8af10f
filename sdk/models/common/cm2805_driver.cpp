/*
 * Drives the CM2805 camera over USB by turning exposure, gain, speed, region and trigger settings
 * into register writes for its sensor and FPGA. Free functions compute the values and return
 * register lists; the driver's methods send those lists, and start-up, trigger switch and trigger
 * stop run as step lists whose driver-specific parts come from the Steps hooks. Window size, line
 * length and ring count are kept in relaxed atomics that later calculations read back. A change
 * therefore has to run in order: window first, then ring and line length through the speed setter,
 * then exposure.
 */
#include "models/common/cm2805_driver.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/config/implcfg.h"
#include "base/log/trace_log.h"
#include "base/sensor/isp_registers.h"
#include "base/sensor/sensor_service.h"
#include "base/usb/vendor_request.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/open_form.h"
#include "models/frame/usb_constants.h"
#include "win/clock.h"

namespace ostrel::models::group2 {

namespace {

constexpr UsbConstants kUsb2805 = UsbConstantsOf(SensorBase::kSonyCmos);
constexpr OpenTailStep kOpenTail2805[] = {{.op = OpenTailOp::kRevisionByte}, {.op = OpenTailOp::kVersionWord, .reg = 0xFE00}};
constexpr OpenForm kOpen492A{.chip_reg = 0xFF00, .tail = kOpenTail2805};
constexpr VersionedTrailer kFooter2805[] = {
    {0, {.length = 68, .from = FieldFrom::kTrailerStart, .counter_at = 48, .stamp_at = 56, .divisor = 100.0}}};

// Trigger source number that means software. PulseRule compares the stored source with it, and the
// switch to trigger mode 1 selects it.
constexpr uint8_t kSoftwareSource2805 = 5;

// The (register, value) words of a list as the pair bulks (0xDA, 0xDB) and the host
// register lists take them.
template <class Rows>
std::vector<uint16_t> PairWords2805(const Rows& rows) {
  // Register and value are the two things kept from a row, so a list that mixes sensor and FPGA
  // rows loses the distinction here. Callers build lists for one side and pick the matching
  // transfer. Rows {0x302B, 1} and {0x302C, 0xD7} become the four words 0x302B, 1, 0x302C, 0xD7.
  std::vector<uint16_t> words;
  words.reserve(rows.size() * 2);
  for (const auto& r : rows) words.insert(words.end(), {r.reg, r.value});
  return words;
}
std::vector<uint16_t> PairWords2805(const HwList& list) { return PairWords2805(list.triples()); }
// The length argument is in bytes, hence two per word: six sensor rows are 12 words and 24 bytes.
HRESULT SensorPairs(RegisterPort& port, const std::vector<uint16_t>& words) {
  return bWriteSonyI2CBulk(port, uint32_t(words.size() * 2), words.data());
}

// For these modes k equals the mode's full window height plus 100, which is also what
// EightModeFrameBase gives for the full window: 5616 + 100 = 5716 in the first mode. Keep the two
// in agreement when adding a row.
constexpr EightModeReadout Full(uint32_t k, std::array<uint8_t, 4> readout, EightModeWindowRule window, int32_t step = 16) {
  return {.kind = EightModeKind::kFull, .roi_step = step, .line_offset = 12, .k = k, .readout = readout, .window = window};
}
// Here k is half the full window height plus 100, for example 2808 / 2 + 100 = 1504, again
// matching EightModeFrameBase.
constexpr EightModeReadout Half(uint32_t k, std::array<uint8_t, 4> readout, EightModeWindowRule window) {
  return {.kind = EightModeKind::kHalf, .roi_step = 96, .line_offset = 8, .k = k, .readout = readout, .window = window};
}
// The sensor fields of the window rule stay at their defaults because EightModeWindowOf returns
// before it reads them. The k of 1200 equals the fixed frame base of this kind.
constexpr EightModeReadout FpgaOnly(std::array<uint8_t, 4> readout, uint16_t fpga_x) {
  return {.kind = EightModeKind::kFpgaOnly, .roi_step = 16, .line_offset = 8, .k = 1200, .readout = readout,
          .window = {.fpga_x = fpga_x, .fpga_y = 8}};
}

// Windows of the sensor modes: A, B, V, D, P, E, F and the FPGA start constants.
constexpr EightModeWindowRule W(uint32_t a, uint32_t b, uint32_t v_div, uint32_t v_add, int32_t d_height, int32_t d_div,
                       uint8_t p, uint32_t e, uint32_t f, uint16_t x, uint16_t y) {
  return {.a_add = a, .b_add = b, .v_div = v_div, .v_add = v_add, .d_height = d_height, .d_div = d_div, .p = p,
          .e_add = e, .f_add = f, .fpga_x = x, .fpga_y = y};
}

}  // namespace

// clang-format off
const EightModeRow kRowCM2805 = {
    .frame = {.label = "CM2805", .subsystem = 28, .pids = {0x15A4, 0x15A5}, .base = SensorBase::kSonyCmos,
              .io = IoMixin::kIoUsb, .io_clock = 50.0, .usb = kUsb2805, .chip_id = 0x492A, .open = &kOpen492A,
              .trailer = kFooter2805, .still_reads = 2, .stop_form = kOwnForm, .still_form = kOwnForm,
              .caps = 0x30000043, .ring_bytes = kFrameMemoryBytes, .ring_margin = kRingMargin},
    .modes = {{
        Full(5716, {0x1C, 0x06, 0x00, 0xA7}, W(96, 184, 8, 0, 5616, 8, 0x20, 78, 46, 15, 31)),
        Half(1504, {0x00, 0x06, 0x00, 0xA0}, W(48, 136, 4, 1, 2808, 4, 0x08, 24, 16, 7, 16)),
        Full(5656, {0x1C, 0x06, 0x02, 0xA7}, W(96, 184, 8, 0, 5556, 8, 0x20, 48, 16, 13, 31), 96),
        Half(1489, {0x00, 0x06, 0x02, 0xA0}, W(48, 136, 4, 0, 2778, 4, 0x10, 32, 16, 7, 17)),
        Full(4420, {0x1C, 0x06, 0x00, 0xA7}, W(96, 176, 8, 0, 4320, 8, 0x20, 48, 16, 17, 31)),
        Half(1180, {0x01, 0x06, 0x00, 0xA0}, W(48, 128, 4, 0, 2160, 4, 0x08, 24, 16, 7, 9)),
        FpgaOnly({0x0A, 0x26, 0x00, 0xA1}, 2),
        FpgaOnly({0x4F, 0x35, 0x00, 0xA0}, 1),
    }},
    .usb3_lines = {{
        {{{4000, 8000}, {2400, 4800}, {4000, 8000}, {2200, 4400}, {4000, 8000}, {2640, 5280}, {1440, 1440}, {1040, 1040}}},
        {{{2340, 4680}, {1596, 3192}, {2340, 4680}, {1464, 2928}, {2340, 4680}, {1756, 3512}, {958, 958}, {692, 692}}},
        {{{1048, 2096}, {1130, 2260}, {1048, 1600}, {1060, 2120}, {1048, 1500}, {1172, 2344}, {650, 650}, {475, 500}}},
    }},
    .usb2_lines = {{
        {{{40000, 60000}, {24000, 48000}, {40000, 60000}, {22000, 44000}, {40000, 60000}, {26400, 52800}, {4920, 9840}, {2240, 4480}}},
        {{{23400, 46800}, {15960, 31920}, {23400, 46800}, {14640, 29280}, {23400, 46800}, {17560, 35120}, {3272, 6544}, {1500, 3000}}},
        {{{11700, 23400}, {12000, 24000}, {10500, 21000}, {11000, 22000}, {12000, 24000}, {13200, 26400}, {2460, 4920}, {1120, 2240}}},
    }},
};
// clang-format on

// ---- Arithmetic --------------------------------------------------------------------------

uint32_t EightModeFrameBase(const EightModeReadout& mode, uint32_t window_height) {
  // A cropped window shortens the frame in the first two kinds: 4000 lines give a base of 4100 in
  // a full mode and 2100 in a half mode.
  switch (mode.kind) {
    case EightModeKind::kFull: return window_height + 100;
    case EightModeKind::kHalf: return window_height / 2 + 100;
    case EightModeKind::kFpgaOnly: break;
  }
  // Reached by the FPGA-only kind, whose frame does not depend on the window height.
  return 1200;
}

// Exposures that fit in the frame keep the frame base and move the shutter line; longer ones
// stretch the frame and pin the shutter at line_offset. Take 500000 ticks at a line length of 4000
// in the first full mode with 5616 lines: lines = 125, vmax = 5716, shs = 5716 - 125 = 5591. With
// 6000 lines instead, vmax = 6012 and shs = 12.
EightModeExposure EightModeExposureOf(const EightModeReadout& mode, uint32_t time_us, uint32_t line_length, uint32_t window_height,
                             double io_clock) {
  EightModeExposure e;
  e.ticks = TicksOf(double(time_us), io_clock);
  // Lines round to nearest; a count past 32 bits (or no line length yet) counts 0, and
  // the sensor needs at least 4.
  const double lines = line_length != 0 ? double(e.ticks) / double(line_length) + 0.5 : 0.0;
  // The range test comes before the conversion because casting a double beyond the uint32_t range
  // is undefined behaviour in C++.
  e.lines = lines < 4294967296.0 ? uint32_t(lines) : 0;
  e.lines = std::max<uint32_t>(e.lines, 4);
  const uint32_t base = EightModeFrameBase(mode, window_height);
  // The two branches meet without a jump: at a base of 5716 and an offset of 12, 5704 lines take
  // the second branch and give vmax = 5716 and shs = 12, the value base - lines would also have
  // given.
  if (e.lines < base - mode.line_offset) {
    e.vmax = base;
    e.shs = base - e.lines;
  } else {
    e.vmax = e.lines >= 0xFFFFFFF7u ? 0xFFFFFFFFu : e.lines + mode.line_offset;
    e.shs = mode.line_offset;
  }
  // The cast to 64 bits has to come before the product, since frame ticks can pass 32 bits at long
  // exposures. For the 125-line example this is (5716 + 2400 + 5716) * 4000 = 55328000 ticks,
  // which leaves a rest of 54828000.
  const uint64_t frame = (uint64_t(mode.k) + 2400 + e.vmax) * line_length;
  // The comparison guards the unsigned subtraction. With a line length of 0 the frame is 0 ticks,
  // and the rest becomes 0 instead of wrapping to a huge count.
  e.rest = frame > e.ticks ? frame - e.ticks : 0;
  return e;
}

HwList EightModeExposureFpga(const EightModeExposure& e, uint32_t line_length) {
  const TickWords ticks = SplitTicks(e.ticks);
  const TickWords rest = SplitTicks(e.rest, TickWidth::k48);
  // Shutter position in ticks rather than lines, split over 0xEC30 and 0xEC31. A line length of
  // 4000 and shs = 5591 give 22364000, written as 0x0155 and 0x3F60.
  const uint32_t shutter = line_length * e.shs;  // the camera's 32-bit product
  HwList list;
  return list.Fpga(0x0500, e.vmax >> 16)
      .Fpga(0x0600, e.vmax & 0xFFFF)
      .Fpga(0xEC06, ticks.high)
      .Fpga(0xEC10, ticks.low)
      .Fpga(0xEC30, shutter >> 16)
      .Fpga(0xEC31, shutter & 0xFFFF)
      .Fpga(0xEC24, rest.top)
      .Fpga(0xEC0C, rest.high)
      .Fpga(0xEC25, rest.low);
}

// The shutter value spans two byte registers, so the writes sit between 0x302B = 1 and 0x302B = 0
// to take effect together. A shs of 5591 is 0x15D7, sent as 0xD7 then 0x15; bits above the
// sixteenth are dropped.
HwList EightModeShutter(uint32_t shs) {
  HwList list;
  return list.Sensor(0x302B, 1)
      .Sensor(0x302C, shs & 0xFF)
      .Sensor(0x302D, (shs >> 8) & 0xFF)
      .Sensor(0x300E, 0)
      .Sensor(0x300F, 0)
      .Sensor(0x302B, 0);
}

// Carries the shutter both as a line number (0xEC48) and as ticks (0xEC40, 0xEC41), because no
// separate sensor write accompanies a sequencer entry. The index in 0xEC52 leads the list, as it
// does in SetSequencerGain; keep it first. The rest value of the live exposure is not part of an
// entry.
HwList EightModeSequencerExposure(uint32_t index, const EightModeExposure& e, uint32_t line_length) {
  const TickWords ticks = SplitTicks(e.ticks);
  const uint32_t shutter = line_length * e.shs;
  HwList list;
  return list.Fpga(0xEC52, index)
      .Fpga(0xEC44, ticks.high)
      .Fpga(0xEC46, ticks.low)
      .Fpga(0xEC48, e.shs)
      .Fpga(0xEC49, e.vmax >> 16)
      .Fpga(0xEC4A, e.vmax & 0xFFFF)
      .Fpga(0xEC40, shutter >> 16)
      .Fpga(0xEC41, shutter & 0xFFFF);
}

// The code has 11 bits: eight go to 0x300A and the top three to 0x300B. A code of 0x5A3 is sent as
// 0xA3 and 5, under the same hold register as the shutter.
HwList EightModeGainList(uint16_t code) {
  HwList list;
  return list.Sensor(0x302B, 1).Sensor(0x300A, code & 0xFF).Sensor(0x300B, (code >> 8) & 7).Sensor(0x302B, 0);
}

// The speed test must precede the table access, since the tables hold three speeds. A mode past
// the end uses the last column pair. For CM2805 on USB 3 at speed 0, mode 0 gives 4000 in 8 bits
// and 8000 in high depth.
uint32_t EightModeLineLength(const EightModeRow& row, uint16_t speed, bool usb3, uint8_t mode, bool deep) {
  if (speed > 2) return row.other_speed_line;
  const EightModeLines& lines = usb3 ? row.usb3_lines[speed] : row.usb2_lines[speed];
  return lines[std::min<size_t>(mode, lines.size() - 1)][deep ? 1 : 0];
}

// One 16-bit length goes to three register pairs inside a single hold, so the sensor does not see
// them disagree. A length of 4000 (0x0FA0) sends 0xA0 and 0x0F to each pair.
HwList EightModeLineLengthList(uint32_t line_length) {
  const uint32_t low = line_length & 0xFF;
  const uint32_t high = (line_length >> 8) & 0xFF;
  HwList list;
  return list.Sensor(0x302B, 1)
      .Sensor(0x3084, low)
      .Sensor(0x3085, high)
      .Sensor(0x3086, low)
      .Sensor(0x3087, high)
      .Sensor(0x30AC, low)
      .Sensor(0x30AD, high)
      .Sensor(0x302B, 0);
}

// Computes ring and packing without sending anything; ConfigDdrFrames does the writes. High depth
// takes two bytes per pixel, which doubles the size passed to FrameRing.
EightModeRing EightModeRingOf(uint32_t width, uint32_t height, bool deep, bool realtime) {
  const uint64_t pixels = uint64_t(width) * height;
  const RingLayout layout = FrameRing(deep ? pixels * 2 : pixels);
  EightModeRing r;
  // The real depth is kept even in real-time mode, where 0xB600 gets 0, so that SetRealtime still
  // has a ring count to pass on.
  r.frames = layout.depth;
  r.ring.Fpga(0xB600, realtime ? 0 : layout.depth)
      .Fpga(0xB800, layout.slot_bytes & 0xFFF8)
      .Fpga(0xBA00, layout.slot_bytes >> 16)
      .Fpga(0xBC00, layout.ring_bytes & 0xFFFF)
      .Fpga(0xBE00, layout.ring_bytes >> 16);
  // Blocks hold 16 bytes, plus four extra. A window of 8176 x 5616 in high depth gives 45916416 /
  // 8 + 4 = 5739556 blocks.
  r.blocks = uint32_t((deep ? pixels / 8 : pixels / 16) + 4);
  // The remainder of 64 sits in the high byte of the first word and the quotient spans the other
  // two. For 5739556 blocks the remainder is 36 and the quotient 89680, so the words are 0x2400,
  // 24144 and 1.
  r.packing = {uint16_t((r.blocks % 64) << 8), uint16_t((r.blocks / 64) & 0xFFFF), uint16_t((r.blocks / 64) >> 16)};
  return r;
}

// The column grid comes from the mode, 16 or 96 pixels; the row grid of 4 and the minimum of 96 x
// 64 are shared by the modes.
RoiRect AlignEightMode(const RoiRect& request, const EightModeReadout& mode, int32_t width, int32_t height) {
  return AlignRegion(request, {.column_step = mode.roi_step, .row_step = 4, .min_width = 96, .min_height = 64}, width,
                     height);
}

// Here c is the distance from the right edge, not the left coordinate. The full 8176 x 5616 window
// of the first mode gives a = 96, b = 8360, v = 0, d = 0, e = 5694 and f = 5662.
EightModeWindow EightModeWindowOf(const EightModeReadout& mode, uint32_t w, uint32_t h, uint32_t c, uint32_t top) {
  EightModeWindow out;
  const EightModeWindowRule& m = mode.window;
  if (mode.kind == EightModeKind::kFpgaOnly) {
    // Without sensor rows the offsets have to move in the FPGA: with fpga_x = 2 and c = 400 the
    // column start is 102. Widths and column offsets count in groups of four pixels.
    out.fpga = {uint16_t(w / 4), uint16_t(h), uint16_t(c / 4 + m.fpga_x), uint16_t(top + m.fpga_y)};
    return out;
  }
  const uint32_t a = c + m.a_add;
  const uint32_t b = w + c + m.b_add;
  const uint32_t v = top / m.v_div + m.v_add;
  const uint32_t d = uint32_t((m.d_height - int32_t(h)) / m.d_div);
  const uint32_t e = h + m.e_add;
  const uint32_t f = h + m.f_add;
  out.sensor.Sensor(0x3034, 0).Sensor(0x3035, 1);
  out.sensor.SensorSplit(0x3036, a, 0x3F).SensorSplit(0x3038, b, 0x3F);
  out.sensor.Sensor(0x30DD, 1).SensorSplit(0x30E0, v, 0x3F).SensorSplit(0x30DE, d, 0x3F).Sensor(0x30E2, 0);
  out.sensor.Sensor(0x312F, m.p).SensorSplit(0x3130, e, 0x1F).SensorSplit(0x3132, f, 0x1F);
  // The sensor has already applied the crop in these modes, so the FPGA start stays at the rule's
  // constants whatever the offset.
  out.fpga = {uint16_t(w / 4), uint16_t(h), m.fpga_x, m.fpga_y};
  return out;
}

// Both depths share one scale: level 10 in 8 bits and level 160 in high depth each give 40. The
// register takes eight bits, so results stay unwrapped up to level 63 in 8 bits and 1023 in high
// depth.
uint8_t BlackLevel3042(int32_t level, bool deep) {
  const uint16_t v = deep ? uint16_t(level) : uint16_t(level * 16);
  return uint8_t((v / 4) & 0xFF);
}

namespace {
constexpr Step kStandby[] = {step::I2c(0x3033, 0x10)};
}  // namespace

StepList StandbyI2c3033() { return {kStandby}; }

// ---- Step lists --------------------------------------------------------------------------

namespace {

// Driver sources and bodies of the lists below.
constexpr uint8_t kSrcTriggerMode = 1;
constexpr uint8_t kSrcMixed = 2;
// Steps::Body dispatches on these ids and answers E_NOTIMPL for an id without a case, so a new id
// needs an entry in both places.
constexpr uint16_t kBodyTableA = 1;
constexpr uint16_t kBodyTableB = 2;
constexpr uint16_t kBodyModeTable = 3;
constexpr uint16_t kBodyCgFlag = 4;
constexpr uint16_t kBodyIsp = 5;
constexpr uint16_t kBodyArm = 6;           // 0x0100 = 0, DdrFlush, 0xEC00 = 1, each only after the one before
constexpr uint16_t kBodyVideo = 7;         // 0xEC00 = 0, DdrFlush, 0x0100 = 0xFFFF, likewise
constexpr uint16_t kBodyStoredSource = 8;  // SetTriggerSource(stored)
constexpr uint16_t kBodySoftware = 9;      // SetTriggerSource(5)
constexpr uint16_t kBodySequencerOff = 10;
constexpr uint16_t kBodyStoredBurst = 11;  // SetBurstCount(stored)

// Marks a step whose failure ends the list and becomes its result.
constexpr Step Must(Step s) {
  s.fail = OnFail::kReturn;
  return s;
}
constexpr Step Quiet(Step s) {
  s.fail = OnFail::kIgnore;
  return s;
}

// Resolution and depth values are filled in from their sources when the table runs, so the mode
// has to be chosen before the start-up begins.
constexpr ListTriple kStartList[] = {step::Sleep(50), {0, 0x0400, 0, step_src::kResolution}, step::Sleep(10),
                                     {0, 0x0200, 0, step_src::kDepth}};

// Brings the sensor up from register setup to streaming, and SwitchStill runs it again for another
// mode. The common tables precede the mode table, which also sets the window, speed and exposure.
// The last argument of a When step counts the steps it guards: two for trigger operation, one for
// video. Adding a step inside such a group means raising that count.
constexpr Step kInitSensor[] = {
    step::Table(kStartList, OnFail::kReturn),
    step::Wait(50),
    Must(step::I2c(0x3000, 0x13)),
    Must(step::I2c(0x3008, 0x00)),
    Must(step::I2c(0x3019, 0x00)),
    Must(step::I2c(0x303C, 0x01)),
    step::Body(kBodyTableA, OnFail::kReturn),
    step::Wait(10),
    Must(step::I2c(0x3000, 0x12)),
    Must(step::I2c(0x3A43, 0x00)),
    Must(step::I2c(0x310B, 0x00)),
    step::Body(kBodyTableB, OnFail::kReturn),
    step::Body(kBodyModeTable, OnFail::kIgnore),
    step::Body(kBodyCgFlag, OnFail::kIgnore),
    step::Wait(20),
    Must(step::I2c(0x3000, 0x02)),
    Must(step::I2c(0x35E5, 0x92)),
    Must(step::I2c(0x35E5, 0x9A)),
    Must(step::I2c(0x3000, 0x00)),
    step::Wait(10),
    Must(step::I2c(0x3033, 0x10)),
    Must(step::I2c(0x3017, 0xAB)),
    step::Body(kBodyIsp, OnFail::kReturn),
    step::When(step_src::kTrigger, Cond::kNonZero, 0, 2),
    step::Body(kBodyArm, OnFail::kIgnore),
    step::Body(kBodyStoredSource, OnFail::kIgnore),
    step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
    step::Write(0x0100, 0xFFFF, OnFail::kReturn),
    step::Write(0xEE00, 1),
};

// Mirror image of kVideo: the first write stops one side, the flush clears frame memory, and the
// last write enables the other. Since each step must succeed, a failure leaves the new side
// disabled.
constexpr Step kArm[] = {step::Write(0x0100, 0, OnFail::kReturn), Must(step::DdrFlush()),
                         step::Write(0xEC00, 1, OnFail::kReturn)};
constexpr Step kVideo[] = {step::Write(0xEC00, 0, OnFail::kReturn), Must(step::DdrFlush()),
                           step::Write(0x0100, 0xFFFF, OnFail::kReturn)};

// The trigger switch holds the stream with the legacy step 0; its closing section (the
// flush, the settle time and step 3) runs in every mode, also an unknown one.
constexpr Step kSwitchSteps[] = {
    Quiet(step::LegacyInit(0)),
    step::Wait(10),
    step::When(kSrcTriggerMode, Cond::kEqual, 0, 5),
    Quiet(step::I2c(0x3008, 0)),
    step::Body(kBodyVideo, OnFail::kIgnore),
    step::Write(0xEC29, 0, OnFail::kIgnore),
    step::Write(0xEC50, 0, OnFail::kIgnore),
    step::Body(kBodySequencerOff, OnFail::kIgnore),
    step::When(kSrcTriggerMode, Cond::kEqual, 1, 2),
    step::Body(kBodyArm, OnFail::kIgnore),
    step::Body(kBodySoftware, OnFail::kIgnore),
    step::When(kSrcTriggerMode, Cond::kEqual, 2, 2),
    step::Body(kBodyArm, OnFail::kIgnore),
    {.kind = StepKind::kWrite, .reg = 0xEC29, .value = 0, .src = kSrcMixed, .fail = OnFail::kIgnore},
};
constexpr Step kSwitchClose[] = {Quiet(step::DdrFlush()), step::Wait(50), Quiet(step::LegacyInit(3)), step::Wait(10)};

// The trigger stop: the stream is held from the legacy step 0 on, and step 3 releases
// it on every exit, also after a failed step, whose failure is still the answer.
constexpr Step kStopSteps[] = {
    Must(step::LegacyInit(0)),
    step::Write(0xEC00, 0, OnFail::kReturn),
    Must(step::DdrFlush()),
    step::Write(0x0100, 0xFFFF, OnFail::kReturn),
    step::Wait(10),
    step::Write(0x0100, 0, OnFail::kReturn),
    Must(step::DdrFlush()),
    step::Write(0xEC00, 1, OnFail::kReturn),
    step::Body(kBodyStoredBurst, OnFail::kIgnore),
    Must(step::DdrFlush()),
};
constexpr Step kStopClose[] = {Must(step::LegacyInit(3)), step::Wait(10)};

}  // namespace

// Supplies the step interpreter with driver state and with work that a plain register step cannot
// express. Instances are made on the stack for one run and hold a plain reference, so they must
// not outlive the driver.
class Cm2805Driver::Steps final : public StepHooks {
 public:
  explicit Steps(Cm2805Driver& d) : d_(d) {}
  uint32_t Source(uint8_t src) override {
    switch (src) {
      case step_src::kDepth: return d_.PlbIsHighDepth() ? 1 : 0;
      case kSrcTriggerMode: return d_.m_trigger_mode.load(std::memory_order_relaxed);
      case kSrcMixed: return d_.m_mixed_trigger.load(std::memory_order_relaxed) != 0 ? 1 : 0;
      default: return 0;
    }
  }
  // Results go back to the interpreter, and the fail setting of the calling step decides whether
  // they matter. The arm body, for example, can stop at its first failed write while the start-up
  // list continues.
  HRESULT Body(const Step& s) override {
    switch (s.id) {
      case kBodyTableA: return Sensor(EightModeTableA());
      case kBodyTableB: return Sensor(EightModeTableB());
      case kBodyModeTable: d_.WriteModeTable(); return S_OK;
      case kBodyCgFlag: {
        // The full-size modes have no switch and run at the high setting.
        const bool full = d_.Mode().kind == EightModeKind::kFull;
        // The conditional operator binds more loosely than the logical or, so this reads as (full
        // || gain set) ? 1 : 0.
        return WriteSonyI2C(&d_, 0x3092, full || d_.PlbGetCG() != 0 ? 1 : 0);
      }
      case kBodyIsp: {
        // Without a configuration the ISP setup falls back to raw off and an isp value of 0.
        const bool raw = d_.Cam::m_config != nullptr && d_.Cam::m_config->raw;
        const int32_t isp = d_.Cam::m_config != nullptr ? d_.Cam::m_config->isp : 0;
        return IspInit(d_.Port(), IspEnableValue(isp, raw), d_.m_row.bayer, d_.m_row.demosaic);
      }
      // Runs a nested list with the same hooks object, which works because Steps keeps no state of
      // its own beyond the driver reference.
      case kBodyArm: return RunSteps(d_, *this, kArm);
      case kBodyVideo: return RunSteps(d_, *this, kVideo);
      case kBodyStoredSource: return d_.SetTriggerSource(d_.m_trigger_source);
      case kBodySoftware: return d_.SetTriggerSource(kSoftwareSource2805);
      case kBodySequencerOff: return d_.SetSequencerMode(0);
      case kBodyStoredBurst: return d_.SetBurstCount(d_.m_burst_count);
      default: return E_NOTIMPL;
    }
  }

 private:
  HRESULT Sensor(std::span<const ListTriple> table) { return SensorPairs(d_.Port(), PairWords2805(table)); }
  Cm2805Driver& d_;
};

// ---- The driver --------------------------------------------------------------------------

Cm2805Driver::Cm2805Driver(const EightModeRow& row, const ModelRecord* model, Implcfg* config,
                           const std::string& path)
    : SonyUsbDriver<Cm2805Driver>(row.frame, model, config, path, kSoftwareSource2805),
      PlUsb<Cm2805Driver>(model, config),
      m_row(row),
      m_line_length(row.start_line_length),
      m_window_width(model != nullptr && model->restab != nullptr ? model->restab[0].width : 0),
      m_window_height(model != nullptr && model->restab != nullptr ? model->restab[0].height : 0) {
  // Window and line length get usable starting values above, so an exposure computed before the
  // first speed or window write has numbers to work with. The row is held by reference and must
  // outlive the driver.
  PlBase::m_sensor = this;
}

Cm2805Driver::~Cm2805Driver() = default;

const ResolutionEntry& Cm2805Driver::Resolution() const {
  // A stale index past the record's resolutions reads the last one.
  const uint32_t count = std::max<uint32_t>(Cam::m_model->info.preview, 1);
  return Cam::m_model->restab[std::min<uint32_t>(m_resolution, count - 1)];
}

// Clamps to the last mode, so callers get a valid entry even for an index past the table.
// SetSensorWindow makes its own range test because it must not write a clamped mode's window.
const EightModeReadout& Cm2805Driver::Mode() const {
  return m_row.modes[std::min<size_t>(m_resolution, m_row.modes.size() - 1)];
}

HRESULT Cm2805Driver::SendPairs(const HwList& list) {
  const std::vector<uint16_t> words = PairWords2805(list);
  return bWriteRegBulk(this, uint32_t(words.size() * 2), words.data());
}

HRESULT Cm2805Driver::SendSensor(const HwList& list) { return SensorPairs(Port(), PairWords2805(list)); }

// Line length is loaded once and used for both the calculation and the FPGA list, so a speed
// change on another thread cannot mix two values. The FPGA gets the frame length before the sensor
// gets the shutter line; the result reported is that of the sensor write.
HRESULT Cm2805Driver::SetExpoTimeInternal(uint32_t time) {
  const uint32_t line = line_length();
  const EightModeExposure e = EightModeExposureOf(Mode(), time, line, window_height(), m_row.frame.io_clock);
  (void)SendPairs(EightModeExposureFpga(e, line));
  return SendSensor(EightModeShutter(e.shs));
}

HRESULT Cm2805Driver::SetExpoGainInternal(uint16_t gain) { return SendSensor(EightModeGainList(GainCodeOf(kInverseFraction11Bit, gain))); }

// Depth, real-time flag and window together determine the ring, so a change to one of them calls
// for another run. SetSpeedInternal does this at each speed set.
HRESULT Cm2805Driver::ConfigDdrFrames(uint32_t width, uint32_t height) {
  const EightModeRing r = EightModeRingOf(width, height, PlbIsHighDepth(), PlBase::m_realtime != 0);
  m_ring_count.store(r.frames, std::memory_order_relaxed);
  (void)SendPairs(r.ring);
  (void)WriteRegister(this, 0x5A00, r.packing[0]);
  (void)WriteRegister(this, 0x5C00, r.packing[1]);
  return WriteRegister(this, 0x5E00, r.packing[2]);
}

HRESULT Cm2805Driver::SetSpeedInternal(uint16_t level, bool /*force*/) {
  (void)ConfigDdrFrames(window_width(), window_height());
  const uint32_t line = EightModeLineLength(m_row, level, Usb3(), m_resolution, PlbIsHighDepth());
  // Stored before the exposure is re-applied at the end, because the exposure arithmetic reads it
  // back through line_length().
  m_line_length.store(line, std::memory_order_relaxed);
  (void)SendSensor(EightModeLineLengthList(line));
  (void)WriteRegister(this, 0x0700, uint16_t(line));
  return CallExpoProcGain();
}

// The depth comes from PlbIsHighDepth(), not from the argument. Ring size and line length both
// depend on it, so the forced speed set recomputes them even though the level is unchanged.
void Cm2805Driver::SetHighBitDepth(bool /*deep*/) {
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

// Drives 0xEC0A through 0, 1, 0 in one transfer, giving a clean edge whatever the register held
// before. The length is in bytes, 12 for three pairs.
HRESULT Cm2805Driver::Pulse() {
  const uint16_t pulse[] = {0xEC0A, 0, 0xEC0A, 1, 0xEC0A, 0};
  return bWriteRegBulk(this, sizeof pulse, pulse);
}

// With another trigger source and no mixed trigger, nothing is pulsed and the call still succeeds.
HRESULT Cm2805Driver::PulseRule() {
  if (m_trigger_source != kSoftwareSource2805 && m_mixed_trigger.load() == 0) return S_OK;
  return Pulse();
}

void Cm2805Driver::SetTriggerMode(uint8_t /*previous*/) {
  Steps hooks(*this);
  (void)RunSteps(*this, hooks, StepList{.steps = kSwitchSteps, .close = kSwitchClose, .close_from = 0});
}

HRESULT Cm2805Driver::SoftwareTrigger(uint16_t count) {
  // A count of 0 means stop: the list halts triggering, re-arms and restores the stored burst
  // count.
  if (count == 0) {
    Steps hooks(*this);
    const HRESULT hr = RunSteps(*this, hooks, StepList{.steps = kStopSteps, .close = kStopClose, .close_from = 0});
    return FAILED(hr) ? hr : S_OK;
  }
  // The value 0xFFFF is written straight to 0xEC03 and bypasses SetBurstCount. The count has to be
  // in place before the pulse that starts the burst.
  const HRESULT hr = count == 0xFFFF ? WriteRegister(this, 0xEC03, 0xFFFF) : SetBurstCount(count);
  if (FAILED(hr)) return hr;
  const HRESULT pulse = PulseRule();
  return FAILED(pulse) ? pulse : S_OK;
}

RoiRect Cm2805Driver::AlignRoi(const RoiRect& rect) {
  const ResolutionEntry& res = Resolution();
  return AlignEightMode(rect, Mode(), int32_t(res.width), int32_t(res.height));
}

void Cm2805Driver::WriteRoiRegisters(const RoiRect& rect) {
  const ResolutionEntry& res = Resolution();
  RoiRect r = rect;
  // An all-zero rectangle stands for the whole resolution. For a region from column 1000 to 3000
  // in a width of 8176, the width passed on is 2000 and the right offset 8176 - 3000 = 5176.
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) r = {0, 0, int32_t(res.width), int32_t(res.height)};
  // The window is read out mirrored: its offset counts from the right edge.
  SetSensorWindow(uint32_t(uint16_t(r.right - r.left)), uint32_t(uint16_t(r.bottom - r.top)),
                  uint32_t(uint16_t(int32_t(res.width) - r.right)), uint32_t(uint16_t(r.top)));
}

void Cm2805Driver::SetSensorWindow(uint32_t width, uint32_t height, uint32_t right_offset, uint32_t top) {
  // Both sizes are stored before the speed set at the end, which sizes the ring from them and
  // leads to an exposure based on the new height.
  m_window_width.store(width, std::memory_order_relaxed);
  m_window_height.store(height, std::memory_order_relaxed);
  if (m_resolution < m_row.modes.size()) {
    const EightModeWindow w = EightModeWindowOf(Mode(), width, height, right_offset, top);
    if (!w.sensor.triples().empty()) (void)SendSensor(w.sensor);
    (void)WriteRegister(this, 0x0800, w.fpga[0]);
    (void)WriteRegister(this, 0x0900, w.fpga[1]);
    (void)WriteRegister(this, 0x0A00, w.fpga[2]);
    (void)WriteRegister(this, 0x0B00, w.fpga[3]);
  }
  (void)SetSpeed(m_speed, true);
}

// The table goes first and the full window follows, so the window registers end with values
// computed for this mode. An empty table skips the bulk write but not the window.
void Cm2805Driver::WriteModeTable() {
  const std::span<const ListTriple> table = EightModeTable(m_resolution);
  if (!table.empty()) (void)SensorPairs(Port(), PairWords2805(table));
  const ResolutionEntry& res = Resolution();
  SetSensorWindow(res.width, res.height, 0, 0);
}

HRESULT Cm2805Driver::SetConversionGain(int32_t gain) {
  if (Mode().kind == EightModeKind::kFull) return S_FALSE;  // no switch in the full-size modes
  return WriteSonyI2C(this, 0x3092, gain != 0 ? 1 : 0);
}

HRESULT Cm2805Driver::SetBlackLevel(int32_t level) {
  return WriteSonyI2C(this, 0x3042, BlackLevel3042(level, PlbIsHighDepth()));
}

HRESULT Cm2805Driver::GetTemperature(int16_t* temperature) {
  const float celsius = ReadBoardTemperature();
  if (celsius <= -2730.0f) return E_FAIL;  // the thermometer did not answer
  // Tenths of a degree, cut toward zero: 25.37 gives 253 and -5.67 gives -56. A null pointer turns
  // the call into a check that the thermometer answers.
  if (temperature != nullptr) *temperature = int16_t(std::trunc(double(celsius) * 10.0));
  return S_OK;
}

HRESULT Cm2805Driver::SetLowNoiseInternal(int32_t /*on*/) { return CallExpoProcBoth(); }

HRESULT Cm2805Driver::DdrFlush() { return ostrel::DdrFlush(Port()); }

// Relies on the count left by the last ConfigDdrFrames; before the first one it is 0.
HRESULT Cm2805Driver::SetRealtime(uint8_t mode) { return SetRealtimeFrameSize(Port(), mode, ring_count()); }

HRESULT Cm2805Driver::SetSequencerMode(uint8_t mode) {
  const HRESULT hr = WriteRegister(this, 0xEC50, mode);
  if (FAILED(hr)) return hr;
  // Leaving the sequencer re-applies the normal exposure settings. A failure there does not change
  // the result, which reflects the mode write.
  if (mode == 0) (void)CallExpoProcBoth();
  return S_OK;
}

HRESULT Cm2805Driver::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  const uint32_t line = line_length();
  const EightModeExposure e = EightModeExposureOf(Mode(), time, line, window_height(), m_row.frame.io_clock);
  const std::vector<uint16_t> pairs = PairWords2805(EightModeSequencerExposure(step, e, line));
  // The length here is a number of words, unlike the byte count bWriteRegBulk takes.
  return WriteRegisterList(this, pairs.data(), uint32_t(pairs.size()));
}

HRESULT Cm2805Driver::SetSequencerGain(uint32_t step, uint32_t gain) {
  // The clamp comes before the narrowing cast: a gain of 70000 becomes 65535, where a bare cast
  // would give 4464.
  const uint16_t pairs[] = {0xEC52, uint16_t(step), 0xEC43, GainCodeOf(kInverseFraction11Bit, uint16_t(std::min<uint32_t>(gain, 0xFFFF)))};
  return WriteRegisterList(this, pairs, 4);
}

HRESULT Cm2805Driver::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  // Copies the mode kept by the pipeline setup, not the argument, and does so before the step list
  // reads it.
  m_resolution_link = m_resolution;
  Steps hooks(*this);
  return RunSteps(*this, hooks, kInitSensor);
}

HRESULT Cm2805Driver::StopCamera() {
  NoStepHooks hooks;
  (void)RunSteps(*this, hooks, StandbyI2c3033());
  return S_OK;
}

// A still at another mode re-runs the whole start-up there; the exposure is rescaled by
// the two modes' sensitivity factors (the half modes' by their conversion gain).
HRESULT Cm2805Driver::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*flag*/) {
  // Read before the start-up list runs, since that list re-applies settings for the new mode.
  const double exposure = double(PlbGetExpoTime());
  const auto factor = [this](uint8_t mode) {
    const EightModeReadout& m = m_row.modes[std::min<size_t>(mode, m_row.modes.size() - 1)];
    if (m.kind == EightModeKind::kFull) return m_row.still_full;
    return PlbGetCG() != 0 ? m_row.still_cg_high : m_row.still_cg_low;
  };
  const double f_old = factor(m_resolution);
  const double f_new = factor(resolution);
  // The mode must change before the list runs, because the mode table, window and conversion gain
  // steps all look it up.
  m_resolution = resolution;
  m_resolution_link = resolution;
  Steps hooks(*this);
  (void)RunSteps(*this, hooks, kInitSensor);
  // From a half mode at low gain to a full mode, 10000 us becomes 10000 * 1.0 / 1.125 = 8888; at
  // high gain it becomes 10000 * 4.56 / 1.125 = 40533. The cap keeps the conversion to 32 bits in
  // range.
  return SetExpoTimeInternal(uint32_t(std::min(exposure * f_old / f_new, 4294967295.0)));
}

}  // namespace ostrel::models::group2
