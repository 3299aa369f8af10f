/*
 * Builds and sends the register lists that run a 6224 x 4168 sensor with two smaller readout modes
 * behind the FPGA of two boards, one of them colour. The free functions only do arithmetic: they
 * turn mode, depth, low noise, window and time into tables and lists, and the driver's methods
 * feed them the current state and send the result. Window, line period and exposure form a chain:
 * a new window runs the speed step, which sizes the frame ring and stores the line period, and the
 * exposure is computed from that period and the window height. StartCamera sets the sensor up, and
 * StartSensor then releases frames or arms the trigger engine. Steps cast to void drop their
 * result, so a refused write there does not end the sequence.
 */
#include "models/common/family_6224_io.h"

#include <algorithm>
#include <array>

#include "base/sensor/isp_registers.h"
#include "base/usb/vendor_request.h"
#include "models/common/cm2811_driver.h"
#include "models/common/cooled_model.h"
#include "models/common/family_a10.h"
#include "models/common/frame_memory.h"
#include "models/common/group_b_frame_rows.h"
#include "models/frame/frame_math.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {

namespace {

// Indexed by readout mode; FullFrame6224 is the way in, since it keeps larger mode numbers inside
// the table.
constexpr Size6224 kModes6224[] = {{6224, 4168}, {3104, 2084}, {2064, 1386}};

constexpr uint16_t kFrameOutput6224 = 0x0100;  // 0xFFFF: frames out continuously; 0: stopped
constexpr uint16_t kEngine6224 = 0xEC00;       // trigger engine on (1) or off (0)

// ---- Start-up tables ----

// The registers every table writes, in order. The telling rows (modes, depth and
// low-noise differences, the binned tables' 0x002A) are the cameras'; the other values
// are sensor trim settings not known here: placeholder values kept clear of every
// register the driver itself writes (window, shutter, gain, black level, standby).
// Replace them with the sensor maker's settings when a real camera is at hand; the
// simulator takes any value.
constexpr std::array<uint16_t, 125> StartupRegisters() {
  std::array<uint16_t, 125> r{};
  // The rows below add up to exactly 125. One more would index past the array and fail to compile,
  // as this runs at compile time; one fewer would leave a 0 at the end, which the assertion on the
  // last entry catches.
  size_t i = 0;
  r[i++] = 0x0001;
  r[i++] = 0x0002;
  for (uint16_t a = 0x000E; a <= 0x0017; ++a) r[i++] = a;
  for (uint16_t a = 0x0020; a <= 0x002A; ++a) r[i++] = a;
  for (uint16_t a = 0x0060; a <= 0x0069; ++a) r[i++] = a;
  r[i++] = 0x00E2;
  r[i++] = 0x01D9;
  r[i++] = 0x01DA;
  r[i++] = 0x02D3;
  for (uint16_t a = 0x0400; a <= 0x0415; ++a) r[i++] = a;
  r[i++] = 0x0456;
  for (uint16_t a = 0x050E; a <= 0x0520; ++a) r[i++] = a;
  r[i++] = 0x059A;
  for (uint16_t a = 0x0600; a <= 0x0610; ++a) r[i++] = a;
  r[i++] = 0x0677;
  r[i++] = 0x068A;
  r[i++] = 0x07CC;
  for (uint16_t a = 0x0A2F; a <= 0x0A46; ++a) r[i++] = a;
  r[i++] = 0x0A7B;
  return r;
}
constexpr auto kRegisters6224 = StartupRegisters();
static_assert(kRegisters6224[124] == 0x0A7B && kRegisters6224[0] == 0x0001);

// One register with its value in the high-depth table and in the 8-bit table.
struct Known {
  uint16_t reg;
  uint8_t deep, bits8;
};
// Rows that differ between the normal high-depth and 8-bit tables.
constexpr Known kDepthRows[] = {{0x0002, 0x80, 0x54}, {0x0069, 0x30, 0x00}, {0x00E2, 0x22, 0x88},
                                {0x068A, 0x22, 0x88}, {0x0512, 0x70, 0xBF}, {0x0513, 0x70, 0xBF},
                                {0x0514, 0x70, 0xBF}, {0x0A2F, 0x8F, 0x95}, {0x0A31, 0x8F, 0x95},
                                {0x0A36, 0x8F, 0x95}, {0x0A30, 0x01, 0x00}, {0x0A32, 0x01, 0x00},
                                {0x0A37, 0x01, 0x00}};
// The six registers that take their 8-bit values in the high-depth low-noise table.
constexpr uint16_t kLowNoiseGroup[] = {0x0A2F, 0x0A30, 0x0A31, 0x0A32, 0x0A36, 0x0A37};

// Placeholder trim of the other depth-dependent rows (page 0x04 and part of page 0x05).
constexpr bool PlaceholderDepthRow(uint16_t reg) {
  // 0x0512 to 0x0514 are left out because kDepthRows already holds both of their values.
  return (reg >= 0x0400 && reg <= 0x0415) || reg == 0x0456 || (reg >= 0x050E && reg <= 0x0511) ||
         (reg >= 0x0515 && reg <= 0x051C);
}
// Any fixed formula would do, as long as it gives the same byte for the same register: 0x0400
// gives 0x11.
constexpr uint8_t PlaceholderValue(uint16_t reg) { return uint8_t((reg * 37u + 0x11u) & 0xFF); }

// The known rows win over the fixed values, and those over the placeholder, so a real setting
// added to kDepthRows takes effect without touching the rest.
constexpr uint8_t NormalValue(uint16_t reg, bool deep) {
  for (const Known& k : kDepthRows)
    if (k.reg == reg) return deep ? k.deep : k.bits8;
  switch (reg) {
    case 0x0001: return 0x00;
    case 0x002A: return 0x0A;
    case 0x02D3: return 0x00;
    case 0x0677: return 0x11;
    default: break;
  }
  const uint8_t v = PlaceholderValue(reg);
  // Flipping one bit keeps the two depths distinguishable in these rows: 0x0400 is 0x11 in the
  // 8-bit table and 0x51 in the high-depth one.
  return deep && PlaceholderDepthRow(reg) ? uint8_t(v ^ 0x40) : v;
}

enum class Table6224 : uint8_t { kDeep, k8, kDeepLowNoise, k8LowNoise, kMode1, kMode2 };

// Each table is the normal one with a few registers replaced. The 8-bit low-noise table differs
// from the 8-bit table only in 0x0001 and 0x02D3; modes 1 and 2 build on the 8-bit values whatever
// the depth.
constexpr uint8_t ValueOf(Table6224 t, uint16_t reg) {
  switch (t) {
    case Table6224::kDeep: return NormalValue(reg, true);
    case Table6224::k8: return NormalValue(reg, false);
    case Table6224::kDeepLowNoise:
    case Table6224::k8LowNoise: {
      const bool deep = t == Table6224::kDeepLowNoise;
      if (reg == 0x0001 || reg == 0x02D3) return 0x01;
      if (deep && reg == 0x0677) return 0x33;
      // In this table the group takes the 8-bit values although the frames are deep, so it must be
      // caught before the general case below.
      if (deep && std::find(std::begin(kLowNoiseGroup), std::end(kLowNoiseGroup), reg) != std::end(kLowNoiseGroup))
        return NormalValue(reg, false);
      return NormalValue(reg, deep);
    }
    case Table6224::kMode1:
    case Table6224::kMode2:
      if (reg == 0x0001) return t == Table6224::kMode1 ? 0x05 : 0x07;
      if (reg == 0x002A) return 0x04;
      return NormalValue(reg, false);
  }
  // Not reached for any of the enumerators; it gives the function a value on every path.
  return 0;
}

// Sensor registers are written through a window of FPGA registers: the high byte picks the
// register and the low byte shares the value with the data. 0x01EE with data 0x01 becomes register
// 0x1001, value 0xEE01.
constexpr HwTriple WindowTriple(uint16_t reg, uint8_t data) {
  return {kTargetFpga, uint16_t(0x1000 + (reg >> 8)), uint16_t((reg & 0xFF) << 8 | data)};
}

// The size picks the layout: 126 rows means one FPGA row ahead of the 125 sensor rows, which mode
// 2 alone needs.
template <size_t N>
constexpr std::array<HwTriple, N> BuildTable(Table6224 t) {
  std::array<HwTriple, N> rows{};
  size_t i = 0;
  if constexpr (N == 126) rows[i++] = {kTargetFpga, 0x2000, 2};
  for (const uint16_t reg : kRegisters6224) rows[i++] = WindowTriple(reg, ValueOf(t, reg));
  return rows;
}

// Built at compile time and kept for the life of the program, so StartupTable6224 can hand out
// spans into the tables.
constexpr auto kTableDeep = BuildTable<125>(Table6224::kDeep);
constexpr auto kTable8 = BuildTable<125>(Table6224::k8);
constexpr auto kTableDeepLowNoise = BuildTable<125>(Table6224::kDeepLowNoise);
constexpr auto kTable8LowNoise = BuildTable<125>(Table6224::k8LowNoise);
constexpr auto kTableMode1 = BuildTable<125>(Table6224::kMode1);
constexpr auto kTableMode2 = BuildTable<126>(Table6224::kMode2);

HwList& SensorRow(HwList& l, uint16_t reg, uint32_t data) { return cooled_a::SensorByte(l, reg, data); }

// The start's first table: black level cleared, sensor set-up, the camera's 0x1F04.
HwList PrepareList6224() {
  HwList l;
  for (const uint16_t reg : {uint16_t(0x0042), uint16_t(0x0043), uint16_t(0x0044), uint16_t(0x0045)}) SensorRow(l, reg, 0);
  SensorRow(l, 0x01EE, 0x01);
  SensorRow(l, 0x0000, 0x04);
  // The normal value of 0x0003. LongExposureEnter6224 changes it to 0x11 and LongExposureLeave6224
  // puts this one back, so the two places must agree.
  SensorRow(l, 0x0003, 0x10);
  SensorRow(l, 0x0007, 0x01);
  SensorRow(l, 0x0051, 0x08);
  SensorRow(l, 0x0113, 0x00);
  return l.Fpga(0x1F04, 0x00EE);
}

// The high half goes first: 0x00012345 is written as 0x0001 to high_reg, then 0x2345 to low_reg.
HwList& Split32(HwList& l, uint16_t high_reg, uint16_t low_reg, uint32_t value) {
  return l.Fpga(high_reg, value >> 16).Fpga(low_reg, value & 0xFFFF);
}

}  // namespace

