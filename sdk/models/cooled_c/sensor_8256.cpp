/*
 * Turns exposure time, gain, line length, window and trigger count into register lists and sends
 * them to a camera of either generation. The free functions hold the arithmetic and touch no
 * device; the class supplies mode, depth and generation and picks the transfer path. Start-up
 * writes the mode table, which sets the full window; that stores the window size and forces the
 * speed, which stores the line length. Exposure is worked out from those stored values, so it must
 * be applied after them. The remembered trigger count is encoded again when global reset changes.
 */
#include "models/cooled_c/sensor_8256.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/cm2805_driver.h"
#include "models/common/family_8256.h"
#include "models/common/group_c_frame_rows.h"
#include "models/common/group_c_stop_still_forms.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "models/frame/step_list.h"
#include "win/clock.h"

namespace ostrel::models::cooled_c {

namespace {

constexpr bool Earlier(Gen8256 gen) { return gen == Gen8256::kEarlier; }

// Frame length, output rows and margin of a mode for a window of `h` rows.
struct ModeFrame {
  // vmax is the shortest frame in lines, rows the output height, and margin the lines an exposure
  // must leave free before the frame has to grow.
  uint32_t vmax, rows, margin;
};
// The halved modes derive their rows from h, while the 1080-row modes ignore it. With h = 1000,
// mode 1 gives a frame of 600 lines and 500 rows in both generations, but a margin of 12 in the
// earlier and 8 in the fourth.
ModeFrame ModeFrameOf(Gen8256 gen, uint8_t mode, uint32_t h) {
  if (Earlier(gen)) {
    if (mode == 1) return {h / 2 + 100, h / 2, 12};
    if (mode == 2 || mode == 3) return {1200, 1080, 12};
    return {h + 172, h, 12};
  }
  switch (mode) {
    case 1:
    case 3:
    case 5:
      return {h / 2 + 100, h / 2, 8};
    case 6:
    case 7:
      return {1200, 1080, 8};
    default:
      return {h + 100, h, 12};
  }
}

// The high word is queued before the low one: 0x00012345 sends 0x0001 to high_reg, then 0x2345 to
// low_reg.
HwList& Words32(HwList& l, uint16_t high_reg, uint16_t low_reg, uint32_t value) {
  return l.Fpga(high_reg, value >> 16).Fpga(low_reg, value & 0xFFFF);
}

// The trigger block's registers of one generation.
struct ExposureRegs {
  // These are the addresses that differ between the generations; ExposureFpga8256 writes the
  // shared ones as literals.
  uint16_t vmax_high, vmax_low, ticks_low, shutter_high, shutter_low, frame_mid;
};
// Row 0 is the earlier generation, row 1 the fourth. An address can change meaning between them:
// 0xEC0C is the middle word of the frame time here for the fourth, but the high word of the
// trigger count for the earlier.
constexpr ExposureRegs kExposureRegs[2] = {{0x4000, 0x5000, 0xEC09, 0xEC2A, 0xEC2B, 0xEC29},
                                           {0x0500, 0x0600, 0xEC10, 0xEC30, 0xEC31, 0xEC0C}};

struct SequencerRegs {
  uint16_t ticks_top, ticks_high, ticks_low, shs, vmax_high, vmax_low, shutter_high, shutter_low;
};
// Same row order as above, and the rows overlap: 0xEC44 is the low word of the frame length in the
// earlier generation and the top word of the ticks in the fourth. A row used with the wrong
// generation would overwrite another field.
constexpr SequencerRegs kSequencerRegs[2] = {{0xEC41, 0xEC46, 0xEC42, 0xEC43, 0xEC45, 0xEC44, 0xEC38, 0xEC39},
                                             {0xEC44, 0xEC45, 0xEC46, 0xEC48, 0xEC49, 0xEC4A, 0xEC40, 0xEC41}};

// The fourth generation's line lengths: [level][USB 3, USB 2][mode] = {8 bits, high depth}.
using FourthLines = std::array<uint16_t, 2>;
// Level 1 on USB 2 in mode 6 at high depth reads 6544. High depth is not a fixed multiple of 8
// bits (level 2, USB 3, mode 2 goes from 1048 to 1600), so both numbers are stored.
constexpr FourthLines kFourthLines[3][2][8] = {
    {{{4000, 8000}, {2400, 4800}, {4000, 8000}, {2200, 4400}, {4000, 8000}, {2640, 5280}, {1440, 1440}, {1040, 1040}},
     {{40000, 60000}, {24000, 48000}, {40000, 60000}, {22000, 44000}, {40000, 60000}, {26400, 52800}, {4920, 9840},
      {2240, 4480}}},
    {{{2340, 4680}, {1596, 3192}, {2340, 4680}, {1464, 2928}, {2340, 4680}, {1756, 3512}, {958, 958}, {692, 692}},
     {{23400, 46800}, {15960, 31920}, {23400, 46800}, {14640, 29280}, {23400, 46800}, {17560, 35120}, {3272, 6544},
      {1500, 3000}}},
    {{{1048, 2096}, {1130, 2260}, {1048, 1600}, {1060, 2120}, {1048, 1500}, {1172, 2344}, {650, 650}, {475, 500}},
     {{11700, 23400}, {12000, 24000}, {10500, 21000}, {11000, 22000}, {12000, 24000}, {13200, 26400}, {2460, 4920},
      {1120, 2240}}},
};
// Used for a level above 2, whatever the mode, depth or link.
constexpr uint32_t kFourthOtherLine = 1030;

// The six sensor line registers of a value under the hold.
HwList& SensorLineRows(HwList& l, uint32_t v) {
  // The hold makes the sensor take the three 16-bit values together. They go low byte first: 4680
  // is 0x1248, so 0x48 goes to the first address and 0x12 to the next.
  l.Sensor(0x302B, 1);
  for (const uint16_t reg : {uint16_t(0x3084), uint16_t(0x3086), uint16_t(0x30AC)})
    l.Sensor(reg, v & 0xFF).Sensor(uint16_t(reg + 1), v >> 8);
  return l.Sensor(0x302B, 0);
}

// The fourth generation's crop modes: xs = x + xs_add, xe = xs + w + xe_add,
// ys = (y >> y_shift) + y_add, V = (v_height - h) / v_div, then p, h + a, h + b and the
// camera's x and y start.
struct CropForm {
  uint32_t xs_add, xe_add, y_shift, y_add;
  // Signed, so that the difference with a window height is taken in signed arithmetic.
  int32_t v_height, v_div;
  uint8_t p;
  uint32_t a, b;
  uint16_t fpga_x, fpga_y;
};
// Indexed by modes 0 to 5; modes 6 and 7 return from WindowList8256Fourth before the table is
// read.
constexpr CropForm kFourthCrops[6] = {
    {96, 88, 3, 0, 5616, 8, 0x10, 62, 46, 14, 31}, {48, 88, 2, 1, 2808, 4, 0x08, 24, 16, 7, 16},
    {96, 88, 3, 0, 5556, 8, 0x20, 48, 16, 13, 31}, {48, 88, 2, 0, 2778, 4, 0x10, 32, 16, 7, 17},
    {96, 80, 3, 0, 4320, 8, 0x20, 48, 16, 17, 31}, {48, 80, 2, 0, 2160, 4, 0x08, 24, 16, 7, 9},
};

}  // namespace

// ---- Trigger count -----------------------------------------------------------------------

uint32_t TriggerCountCode8256(uint32_t count, bool global_reset) { return global_reset ? 2 * count - 1 : count; }

// Under global reset a 16-bit count can need the high word: 40000 becomes 79999, sent as 1 and
// 0x387F. The count must not be 0 there, since 2 * 0 - 1 wraps. EncodeCount relies on the high
// word being the first entry and the low word the second.
HwList TriggerCountList8256(Gen8256 gen, uint32_t count, bool global_reset) {
  const uint32_t e = TriggerCountCode8256(count, global_reset);
  HwList l;
  return l.Fpga(Earlier(gen) ? 0xEC0C : 0xEC0E, e >> 16).Fpga(0xEC03, e & 0xFFFF);
}

// ---- Exposure ----------------------------------------------------------------------------

Exposure8256C ExposureOf8256C(Gen8256 gen, uint32_t time_us, uint32_t line_length, uint32_t window_height,
                              uint8_t mode, bool global_reset, bool sequencer_form) {
  Exposure8256C e;
  const ModeFrame f = ModeFrameOf(gen, mode, window_height);
  e.rows = f.rows;
  if (Earlier(gen)) {
    // The group-B board's first firmware counts the same lines and frame.
    const cooled_b::Exposure8256 b = cooled_b::ExposureOf8256(time_us, line_length, window_height, mode, false);
    // The earlier generation counts 20 ticks per microsecond, the fourth 50; the constructor's
    // clock factor carries the same two numbers.
    e.ticks = uint64_t(time_us) * 20;
    e.lines = b.lines;
    e.vmax = b.vmax;
    e.shs = b.shs;
    // Global reset pins the shutter to the margin when the exposure fits the frame. The sequencer
    // form keeps the unpinned value.
    if (global_reset && !sequencer_form && uint64_t(e.lines) + f.margin < f.vmax) e.shs = f.margin;
    return e;
  }
  // The product of a 32-bit time and 50 stays below 2^53, so the double holds it exactly: 10000 us
  // is 500000 ticks.
  e.ticks = uint64_t(double(time_us) * 50.0);
  // A line length of 0, or a count past 32 bits, counts no lines: the minimum.
  const double q = line_length == 0 ? 0.0 : double(time_us) * 50.0 / line_length + 0.5;
  // At least 4 lines are exposed. 10000 us on a line of 4000 is 500000 / 4000 = 125 lines, the
  // added 0.5 rounding to the nearest line.
  e.lines = std::max<uint32_t>(q > double(UINT32_MAX) ? 0 : uint32_t(q), 4);
  // In mode 0 with 2000 rows the frame is 2100 lines and the margin 12, so 125 lines fit and the
  // shutter opens at 2100 - 125 = 1975, or at 12 under global reset.
  if (uint64_t(e.lines) + f.margin < f.vmax) {
    e.vmax = f.vmax;
    e.shs = global_reset ? f.margin : f.vmax - e.lines;
  } else {
    // An exposure too long for the frame stretches it: 12500 lines give a frame of 12512 with the
    // shutter at 12. From 0xFFFFFFF3 lines on, adding the margin of 12 could reach or pass the
    // 32-bit limit, so the frame is pinned there.
    e.vmax = e.lines >= 0xFFFFFFF3u ? 0xFFFFFFFFu : e.lines + f.margin;
    e.shs = f.margin;
  }
  return e;
}

// The shutter line is two bytes, and the hold keeps the sensor from using a new low byte with an
// old high one. Bits above 16 are not sent.
HwList Shutter8256(uint32_t shs) {
  HwList l(kTargetSensor20);
  return l.Sensor(0x302B, 1).Sensor(0x302C, shs & 0xFF).Sensor(0x302D, (shs >> 8) & 0xFF).Sensor(0x302B, 0);
}

HwList ExposureFpga8256(Gen8256 gen, const Exposure8256C& e, uint32_t line_length) {
  const ExposureRegs& r = kExposureRegs[Earlier(gen) ? 0 : 1];
  const uint32_t shutter = line_length * e.shs;  // the camera's 32-bit product
  // The frame time spans the whole frame in the earlier generation but just the output rows in the
  // fourth. It is widened to 64 bits before the product and sent as three words: 4000 x 2000 =
  // 8000000 goes out as 0, 0x007A and 0x1200.
  const uint64_t frame = uint64_t(line_length) * (Earlier(gen) ? e.vmax : e.rows);
  HwList l(kTargetSensor20);
  Words32(l, r.vmax_high, r.vmax_low, e.vmax);
  l.Fpga(0xEC05, e.ticks >> 32).Fpga(0xEC06, (e.ticks >> 16) & 0xFFFF).Fpga(r.ticks_low, e.ticks & 0xFFFF);
  Words32(l, r.shutter_high, r.shutter_low, shutter);
  l.Fpga(0xEC24, frame >> 32).Fpga(r.frame_mid, (frame >> 16) & 0xFFFF).Fpga(0xEC25, frame & 0xFFFF);
  Words32(l, 0xEC62, 0xEC63, e.lines);
  Words32(l, 0xEC64, 0xEC65, e.shs);
  return l.Fpga(0xEC66, e.rows & 0xFFFF);
}

HwList SequencerExposure8256(Gen8256 gen, uint32_t step, const Exposure8256C& e, uint32_t line_length) {
  const SequencerRegs& r = kSequencerRegs[Earlier(gen) ? 0 : 1];
  const uint32_t shutter = line_length * e.shs;
  HwList l(kTargetSensor20);
  // The step number comes first because it selects the step the following values belong to;
  // SetSequencerGain uses the same order.
  l.Fpga(0xEC52, step);
  l.Fpga(r.ticks_top, e.ticks >> 32).Fpga(r.ticks_high, (e.ticks >> 16) & 0xFFFF).Fpga(r.ticks_low, e.ticks & 0xFFFF);
  l.Fpga(r.shs, e.shs);
  Words32(l, r.vmax_high, r.vmax_low, e.vmax);
  return Words32(l, r.shutter_high, r.shutter_low, shutter);
}

// ---- Gain --------------------------------------------------------------------------------

uint16_t GainCode8256Earlier(uint32_t gain_percent, uint8_t mode) {
  // The floor applies to the scaled gain: 30 % in mode 0 reads 1.2, not unity's 4.
  const StagedInverseCode c = GainCodeOf(kThreeDoublingStages, double(gain_percent) * 0.01 * (mode == 0 ? 4 : 1));
  // The stage sits above an 11-bit code, the layout GainList8256 takes apart again.
  return uint16_t(c.stage * 0x800u + c.code);
}

uint16_t GainCode8256Fourth(uint32_t gain_percent) {
  // Clamped before narrowing: a gain of 65536 would otherwise turn into 0.
  return GainCodeOf(kInverseFraction11Bit, uint16_t(std::min<uint32_t>(gain_percent, 0xFFFF)));
}

uint16_t GainCode8256(Gen8256 gen, uint32_t gain_percent, uint8_t mode) {
  return Earlier(gen) ? GainCode8256Earlier(gain_percent, mode) : GainCode8256Fourth(gain_percent);
}

// The code's low 11 bits fill two registers. For the earlier generation 0x1005 splits into 0x05,
// 0x00 and stage 2, all under one hold so the sensor does not mix old and new parts.
HwList GainList8256(Gen8256 gen, uint16_t code) {
  HwList l(kTargetSensor20);
  l.Sensor(0x302B, 1).Sensor(0x300A, code & 0xFF).Sensor(0x300B, (code >> 8) & 7);
  if (Earlier(gen)) l.Sensor(0x3012, (code >> 11) & 0x1F);
  return l.Sensor(0x302B, 0);
}

// ---- Line length -------------------------------------------------------------------------

uint32_t LineLength8256C(Gen8256 gen, uint16_t level, uint8_t mode, bool deep, bool usb3) {
  if (Earlier(gen)) return cooled_b::LineLength8256(level, mode, deep, usb3, false);
  if (level > 2) return kFourthOtherLine;
  // The level was limited to 0 to 2 above and the mode is clamped to 7, so the lookup stays inside
  // the table.
  return kFourthLines[level][usb3 ? 0 : 1][std::min<uint8_t>(mode, 7)][deep ? 1 : 0];
}

// The fourth generation gives the camera and the sensor the same line length, in one list.
HwList LineLengthList8256Fourth(uint32_t line_length) {
  HwList l(kTargetSensor20);
  l.Fpga(0x0700, line_length);
  return SensorLineRows(l, line_length);
}

// In the earlier generation the sensor's line follows mode and depth, not the speed level; the
// level changes the camera's register 0x8000 in SetSpeedInternal.
HwList SensorLineList8256Earlier(uint8_t mode, bool deep) {
  HwList l(kTargetSensor20);
  return SensorLineRows(l, cooled_b::SensorLine8256(mode, deep));
}

// ---- Window and region -------------------------------------------------------------------

HwList WindowList8256Fourth(uint8_t mode, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l(kTargetSensor20);
  // These two modes crop in the camera and leave the sensor's window alone. Columns count in
  // fours: in mode 6, x = 320 and y = 400 give the starts 82 and 408.
  if (mode >= 6) {
    return l.Fpga(0x0800, w >> 2).Fpga(0x0900, h).Fpga(0x0A00, (x >> 2) + (mode == 6 ? 2 : 1)).Fpga(0x0B00, y + 8);
  }
  const CropForm& c = kFourthCrops[mode];
  // Mode 0 with a 1600 x 800 window at 320, 400: xs = 416, xe = 2104, ys = 50 and v = (5616 - 800)
  // / 8 = 602.
  const uint32_t xs = x + c.xs_add, xe = xs + w + c.xe_add, ys = (y >> c.y_shift) + c.y_add;
  const uint32_t v = uint32_t((c.v_height - int32_t(h)) / c.v_div);  // signed: a window past the mode wraps
  l.Sensor(0x3034, 0).Sensor(0x3035, 1);
  l.SensorSplit(0x3036, xs, 0x3F).SensorSplit(0x3038, xe, 0x3F);
  l.Sensor(0x30DD, 1).Sensor(0x30E0, ys & 0xFF).Sensor(0x30E1, ys >> 8);
  l.SensorSplit(0x30DE, v, 0x3F).Sensor(0x30E2, 0).Sensor(0x312F, c.p);
  l.SensorSplit(0x3130, h + c.a, 0x1F).SensorSplit(0x3132, h + c.b, 0x1F);
  // The sensor has already cropped, so the camera's start depends on the mode and not on x or y.
  return l.Fpga(0x0800, w >> 2).Fpga(0x0900, h).Fpga(0x0A00, c.fpga_x).Fpga(0x0B00, c.fpga_y);
}

RoiRect AlignRoi8256C(Gen8256 gen, const RoiRect& rect, int32_t width, int32_t height) {
  const bool earlier = Earlier(gen);
  return AlignRegion(rect,
                     {.column_step = earlier ? 8 : 16, .row_step = 4, .min_width = earlier ? 120 : 128, .min_height = 64},
                     width, height);
}

// ---- The driver ---------------------------------------------------------------------------

namespace {

constexpr uint16_t kEngine8256 = 0xEC00;  // trigger block on (1) / off (0)
constexpr uint8_t kSoftwareSource8256 = 5;
// Capability words; 0x40 (the continuous trigger by count) is the fourth's always and the
// earlier's from version word 260.
constexpr uint32_t kCapsEarlier = 0x30040403;
constexpr uint32_t kCapsFourth = 0x30040443;
constexpr uint16_t kContinuousByCountFrom = 260;

// SetTECTarget writes the target register as a literal, so the two must change together.
constexpr FirstGenerationCooler kCooler8256Earlier{.tec = 0x2700, .target = 0x2600, .temperature = 0x6000};

// Keeps the table's order, which is the order the sensor receives the rows in.
HwList SensorRows8256(std::span<const ListTriple> rows) {
  HwList l(kTargetSensor20);
  for (const ListTriple& r : rows) l.Sensor(r.reg, r.value);
  return l;
}

// The line-time factor the still switch keeps the brightness by: the full modes read
// 1.125, the others 4.56 with the high conversion gain and 1 without.
double StillFactor8256(uint8_t mode, bool cg) {
  if (mode == 0 || mode == 2 || mode == 4) return 1.125;
  return cg ? 4.56 : 1.0;
}

}  // namespace

// The lookup is dereferenced on the spot, so both class names need an entry in the frame rows.
const Sensor8256Row kCCooledC26{.frame = *FrameRowOf("CCooledC26"), .gen = Gen8256::kEarlier};
const Sensor8256Row kCCooledC27{.frame = *FrameRowOf("CCooledC27"), .gen = Gen8256::kFourth};

CCooled8256::CCooled8256(const Sensor8256Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CooledModel(row.frame, model, config, path), m_gen(row.gen) {
  m_device = &Port();
  // Must agree with the ticks per microsecond in ExposureOf8256C.
  m_clock_factor = Earlier() ? 20.0 : 50.0;
  m_trigger_source = kSoftwareSource8256;
}

CCooled8256::~CCooled8256() = default;

uint32_t CCooled8256::GetCaps() {
  if (!Earlier()) return CUsb::GetCaps() | kCapsFourth;
  // The 0x40 bit depends on the version word, 259 lacking it and 260 having it, and
  // SoftwareTrigger asks for this bit before it encodes a continuous count.
  return CUsb::GetCaps() | kCapsEarlier | (m_version >= kContinuousByCountFrom ? 0x40 : 0);
}

cooled_a::BoardControls CCooled8256::Controls() const {
  if (Earlier()) return {.first = &kCooler8256Earlier};
  return {};
}

// The earlier generation sends these lists through the sensor's I2C path, so callers pass sensor
// rows alone; lists with camera rows go through SendPairs or Send.
HRESULT CCooled8256::SendSensor(const HwList& list) {
  if (!Earlier()) return Send(list);
  const std::vector<uint16_t> pairs = cooled_a::HostPairsOf(list);
  return WriteSonyI2CList(this, pairs.data(), uint32_t(pairs.size()));
}

void CCooled8256::VideoFrames() {
  // The gate opens for free-running frames after the trigger engine is off and the frame memory
  // flushed. If either step fails, the gate is left as it was.
  if (SUCCEEDED(WriteRegister(this, kEngine8256, 0)) && SUCCEEDED(DdrFlush())) (void)WriteRegister(this, Gate(), 0xFFFF);
}

// ---- Start, stop, still ------------------------------------------------------------------

HRESULT CCooled8256::InitSensor() {
  HRESULT hr = Earlier() ? InitSensorEarlier() : InitSensorFourth();
  if (FAILED(hr)) return hr;
  if (Trigger()) {
    (void)SensorStop();
    // Even a camera about to be triggered first runs free for 200 ms; SetTriggerMode then closes
    // the gate and arms the engine.
    VideoFrames();
    win::SleepMs(200);
    SetTriggerMode(0);
    (void)SensorRestart();
  } else {
    VideoFrames();
  }
  return WriteRegister(this, 0xEE00, 1);
}

// The hardware reset and the first failed step of the start-up tables end it; the sensor
// mode's own writes only skip what depends on them.
HRESULT CCooled8256::InitSensorEarlier() {
  HRESULT hr = ResetHW();
  if (FAILED(hr)) return hr;
  if (FAILED(hr = SendPairs(HwList().Wait(50).Fpga(0x2000, Mode()).Wait(10).Fpga(0x0200, PlbIsHighDepth() ? 1 : 0))))
    return hr;
  (void)SendSensor(HwList(kTargetSensor20).Sensor(0x3000, 0x13).Sensor(0x3033, 0x10).Sensor(0x303C, 1));
  if (FAILED(hr = SendBulkPairs(SensorRows8256(group2::EightModeTableA())))) return hr;
  win::SleepMs(10);
  HwList standby(kTargetSensor20);
  // Register 0x3000 steps down through start-up as 0x13, 0x12, 0x02 and 0x00. The last value waits
  // until the mode table and gain are in place.
  standby.Sensor(0x3000, 0x12).Sensor(0x3A43, 0).Sensor(0x310B, 0).Sensor(0x3008, 0).Sensor(0x3019, 0);
  if (FAILED(hr = SendSensor(standby.Sensor(0x3042, 0)))) return hr;
  (void)WriteModeTable();
  (void)SendSensor(HwList(kTargetSensor20).Sensor(0x3000, 2).Sensor(0x35E5, 0x92).Sensor(0x35E5, 0x9A));
  (void)CallExpoProcGain();
  (void)WriteSonyI2C(this, 0x3000, 0);
  win::SleepMs(20);
  return S_OK;
}

// Any failing bulk ends the start-up with its code; the mode table and conversion gain
// only skip what depends on them.
HRESULT CCooled8256::InitSensorFourth() {
  HwList opening(kTargetSensor20);
  opening.Wait(50).Fpga(0x0400, Mode()).Wait(10).Fpga(0x0200, PlbIsHighDepth() ? 1 : 0);
  opening.Sensor(0x3000, 0x13).Sensor(0x3008, 0).Sensor(0x3019, 0).Sensor(0x303C, 1);
  HRESULT hr = Send(opening);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = Send(SensorRows8256(group2::EightModeTableA())))) return hr;
  win::SleepMs(10);
  if (FAILED(hr = Send(HwList(kTargetSensor20).Sensor(0x3000, 0x12).Sensor(0x3A43, 0).Sensor(0x310B, 0)))) return hr;
  if (FAILED(hr = Send(SensorRows8256(group2::EightModeTableB())))) return hr;
  (void)WriteModeTable();
  const uint8_t mode = Mode();
  // SetConversionGain and StillFactor8256 test for the same three modes. The register is forced to
  // 1 for them here, so a change to the set has to be made in all three places.
  const bool full = mode == 0 || mode == 2 || mode == 4;
  (void)WriteSonyI2C(this, 0x3092, full || PlbGetCG() != 0 ? 1 : 0);
  HwList release(kTargetSensor20);
  release.Wait(20).Sensor(0x3000, 0x02).Sensor(0x35E5, 0x92).Sensor(0x35E5, 0x9A).Sensor(0x3000, 0x00).Wait(10);
  release.Sensor(0x3033, 0x10).Sensor(0x3017, 0xAB);
  return Send(release);
}

