/*
 * Drives a camera whose rolling sensor is programmed by the host: free functions turn settings
 * into register lists, and the CCd14 methods send them as bulk pairs or single writes. Geometry
 * flows one way. WriteReadoutMode2 loads a mode table and a full window, SetSensorWindow14 stores
 * the window and forces SetSpeed, and SetSpeedInternal then rebuilds the frame ring and stores the
 * line length. Exposure is counted in those lines, so it has to be computed again after a change
 * of readout, window, depth or speed. Trigger changes follow a strict order of gate, flush and
 * engine, because the stream gate and the trigger engine share the same frame memory.
 */
#include "models/cooled_d/cd14.h"

#include <algorithm>
#include <cmath>

#include "base/log/trace_log.h"
#include "base/usb/vendor_request.h"
#include "models/cooled_d/large_9568.h"
#include "models/cooled_d/second_map.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "models/common/cooler.h"
#include "models/common/cm2814_timing.h"
#include "models/common/io_line_design.h"
#include "win/clock.h"

namespace ostrel::models::cooled_d {

namespace {

namespace sm = second_map;
namespace io = uncooled_a;

// The I/O-line design on this map: 72 ticks a microsecond, lists as register pairs, the
// continuous count in the frames register with the pulse as one list, a count's pulse
// register by register, the mixed trigger at 0xEC30, the sequencer's step exposure in two
// words, the exposure and the ten line lengths in 48 bits, the start line in two words.
constexpr io::IoLineRow kIoLineCd14{.ticks_per_us = kClockCd14,
                                    .form = io::IoListForm::kPairs,
                                    .continuous = io::ContinuousRule::kCountRegister,
                                    .count_pulse = io::PulseForm::kRegisterByRegister,
                                    .mixed = sm::kMixedTrigger,
                                    .step_exposure = {{0xEC41, 0xEC42, 0}},
                                    .step_gain = 0xEC53,
                                    .exposure = {{0xEC05, 0xEC06, 0xEC09}, TickWidth::k48},
                                    .offset = 0,
                                    .readout = {{0xEC24, 0xEC29, 0xEC25}, TickWidth::k48},
                                    .period = {},
                                    .start_line = {{0xEC64, 0xEC65, 0}}};
// Further 32-bit words of the exposure and of a sequencer step (high, low).
constexpr io::TickRegisters kStartTicks{{0xEC2A, 0xEC2B, 0}};
constexpr io::TickRegisters kExposureLines{{0xEC62, 0xEC63, 0}};
constexpr io::TickRegisters kStepStartTicks{{0xEC38, 0xEC39, 0}};
constexpr io::TickRegisters kStepTime{{0xEC74, 0xEC75, 0}};
constexpr io::TickRegisters kStepFrame{{0xEC45, 0xEC44, 0}};
constexpr io::TickRegisters kStepLines{{0xEC7D, 0xEC7E, 0}};

// Chip id 0x1291 at 0xFFFF every 10 ms for 2 s, then the feature byte of request 0x10
// and the version word at 0xFEFF, whose read answers the open.
constexpr OpenTailStep kFeatureVersionFfff[] = {{.op = OpenTailOp::kRevisionByte},
                                                {.op = OpenTailOp::kVersionWord, .reg = 0xFEFF}};
constexpr OpenForm kOpenCd14{.chip_reg = 0xFFFF, .first_wait_ms = 10, .interval_ms = 10, .tail = kFeatureVersionFfff};

constexpr VersionedTrailer kTrailerCd14[] = {
    {0, {.length = 196, .divisor = 104.727, .statistics = &kStatisticsCd14}}};

constexpr uint16_t kGlobalReset = 0xEC69;
// RestartTrigger pulses this register, 1 then 0, once the trigger engine is on again.
constexpr uint16_t kTriggerStop = 0xEC78;
constexpr uint16_t kHwPercent = 0xE100;
constexpr uint16_t kSensorCheck = 0x8219;  // 9 on a sensor that needs no 0xE700
// Written with 1 by InitSensor unless the sensor check reads 9, and by OnRawDefect while no
// defects are loaded.
constexpr uint16_t kFixup = 0xE700;
constexpr uint16_t kVoltageLimit = 0xA000;
constexpr uint16_t kTargetHeld = 0x5100;
constexpr uint16_t kAfterLineLength = 3000;  // 0xEC28 after every line-length change
// Two pairs of neighbours. ReadPair takes the temperature from the register it is given and the
// humidity from the next one, so the order inside a pair matters.
constexpr std::array<uint16_t, 4> kHumidityTemperature = {0xDD00, 0xDD01, 0xDD02, 0xDD03};

// The cooler of the map: switch 0x4700 written plainly, the start stage 0xB100 and 0xD000
// without settling waits (0xA000 is this camera's voltage limit, never a start value),
// the stop 0xF000, heater 0x2500 / 0x2A00 (level 4: 0), thermometer 0x8800 primed while
// the cooler is off.
const FirstGenerationCooler kCoolerCd14{.tec = sm::kCoolerSwitch,
                                        .target = sm::kCoolerTarget,
                                        .fan = sm::kFanControl,
                                        .heater_enable = sm::kHeaterEnable,
                                        .heater_level = sm::kHeaterLevel,
                                        .temperature = sm::kTemperature,
                                        .heater_level4 = 0,
                                        .cooler_start = 0,
                                        .cooler_stop = sm::kCoolerStop,
                                        .plain_switch = true,
                                        .priming_fails = true,
                                        .settle_ms = 0};

// The frame's trigger block: the gate 0x0A00, the mixed trigger 0xEC30, the sensor side
// held by bLegacyInit, the engine switched by ApplyTriggerMode6.
constexpr cooled_c::TriggerBlock kTriggerCd14{
    .gate = sm::kStreamGate, .mixed = sm::kMixedTrigger, .legacy_hold = true, .own_enable = true};

// The wake-up list of the start, one write a pair (0xFFFF: a pause).
constexpr uint16_t kWakeCd14[] = {0x0300, 0x0001, kSleepMarker, 10, 0x1000, 0x4000, 0x1000, 0x4100, 0x1000, 0x4200,
                                  0x1000, 0x4300, 0x1001, 0x9E01, 0x1000, 0x0004, 0x1000, 0x0210, 0x1000, 0x4F08,
                                  0x1001, 0x1300, 0x1000, 0x0501, 0xBF00, 0x009E};

// ---- Line lengths --------------------------------------------------------------------
struct LineCd14 {
  // Line lengths in ticks of 72 a microsecond, so 3600 is a line of 50 us. The low-noise value is
  // used at index 0; at the other indices a deep readout takes the plain deep value.
  uint32_t eight, deep, deep_low_noise;
};
// [readout group: 0, 1, 2 and 4, 3 and 5][level 0, 1, 2+][USB 3, other].
using LineTableCd14 = std::array<std::array<std::array<LineCd14, 2>, 3>, 4>;
// Level 2 is half of level 0 throughout the table. At indices 0 and 1 these are the values for the
// full readout width, which LineLengthCd14 scales down for a narrower window.
constexpr LineTableCd14 kLinesCd14 = {{
    {{{{{3600, 7200, 11600}, {36000, 72000, 72000}}},
      {{{2394, 4788, 7714}, {23940, 47880, 47880}}},
      {{{1800, 3600, 5800}, {18000, 36000, 36000}}}}},
    {{{{{3600, 11600, 11600}, {36000, 72000, 72000}}},
      {{{2394, 7714, 7714}, {23940, 47880, 47880}}},
      {{{1800, 5800, 5800}, {18000, 36000, 36000}}}}},
    {{{{{2320, 4640, 4640}, {23200, 46400, 46400}}},
      {{{1542, 3084, 3084}, {15420, 30840, 30840}}},
      {{{1160, 2320, 2320}, {11600, 23200, 23200}}}}},
    {{{{{1180, 2360, 2360}, {11800, 23600, 23600}}},
      {{{784, 1568, 1568}, {7840, 15680, 15680}}},
      {{{590, 1180, 1180}, {5900, 11800, 11800}}}}},
}};
// Index 4 shares its line lengths with 2, and 5 with 3, the same pairing ReadoutTableCd14 uses for
// the mode tables.
constexpr uint8_t LineGroupOf(uint8_t index) { return index <= 1 ? index : (index == 2 || index == 4) ? 2 : 3; }

// ---- Windows -------------------------------------------------------------------------
// The sensor's row start Y = y_mul y + y_add and rows H = h_mul h + 10; at indices 0 and
// 1 also its first column X = x / x_div and its columns W = w_mul w + 40, with the fixed
// crop word a; at 2 to 5 the camera crops at a = (x + a_bias) / 4; b is the mode word.
struct WindowRowCd14 {
  bool sensor_columns;
  uint8_t x_div, w_mul, y_mul, y_add, h_mul;
  uint16_t a, a_bias, b;
};
// Index 1 as an example: x = 160, y = 100, w = 1024, h = 512 give X = 160 / 8 = 20, Y = 2 * 100 +
// 37 = 237, W = 2 * 1024 + 40 = 2088 and H = 2 * 512 + 10 = 1034, with the crop word fixed at 4.
constexpr std::array<WindowRowCd14, 6> kWindowsCd14 = {{
    {true, 16, 1, 1, 37, 1, 7, 0, 0x2E},
    {true, 8, 2, 2, 37, 2, 4, 0, 0x15},
    {false, 1, 1, 2, 31, 1, 0, 16, 0x1D},
    {false, 1, 1, 3, 31, 1, 0, 12, 0x19},
    {false, 1, 1, 4, 31, 2, 0, 12, 0x0D},
    {false, 1, 1, 6, 31, 2, 0, 8, 0x0B},
}};

// Appends one sensor register write, carried by an FPGA register: the page selects 0x1000 or
// 0x1001, the high byte of the value is the sensor address and the low byte its data. Page 1,
// address 0x87, data 4 becomes 0x1001 = 0x8704. The mask keeps wide data from spilling into the
// address.
HwList& PageCd14(HwList& l, uint8_t page, uint8_t address, uint32_t data) {
  return l.Fpga(uint16_t(0x1000 + page), uint32_t(address) << 8 | (data & 0xFF));
}

// DelayListCd14 indexes this by the numeric value of DelayCd14, so the rows must stay in the order
// of the enumerators. The addresses are not evenly spaced (0xEC78 in the gap is kTriggerStop), so
// they cannot be computed from a base.
constexpr std::array<io::TickRegisters, 4> kDelayRegisters = {
    {{{0xEC70, 0xEC71, 0}}, {{0xEC72, 0xEC73, 0}}, {{0xEC79, 0xEC7A, 0}}, {{0xEC7B, 0xEC7C, 0}}}};

}  // namespace

const TrailerStatistics kStatisticsCd14{
    .a_at = 88, .b_at = 72, .c_at = 96, .d_at = 104, .e_at = 64, .sum_at = 8, .factor_at = {120, 128}};

const RowCd14 kCd14{.frame = {.label = "Cd14",
                              .subsystem = 33,
                              .pids = {0x138C, 0x138D},
                              .base = SensorBase::kSonyCmos,
                              .io = IoMixin::kIoUsb,
                              .io_clock = kClockCd14,
                              .usb = UsbConstantsOf(SensorBase::kSonyCmos),
                              .chip_id = kChipIdCd14,
                              .open = &kOpenCd14,
                              .trailer = kTrailerCd14,
                              .start_form = kOwnForm,
                              .stop_form = kOwnForm,
                              .still_form = kOwnForm,
                              .caps = kCapsCd14}};

// An index outside the table answers readout 0, so callers may use the reference without a check
// of their own.
const ReadoutCd14& ReadoutOfCd14(uint8_t index) { return kReadoutsCd14[index < kReadoutsCd14.size() ? index : 0]; }

// ---- Arithmetic -----------------------------------------------------------------------------

ExposureCd14 ExposureOfCd14(uint32_t time_us, uint32_t line_length, uint32_t window_height, uint8_t index,
                            bool low_noise) {
  // Turns a time into whole lines (n), then fits them into a frame of v lines that begins as the
  // window height plus 60, with the height doubled at indices 1, 4 and 5. The start line s is what
  // remains of the frame before the exposure. 10,000 us at a line length of 3600 is 200 lines;
  // with 1000 rows at index 0 in low noise, v = 1060 and s = 860.
  ExposureCd14 x;
  x.ticks = io::IoTicks(kIoLineCd14, double(time_us));
  const uint64_t L = line_length;
  uint64_t n = 0;
  // A line length of 0 (before the first speed) gives no lines, never a division by 0.
  if (L != 0) {
    // Rounded to the nearest line by adding half a line first. The product needs 64 bits: 72 ticks
    // a microsecond pass 32 bits from about 60 s on.
    n = (uint64_t(time_us) * 72 + L / 2) / L;
    // A count beyond 32 bits needs a line length under 72 ticks, far below the table's shortest of
    // 590. It would fall to the minimum of 1 or 2 lines set below.
    if (n > 0xFFFFFFFFull) n = 0;
  }
  const uint64_t h = window_height;
  uint64_t v = (index == 1 || index == 4 || index == 5) ? 2 * h + 60 : h + 60;
  // In these modes the start counts in steps of two lines, so it is half of the gap between frame
  // and exposure.
  const bool two_line = (index == 0 && !low_noise) || index == 3 || index == 5;
  uint64_t s = 0;
  if (two_line) {
    n = std::max<uint64_t>(n, 2);
    // With v = 1060 and n = 200, s is 430. An exposure that does not fit stretches the frame
    // instead: n = 2000 gives v = 2006 and s = 3, which lowers the frame rate but keeps the
    // requested time.
    if (n + 2 < v) {
      s = (v - n) / 2;
    } else {
      s = 3;
      v = n + 6;
    }
  } else {
    n = std::max<uint64_t>(n, 1);
    // The same rule in single lines: a long exposure keeps a start of 3 and the frame grows to n +
    // 3.
    if (n + 1 < v) {
      s = v - n;
    } else {
      s = 3;
      v = n + 3;
    }
  }
  x.lines = uint32_t(n);
  // n may be close to 2^32, and the 3 or 6 lines added above could then pass 32 bits, so the frame
  // is held at the maximum.
  x.frame = uint32_t(std::min<uint64_t>(v, 0xFFFFFFFFu));
  x.start = uint32_t(s);
  // 21,600,000 ticks are 300 ms at 72 a microsecond. A shorter frame wraps on purpose: 3600 * 1060
  // = 3,816,000 ticks gives 2^64 - 17,784,000, of which ExposurePairsCd14 sends the low 48 bits.
  x.frame_less_300ms = L * x.frame - 21600000ull;
  return x;
}

// The line length must be the one x was computed with, otherwise the tick values and the line
// counts in the same list describe different exposures.
HwList ExposurePairsCd14(uint32_t time_us, const ExposureCd14& x, uint32_t line_length) {
  HwList l;
  l.Fpga(sm::kFrameHigh, x.frame >> 16).Fpga(sm::kFrameLow, x.frame & 0xFFFF);
  l.Fpga(0x4100, time_us >> 16).Fpga(0x4200, time_us & 0xFFFF);
  // The sensor takes the start line as 15 bits in two registers: 860 = 0x35C goes out as 0x165C
  // and 0x1703.
  PageCd14(l, 0, 0x16, x.start & 0xFF);
  PageCd14(l, 0, 0x17, (x.start >> 8) & 0x7F);
  // The engine's counts saturate at their widths, never wrapped.
  io::AppendTicks(l, kIoLineCd14.exposure, x.ticks);
  // The start position once more, in ticks: 860 lines of 3600 are 3,096,000. The cast makes the
  // product 64 bits wide before it is split into words.
  io::AppendTicks(l, kStartTicks, uint64_t(line_length) * x.start);
  io::AppendTicks(l, kIoLineCd14.readout, 10ull * line_length);
  io::AppendTicks(l, kExposureLines, x.lines);
  io::AppendTicks(l, kIoLineCd14.start_line, x.start);
  // The frame period less 0.3 s modulo 2^64, as the camera takes it.
  l.Fpga(0x4400, uint32_t(x.frame_less_300ms >> 32) & 0xFFFF)
      .Fpga(0x4500, uint32_t(x.frame_less_300ms >> 16) & 0xFFFF)
      .Fpga(0x4600, uint32_t(x.frame_less_300ms) & 0xFFFF);
  return l;
}

HwList SequencerExposureCd14(uint32_t step, uint32_t time_us, const ExposureCd14& x, uint32_t line_length) {
  // The step number has to be the first write, because the words after it carry no step of their
  // own.
  HwList l;
  l.Fpga(kIoLineCd14.sequencer_step, step & 0xFFFF);
  io::AppendTicks(l, kStepTime, time_us);
  // Two words of ticks: a step of more than 59.6 s saturates rather than wrapping short.
  io::AppendTicks(l, kIoLineCd14.step_exposure, x.ticks);
  l.Fpga(0xEC43, x.start);
  io::AppendTicks(l, kStepFrame, x.frame);
  io::AppendTicks(l, kStepLines, x.lines);
  return io::AppendTicks(l, kStepStartTicks, uint64_t(line_length) * x.start);
}

// Splits a gain in percent into a digital factor and an analogue rest, which keeps the analogue
// part at 6300 or less up to a gain of 12800. 12600 is 2 * 6300, and 12601 becomes factor 4 with
// 3150. The integer division drops the remainder. Outside 6301 to 12800 the factor keeps its
// default.
GainCd14 GainOfCd14(uint32_t g) {
  GainCd14 r;
  if (g >= 12601 && g <= 12800) {
    r.factor = 4;
  } else if (g >= 6301 && g <= 12600) {
    r.factor = 2;
  }
  r.analogue = g / r.factor;
  r.code = GainCodeOf(kInverse12BitGain, r.analogue);
  return r;
}

// The list codes the analogue part, while 0x4300 receives the whole requested gain. The digital
// factor is not in the list; GainWithFactor writes it separately.
HwList GainPairsCd14(uint32_t gain_percent) {
  HwList l = GainListLarge(GainOfCd14(gain_percent).analogue);
  return l.Fpga(0x4300, gain_percent);
}

// The words address sensor register 0x3E, with the power of two in the high digit of the data: 8 =
// 2^3 gives 0x30. Other factors have no code, and the empty answer lets SetDigitalGain refuse them
// before anything is stored or written.
std::optional<uint16_t> DigitalGainWordCd14(int32_t factor) {
  switch (factor) {
    case 1: return 0x3E00;
    case 2: return 0x3E10;
    case 4: return 0x3E20;
    case 8: return 0x3E30;
    default: return std::nullopt;
  }
}

// Takes the table value for readout, level and link, with levels above 2 treated as 2. Indices 2
// to 5 use it as it stands, since the camera crops the columns there and a narrower window does
// not shorten the sensor's line.
uint32_t LineLengthCd14(uint16_t level, bool usb3, uint8_t index, bool deep, bool low_noise, uint32_t width) {
  const LineCd14& l = kLinesCd14[LineGroupOf(index)][std::min<uint16_t>(level, 2)][usb3 ? 0 : 1];
  const uint32_t c = !deep ? l.eight : (index == 0 && low_noise ? l.deep_low_noise : l.deep);
  if (index > 1) return c;
  const double share = double(width) / double(ReadoutOfCd14(index).width);
  // In proportion to the width plus a fixed 48 ticks: half the readout width at 3600 gives 1800 +
  // 48 = 1848, the full width 3648.
  const uint32_t scaled = uint32_t(std::trunc(share * double(c))) + 48;
  // The line cannot shrink below a floor, however narrow the window. A quarter of the width at
  // 3600 deep would be 948 and is raised to 2820 at index 0 without low noise.
  uint32_t floor = deep ? 5630 : 1180;
  if (index == 0 && !low_noise) floor = deep ? 2820 : 640;
  return std::max(scaled, floor);
}

// x and y are distances in readout pixels as WriteRoiRegisters passes them. An index outside the
// table uses row 0, the same fallback as ReadoutOfCd14.
HwList WindowListCd14(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  const WindowRowCd14& r = kWindowsCd14[index < kWindowsCd14.size() ? index : 0];
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  const uint32_t Y = (r.y_mul * y + r.y_add) & 0xFFFF;
  const uint32_t H = (r.h_mul * h + 10) & 0xFFFF;
  HwList l;
  // At index 0, x = 160 and w = 1280 give X = 10 and W = 1320 = 0x528, so the width goes out as
  // 0x8C28 and 0x8D05.
  if (r.sensor_columns) {
    const uint32_t X = x / r.x_div;
    const uint32_t W = (r.w_mul * w + 40) & 0xFFFF;
    PageCd14(l, 0, 0xA5, 0x01);
    PageCd14(l, 1, 0x87, 0x04);
    PageCd14(l, 0, 0xA6, X & 0xFF);
    PageCd14(l, 0, 0xA7, (X >> 8) & 3);
    PageCd14(l, 1, 0x8C, W & 0xFF);
    PageCd14(l, 1, 0x8D, (W >> 8) & 0x7F);
  } else {
    // Both switches go back to 0 so that a column window set earlier at index 0 or 1 does not stay
    // in force in a readout where the camera crops.
    PageCd14(l, 0, 0xA5, 0x00);
    PageCd14(l, 1, 0x87, 0x00);
  }
  PageCd14(l, 0, 0x06, Y & 0xFF);
  PageCd14(l, 0, 0x07, (Y >> 8) & 0x3F);
  PageCd14(l, 0, 0x08, H & 0xFF);
  PageCd14(l, 0, 0x09, (H >> 8) & 0x3F);
  // At index 2, x = 400 gives (400 + 16) / 4 = 104. The crop counts in units of 4 pixels, like the
  // window width written below.
  const uint32_t a = r.sensor_columns ? r.a : ((x + r.a_bias) / 4) & 0xFFFF;
  return l.Fpga(sm::kWindowWidth, w / 4).Fpga(sm::kWindowHeight, h).Fpga(sm::kWindowColumn, a).Fpga(sm::kWindowMode,
                                                                                                        r.b);
}

// Describes one frame to the packer and to the camera's memory. Lines are padded to 8 samples when
// deep and 16 otherwise, with p counting the padding in groups of 4. At 1000 x 500 in 8 bits, p =
// 2, a line is 1008 wide and the frame has 504,000 samples; with 192 added that is 492 blocks of
// 1024 and 384 left over, written as 24 sixteen-byte units.
DdrFramesCd14 DdrFramesOfCd14(uint32_t w, uint32_t h, bool deep, bool realtime) {
  w &= 0xFFFF, h &= 0xFFFF;
  const uint32_t unit = deep ? 8 : 16;
  const uint32_t p = w % unit != 0 ? (unit - w % unit) / 4 : 0;
  const uint64_t line_bytes = uint64_t(h) * (w + 4 * p);
  // Despite its name, line_bytes counts the samples of the whole frame. The extra 96 or 192
  // samples are 192 bytes at either depth, and a block is 1024 bytes at either depth.
  const uint64_t f = line_bytes + (deep ? 96 : 192);
  const uint32_t block = deep ? 512 : 1024;
  const uint64_t blocks = f / block;
  DdrFramesCd14 d;
  d.packing.Fpga(0x5B00, p)
      .Fpga(sm::kPackRest, (f % block) / (block / 64))
      .Fpga(sm::kPackBlocksLow, blocks & 0xFFFF)
      .Fpga(sm::kPackBlocksHigh, (blocks >> 16) & 0xFFFF);
  const RingLayout ring = FrameRing(line_bytes * (deep ? 2 : 1));
  // The depth is returned even in real time, where the register below gets 0, so that SetRealtime
  // has the count to restore later.
  d.frames = ring.depth;
  d.ring.Fpga(sm::kRing[0], realtime ? 0 : ring.depth)
      .Fpga(sm::kRing[1], ring.slot_bytes & 0xFFF8)
      .Fpga(sm::kRing[2], ring.slot_bytes >> 16)
      .Fpga(sm::kRing[3], ring.ring_bytes & 0xFFFF)
      .Fpga(sm::kRing[4], ring.ring_bytes >> 16);
  return d;
}

// The column step equals the divisor WindowListCd14 applies to x (16, 8, or 4 for the crop), so an
// offset on this grid loses nothing in the division.
RoiRect AlignRoiCd14(const RoiRect& rect, uint8_t index) {
  const ReadoutCd14& r = ReadoutOfCd14(index);
  const RoiGrid grid{.column_step = index == 0 ? 16 : index == 1 ? 8 : 4, .row_step = 1, .min_width = 128,
                     .min_height = 32};
  return AlignRegion(rect, grid, int32_t(r.width), int32_t(r.height));
}

std::optional<HwList> DelayListCd14(DelayCd14 which, uint32_t time_us) {
  const uint64_t ticks = io::IoTicks(kIoLineCd14, double(time_us));
  // A delay that does not fit two words is refused, not saturated as the exposure counts are; at
  // 72 ticks a microsecond the limit is near 59.6 s.
  if (ticks > kMaxTicks32) return std::nullopt;
  HwList l;
  return io::AppendTicks(l, kDelayRegisters[size_t(which)], ticks);
}

// Packs humidity into the high word and the signed temperature into the low one. The temperature
// is cut to 16 bits first, so a negative value cannot borrow from the humidity: 450 and -50 give
// 0x01C2FFCE. A reader has to sign-extend the low word.
int32_t HumidityTemperatureOfCd14(uint16_t temperature, uint16_t humidity) {
  const int32_t tenths = int32_t(std::trunc(int16_t(temperature) * 0.1 * 10.0));
  return int32_t(uint32_t(humidity) << 16) + int32_t(uint16_t(tenths));
}

// The mode tables are those of kD13. Index 1 uses the low-noise tables whatever the flag says,
// depth matters at indices 0 and 1, and the low-noise flag matters at index 0; SetHighBitDepth and
// SetLowNoiseInternal rely on this to skip needless reloads.
std::span<const uint16_t> ReadoutTableCd14(uint8_t index, bool deep, bool low_noise) {
  const Modes9568& m = *kD13.modes;
  switch (index) {
    case 1: return deep ? m.full_deep_low_noise : m.full_8_low_noise;
    case 2:
    case 4: return m.bin2;
    case 3:
    case 5: return m.bin3;
    default:
      if (deep) return low_noise ? m.full_deep_low_noise : m.full_deep;
      return low_noise ? m.full_8_low_noise : m.full_8;
  }
}

// ---- Driver -------------------------------------------------------------------------------------

CCd14::CCd14(const RowCd14& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : GroupCModel(row.frame, kClockCd14, {1820, kReadoutsCd14[0].width, kReadoutsCd14[0].height, 0, 0}, model, config,
                  path),
      m_row(row) {}

CCd14::~CCd14() = default;

uint32_t CCd14::GetCaps() { return CUsb::GetCaps() | kCapsCd14; }

std::span<const VersionedTrailer> CCd14::Trailers() const { return m_row.frame.trailer; }

// Works from the line length, window and readout held at the moment of the call, so a result must
// not be kept across a change of any of them.
ExposureCd14 CCd14::Exposure(uint32_t time_us) const {
  return ExposureOfCd14(time_us, line_length(), window_height(), index(), PlbIsLowNoise());
}

// ---- Start, stop, still ---------------------------------------------------------------------------

HRESULT CCd14::InitSensor() {
  // The sensor has to be awake before its check register is read and before the mode table goes
  // in. A failed wake-up or depth write ends the start here.
  HRESULT hr = WriteRegisterList(this, kWakeCd14, uint32_t(std::size(kWakeCd14)));
  if (FAILED(hr)) return hr;
  uint16_t check = 0;
  // A check that cannot be read counts as one that is not 9, so in doubt the write is made. Its
  // own failure does not stop the start.
  if (FAILED(ReadRegister(this, kSensorCheck, &check)) || check != 9) (void)WriteRegister(this, kFixup, 1);
  if (FAILED(hr = WriteRegister(this, sm::kDepth, PlbIsHighDepth() ? 1 : 0))) return hr;
  (void)WriteReadoutMode2();
  return WriteRegister(this, sm::kStartup, 14);
}

// The started mark is written after arming or running has succeeded; a failure there leaves it
// unset.
HRESULT CCd14::StartSensor() {
  const HRESULT hr = ArmOrRun(kTriggerCd14);
  if (FAILED(hr)) return hr;
  return WriteRegister(this, sm::kStarted, 1);
}

void CCd14::ShutdownCamera() {
  (void)WriteRegister(this, sm::kStreamGate, 0);
  (void)WriteRegister(this, sm::kSensorPage, 0x0001);
}

HRESULT CCd14::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  // The readout changes with the gate closed, the memory flushed and the sensor held by 0x0001.
  // CallExpoProcGain comes after WriteReadoutMode2 because that stores a new window and line
  // length.
  m_resolution = resolution;
  m_resolution_link = resolution;
  (void)WriteRegister(this, sm::kStreamGate, 0);
  (void)DdrFlush();
  (void)WriteRegister(this, sm::kSensorPage, 0x0001);
  (void)WriteReadoutMode2();
  (void)CallExpoProcGain();
  // The sensor is released and given 50 ms before the gate opens, so the stream does not begin
  // with the switch itself.
  const uint16_t run[] = {sm::kSensorPage, 0x0000, kSleepMarker, 50, sm::kStreamGate, 0xFFFF};
  return WriteRegisterList(this, run, uint32_t(std::size(run)));
}

void CCd14::OnRawDefect(const uint8_t* /*bytes*/, uint32_t /*length*/) {
  if (m_defects_loaded == 0) (void)WriteRegister(this, kFixup, 1);
}

// ---- Readout, window, speed ---------------------------------------------------------------------

HRESULT CCd14::WriteReadoutMode2() {
  // Ends by setting the full readout as the window, so a region chosen earlier is replaced and has
  // to be written again by the caller.
  const uint8_t i = index();
  (void)WriteRegister(this, sm::kReadoutMode, i);
  (void)WriteModeTable9568(this, ReadoutTableCd14(i, PlbIsHighDepth(), PlbIsLowNoise()));
  // Indices 4 and 5 load the same tables as 2 and 3; these two writes are part of what sets them
  // apart. Indices 0, 2 and 3 get none.
  const uint16_t extra = i == 1 ? 3 : (i == 4 || i == 5) ? 2 : 0;
  if (extra != 0) {
    (void)WriteRegister(this, 0xAA00, extra);
    (void)WriteRegister(this, 0xAC00, extra);
  }
  const ReadoutCd14& r = ReadoutOfCd14(i);
  return SetSensorWindow14(r.width, r.height, 0, 0);
}

HRESULT CCd14::SetSensorWindow14(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // Stored before SetSpeed, because SetSpeedInternal reads the window back for the frame ring and
  // the line length. The level itself is unchanged, hence the forced call at the end.
  StoreWindow(w, h);
  (void)SendBulkPairs(WindowListCd14(index(), w, h, x, y));
  return SetSpeed(m_speed, true);
}

HRESULT CCd14::ConfigDdrFrames7(uint32_t w, uint32_t h) {
  const DdrFramesCd14 d = DdrFramesOfCd14(w, h, PlbIsHighDepth(), m_realtime != 0);
  const HRESULT packed = SendBulkPairs(d.packing);
  // Older FPGA versions get the packing alone, and m_ring_frames keeps its value.
  if (version() < kRingVersionCd14) return packed;
  m_ring_frames = d.frames;
  const HRESULT hr = SendBulkPairs(d.ring);
  // 1 is a success code too: it tells a caller that the ring was written as well as the packing.
  return FAILED(hr) ? hr : HRESULT(1);
}

HRESULT CCd14::SetSpeedInternal(uint16_t level, bool /*force*/) {
  (void)ConfigDdrFrames7(window_width(), window_height());
  // Stored for the exposure arithmetic before it is sent. The same time is now a different number
  // of lines: 10 ms is 200 lines at 3600 but 400 at 1800.
  const uint32_t line = LineLengthCd14(level, Usb3(), index(), PlbIsHighDepth(), PlbIsLowNoise(), window_width());
  StoreLineLength(line);
  return WriteLinePeriod(Port(), line, kAfterLineLength);
}

void CCd14::SetHighBitDepth(bool deep) {
  // The table is chosen by PlbIsHighDepth(), not by the argument, so the driver's flag must
  // already hold the new depth. From index 2 up the table does not depend on depth, and the depth
  // register and speed suffice.
  if (index() <= 1) (void)WriteReadoutMode2();
  (void)WriteRegister(this, sm::kDepth, deep ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

HRESULT CCd14::SetLowNoiseInternal(int32_t /*on*/) {
  // The flag changes table, line length and start-line rule at index 0 alone; elsewhere the call
  // succeeds without a write. The new state is read from PlbIsLowNoise(), not from the argument.
  if (index() != 0) return S_OK;
  (void)WriteModeTable9568(this, ReadoutTableCd14(0, PlbIsHighDepth(), PlbIsLowNoise()));
  (void)SetSpeed(m_speed, true);
  return S_OK;
}

// ---- Exposure and gain -------------------------------------------------------------------------------

HRESULT CCd14::SetExpoTimeInternal(uint32_t time) {
  return SendBulkPairs(ExposurePairsCd14(time, Exposure(time), line_length()));
}

HwList CCd14::GainWithFactor(uint32_t gain_percent) {
  // Has a side effect: the digital factor is stored and written at once, while the analogue part
  // is returned for the caller to send. A gain of 10000 writes factor 2 and returns the list for
  // 5000. The dereference below relies on GainOfCd14 yielding factors that have a code.
  const GainCd14 g = GainOfCd14(gain_percent);
  m_digital_gain.store(g.factor, std::memory_order_relaxed);
  (void)WriteRegister(this, sm::kSensorPage, *DigitalGainWordCd14(g.factor));
  return GainPairsCd14(gain_percent);
}

HRESULT CCd14::SetExpoGainInternal(uint16_t gain) { return SendBulkPairs(GainWithFactor(gain)); }

HRESULT CCd14::SetExpoBothInternal(uint32_t time, uint16_t gain) {
  // The digital factor goes out ahead of the list; the analogue gain and the exposure then travel
  // together in one list.
  HwList l = GainWithFactor(gain);
  l.Append(ExposurePairsCd14(time, Exposure(time), line_length()).triples());
  return SendBulkPairs(l);
}

HRESULT CCd14::GetDigitalGain(int32_t* factor) {
  if (factor == nullptr) return E_POINTER;
  *factor = digital_gain();
  return S_OK;
}

// Overrides the factor chosen from the gain until the next gain setting, when GainWithFactor
// stores and writes its own again.
HRESULT CCd14::SetDigitalGain(int32_t factor) {
  const std::optional<uint16_t> word = DigitalGainWordCd14(factor);
  if (!word) return E_INVALIDARG;
  m_digital_gain.store(uint8_t(factor), std::memory_order_relaxed);
  return WriteRegister(this, sm::kSensorPage, *word);
}

HRESULT CCd14::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  // The step is computed for the present window and line length, so steps sent before a change of
  // either keep the old line counts.
  return SendBulkPairs(SequencerExposureCd14(step, time, Exposure(time), line_length()));
}

HRESULT CCd14::SetSequencerGain(uint32_t step, uint32_t gain) {
  // The shared list is taken apart to slip the percentage in. Its first row selects the step and
  // must stay in front, or 0xEC76 would apply to whichever step was selected before.
  const HwList codes = SequencerGainListSecondMap(step, gain);
  const auto& rows = codes.triples();
  // The step, its gain in percent, then the code twice.
  HwList l;
  l.Add(rows[0]).Fpga(0xEC76, gain).Append(std::span<const HwTriple>(rows).subspan(1));
  return SendBulkPairs(l);
}

// ---- Region ------------------------------------------------------------------------------------

RoiRect CCd14::AlignRoi(const RoiRect& rect) { return AlignRoiCd14(rect, index()); }

void CCd14::WriteRoiRegisters(const RoiRect& rect) {
  // The offsets passed on are measured from the right and bottom edges of the readout: a region
  // ending 160 columns before the right edge gives x = 160, and the whole readout gives 0, 0.
  const ReadoutCd14& r = ReadoutOfCd14(index());
  // All zero, empty or off the readout: the whole readout, never a window past the sensor.
  const RoiRect a = RegionOrFrame(rect, r.width, r.height);
  (void)SetSensorWindow14(uint32_t(a.right - a.left), uint32_t(a.bottom - a.top), r.width - uint32_t(a.right),
                          r.height - uint32_t(a.bottom));
}

// ---- Trigger -------------------------------------------------------------------------------------

HRESULT CCd14::ApplyTriggerMode6(uint16_t on) {
  HRESULT hr = S_OK;
  if (on == 0) {
    // Puts back the sensor words and the long-exposure switch that LongSingleFrame changes, so the
    // free-running stream does not inherit them.
    const uint16_t run[] = {sm::kSensorPage, 0x0210, 0x1001, 0x9E01, sm::kLongExposure, 0};
    if (FAILED(hr = WriteRegisterList(this, run, uint32_t(std::size(run))))) return hr;
    if (FAILED(hr = DdrFlush())) return hr;
    if (FAILED(hr = WriteRegister(this, sm::kStreamGate, 0xFFFF))) return hr;
    return WriteRegister(this, sm::kTriggerEngine, 0);
  }
  // The gate closes before the flush so that the memory is emptied while nothing more is let in,
  // and the engine starts after that.
  if (FAILED(hr = WriteRegister(this, sm::kStreamGate, 0))) return hr;
  if (FAILED(hr = DdrFlush())) return hr;
  return WriteRegister(this, sm::kTriggerEngine, on);
}

// The sensor side held around the switch; video mode gives the exposure and gain back
// once the sequencer is off. Nothing is reported: a mode change carries on.
void CCd14::SetTriggerMode(uint8_t /*previous*/) {
  (void)bLegacyInit(0);
  win::SleepMs(10);
  // The new mode is taken from m_trigger_mode, which the caller must have stored already; the
  // argument is not used.
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  if (mode == 0) {
    (void)ApplyTriggerMode6(0);
    if (SUCCEEDED(io::LeaveTriggerWritesIoLine(*this, kIoLineCd14))) (void)CallExpoProcBoth();
  } else {
    io::EnterTriggerModeIoLine(*this, kIoLineCd14, mode);
  }
  (void)DdrFlush();
  (void)bLegacyInit(3);
  win::SleepMs(10);
}

HRESULT CCd14::SetSequencerMode(uint8_t mode) { return io::SetSequencerIoLine(*this, kIoLineCd14, mode); }

HRESULT CCd14::PulseIfWanted() {
  // No pulse is not an error: when the selected source does not call for a software pulse, the
  // count stays set and the answer is S_OK.
  if (!io::PulseWanted(kIoLineCd14, m_trigger_source, IoLineMixed())) return S_OK;
  return io::SendSoftwarePulse(Port(), kIoLineCd14, kIoLineCd14.count_pulse);
}

HRESULT CCd14::SensorArmed() {
  // Returns the sensor to its normal words, so a count that follows a long single frame does not
  // run with that frame's settings.
  const uint16_t armed[] = {sm::kLongExposure, 0, sm::kSensorPage, 0x0210, 0x1001, 0x9E01};
  return WriteRegisterList(this, armed, uint32_t(std::size(armed)));
}

HRESULT CCd14::LongSingleFrame() {
  HRESULT hr = S_OK;
  // The sensor word steps from 0x0210 to 0x0211 after 10 ms with the long-exposure switch on; the
  // flush and the count of 1 follow before the pulse. These settings remain afterwards and are
  // cleared by SensorArmed, RestartTrigger or the switch to video mode.
  const uint16_t hold[] = {sm::kSensorPage, 0x0210, kSleepMarker, 10, sm::kSensorPage, 0x0211,
                           sm::kLongExposure, 1, kSleepMarker, 1};
  if (FAILED(hr = WriteRegisterList(this, hold, uint32_t(std::size(hold))))) return hr;
  if (FAILED(hr = DdrFlush())) return hr;
  win::SleepMs(10);
  if (FAILED(hr = SetBurstCount(1))) return hr;
  // Sent without the source test that PulseIfWanted makes.
  if (FAILED(hr = io::SendSoftwarePulse(Port(), kIoLineCd14, io::PulseForm::kRegisterByRegister))) return hr;
  const uint16_t release[] = {kSleepMarker, 20, 0x1001, 0x9E05, sm::kLongExposure, 1};
  return WriteRegisterList(this, release, uint32_t(std::size(release)));
}

HRESULT CCd14::RestartTrigger() {
  HRESULT hr = S_OK;
  if (FAILED(hr = bLegacyInit(0))) return hr;
  win::SleepMs(10);
  const uint16_t off[] = {sm::kSensorPage, 0x0210, 0x1001, 0x9E01, sm::kLongExposure, 0};
  if (FAILED(hr = WriteRegisterList(this, off, uint32_t(std::size(off))))) return hr;
  if (FAILED(hr = DdrFlush())) return hr;
  // The stream runs free for 1 ms with the engine off and is then gated again, and the flush below
  // discards what arrived meanwhile.
  const uint16_t free_run[] = {sm::kStreamGate, 0xFFFF, sm::kTriggerEngine, 0, kSleepMarker, 1, sm::kStreamGate, 0};
  if (FAILED(hr = WriteRegisterList(this, free_run, uint32_t(std::size(free_run))))) return hr;
  if (FAILED(hr = DdrFlush())) return hr;
  const uint16_t armed[] = {sm::kTriggerEngine, 1, kSleepMarker, 1, kTriggerStop, 1, kTriggerStop, 0};
  if (FAILED(hr = WriteRegisterList(this, armed, uint32_t(std::size(armed))))) return hr;
  if (FAILED(hr = DdrFlush())) return hr;
  if (FAILED(hr = bLegacyInit(3))) return hr;
  win::SleepMs(10);
  return S_OK;
}

HRESULT CCd14::SoftwareTrigger(uint16_t count) {
  // 0 re-arms, 0xFFFF runs continuously (the count written directly, the pulse as one
  // list): the design's; a count arms the sensor between the count and its pulse.
  if (count == 0 || count == 0xFFFF) return io::TriggerFramesIoLine(*this, kIoLineCd14, count);
  // One frame longer than kLongSingleCd14 takes its own sequence; several long frames still go the
  // ordinary way. There the count must be in place before the pulse.
  if (count == 1 && PlbGetExpoTime() > kLongSingleCd14) return LongSingleFrame();
  HRESULT hr = SetBurstCount(count);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = SensorArmed())) return hr;
  return PulseIfWanted();
}