// The lookup results are dereferenced, the frame row here and the board row in the constructor, so
// both names must exist in their tables.
const Sensor6224IoRow kTB17{.frame = *FrameRowOf("TB17"), .board = BoardControlRowOf("TB17"), .colour = false,
                            .output_top = 45, .output_top_binned = 23, .trigger_entry_mode2 = false};
const Sensor6224IoRow kTB18{.frame = *FrameRowOf("TB18"), .board = BoardControlRowOf("TB18"), .colour = true,
                            .output_top = 44, .output_top_binned = 22, .trigger_entry_mode2 = true};

// Modes above 2 count as mode 2, as they do in the start-up and line tables.
Size6224 FullFrame6224(uint8_t mode) { return kModes6224[std::min<uint8_t>(mode, 2)]; }

// ---- Arithmetic ---------------------------------------------------------------------------

std::span<const HwTriple> StartupTable6224(uint8_t mode, bool low_noise, bool deep) {
  // Depth and low noise count in mode 0 only; the other modes have a single table each.
  if (mode == 1) return kTableMode1;
  if (mode >= 2) return kTableMode2;
  if (low_noise) return deep ? std::span<const HwTriple>(kTableDeepLowNoise) : kTable8LowNoise;
  return deep ? std::span<const HwTriple>(kTableDeep) : kTable8;
}