void CCooled8256::ShutdownCamera() {
  NoStepHooks hooks;
  (void)RunSteps(*this, hooks, StopForm(m_frame.stop_form));
}

// The exposure-keeping switch: the time scaled by the two modes' line-time factors, the
// frames held and flushed, the start-up in the new mode; the exposure's result.
HRESULT CCooled8256::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  if (Earlier()) return S_OK;
  const bool cg = PlbGetCG() != 0;
  // Worked out before the resolution fields change, while Mode() still names the old mode. From
  // mode 0 to mode 1, 10000 us becomes 11250 us without the high conversion gain and 10000 * 1.125
  // / 4.56 = 2467 us with it.
  const double scaled = double(PlbGetExpoTime()) * StillFactor8256(Mode(), cg) / StillFactor8256(resolution, cg);
  m_resolution = resolution;
  m_resolution_link = resolution;
  (void)WriteRegister(this, Gate(), 0);
  (void)DdrFlush();
  (void)InitSensor();
  return SetExpoTimeInternal(uint32_t(scaled));
}

// ---- Mode table, window, frame memory, speed, depth -----------------------------------------

HRESULT CCooled8256::WriteModeTable() {
  // The clamp keeps both the register table and the resolution entry on a mode the generation has.
  const uint8_t mode = std::min<uint8_t>(Mode(), Earlier() ? 3 : 7);
  if (Earlier()) {
    const std::vector<uint16_t> pairs = cooled_b::ModeTable8256(mode);
    (void)bWriteRegBulk(this, uint32_t(pairs.size() * 2), pairs.data());
  } else {
    (void)Send(SensorRows8256(group2::EightModeTable(mode)));
  }
  const ResolutionEntry& full = Cam::m_model->restab[mode];
  // Writing the mode table returns the window to the full frame, so a region set earlier has to be
  // applied again.
  return SetWindow(full.width, full.height, 0, 0);
}