HRESULT CCd14::SetGlobalReset(int32_t on) {
  // Without a frames-per-trigger count the call can only fail: nothing is written.
  if (m_burst_count == 0) return E_INVALIDARG;
  // After the switch the exposure is sent again and the unchanged count is rewritten, in that
  // order, each only if the step before it succeeded.
  HRESULT hr = WriteRegister(this, kGlobalReset, on != 0 ? 1 : 0);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = CallExpoProcTime())) return hr;
  return SetBurstCount(m_burst_count);
}

HRESULT CCd14::SetDelay(DelayCd14 which, uint32_t time_us) {
  const std::optional<HwList> l = DelayListCd14(which, time_us);
  if (!l) return E_INVALIDARG;
  return SendBulkPairs(*l);
}
HRESULT CCd14::SetExposurePreDelay(uint32_t delay) { return SetDelay(DelayCd14::kExposurePre, delay); }
HRESULT CCd14::SetExposurePostDelay(uint32_t delay) { return SetDelay(DelayCd14::kExposurePost, delay); }
HRESULT CCd14::SetLinePreDelay(uint32_t delay) { return SetDelay(DelayCd14::kLinePre, delay); }
HRESULT CCd14::SetLinePostDelay(uint32_t delay) { return SetDelay(DelayCd14::kLinePost, delay); }