std::span<const uint16_t> StartupRegisters6224() { return kRegisters6224; }

// The result is in ticks of 72 a microsecond, so a smaller number is a faster line: 1200 ticks are
// 16.7 us. Level 2 is the fastest, and higher levels count as 2.
uint32_t LinePeriod6224(uint16_t level, uint8_t mode, bool deep, bool low_noise, bool usb3) {
  struct Line {
    uint16_t bits8, deep, deep_low_noise;
  };
  // [level][USB 3, USB 2][mode]; the low-noise column only differs in mode 0 on USB 3.
  constexpr Line kLines[3][2][3] = {
      {{{2400, 5000, 10000}, {1812, 4800, 4800}, {908, 1580, 1580}},
       {{29500, 59000, 59000}, {9600, 19200, 19200}, {6250, 12500, 12500}}},
      {{{1606, 3346, 6692}, {1212, 1606, 1606}, {608, 1058, 1058}},
       {{19000, 38000, 38000}, {6400, 12800, 12800}, {4150, 8300, 8300}}},
      {{{1200, 2500, 5000}, {906, 1200, 1200}, {454, 790, 790}},
       {{14400, 28800, 28800}, {4712, 9424, 9424}, {2952, 5904, 5904}}},
  };
  const Line& l = kLines[std::min<uint16_t>(level, 2)][usb3 ? 0 : 1][std::min<uint8_t>(mode, 2)];
  if (!deep) return l.bits8;
  return low_noise ? l.deep_low_noise : l.deep;
}