// Window failures are not looked at; the line length, ring and exposure follow the window.
HRESULT CCooled8256::SetWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF;
  // Stored before the speed is set, because the ring, the packing and the exposure read the size
  // back from here.
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  if (Earlier()) {
    const cooled_b::Window8256 window = cooled_b::WindowOf8256(w, h, x, y, Mode(), false);
    if (!window.sensor.empty()) (void)WriteSonyI2CList(this, window.sensor.data(), uint32_t(window.sensor.size()));
    // The camera's window words lie 0x200 apart: entry 0 goes to 0xA200 and entry 2 to 0xA600.
    for (size_t i = 0; i < window.camera.size(); ++i) (void)WriteRegister(this, uint16_t(0xA200 + 0x200 * i), window.camera[i]);
    (void)SetTransferLayout(w, h);
  } else {
    (void)Send(WindowList8256Fourth(std::min<uint8_t>(Mode(), 7), w, h, x, y));
  }
  // Forced, since the level is unchanged while the values derived from the window are not.
  return SetSpeed(m_speed, true);
}

HRESULT CCooled8256::ConfigFrameMemory(uint32_t w, uint32_t h) {
  const group2::EightModeRing ring = group2::EightModeRingOf(w, h, PlbIsHighDepth(), m_realtime != 0);
  // Remembered for SetRealtime, which writes it back when real time is switched off.
  m_ring_frames = ring.frames;
  HRESULT hr = Send(ring.ring);
  for (size_t i = 0; i < ring.packing.size(); ++i) {
    const HRESULT written = WriteRegister(this, uint16_t(0x5A00 + 0x200 * i), ring.packing[i]);
    // The remaining packing words are still written after a failure; the first error is the one
    // returned.
    if (SUCCEEDED(hr)) hr = written;
  }
  return hr;
}

