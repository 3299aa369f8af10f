/*
 * Turns the settings of a 2992 x 3000 sensor with three readout modes into register lists and
 * timing numbers; nothing here talks to a camera or keeps state. The mode index, depth and
 * low-noise flag choose a mode table and a line length. The line length then feeds LinesOf2992,
 * whose line count, frame and shutter ExposureOf2992Io converts into I/O clock ticks and register
 * rows. Sensor registers are reached through ports from 0x1000 on, the register's high byte
 * selecting the port, while other addresses belong to the camera. Row order within a list is the
 * order of writing.
 */
#include "models/cooled_c/sensor_2992.h"

#include <algorithm>
#include <array>

#include "models/cooled_a/cooled_model.h"
#include "models/frame/frame_math.h"
#include "models/frame/roi_align.h"

namespace ostrel::models::cooled_c {

namespace {

// Indexed by readout mode: full, 2 x 2 and 3 x 3 binning. Every lookup limits the index to 2.
constexpr Size2992 kModes2992[] = {{2992, 3000}, {1488, 1500}, {992, 998}};
// Each mode's full height plus 48 lines, for example 3000 + 48 = 3048.
constexpr uint32_t kReadout2992[] = {3048, 1548, 1046};
constexpr double kLineToTicks2992 = 0.6944444444444444;  // 50 / 72: I/O ticks per line clock

HwList& SensorRow(HwList& l, uint16_t reg, uint32_t data) { return cooled_a::SensorByte(l, reg, data); }

// ---- Mode tables ----

// Each table leads with the sensor's readout mode (register 0x01), the cameras' own row.
// The other 79 rows are sensor trim settings not known here: placeholder values on the
// pages the tables address (0x00, 0x01, 0x02, 0x04, 0x05, 0x06, 0x0A), at addresses no
// operation of the drivers writes (page 0x00 from 0xB0 on, page 0x01 from 0xA0 on).
// Replace them with the sensor maker's settings when a real camera is at hand; the
// simulator takes any value.
struct PagePlan2992 {
  uint8_t page, first, rows;
};
// The rows add up to 79, which with the readout mode row fill a table. Change the counts together
// with kModeTableRows2992: too many rows stop the constant evaluation.
constexpr PagePlan2992 kPages2992[] = {{0x00, 0xB0, 12}, {0x01, 0xA0, 12}, {0x02, 0x10, 12}, {0x04, 0x10, 11},
                                       {0x05, 0x10, 11}, {0x06, 0x10, 11}, {0x0A, 0x10, 10}};
// Indexed by the value of Table2992, so the order has to follow the enumerators.
constexpr uint8_t kReadoutMode2992[] = {0x40, 0x41, 0x80, 0x81, 0x84, 0x88};

// Register 0x0001 with data 0x84 becomes port 0x1000 with value 0x0184: the register's high byte
// moves the port, its low byte moves into the value.
constexpr HwTriple WindowTriple(uint16_t reg, uint8_t data) {
  return {kTargetFpga, uint16_t(0x1000 + (reg >> 8)), uint16_t((reg & 0xFF) << 8 | data)};
}

constexpr std::array<HwTriple, kModeTableRows2992> BuildTable2992(Table2992 t) {
  std::array<HwTriple, kModeTableRows2992> rows{};
  size_t i = 0;
  rows[i++] = WindowTriple(0x0001, kReadoutMode2992[size_t(t)]);
  for (const PagePlan2992& p : kPages2992) {
    for (uint32_t k = 0; k < p.rows; ++k) {
      // Addresses step by 4 and must stay within the page's byte; the highest here is 0xB0 + 44 =
      // 0xDC.
      const uint16_t reg = uint16_t(p.page << 8 | (p.first + 4 * k));
      rows[i++] = WindowTriple(reg, uint8_t((p.page * 16 + k * 7 + uint32_t(t) * 5) & 0xFF));
    }
  }
  return rows;
}

// ModeTable2992 indexes this by enumerator value, so the tables stand in that order; the
// assertions below pin the two binning entries and the page of the last row.
constexpr std::array<std::array<HwTriple, kModeTableRows2992>, 6> kTables2992{
    BuildTable2992(Table2992::kDeep), BuildTable2992(Table2992::kDeepLowNoise), BuildTable2992(Table2992::k8),
    BuildTable2992(Table2992::k8LowNoise), BuildTable2992(Table2992::kBin2), BuildTable2992(Table2992::kBin3)};
static_assert(kTables2992[4][0].value == 0x0184 && kTables2992[5][0].value == 0x0188);
static_assert(kTables2992[0][kModeTableRows2992 - 1].reg == 0x100A);

HwList& Split32(HwList& l, uint16_t high_reg, uint16_t low_reg, uint32_t value) {
  return l.Fpga(high_reg, value >> 16).Fpga(low_reg, value & 0xFFFF);
}
// Bits above 48 are dropped, so callers first limit the value with SplitTicks.
HwList& Split48(HwList& l, uint16_t top_reg, uint16_t high_reg, uint16_t low_reg, uint64_t value) {
  return l.Fpga(top_reg, uint32_t(value >> 32) & 0xFFFF)
      .Fpga(high_reg, uint32_t(value >> 16) & 0xFFFF)
      .Fpga(low_reg, uint32_t(value) & 0xFFFF);
}

}  // namespace

Size2992 FullFrame2992(uint8_t index) { return kModes2992[std::min<uint8_t>(index, 2)]; }

uint32_t ReadoutLines2992(uint8_t index) { return kReadout2992[std::min<uint8_t>(index, 2)]; }

// The binning modes are decided first: they have one table each, whatever the depth and the noise
// setting.
Table2992 ModeTableOf2992(uint8_t index, bool deep, bool low_noise) {
  if (index == 1) return Table2992::kBin2;
  if (index >= 2) return Table2992::kBin3;
  if (deep) return low_noise ? Table2992::kDeepLowNoise : Table2992::kDeep;
  return low_noise ? Table2992::k8LowNoise : Table2992::k8;
}

std::span<const HwTriple> ModeTable2992(Table2992 table) { return kTables2992[size_t(table)]; }

HwList ModeListNoIo2992(Table2992 table) {
  const std::span<const HwTriple> rows = ModeTable2992(table);
  const bool extra = table != Table2992::kDeep && table != Table2992::kDeepLowNoise;
  HwList l;
  for (size_t i = 0; i < rows.size(); ++i) {
    // Tables other than the two deep ones get one more row, clearing register 0x00A4, which
    // StartupList2992Io sets to 1. Its place is counted from the end of the table, before the
    // fourth row from last.
    if (extra && i == rows.size() - 4) SensorRow(l, 0x00A4, 0x00);
    l.Add(rows[i]);
  }
  return l;
}

uint32_t LineLength2992(uint16_t speed, uint8_t index, bool deep, bool low_noise, bool usb3, bool io_board) {
  // USB 3: index 0 deep low-noise, deep, 8-bit low-noise, 8-bit; index 1; index 2 deep, 8-bit.
  constexpr uint16_t kUsb3[3][7] = {{3560, 2360, 1720, 1180, 1500, 800, 740},
                                    {2384, 1580, 1152, 790, 1004, 536, 496},
                                    {1780, 1180, 860, 590, 750, 400, 376}};
  // USB 2, no low-noise column: index 0, 1, 2, each deep and 8-bit.
  constexpr uint16_t kUsb2[3][6] = {{28320, 14160, 14160, 7080, 8880, 4440},
                                    {18960, 9480, 9480, 4740, 5944, 2972},
                                    {14160, 7080, 7080, 3540, 4440, 2220}};
  const uint16_t s = std::min<uint16_t>(speed, 2);
  const uint8_t m = std::min<uint8_t>(index, 2);
  // Two columns per mode, deep first: mode 1 in 8 bits is column 3, so 3540 at speed 2. Low noise
  // has no effect on USB 2.
  if (!usb3) return kUsb2[s][2 * m + (deep ? 0 : 1)];
  // Deep takes columns 0 and 1, 8-bit 2 and 3, low noise first in each pair; 8-bit without low
  // noise at speed 0 gives 1180.
  if (m == 0) return kUsb3[s][(deep ? 0 : 2) + (low_noise ? 0 : 1)];
  if (m == 1) return kUsb3[s][4];
  // The single entry that depends on the I/O board: 370 without it, 376 from the table with it.
  if (!deep && s == 2 && !io_board) return 370;
  return kUsb3[s][deep ? 5 : 6];
}

// At 72 clocks per microsecond, 10000 us with a line of 1180 is (720000 + 590) / 1180 = 610 lines.
// A full frame has 3048, so the margin is 2438 and the shutter, halved in mode 0 without low
// noise, 1219.
Lines2992 LinesOf2992(uint32_t time_us, const Lines2992Inputs& in) {
  Lines2992 x;
  const uint64_t l = in.line_length;
  // A line length of 0 (before the first speed) counts one line, as a quotient of 0 does.
  const uint64_t q = l == 0 ? 0 : (uint64_t(time_us) * 72 + l / 2) / l;
  x.lines = q == 0 || q > UINT32_MAX ? 1 : uint32_t(q);
  uint32_t v = in.window_height + 48;
  const uint32_t g = x.lines;
  // Added in 64 bits, since lines + 3 could wrap in 32 and make a very long exposure look short.
  if (uint64_t(g) + 3 >= v) {
    x.long_frame = true;
    // The frame grows to three lines beyond the exposure and stops at 0xFFFFFFFC, the sum for
    // 0xFFFFFFF9 lines.
    v = g >= 0xFFFFFFF9u ? 0xFFFFFFFCu : g + 3;
    x.shutter = 3;
  } else {
    x.margin = v - g;
    // Mode 1 and low-noise mode 0 count the shutter in whole lines; the others count it in pairs,
    // hence the half.
    const bool whole = in.index == 1 || (in.index == 0 && in.low_noise);
    x.shutter = whole ? x.margin : x.margin / 2;
  }
  x.frame = v;
  return x;
}

Exposure2992Io ExposureOf2992Io(uint32_t time_us, const Exposure2992IoInputs& in) {
  Exposure2992Io x;
  x.lines = LinesOf2992(time_us, in.lines);
  const Lines2992& n = x.lines;
  const double l = in.lines.line_length;
  x.ticks = SplitTicks(TicksOf(time_us, kIoClock2992), TickWidth::k48).value;
  HwList& s = x.shutter_list;
  double shutter_ticks = 0;
  // Firmware below kShutterFpga2992 gets the shutter through the sensor alone; later ones also
  // need a line count in 0x1F0A and 0x1F0B.
  if (in.version < kShutterFpga2992) {
    SensorRow(s, 0x0016, n.shutter & 0xFF);
    SensorRow(s, 0x0017, (n.shutter >> 8) & 0x7F);
    shutter_ticks = l * (n.shutter * kLineToTicks2992);
  } else if (in.trigger && in.burst == 1) {
    // A single triggered frame hands over the exposure's own lines with a fixed shutter of 3,
    // where the branch below hands over the frame length.
    Split32(s, 0x1F0A, 0x1F0B, n.lines);
    SensorRow(s, 0x0016, 0x03);
    SensorRow(s, 0x0017, 0x00);
    // Three lines at 50 / 72 ticks per clock: 3 x 0.6944 = 2.0833.
    shutter_ticks = l * 2.083333333333333;  // three lines
  } else {
    Split32(s, 0x1F0A, 0x1F0B, n.frame);
    SensorRow(s, 0x0016, n.shutter & 0xFF);
    SensorRow(s, 0x0017, (n.shutter >> 8) & 0x7F);
    shutter_ticks = l * (n.margin * kLineToTicks2992);
  }
  // The shutter's registers are 32 bits wide: a longer count saturates, never wraps.
  x.shutter_ticks = uint32_t(SplitTicks(TicksOf(shutter_ticks, 1.0), TickWidth::k32).value);
  // Based on the mode's full line count, not the region's height: (3048 + 80) x 1180 x 50 / 72 is
  // about 2,563,222 ticks.
  x.readout = SplitTicks(TicksOf(double(ReadoutLines2992(in.lines.index) + 80) * (l * kLineToTicks2992), 1.0),
                         TickWidth::k48)
                  .value;
  // With no line length there are no lines of 30 ms to take off.
  x.short_frame = n.frame - (in.lines.line_length == 0 ? 0u : 2160000u / in.lines.line_length);
  HwList& m = x.main;
  Split32(m, 0x0500, 0x0600, n.frame);
  Split32(m, 0x1F06, 0x1F07, x.short_frame);
  Split48(m, 0xEC05, 0xEC06, 0xEC10, x.ticks);
  Split32(m, 0xEC30, 0xEC31, x.shutter_ticks);
  Split48(m, 0xEC24, 0xEC0C, 0xEC25, x.readout);
  Split32(m, 0xEC62, 0xEC63, n.lines + 1);
  m.Fpga(0xEC66, in.lines.window_height + 48);
  return x;
}

// LongExposureLeave2992 undoes these three writes, so the two lists must be changed together.
HwList LongExposureEnter2992() {
  HwList l;
  SensorRow(l, 0x0002, 0x11);
  return l.Fpga(0xEC69, 1).Fpga(0x1F03, 1);
}

HwList LongExposureLeave2992() {
  HwList l;
  // 0x1F03 is released first, before the sensor register goes back to 0x10. The values left here
  // are the ones StartupList2992Io sets.
  l.Fpga(0x1F03, 0);
  SensorRow(l, 0x0002, 0x10);
  l.Fpga(0xEC69, 0);
  return SensorRow(l, 0x019E, 0x01);
}

// The code rises as the inverse of the gain falls: 100 percent gives 4095 - 4095 = 0, and 300
// percent gives 4095 - 1365 = 2730.
uint16_t GainCode2992(uint32_t gain_percent) { return uint16_t(4095 - GainQuotient(409500, gain_percent)); }

HwList GainList2992(uint32_t gain_percent) {
  const uint16_t code = GainCode2992(gain_percent);
  HwList l;
  SensorRow(l, 0x0030, code & 0xFF);
  // The code has 12 bits; 2730 is 0x0AAA, sent as 0xAA and then 0x0A.
  return SensorRow(l, 0x0031, (code >> 8) & 0x0F);
}

HwList BlackLevelList2992(uint16_t level, bool deep) {
  // 8-bit levels are scaled to the sensor's 14 bits: 10 becomes 672, or 0x02A0. Levels above 255
  // would lose their top bits in the 0x3F mask.
  const uint16_t v = deep ? level : uint16_t(level * 64 + 32);
  HwList l;
  SensorRow(l, 0x0040, v & 0xFF);
  SensorRow(l, 0x0041, (v >> 8) & 0x3F);
  SensorRow(l, 0x0042, v & 0xFF);
  return SensorRow(l, 0x0043, (v >> 8) & 0x3F);
}

// The rectangle is in the pixels of the chosen mode, so the same grid and minimum of 96 x 24 apply
// to a smaller frame when binning.
RoiRect AlignRoi2992(const RoiRect& rect, uint8_t index) {
  const Size2992 full = FullFrame2992(index);
  const RoiGrid grid{.column_step = 16, .row_step = 12, .min_width = 96, .min_height = 24};
  return AlignRegion(rect, grid, int32_t(full.width), int32_t(full.height));
}

HwList StartupList2992Io(bool deep) {
  HwList l;
  l.Fpga(0x1F03, 0).Fpga(0xEC69, 0);
  // Zeroes both black level register pairs, the ones BlackLevelList2992 fills later.
  for (const uint16_t reg : {uint16_t(0x0040), uint16_t(0x0041), uint16_t(0x0042), uint16_t(0x0043)})
    SensorRow(l, reg, 0x00);
  SensorRow(l, 0x019E, 0x01);
  SensorRow(l, 0x0000, 0x04);
  SensorRow(l, 0x0002, 0x10);
  SensorRow(l, 0x0005, 0x01);
  SensorRow(l, 0x00AE, 0x01);
  SensorRow(l, 0x0113, 0x00);
  SensorRow(l, 0x004E, 0x00);
  SensorRow(l, 0x00A4, 0x01);
  return l.Fpga(0x0200, deep ? 1 : 0);
}

HwList WindowList2992Io(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t index, bool low_noise,
                        uint16_t version, const Window2992Io& row) {
  w &= 0xFFFF;
  h &= 0xFFFF;
  x &= 0xFFFF;
  y &= 0xFFFF;
  const uint8_t m = std::min<uint8_t>(index, 2);
  HwList l;
  SensorRow(l, 0x0005, 0x01);
  if (m != 0) SensorRow(l, 0x00A5, 0x00);
  // y counts binned rows, so it is scaled back to sensor rows: y = 100 in mode 2 gives 3 x 100 +
  // 15 = 315, sent as 0x3B and 0x01.
  const uint32_t top = (m + 1) * y + 15;
  const uint32_t rows = h + (m == 2 ? 25 : 11);
  SensorRow(l, 0x0006, top & 0xFF);
  SensorRow(l, 0x0007, (top >> 8) & 0x3F);
  SensorRow(l, 0x0008, rows & 0xFF);
  SensorRow(l, 0x0009, (rows >> 8) & 0x3F);
  if (m != 0) SensorRow(l, 0x0187, 0x00);
  const uint32_t bias = m == 0 ? row.full_column_bias : 4;
  // Columns go in units of four pixels: x = 96 with a bias of 4 gives 25, without it 24. Mode 2
  // drops the bias only if the row asks for it and the firmware is 0x0501 or later.
  const uint32_t column = m == 2 && row.bin3_plain_x_from_0501 && version >= 0x0501 ? x / 4 : (x + bias) / 4;
  // Low noise changes the constant in mode 0 alone; the binning modes have one each.
  const uint16_t constant = m == 0 ? (low_noise ? row.full_low_noise : row.full) : m == 1 ? row.bin2 : row.bin3;
  return l.Fpga(0x0800, w / 4).Fpga(0x0900, h).Fpga(0x0A00, column).Fpga(0x0B00, constant);
}

}  // namespace ostrel::models::cooled_c