// ---- Camera-side processing, real time -------------------------------------------------------------

HRESULT CCd14::SetConversionGain(int32_t gain) { return SendPairs(group2::ConversionGain1006(gain)); }

HRESULT CCd14::SetBlackLevel(int32_t level) {
  (void)WriteRegister(this, 0x4900, uint16_t(level));
  // The list is built for the depth in force at the call, while 0x4900 receives the level as
  // given.
  return SendBulkPairs(BlackLevelListLarge(uint16_t(level), PlbIsHighDepth()));
}

HRESULT CCd14::SetSharpen(int32_t strength) { return SendBulkPairs(SharpenListSecondMap(uint16_t(strength))); }

HRESULT CCd14::SetDenoise(uint8_t strength) { return SendBulkPairs(DenoiseListSecondMap(strength)); }

HRESULT CCd14::SetHwPercent(int32_t percent) { return WriteRegister(this, kHwPercent, uint16_t(percent & 0xFF)); }

HRESULT CCd14::SetRealtime(uint8_t mode) {
  // Kept even when the early flag is all that is written, because ConfigDdrFrames7 reads it each
  // time it rebuilds the ring. On newer versions the count saved there is what the switch back
  // restores.
  m_realtime = mode;
  // Below FPGA version 521 the early flag is set whatever the mode (the camera's rule).
  if (version() < kRingVersionCd14) return WriteRegister(this, sm::kRealtimeEarly, 1);
  return io::SetDdrRealtimeIoLine(Port(), mode, m_ring_frames, sm::kRing[0]);
}