// Unlike ConfigFrameMemory this stops at the first failure. The total goes out low word first.
HRESULT CCooled8256::SetTransferLayout(uint32_t w, uint32_t h) {
  const cooled_b::Packing8256 p = cooled_b::PackingOf8256(w, h, PlbIsHighDepth(), false);
  HRESULT hr = WriteRegister(this, 0x5A00, p.word);
  if (SUCCEEDED(hr)) hr = WriteRegister(this, 0x5C00, p.total & 0xFFFF);
  if (SUCCEEDED(hr)) hr = WriteRegister(this, 0x5E00, p.total >> 16);
  return hr;
}

HRESULT CCooled8256::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const bool deep = PlbIsHighDepth();
  if (!Earlier()) (void)ConfigFrameMemory(window_width(), window_height());
  const uint32_t l = LineLength8256C(m_gen, level, Mode(), deep, Usb3());
  // Stored before the registers are written; the exposure and sequencer calculations take their
  // line length from here.
  m_line_length.store(l, std::memory_order_relaxed);
  if (!Earlier()) return Send(LineLengthList8256Fourth(l));
  (void)WriteRegister(this, 0x8000, uint16_t(l));
  return SendSensor(SensorLineList8256Earlier(Mode(), deep));
}

// Nothing is reported.
void CCooled8256::SetHighBitDepth(bool deep) {
  (void)SensorStop();
  // Depth enters the packing, the ring and the line length, so these are rewritten while the
  // sensor is stopped, and the frame memory is flushed before it restarts.
  win::SleepMs(Earlier() ? 10 : 1);
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  if (Earlier()) {
    (void)SetTransferLayout(window_width(), window_height());
  } else {
    (void)ConfigFrameMemory(window_width(), window_height());
  }
  (void)SetSpeed(m_speed, true);
  (void)DdrFlush();
  win::SleepMs(10);
  (void)SensorRestart();
  if (Earlier()) win::SleepMs(10);
}