// Pure arithmetic, with both register lists as part of the result. For 10 ms at a line period of
// 1200, 10000 x 72 / 1200 gives 600 lines; in a frame of 4224 lines the margin is 3624 and, at two
// lines a step, the shutter is 1812.
Exposure6224 ExposureOf6224(uint32_t time_us, const Exposure6224Inputs& in) {
  Exposure6224 x;
  const uint64_t p = in.line_period;
  x.ticks = SplitTicks(TicksOf(time_us, kIoClock6224), TickWidth::k48).value;
  // A line period of 0 (or a quotient past 32 bits) counts no lines: the step's minimum.
  const uint64_t q = p == 0 ? 0 : (uint64_t(time_us) * 72 + p / 2) / p;
  uint32_t lines = q > UINT32_MAX ? 0 : uint32_t(q);
  uint32_t v = FrameLength6224(in.line_period, in.precise, in.window_height, in.mode);
  // The shutter counts single lines in mode 1 and in low-noise mode 0, and pairs of lines
  // elsewhere.
  const bool one_line = in.mode == 1 || (in.mode == 0 && in.low_noise);
  const uint32_t step = one_line ? 1 : 2;
  lines = std::max(lines, step);
  // Widened to 64 bits so that a huge line count cannot wrap and pass for one that fits. The
  // comparison is strict, which leaves a margin of more than one step and so a shutter of at least
  // 1.
  if (uint64_t(lines) + step < v) {
    x.margin = v - lines;
    x.shutter = one_line ? x.margin : x.margin / 2;
  } else {
    // The exposure does not fit, so the frame grows to hold it with the shutter at its minimum of
    // 1. The cap keeps the addition from wrapping to a tiny frame.
    v = lines >= 0xFFFFFFFDu ? 0xFFFFFFFDu : lines + step;
    x.margin = x.shutter = 1;
  }
  x.lines = lines;
  x.frame = v;
  // What the sensor really exposes after rounding to whole steps: 601 lines in a frame of 4224
  // give margin 3623, shutter 1811 and 4224 - 3622 = 602 lines.
  x.exposed_lines = v - step * x.shutter;
  // The frame less 30 ms of lines, kept as the camera takes it (modulo 2^32); with no
  // line period there are no lines to take off.
  x.short_frame = v - (p == 0 ? 0u : uint32_t(2160000 / p));
  // 50 / 72 turns line ticks into ticks of 50 a microsecond. A full window of 4168 lines at period
  // 1200 gives 4256 x 1200 x 50 / 72 = 3546666.
  const uint64_t readout = uint64_t(double(in.window_height + 88) * double(p) * 50.0 / 72.0);
  // Mode 2 uses the count of its full window, 1386 + 56 = 1442, even for a smaller region.
  const uint16_t rows = in.mode == 2 ? 1442 : uint16_t(in.window_height + 56);
  // One frame per trigger on an FPGA new enough to time it: the shutter is then fixed at 1, and
  // the length goes out as lines + 8 instead of the frame.
  const bool single = in.version >= kTimedFpga6224 && in.trigger && in.burst == 1;
  const uint32_t x_ticks = uint32_t(uint64_t(double(single ? 1 : x.margin) * double(p) * 50.0 / 72.0));
  HwList& s = x.shutter_list;
  // An older FPGA version does not get this register pair at all.
  if (in.version >= kTimedFpga6224) {
    Split32(s, 0x1F0A, 0x1F0B, single ? uint32_t(uint64_t(lines) + 8) : v);
  }
  const uint32_t shs = single ? 1 : x.shutter;
  // The shutter is split into 8 low and 7 high bits: 1812 is 0x0714, so 0x14 goes here and 0x07 to
  // 0x0019.
  SensorRow(s, 0x0018, shs & 0xFF);
  SensorRow(s, 0x0019, single ? 0 : (shs >> 8) & 0x7F);
  HwList& m = x.main;
  Split32(m, 0x0500, 0x0600, v);
  Split32(m, 0x1F06, 0x1F07, x.short_frame);
  // The 48-bit tick count goes out in three 16-bit parts, highest first; the readout time below is
  // split the same way.
  m.Fpga(0xEC05, uint32_t(x.ticks >> 32) & 0xFFFF)
      .Fpga(0xEC06, uint32_t(x.ticks >> 16) & 0xFFFF)
      .Fpga(0xEC10, uint32_t(x.ticks) & 0xFFFF);
  Split32(m, 0xEC30, 0xEC31, x_ticks);
  m.Fpga(0xEC24, uint32_t(readout >> 32) & 0xFFFF)
      .Fpga(0xEC0C, uint32_t(readout >> 16) & 0xFFFF)
      .Fpga(0xEC25, uint32_t(readout) & 0xFFFF);
  Split32(m, 0xEC62, 0xEC63, lines + 1);
  m.Fpga(0xEC66, rows);
  return x;
}