// ---- Cooling and the humidity sensors ----------------------------------------------------------------

HRESULT CCd14::SetHeat(int32_t level) { return ostrel::SetHeat(Port(), kCoolerCd14, level); }

HRESULT CCd14::SetTecEnable(int32_t on) { return ostrel::SetTec(Port(), kCoolerCd14, m_cooler_mode, on != 0); }

HRESULT CCd14::SetTECTarget(int16_t target) { return ostrel::SetTecTarget(Port(), kCoolerCd14, target); }

HRESULT CCd14::GetTemperature(int16_t* temperature) {
  if (temperature == nullptr) return E_POINTER;
  const HRESULT hr = ReadCoolerTemperature(Port(), kCoolerCd14, m_cooler_mode, temperature);
  if (FAILED(hr)) OSTREL_TRACE_ERROR("%s: no reading, 0x%08x", "GetTemperature", uint32_t(hr));
  return hr;
}

int32_t CCd14::GetTecVoltage() { return ReadCoolerValue(Port(), m_cooler_mode != 0, sm::kTecVoltage); }

HRESULT CCd14::SetTecVoltage(int32_t limit) {
  // The limit goes in with the cooler off; it runs again only once its switch-on went
  // through. Every write is made; the first failure is answered.
  const bool running = m_cooler_mode != 0;
  HRESULT hr = S_OK;
  if (running) {
    // Cleared before the switch-off is written, so if the switch-on later fails the flag stays 0
    // and the cooler is not reported as running.
    m_cooler_mode = 0;
    hr = WriteRegister(this, sm::kCoolerSwitch, 0);
    win::SleepMs(200);
  }
  hr = cooled_c::FirstFailure(hr, WriteRegister(this, kVoltageLimit, uint16_t(limit)));
  // The limit is written twice, and a failure of either write is answered.
  hr = cooled_c::FirstFailure(hr, WriteRegister(this, kVoltageLimit, uint16_t(limit)));
  win::SleepMs(200);
  if (running) {
    const HRESULT on = WriteRegister(this, sm::kCoolerSwitch, 1);
    if (SUCCEEDED(on)) m_cooler_mode = 1;
    hr = cooled_c::FirstFailure(hr, on);
  }
  return hr;
}