// ---- Exposure, gain, conversion gain, black level, sequencer ------------------------------

// The earlier generation's shutter rows stop the exposure when they fail; the fourth's
// travel in the same bulk as the camera rows.
HRESULT CCooled8256::SetExpoTimeInternal(uint32_t time) {
  // Uses the line length and window height last stored, so a change to either needs this call
  // again or the old line counts stay in the registers.
  const uint32_t line = line_length();
  const Exposure8256C e = ExposureOf8256C(m_gen, time, line, window_height(), Mode(), GlobalReset());
  if (Earlier()) {
    const HRESULT hr = SendSensor(Shutter8256(e.shs));
    if (FAILED(hr)) return hr;
    return SendPairs(ExposureFpga8256(m_gen, e, line));
  }
  HwList table = Shutter8256(e.shs);
  table.Append(ExposureFpga8256(m_gen, e, line).triples());
  return Send(table);
}

HRESULT CCooled8256::SetExpoGainInternal(uint16_t gain) {
  // The earlier generation's code depends on the mode, which is why its start-up applies the gain
  // again.
  return SendSensor(GainList8256(m_gen, GainCode8256(m_gen, gain, Mode())));
}

// The full modes fix the conversion gain at start-up: nothing to write.
HRESULT CCooled8256::SetConversionGain(int32_t gain) {
  if (Earlier()) return CSonyCmos::SetConversionGain(gain);
  const uint8_t mode = Mode();
  if (mode == 0 || mode == 2 || mode == 4) return S_OK;
  return WriteSonyI2C(this, 0x3092, gain != 0 ? 1 : 0);
}