// The numerator is ten times the 72000000 line ticks of a second, so precise counts tenths of a
// frame a second. The result is never below the window plus 56 lines.
uint32_t FrameLength6224(uint32_t line_period, uint32_t precise, uint32_t window_height, uint8_t mode) {
  const uint32_t min_frame = window_height + 56;
  uint32_t v = std::max(
      FrameLines({.numerator = 720000000, .line_length = line_period, .precise = precise, .min_frame = min_frame}),
      min_frame);
  // Mode 2 gets an even frame here, 1443 becoming 1444. The largest value is left odd, because
  // adding one would wrap it to 0.
  if (mode == 2 && (v & 1) != 0 && v != 0xFFFFFFFFu) ++v;
  return v;
}

// SetExpoTimeInternal sends this only when a triggered exposure crosses kLongExposure6224 upwards.
// 0x1F03 is switched on last, after the sensor and 0xEC69 are ready.
HwList LongExposureEnter6224() {
  HwList l;
  SensorRow(l, 0x0003, 0x11);
  return l.Fpga(0xEC69, 1).Fpga(0x1F03, 1);
}

HwList LongExposureLeave6224() {
  HwList l;
  // 0x1F03 was the last to go on and is the first to go off, before the sensor returns to its
  // normal setting.
  l.Fpga(0x1F03, 0);
  SensorRow(l, 0x0003, 0x10);
  l.Fpga(0xEC69, 0);
  return SensorRow(l, 0x01EE, 0x01);
}

HwList GainList6224(uint32_t gain_percent, bool conversion_gain) {
  // The code divides by the gain: below 100 % (0 included) it counts as 100 %.
  return cooled_a::A10GainList(uint16_t(std::min<uint32_t>(gain_percent, 0xFFFF)), conversion_gain);
}

uint8_t RangeByte6224(uint32_t gain_percent, bool conversion_gain) {
  return cooled_a::A10ConversionGainByte(gain_percent, conversion_gain ? 1 : 0);
}

HwList BlackLevelList6224(uint16_t level, bool deep) { return cooled_a::A10BlackLevelList(level, deep); }

RoiRect AlignRoi6224(const RoiRect& rect, uint8_t mode) {
  // The limits are those of the current mode, so the same rectangle can come out differently after
  // a mode change.
  const Size6224 full = FullFrame6224(mode);
  return cooled_a::A10AlignRoi(rect, full.width, full.height);
}

HwList WindowList6224(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t mode, bool low_noise,
                      const Sensor6224IoRow& row) {
  const uint8_t m = std::min<uint8_t>(mode, 2);
  // y counts lines of the output, so the binned modes scale it to sensor lines: y = 100 in mode 2
  // starts at 3 x 100 + 27 = 327.
  constexpr uint32_t kTopMul[3] = {1, 2, 3}, kTopAdd[3] = {25, 25, 27};
  const uint32_t top = kTopMul[m] * y + kTopAdd[m];
  // The sensor reads 40 lines more than the window asks for. A full frame needs 4208, which is
  // 0x1070 and goes out as 0x70 and 0x10.
  const uint32_t rows = h + 40;
  HwList l;
  SensorRow(l, 0x00A7, m == 0 ? 0x01 : 0x00);
  SensorRow(l, 0x01D8, m == 0 ? 0x04 : 0x00);
  SensorRow(l, 0x0008, top & 0xFF);
  SensorRow(l, 0x0009, (top >> 8) & 0x3F);
  SensorRow(l, 0x000A, rows & 0xFF);
  SensorRow(l, 0x000B, (rows >> 8) & 0x3F);
  uint32_t column = 6, output_top = row.output_top_binned;
  if (m == 0) {
    // Full readout: the sensor crops the lines itself.
    SensorRow(l, 0x00A8, (x / 16) & 0xFF);
    // The start column is a 9-bit count of 16 pixels, and this is its top bit: x = 4112 is 257
    // units, written as 0x01 with 1 here. Smaller fractions of x are lost.
    SensorRow(l, 0x00A9, (x / 4096) & 1);
    SensorRow(l, 0x01DD, (w + 40) & 0xFF);
    SensorRow(l, 0x01DE, ((w + 40) >> 8) & 0x7F);
    // SetLowNoiseInternal writes the same two lines less to 0x0B00 on its own, so the two places
    // must be changed together.
    output_top = low_noise ? row.output_top - 2u : row.output_top;
  } else {
    // No column crop is sent to the sensor in the binned modes, so the horizontal start is applied
    // through 0x0A00 in groups of four pixels: x = 40 in mode 1 gives (40 + 24) / 4 = 16.
    column = (x + (m == 1 ? 24 : 16)) / 4;
  }
  return l.Fpga(0x0800, w / 4).Fpga(0x0900, h).Fpga(0x0A00, column).Fpga(0x0B00, output_top);
}

// ---- Driver -------------------------------------------------------------------------------

