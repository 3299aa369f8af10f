#include "models/common/sensor_2992.h"

#include <algorithm>
#include <array>

#include "models/common/cooled_model.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"

namespace ostrel::models::cooled_c {

namespace {

constexpr Size2992 kModes2992[] = {{2992, 3000}, {1488, 1500}, {992, 998}};
constexpr uint32_t kReadout2992[] = {3048, 1548, 1046};
constexpr double kLineToTicks2992 = 0.6944444444444444;  // 50 / 72: I/O ticks per line clock

HwList& SensorRow(HwList& l, uint16_t reg, uint32_t data) { return cooled_a::SensorByte(l, reg, data); }

// ---- Mode tables ----

// All six tables write the same 80 sensor registers in this order; only the data
// differs. The bytes that set the readouts apart are the tables' own (the readout mode
// 0x0001, 0x0025, 0x0512-0x0514, 0x0A2F/0x0A36) and the last four rows end every table
// alike. The remaining bytes are sensor trim not known here: placeholder 0x00 in every
// table, as the binned tables equal the 8-bit full one outside their own bytes. Replace
// them with the sensor maker's settings when a real camera is at hand; the simulator
// takes any value.
constexpr uint16_t kModeRegs2992[kModeTableRows2992] = {
    0x0001, 0x0025, 0x0052, 0x0053, 0x0058, 0x0059, 0x005A, 0x005B, 0x0060, 0x0061, 0x00AB, 0x00CC, 0x00D1, 0x00D5,
    0x00D7, 0x0111, 0x0112, 0x02F0, 0x02F4, 0x02F6, 0x040E, 0x041F, 0x048F, 0x049A, 0x04C3, 0x04C7, 0x0509, 0x050F,
    0x0512, 0x0513, 0x0514, 0x051F, 0x0553, 0x055C, 0x055D, 0x0562, 0x0563, 0x056B, 0x056C, 0x056E, 0x056F, 0x0575,
    0x0581, 0x0583, 0x0596, 0x0597, 0x0598, 0x0599, 0x059A, 0x0603, 0x062A, 0x0630, 0x0635, 0x0636, 0x0637, 0x0638,
    0x063A, 0x063B, 0x063C, 0x063D, 0x063F, 0x0640, 0x0641, 0x0642, 0x0646, 0x064A, 0x066D, 0x066E, 0x0673, 0x0674,
    0x0676, 0x0677, 0x0679, 0x068A, 0x0A2F, 0x0A36, 0x00D4, 0x0501, 0x0502, 0x0503};

// The bytes of each table that set it apart, in Table2992 order.
struct ModeBytes2992 {
  uint8_t mode, r0025, r0512, r0a2f;
};
constexpr ModeBytes2992 kModeBytes2992[] = {{0x40, 0x02, 0x70, 0x73}, {0x41, 0x02, 0x70, 0x73},
                                            {0x80, 0x02, 0xB8, 0xAF}, {0x81, 0x02, 0xC0, 0xAF},
                                            {0x84, 0x04, 0x9B, 0xAF}, {0x88, 0x04, 0x80, 0xC8}};

constexpr HwTriple WindowTriple(uint16_t reg, uint8_t data) {
  return {kTargetFpga, uint16_t(0x1000 + (reg >> 8)), uint16_t((reg & 0xFF) << 8 | data)};
}

constexpr uint8_t ModeByte2992(Table2992 t, uint16_t reg) {
  const ModeBytes2992& b = kModeBytes2992[size_t(t)];
  switch (reg) {
    case 0x0001: return b.mode;
    case 0x0025: return b.r0025;
    case 0x0512:
    case 0x0513:
    case 0x0514: return b.r0512;
    case 0x0A2F:
    case 0x0A36: return b.r0a2f;
    case 0x0501: return 0x08;
    case 0x0502: return 0x05;
    default: return 0x00;  // 0x00D4, 0x0503 and the placeholder trim
  }
}

constexpr std::array<HwTriple, kModeTableRows2992> BuildTable2992(Table2992 t) {
  std::array<HwTriple, kModeTableRows2992> rows{};
  for (size_t i = 0; i < kModeTableRows2992; ++i) rows[i] = WindowTriple(kModeRegs2992[i], ModeByte2992(t, kModeRegs2992[i]));
  return rows;
}

constexpr std::array<std::array<HwTriple, kModeTableRows2992>, 6> kTables2992{
    BuildTable2992(Table2992::kDeep), BuildTable2992(Table2992::kDeepLowNoise), BuildTable2992(Table2992::k8),
    BuildTable2992(Table2992::k8LowNoise), BuildTable2992(Table2992::kBin2), BuildTable2992(Table2992::kBin3)};
static_assert(kTables2992[4][0].value == 0x0184 && kTables2992[5][0].value == 0x0188);
static_assert(kModeRegs2992[28] == 0x0512 && kModeRegs2992[74] == 0x0A2F && kModeRegs2992[76] == 0x00D4);

HwList& Split32_2992(HwList& l, uint16_t high_reg, uint16_t low_reg, uint32_t value) {
  return l.Fpga(high_reg, value >> 16).Fpga(low_reg, value & 0xFFFF);
}
HwList& Split48(HwList& l, uint16_t top_reg, uint16_t high_reg, uint16_t low_reg, uint64_t value) {
  return l.Fpga(top_reg, uint32_t(value >> 32) & 0xFFFF)
      .Fpga(high_reg, uint32_t(value >> 16) & 0xFFFF)
      .Fpga(low_reg, uint32_t(value) & 0xFFFF);
}

}  // namespace

Size2992 FullFrame2992(uint8_t index) { return kModes2992[std::min<uint8_t>(index, 2)]; }

uint32_t ReadoutLines2992(uint8_t index) { return kReadout2992[std::min<uint8_t>(index, 2)]; }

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
  if (!usb3) return kUsb2[s][2 * m + (deep ? 0 : 1)];
  if (m == 0) return kUsb3[s][(deep ? 0 : 2) + (low_noise ? 0 : 1)];
  if (m == 1) return kUsb3[s][4];
  if (!deep && s == 2 && !io_board) return 370;
  return kUsb3[s][deep ? 5 : 6];
}