HRESULT CCooled8256::SetBlackLevel(int32_t level) {
  if (Earlier()) return CSonyCmos::SetBlackLevel(level);
  // The register is one byte, so levels up to 63 fit at 8 bits and up to 1023 at high depth. Level
  // 16 at 8 bits and level 256 at high depth both write 64.
  const int32_t v = PlbIsHighDepth() ? level / 4 : level * 4;
  return WriteSonyI2C(this, 0x3042, uint8_t(v));
}

HRESULT CCooled8256::SetSequencerMode(uint8_t mode) {
  const HRESULT hr = WriteRegister(this, 0xEC50, mode);
  if (FAILED(hr)) return hr;
  // Leaving the sequencer puts the ordinary exposure and gain back.
  return mode == 0 ? CallExpoProcBoth() : S_OK;
}

HRESULT CCooled8256::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  const uint32_t line = line_length();
  // The last argument keeps the earlier generation's shutter unpinned under global reset; the
  // fourth's calculation pins it for sequencer steps too.
  const Exposure8256C e = ExposureOf8256C(m_gen, time, line, window_height(), Mode(), GlobalReset(), Earlier());
  return SendPairs(SequencerExposure8256(m_gen, step, e, line));
}

HRESULT CCooled8256::SetSequencerGain(uint32_t step, uint32_t gain) {
  const uint16_t code = GainCode8256(m_gen, gain, Mode());
  // The gain registers are not interchangeable: 0xEC43 holds the shutter line of a step in the
  // earlier generation.
  return SendPairs(HwList().Fpga(0xEC52, step).Fpga(Earlier() ? 0xEC53 : 0xEC43, code));
}