CTb6224Io::CTb6224Io(const Sensor6224IoRow& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CooledBModel(row.frame, *row.board, kIoClock6224, model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = kIoClock6224;
  m_trigger_source = 5;  // the software trigger
}

CTb6224Io::~CTb6224Io() = default;

// ---- Start, stop, still ------------------------------------------------------------------

HRESULT CTb6224Io::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  // Takes m_resolution as InitPipeLineStep1 left it, not the argument.
  m_resolution_link = m_resolution;
  win::SleepMs(100);
  // From here a refused write ends the start, except in InitSensor, which drops its errors.
  HRESULT hr = Send(PrepareList6224());
  if (FAILED(hr)) return hr;
  if (FAILED(hr = WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0))) return hr;
  (void)InitSensor();
  if (m_row.colour) {
    if (FAILED(hr = InitIspOfConfig(4, 2))) return hr;
  }
  win::SleepMs(10);
  return S_OK;
}

// Its tables report nothing: a refused one leaves the sensor as it was.
HRESULT CTb6224Io::InitSensor() {
  // The table goes out before the window, and the window set here is the full frame. A caller that
  // wants to keep a region must write it again afterwards.
  const uint8_t mode = Mode();
  const bool deep = PlbIsHighDepth();
  (void)WriteRegister(this, 0x0400, mode);
  if (mode == 0) (void)WriteRegister(this, 0x1F02, deep ? 3 : 1);
  (void)Send(HwList().Append(StartupTable6224(mode, PlbIsLowNoise(), deep)));
  const Size6224 full = FullFrame6224(mode);
  (void)SetWindow6224(full.width, full.height, 0, 0);
  return S_OK;
}

// The frame output stops before the sensor goes into standby, so no frame is cut off by a sensor
// already asleep.
void CTb6224Io::ShutdownCamera() {
  (void)WriteRegister(this, kFrameOutput6224, 0);
  (void)WriteSensor6224(0x0000, 0x01);  // standby
}

// Changes the mode with the output off and the sensor in standby, and returns only the result of
// the last write. The exposure and gain are sent again before the sensor wakes, because the new
// mode brings another line period and window height. The still and raw flags play no part, and the
// window becomes the full frame.
HRESULT CTb6224Io::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  m_resolution = resolution;
  m_resolution_link = resolution;
  (void)WriteRegister(this, kFrameOutput6224, 0);
  (void)WriteSensor6224(0x0000, 0x01);
  (void)InitSensor();
  (void)CallExpoProcGain();
  (void)WriteSensor6224(0x0000, 0x00);
  // Time for the sensor to come out of standby before frames are let through.
  win::SleepMs(50);
  return WriteRegister(this, kFrameOutput6224, 0xFFFF);
}

// ---- Window, speed, depth, low noise --------------------------------------------------------

HRESULT CTb6224Io::SetWindow6224(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // Stored before anything is sent, because the speed step below sizes the ring from the stored
  // window and the exposure reads the height. Values are kept to 16 bits.
  m_window_w.store(w & 0xFFFF, std::memory_order_relaxed);
  m_window_h.store(h & 0xFFFF, std::memory_order_relaxed);
  const HRESULT hr = Send(WindowList6224(w & 0xFFFF, h & 0xFFFF, x & 0xFFFF, y & 0xFFFF, Mode(), PlbIsLowNoise(), m_row));
  // The line period and the frame ring follow the new window.
  const HRESULT speed = SetSpeed(m_speed, true);
  // Both steps run even if the window was refused; the window's error is then the one reported.
  return FAILED(hr) ? hr : speed;
}

HRESULT CTb6224Io::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const bool deep = PlbIsHighDepth();
  // The ring depends on the window and depth as well as the speed, which is why those setters all
  // end in a SetSpeed call.
  const group3::DdrRing ring = group3::ConfigDdrFrames1(window_width(), window_height(), deep, m_realtime != 0);
  m_ring_frames = ring.count;
  (void)Send(ring.frames);
  (void)Send(ring.blocks);
  const uint32_t p = LinePeriod6224(level, Mode(), deep, PlbIsLowNoise(), Usb3());
  // Later exposures read this value, so an exposure computed before a speed change no longer
  // matches the line. The largest period in the table, 59000, still fits the 16-bit register.
  m_line_length.store(p, std::memory_order_relaxed);
  (void)WriteRegister(this, 0x0700, uint16_t(p));
  return WriteRegister(this, 0x1A00, deep ? 2000 : 400);
}

// The depth is read from the pipeline and not from the argument. InitSensor resets the window to
// the full frame, so the stored region has to be written after it; turned round, the crop would be
// lost.
void CTb6224Io::SetHighBitDepth(bool /*deep*/) {
  if (Mode() == 0) (void)InitSensor();  // the full readout's tables depend on the depth
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  WriteRoiRegisters({m_roi_left.load(), m_roi_top.load(), m_roi_right.load(), m_roi_bottom.load()});
  (void)SetSpeed(m_speed, true);
}