Lines2992 LinesOf2992(uint32_t time_us, const Lines2992Inputs& in) {
  Lines2992 x;
  const uint64_t l = in.line_length;
  // A line length of 0 (before the first speed) counts one line, as a quotient of 0 does.
  const uint64_t q = l == 0 ? 0 : (uint64_t(time_us) * 72 + l / 2) / l;
  x.lines = q == 0 || q > UINT32_MAX ? 1 : uint32_t(q);
  uint32_t v = in.window_height + 48;
  const uint32_t g = x.lines;
  if (uint64_t(g) + 3 >= v) {
    x.long_frame = true;
    v = g >= 0xFFFFFFF9u ? 0xFFFFFFFCu : g + 3;
    x.shutter = 3;
  } else {
    x.margin = v - g;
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
  if (in.version < kShutterFpga2992) {
    SensorRow(s, 0x0016, n.shutter & 0xFF);
    SensorRow(s, 0x0017, (n.shutter >> 8) & 0x7F);
    shutter_ticks = l * (n.shutter * kLineToTicks2992);
  } else if (in.trigger && in.burst == 1) {
    Split32_2992(s, 0x1F0A, 0x1F0B, n.lines);
    SensorRow(s, 0x0016, 0x03);
    SensorRow(s, 0x0017, 0x00);
    shutter_ticks = l * 2.083333333333333;  // three lines
  } else {
    Split32_2992(s, 0x1F0A, 0x1F0B, n.frame);
    SensorRow(s, 0x0016, n.shutter & 0xFF);
    SensorRow(s, 0x0017, (n.shutter >> 8) & 0x7F);
    shutter_ticks = l * (n.margin * kLineToTicks2992);
  }
  // The shutter's registers are 32 bits wide: a longer count saturates, never wraps.
  x.shutter_ticks = uint32_t(SplitTicks(TicksOf(shutter_ticks, 1.0), TickWidth::k32).value);
  x.readout = SplitTicks(TicksOf(double(ReadoutLines2992(in.lines.index) + 80) * (l * kLineToTicks2992), 1.0),
                         TickWidth::k48)
                  .value;
  // With no line length there are no lines of 30 ms to take off.
  x.short_frame = n.frame - (in.lines.line_length == 0 ? 0u : 2160000u / in.lines.line_length);
  HwList& m = x.main;
  Split32_2992(m, 0x0500, 0x0600, n.frame);
  Split32_2992(m, 0x1F06, 0x1F07, x.short_frame);
  Split48(m, 0xEC05, 0xEC06, 0xEC10, x.ticks);
  Split32_2992(m, 0xEC30, 0xEC31, x.shutter_ticks);
  Split48(m, 0xEC24, 0xEC0C, 0xEC25, x.readout);
  Split32_2992(m, 0xEC62, 0xEC63, n.lines + 1);
  m.Fpga(0xEC66, in.lines.window_height + 48);
  return x;
}

HwList LongExposureEnter2992() {
  HwList l;
  SensorRow(l, 0x0002, 0x11);
  return l.Fpga(0xEC69, 1).Fpga(0x1F03, 1);
}

HwList LongExposureLeave2992() {
  HwList l;
  l.Fpga(0x1F03, 0);
  SensorRow(l, 0x0002, 0x10);
  l.Fpga(0xEC69, 0);
  return SensorRow(l, 0x019E, 0x01);
}

HwList GainList2992(uint32_t gain_percent) {
  const uint16_t code = GainCodeOf(kInverse12BitGain, gain_percent);
  HwList l;
  SensorRow(l, 0x0030, code & 0xFF);
  return SensorRow(l, 0x0031, (code >> 8) & 0x0F);
}

HwList BlackLevelList2992(uint16_t level, bool deep) {
  const uint16_t v = deep ? level : uint16_t(level * 64 + 32);
  HwList l;
  SensorRow(l, 0x0040, v & 0xFF);
  SensorRow(l, 0x0041, (v >> 8) & 0x3F);
  SensorRow(l, 0x0042, v & 0xFF);
  return SensorRow(l, 0x0043, (v >> 8) & 0x3F);
}

RoiRect AlignRoi2992(const RoiRect& rect, uint8_t index) {
  const Size2992 full = FullFrame2992(index);
  const RoiGrid grid{.column_step = 16, .row_step = 12, .min_width = 96, .min_height = 24};
  return AlignRegion(rect, grid, int32_t(full.width), int32_t(full.height));
}

HwList SequencerExposureList2992(uint16_t step, uint32_t time_us, const Lines2992Inputs& in) {
  const Lines2992 n = LinesOf2992(time_us, in);
  const uint8_t m = std::min<uint8_t>(in.index, 2);
  const uint32_t q = n.long_frame ? (m == 2 ? 3u : 1u) : n.shutter;
  const uint64_t ticks = SplitTicks(TicksOf(time_us, kIoClock2992), TickWidth::k48).value;
  const uint32_t clocks = in.line_length * q;  // the camera's 32-bit product
  HwList l;
  l.Fpga(0xEC52, step);
  Split48(l, 0xEC44, 0xEC45, 0xEC46, ticks);
  l.Fpga(0xEC48, q & 0xFFFF);
  Split32_2992(l, 0xEC49, 0xEC4A, n.frame);
  return Split32_2992(l, 0xEC40, 0xEC41, clocks);
}

HwList SequencerGainList2992(uint16_t step, uint32_t gain_percent) {
  return HwList().Fpga(0xEC52, step).Fpga(0xEC43, GainCodeOf(kSequencerInverse12BitGain, gain_percent));
}

HRESULT UploadLut2992(RegisterPort& port, std::span<const uint16_t> table, uint8_t bits) {
  constexpr size_t kBlock = 1024;
  if (bits > 16) return E_INVALIDARG;
  const size_t blocks = std::max<size_t>(1, ((size_t(1) << bits) + kBlock - 1) / kBlock);
  if (table.size() < blocks * kBlock) return E_INVALIDARG;
  for (size_t b = 0; b < blocks; ++b) {
    const HRESULT hr = port.VendorOut(0xD9, 0, uint16_t(0x2200 + b), table.data() + b * kBlock,
                                      uint32_t(kBlock * sizeof(uint16_t)));
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT UploadGamma2992(RegisterPort& port, const uint16_t* curve, uint8_t bits) {
  if (curve == nullptr) return E_POINTER;
  if (bits > 16) return E_INVALIDARG;
  const size_t entries = std::max<size_t>(1024, size_t(1) << bits);
  return UploadLut2992(port, std::span<const uint16_t>(curve, entries), bits);
}

HwList StartupList2992Io(bool deep) {
  HwList l;
  l.Fpga(0x1F03, 0).Fpga(0xEC69, 0);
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
  const uint32_t top = (m + 1) * y + 15;
  const uint32_t rows = h + (m == 2 ? 25 : 11);
  SensorRow(l, 0x0006, top & 0xFF);
  SensorRow(l, 0x0007, (top >> 8) & 0x3F);
  SensorRow(l, 0x0008, rows & 0xFF);
  SensorRow(l, 0x0009, (rows >> 8) & 0x3F);
  if (m != 0) SensorRow(l, 0x0187, 0x00);
  const uint32_t bias = m == 0 ? row.full_column_bias : 4;
  const uint32_t column = m == 2 && row.bin3_plain_x_from_0501 && version >= 0x0501 ? x / 4 : (x + bias) / 4;
  const uint16_t constant = m == 0 ? (low_noise ? row.full_low_noise : row.full) : m == 1 ? row.bin2 : row.bin3;
  return l.Fpga(0x0800, w / 4).Fpga(0x0900, h).Fpga(0x0A00, column).Fpga(0x0B00, constant);
}

}  // namespace ostrel::models::cooled_c