// ---- Frame memory, real time, reload, cooling ---------------------------------------------

HRESULT CCooled8256::DdrFlush() {
  NoStepHooks hooks;
  return RunSteps(*this, hooks, cooled_a::kFrameMemoryFlush);
}

// The earlier generation's flag 0xB600 = on; the fourth's ring count, 0 while on.
HRESULT CCooled8256::SetRealtime(uint8_t mode) {
  // Stored because the ring layout in ConfigFrameMemory depends on it as well.
  m_realtime = mode;
  if (Earlier()) return WriteRegister(this, 0xB600, mode);
  // Switching off restores the count from the last ConfigFrameMemory, so a window or speed must
  // have been set before.
  return WriteRegister(this, 0xB600, mode != 0 ? 0 : m_ring_frames);
}

HRESULT CCooled8256::ReloadSensor() {
  HRESULT hr = WriteRegister(this, 0xB400, 0);
  if (FAILED(hr) || !Trigger()) return hr;
  return WriteRegister(this, 0xB400, 1);
}

HRESULT CCooled8256::SetTECTarget(int16_t target) {
  win::SleepMs(20);
  // A negative target travels as two's complement: -100 is sent as 0xFF9C.
  return WriteRegister(this, Earlier() ? 0x2600 : 0x4300, uint16_t(target));
}

// The earlier generation has no fan.
HRESULT CCooled8256::SetFanSpeed(int32_t speed) {
  if (Earlier()) return CSonyCmos::SetFanSpeed(speed);
  return CooledModel::SetFanSpeed(speed);
}

// ---- Region -------------------------------------------------------------------------------

RoiRect CCooled8256::AlignRoi(const RoiRect& rect) {
  // The same clamp as in WriteModeTable, so the region is aligned against the frame that was set
  // up.
  const ResolutionEntry& full = Cam::m_model->restab[std::min<uint8_t>(Mode(), Earlier() ? 3 : 7)];
  return AlignRoi8256C(m_gen, rect, full.width, full.height);
}