HRESULT CTb6224Io::SetLowNoiseInternal(int32_t /*on*/) {
  // The other modes have no low-noise table, so this counts as success and nothing is sent.
  if (Mode() != 0) return S_OK;
  const bool low_noise = PlbIsLowNoise();
  (void)Send(HwList().Append(StartupTable6224(0, low_noise, PlbIsHighDepth())));
  (void)WriteRegister(this, 0x0B00, low_noise ? m_row.output_top - 2u : m_row.output_top);
  (void)SetSpeed(m_speed, true);
  return S_OK;
}

// ---- Exposure, gain ---------------------------------------------------------------------

HRESULT CTb6224Io::SetExpoTimeInternal(uint32_t time) {
  const Exposure6224 x = ExposureOf6224(time, {.line_period = line_length(),
                                               .window_height = window_height(),
                                               .mode = Mode(),
                                               .low_noise = PlbIsLowNoise(),
                                               .version = m_version,
                                               .trigger = Trigger(),
                                               .burst = m_burst_count});
  HRESULT hr = S_OK;
  if (Trigger()) {
    // The long-exposure lists are sent only when the time crosses the limit, and only while
    // triggered; a change within one side leaves that state alone.
    const bool was_long = long_exposure();
    const bool now_long = time >= kLongExposure6224;
    if (was_long != now_long) {
      // Stored before RewriteBurst, which picks the burst rows by this flag.
      m_long_exposure.store(now_long, std::memory_order_relaxed);
      if (FAILED(hr = Send(now_long ? LongExposureEnter6224() : LongExposureLeave6224()))) return hr;
      if (FAILED(hr = RewriteBurst())) return hr;
    }
  }
  // The shutter goes first and the frame length and timing rows second.
  if (FAILED(hr = Send(x.shutter_list))) return hr;
  return Send(x.main);
}

HRESULT CTb6224Io::SetExpoGainInternal(uint16_t gain) { return Send(GainList6224(gain, PlbGetCG() != 0)); }

// The range byte of the pipeline's gain; with no pipeline yet that gain counts as 100 %.
HRESULT CTb6224Io::SetConversionGain(int32_t gain) {
  return WriteSensor6224(0x002F, RangeByte6224(group2::PipelineGainOf(*this), gain != 0));
}

HRESULT CTb6224Io::SetBlackLevel(int32_t level) {
  // Colour boards leave the black level to the base class; the others write it to the sensor,
  // scaled by depth.
  if (m_row.colour) return CSonyCmos::SetBlackLevel(level);
  return Send(BlackLevelList6224(uint16_t(level), PlbIsHighDepth()));
}

// ---- Region -------------------------------------------------------------------------------

RoiRect CTb6224Io::AlignRoi(const RoiRect& rect) { return AlignRoi6224(rect, Mode()); }