HRESULT CCd14::GetTECTarget(int16_t* target) {
  if (target == nullptr) return E_POINTER;
  uint16_t v = 0;
  const HRESULT hr = ReadRegister(this, kTargetHeld, &v);
  // The register holds a signed value: 0xFF9C is -100. On a failed read the caller's value stays
  // as it was.
  if (SUCCEEDED(hr)) *target = int16_t(v);
  return hr;
}

HRESULT CCd14::ReadPair(uint16_t first, int32_t* value) {
  if (value == nullptr) return E_POINTER;
  uint16_t t = 0, h = 0;
  HRESULT hr = ReadRegister(this, first, &t);
  // The second read is skipped if the first failed, and the caller's value is set once both have
  // succeeded, so a humidity is not paired with a missing temperature.
  if (SUCCEEDED(hr)) hr = ReadRegister(this, uint16_t(first + 1), &h);
  if (FAILED(hr)) {
    OSTREL_TRACE_ERROR("%s: 0x%04x, 0x%08x", "GetHT", first, uint32_t(hr));
    return hr;
  }
  *value = HumidityTemperatureOfCd14(t, h);
  return S_OK;
}

HRESULT CCd14::GetChamberHT(int32_t* value) { return ReadPair(kHumidityTemperature[0], value); }
HRESULT CCd14::GetEnvHT(int32_t* value) { return ReadPair(kHumidityTemperature[2], value); }

}  // namespace ostrel::models::cooled_d