// All zero, or a region outside the readout: the full frame.
void CCooled8256::WriteRoiRegisters(const RoiRect& rect) {
  const ResolutionEntry& full = Cam::m_model->restab[std::min<uint8_t>(Mode(), Earlier() ? 3 : 7)];
  // The rectangle holds edges, not sizes: {1600, 800, 3200, 1600} becomes a 1600 x 800 window at
  // 1600, 800.
  const RoiRect r = RegionOrFrame(rect, full.width, full.height);
  (void)SetWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

// ---- Trigger -------------------------------------------------------------------------------

HRESULT CCooled8256::EncodeCount(uint16_t count) {
  const HwList l = TriggerCountList8256(m_gen, count, GlobalReset());
  (void)WriteRegister(this, l.triples()[0].reg, l.triples()[0].value);
  return WriteRegister(this, l.triples()[1].reg, l.triples()[1].value);
}

HRESULT CCooled8256::SetBurstCount(uint16_t count) {
  // Zero is refused because it marks a count not yet set in m_burst_count, and because it would
  // wrap in the global-reset encoding.
  if (count == 0) return E_INVALIDARG;
  m_burst_count = count;
  return EncodeCount(count);
}

HRESULT CCooled8256::SetGlobalReset(int32_t on) {
  // The flag is stored first, since both the exposure and the count encoding below read it.
  PlBase::m_global_reset = on != 0 ? 1 : 0;
  (void)WriteSonyI2C(this, 0x3008, on != 0 ? 1 : 0);
  (void)WriteRegister(this, 0xEC69, on != 0 ? 1 : 0);
  const HRESULT hr = CallExpoProcTime();
  // No count set yet: nothing to re-encode.
  if (m_burst_count == 0) return hr;
  // The encoding depends on global reset: a remembered 3 is sent as 5 when it is on and as 3 when
  // it is off.
  return SetBurstCount(m_burst_count);
}

HRESULT CCooled8256::Pulse() {
  // The leading 0 gives the 1 a rising edge even if the register was left high.
  const HwList pulse = HwList().Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0);
  return Earlier() ? SendPairs(pulse) : Send(pulse);
}

void CCooled8256::ApplyTriggerState() {
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  if (mode == 0) {
    // Global reset off in the hardware; the stored flag stays for the next start.
    (void)WriteSonyI2C(this, 0x3008, 0);
    (void)WriteRegister(this, 0xEC69, 0);
    VideoFrames();
    (void)WriteRegister(this, MixedRegister(), 0);
    (void)SetSequencerMode(0);
    return;
  }
  // The gate closes and the memory is flushed before the engine is armed, so free-running frames
  // do not mix with triggered ones. A failure on the way leaves the engine unarmed.
  if (SUCCEEDED(WriteRegister(this, Gate(), 0)) && SUCCEEDED(DdrFlush())) (void)WriteRegister(this, kEngine8256, 1);
  if (mode == 1) {
    (void)CIoUsb::SetTriggerSource(kSoftwareSource8256);
  } else if (m_mixed_trigger.load(std::memory_order_relaxed) != 0) {
    (void)WriteRegister(this, MixedRegister(), 1);
  }
}

// The argument is unused: the new mode is read from m_trigger_mode, which the caller must store
// first.
void CCooled8256::SetTriggerMode(uint8_t /*previous*/) {
  (void)SensorStop();
  win::SleepMs(10);
  ApplyTriggerState();
  (void)DdrFlush();
  win::SleepMs(50);
  (void)SensorRestart();
  win::SleepMs(10);
}

// Every step's failure is answered (the stop's, the count's and the strobe's).
HRESULT CCooled8256::SoftwareTrigger(uint16_t count) {
  HRESULT hr = S_OK;
  if (count == 0) {
    // Stopped and armed again with the remembered count.
    if (FAILED(hr = SensorStop())) return hr;
    if (FAILED(hr = WriteRegister(this, kEngine8256, 0))) return hr;
    if (FAILED(hr = DdrFlush())) return hr;
    // With the engine off the gate opens for 10 ms and closes again; the flush after it clears
    // what arrived in between, before the engine is armed.
    if (FAILED(hr = WriteRegister(this, Gate(), 0xFFFF))) return hr;
    win::SleepMs(10);
    if (FAILED(hr = WriteRegister(this, Gate(), 0))) return hr;
    if (FAILED(hr = DdrFlush())) return hr;
    if (FAILED(hr = WriteRegister(this, kEngine8256, 1))) return hr;
    if (m_burst_count != 0 && FAILED(hr = SetBurstCount(m_burst_count))) return hr;
    if (FAILED(hr = DdrFlush())) return hr;
    if (FAILED(hr = SensorRestart())) return hr;
    win::SleepMs(10);
    return S_OK;
  }
  // Reached by the earlier generation below version word 260, as the fourth reports the bit for
  // any version.
  if (count == 0xFFFF && (GetCaps() & 0x40) == 0) {
    // Without the continuous trigger by count: free-running frames.
    if (FAILED(hr = WriteRegister(this, kEngine8256, 0))) return hr;
    if (FAILED(hr = DdrFlush())) return hr;
    return WriteRegister(this, Gate(), 0xFFFF);
  }
  // Continuous (0xFFFF) is encoded but not remembered.
  if (count != 0xFFFF) m_burst_count = count;
  // EncodeCount is called directly because SetBurstCount would also remember 0xFFFF.
  if (FAILED(hr = EncodeCount(count))) return hr;
  // With another source and no mixed trigger the count is armed and the call ends there; the pulse
  // is left to the software source and mixed mode.
  if (m_trigger_source != kSoftwareSource8256 && m_mixed_trigger.load(std::memory_order_relaxed) == 0) return S_OK;
  return Pulse();
}

}  // namespace ostrel::models::cooled_c