// All zero, or a region outside the readout: the full frame.
void CTb6224Io::WriteRoiRegisters(const RoiRect& rect) {
  // Right and bottom are exclusive, so the differences below are the width and height.
  const Size6224 full = FullFrame6224(Mode());
  const RoiRect r = RegionOrFrame(rect, full.width, full.height);
  (void)SetWindow6224(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

// ---- Trigger -------------------------------------------------------------------------------

HRESULT CTb6224Io::WriteSensor6224(uint16_t reg, uint8_t data) {
  // The same address mapping as in the tables, for a single write whose result the caller can
  // check.
  const HwTriple t = WindowTriple(reg, data);
  return WriteRegister(this, t.reg, t.value);
}

HRESULT CTb6224Io::DdrFlush() { return group3::DdrFlushPaced(*this); }

// A 0 on both sides of the 1 gives one rise whatever the register held before, and leaves it low
// for the next pulse.
HRESULT CTb6224Io::Pulse() { return Send(HwList().Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0)); }

HRESULT CTb6224Io::RewriteBurst() {
  // No burst has been set yet, so there is nothing to write again.
  if (m_burst_count == 0) return S_OK;
  return Send(LongBurstList(m_burst_count, long_exposure()));
}

HRESULT CTb6224Io::StartSensor() {
  // Frames are stopped before the flush when triggered, so nothing refills the memory behind it;
  // in free run the flush comes first, so it cannot drop new frames.
  const bool trigger = Trigger();
  // A long current exposure is left first; the real one comes back with the exposure below.
  if (trigger && PlbGetExpoTime() >= kLongExposure6224) (void)SetExpoTimeInternal(50);
  HRESULT hr = S_OK;
  if (trigger) {
    if (FAILED(hr = WriteRegister(this, kFrameOutput6224, 0))) return hr;
    if (FAILED(hr = DdrFlush())) return hr;
  } else {
    if (FAILED(hr = DdrFlush())) return hr;
    if (FAILED(hr = WriteRegister(this, kFrameOutput6224, 0xFFFF))) return hr;
  }
  if (FAILED(hr = WriteRegister(this, kEngine6224, trigger ? 1 : 0))) return hr;
  if (FAILED(hr = CIoUsb::SetTriggerSource(5))) return hr;
  (void)CallExpoProcBoth();
  // Written last, when output, engine, source and exposure are all in place.
  return WriteRegister(this, 0xEE00, 1);
}

void CTb6224Io::SetTriggerMode(uint8_t /*previous*/) {
  // The new mode is read from the member, which must be set before the call; the argument is
  // ignored.
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  (void)Pause(1);
  win::SleepMs(10);
  if (mode == 0) {
    // SetExpoTimeInternal changes the long state only while triggered, so on the way to free run
    // it has to be left by hand, followed by a short 50 us exposure and a pulse.
    if (long_exposure()) {
      m_long_exposure.store(false, std::memory_order_relaxed);
      (void)Send(LongExposureLeave6224());
      (void)SetExpoTimeInternal(50);
      (void)Pulse();
    }
    // The engine is switched off only if the flush and the release of frames both went through.
    if (SUCCEEDED(DdrFlush()) && SUCCEEDED(WriteRegister(this, kFrameOutput6224, 0xFFFF)))
      (void)WriteRegister(this, kEngine6224, 0);
    (void)WriteRegister(this, 0xEC29, 0);
    (void)WriteRegister(this, 0xEC50, 0);
    (void)CallExpoProcBoth();
  } else if (mode == 1 || (mode == 2 && m_row.trigger_entry_mode2)) {
    if (SUCCEEDED(WriteRegister(this, kFrameOutput6224, 0)) && SUCCEEDED(DdrFlush()))
      (void)WriteRegister(this, kEngine6224, 1);
    (void)CIoUsb::SetTriggerSource(5);
  }
  (void)DdrFlush();
  (void)Pause(0);
  win::SleepMs(10);
}

HRESULT CTb6224Io::SetBurstCount(uint16_t count) {
  // A burst of no frames has no meaning here; SoftwareTrigger handles its own 0 before it gets
  // this far.
  if (count == 0) return E_INVALIDARG;
  // The exposure arithmetic reads the count too: a count of 1 selects the single-frame timing the
  // next time the exposure is set.
  m_burst_count = count;
  return WriteLongBurst(this, count, long_exposure());
}

HRESULT CTb6224Io::SoftwareTrigger(uint16_t count) {
  HRESULT hr = S_OK;
  // 0xFFFF is not a count but a request to run without end, so the stored burst count stays as it
  // was.
  if (count == 0xFFFF) {
    if (FAILED(hr = DdrFlush())) return hr;
    if (FAILED(hr = WriteRegister(this, kFrameOutput6224, 0xFFFF))) return hr;
    return WriteRegister(this, kEngine6224, 0);
  }
  if (count == 0) {
    // Stopped and armed again.
    if (FAILED(hr = Pause(1))) return hr;
    win::SleepMs(10);
    if (FAILED(hr = DdrFlush())) return hr;
    // Passes through free run with the engine off before the output stops again. The second flush
    // then clears what arrived in between, and only after that is the engine armed.
    if (FAILED(hr = WriteRegister(this, kFrameOutput6224, 0xFFFF))) return hr;
    if (FAILED(hr = WriteRegister(this, kEngine6224, 0))) return hr;
    win::SleepMs(1);
    if (FAILED(hr = WriteRegister(this, kFrameOutput6224, 0))) return hr;
    if (FAILED(hr = DdrFlush())) return hr;
    if (FAILED(hr = WriteRegister(this, kEngine6224, 1))) return hr;
    win::SleepMs(1);
    if (FAILED(hr = DdrFlush())) return hr;
    if (FAILED(hr = Pause(0))) return hr;
    win::SleepMs(10);
    return S_OK;
  }
  if (FAILED(hr = SetBurstCount(count))) return hr;
  // With an external source only the count is set and the frames wait for the outside signal; the
  // pulse belongs to the software source or to mixed triggering.
  if (m_trigger_source == 5 || m_mixed_trigger.load(std::memory_order_relaxed) != 0) {
    if (FAILED(hr = Pulse())) return hr;
  }
  return S_OK;
}

}  // namespace ostrel::models::cooled_b
