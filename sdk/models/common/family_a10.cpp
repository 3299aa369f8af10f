#include "models/common/family_a10.h"

#include <algorithm>
#include <array>

#include "base/sensor/sensor_service.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/frame/cooling.h"
#include "models/frame/roi_align.h"
#include "models/frame/step_list.h"
#include "models/common/cooler.h"
#include "models/common/cm2811_driver.h"

namespace ostrel::models::cooled_a {

namespace {

// ---- Sensor tables ---------------------------------------------------------------------

// The registers of the configuration tables in the camera's order, by sensor page: 26 in
// page 0x00, two in 0x01, one in 0x02, eight in 0x04, 42 in 0x05, 31 in 0x06, one in 0x07,
// 14 in 0x0A. The rows the camera is known by (`DataOfA10` below) carry its values; the
// others are placeholder trims of registers the driver never writes otherwise (not the
// shutter, gain, black level, window, full well or start-up registers), to be replaced
// with the sensor maker's settings when a camera is at hand. The simulator takes any
// value.
constexpr uint16_t kPage00_A10[] = {0x0001, 0x0002, 0x000E, 0x0027, 0x0028, 0x002A, 0x0054, 0x0060, 0x0061,
                                0x0062, 0x0063, 0x0069, 0x006C, 0x006D, 0x0080, 0x0081, 0x0082, 0x0083,
                                0x0084, 0x0085, 0x0086, 0x0087, 0x0090, 0x0091, 0x0092, 0x00E2};
constexpr uint16_t kPages01To04_A10[] = {0x0150, 0x0151, 0x02D3, 0x0410, 0x0411, 0x0412,
                                     0x0413, 0x0414, 0x0415, 0x0416, 0x0417};
constexpr uint16_t kPage06Named[] = {0x066D, 0x0670, 0x0673, 0x0676, 0x0677, 0x068A};
constexpr uint16_t kPage0A_A10[] = {0x0A20, 0x0A2F, 0x0A30, 0x0A31, 0x0A32, 0x0A36, 0x0A37,
                                0x0A75, 0x0A76, 0x0A77, 0x0A78, 0x0A79, 0x0A7A, 0x0A7B};
// Page 0x05: 0x0512-0x0514, the AD group 0x0520-0x053E, 0x0574-0x0577, 0x0582-0x0585.
// Page 0x06: 0x0640-0x0658, then the named rows. Page 0x07: 0x0740.
constexpr std::array<uint16_t, kA10TableRows> TableRegistersA10() {
  std::array<uint16_t, kA10TableRows> r{};
  size_t i = 0;
  for (const uint16_t a : kPage00_A10) r[i++] = a;
  for (const uint16_t a : kPages01To04_A10) r[i++] = a;
  for (uint16_t a = 0x0512; a <= 0x0514; ++a) r[i++] = a;
  for (uint16_t a = 0x0520; a <= 0x053E; ++a) r[i++] = a;
  for (uint16_t a = 0x0574; a <= 0x0577; ++a) r[i++] = a;
  for (uint16_t a = 0x0582; a <= 0x0585; ++a) r[i++] = a;
  for (uint16_t a = 0x0640; a <= 0x0658; ++a) r[i++] = a;
  for (const uint16_t a : kPage06Named) r[i++] = a;
  r[i++] = 0x0740;
  for (const uint16_t a : kPage0A_A10) r[i++] = a;
  return r;
}
constexpr auto kTableRegistersA10 = TableRegistersA10();
static_assert(kTableRegistersA10[kA10TableRows - 1] == 0x0A7B && kTableRegistersA10[6] == 0x0054);

struct A10TableFacts {
  uint8_t mode_byte;    // sensor 0x0001
  uint8_t binning;      // sensor 0x002A
  bool deep;            // the deep AD and timing rows
  bool deep_ramp;       // the 0x0A2F group at 0x8F / 0x01
  bool low_noise;       // sensor 0x02D3 = 1
  uint8_t low_noise_ad; // sensor 0x0677
};
// By A10Table.
constexpr A10TableFacts kTableFactsA10[] = {
    {0x00, 0x0A, true, true, false, 0x11},  {0x00, 0x0A, false, false, false, 0x11},
    {0x01, 0x0A, true, false, true, 0x33},  {0x01, 0x0A, false, false, true, 0x11},
    {0x05, 0x04, false, false, false, 0x11}, {0x07, 0x04, false, false, false, 0x11},
};

// A placeholder trim: a value of the register's own; the deep AD group moves it.
constexpr uint8_t TrimA10(uint16_t reg) {
  return uint8_t((reg * 53 + 0x29) & 0xFF);
}
// The AD-group placeholders that the deep tables change (with the named rows, 48 rows).
constexpr bool DeepTrim(uint16_t reg) {
  return reg >= 0x0520 && reg <= 0x0534;
}

constexpr uint8_t DataOfA10(const A10TableFacts& f, uint16_t reg) {
  switch (reg) {
    case 0x0001: return f.mode_byte;
    case 0x0002: return f.deep ? 0x80 : 0x54;
    case 0x000E: return 0x18;
    case 0x0027: return 0x06;
    case 0x0028: return 0x00;
    case 0x002A: return f.binning;
    case 0x0054: return 0xBD;
    case 0x0069: return f.deep ? 0x30 : 0x00;
    case 0x006C: return f.deep ? 0xE6 : 0x22;
    case 0x006D: return f.deep ? 0x00 : 0x01;
    case 0x00E2:
    case 0x068A: return f.deep ? 0x22 : 0x88;
    case 0x02D3: return f.low_noise ? 0x01 : 0x00;
    case 0x0512:
    case 0x0513:
    case 0x0514: return f.deep ? 0x70 : 0xBF;
    case 0x0574:
    case 0x0575:
    case 0x0576:
    case 0x0577: return f.deep ? 0x02 : 0x0F;
    case 0x0582:
    case 0x0583:
    case 0x0584:
    case 0x0585: return f.deep ? 0x16 : 0x24;
    case 0x066D:
    case 0x0670:
    case 0x0673:
    case 0x0676: return f.deep ? 0x11 : 0x00;
    case 0x0677: return f.low_noise_ad;
    case 0x0A2F:
    case 0x0A31:
    case 0x0A36: return f.deep_ramp ? 0x8F : 0x95;
    case 0x0A30:
    case 0x0A32:
    case 0x0A37: return f.deep_ramp ? 0x01 : 0x00;
    case 0x0A75:
    case 0x0A76:
    case 0x0A77:
    case 0x0A78:
    case 0x0A79:
    case 0x0A7A:
    case 0x0A7B: return 0x00;
    default: return f.deep && DeepTrim(reg) ? uint8_t(TrimA10(reg) ^ 0x40) : TrimA10(reg);
  }
}

using A10TableData = std::array<std::array<uint8_t, kA10TableRows>, std::size(kTableFactsA10)>;
constexpr A10TableData BuildTablesA10() {
  A10TableData t{};
  for (size_t k = 0; k < std::size(kTableFactsA10); ++k)
    for (size_t i = 0; i < kA10TableRows; ++i) t[k][i] = DataOfA10(kTableFactsA10[k], kTableRegistersA10[i]);
  return t;
}
constexpr A10TableData kTablesA10 = BuildTablesA10();

// ---- Start-up ---------------------------------------------------------------------------

// A sensor row as a host pair (first board) or an FPGA triple (fourth revision). Sensor
// 0x0000 is a register like any other here, so not sensor_rows.h's rows, whose register 0
// is a wait.
constexpr ListTriple SA10(uint16_t reg, uint8_t data) {
  return step::Pair(uint16_t(0x1000 + (reg >> 8)), uint16_t((reg & 0xFF) << 8 | data));
}
constexpr ListTriple B(uint16_t reg, uint8_t data) {
  return {kTargetFpga, uint16_t(0x1000 + (reg >> 8)), uint16_t((reg & 0xFF) << 8 | data)};
}

// Black level cleared, then the sensor's operating set-up; two FPGA rows close the block.
struct A10Byte {
  uint16_t reg;
  uint8_t data;
};
constexpr A10Byte kStartSensor[] = {{0x0042, 0}, {0x0043, 0},    {0x0044, 0},    {0x0045, 0}, {0x01EE, 0x01},
                                    {0x0000, 4}, {0x0003, 0x10}, {0x0007, 0x01}, {0x0051, 8}, {0x0113, 0}};
template <bool kBulk>
constexpr std::array<ListTriple, 12> StartBlock(uint16_t reg_a, uint16_t reg_b) {
  std::array<ListTriple, 12> t{};
  for (size_t i = 0; i < std::size(kStartSensor); ++i)
    t[i] = kBulk ? B(kStartSensor[i].reg, kStartSensor[i].data) : SA10(kStartSensor[i].reg, kStartSensor[i].data);
  const uint16_t target = kBulk ? kTargetFpga : 0;
  t[10] = {target, reg_a, 0};
  t[11] = {target, reg_b, 0xEE};
  return t;
}
constexpr auto kStartFirstA10 = StartBlock<false>(0xBD00, 0xBF00);
constexpr auto kStartRev4_A10 = StartBlock<true>(0x1F09, 0x1F04);

using three_readout_step::kSrcFullwell;

// The full well (its result ignored), the depth flag (its failure ends the start-up)
// and the readout, in the board's order.
constexpr Step kFullwellStep = {
    .kind = StepKind::kWrite, .reg = 0x1006, .value = 0x7F00, .src = kSrcFullwell, .fail = OnFail::kIgnore};
constexpr Step kDepthStep = {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kReturn};
constexpr Step kModeStep = step::Body(three_readout_step::kBodyModeSetup, OnFail::kIgnore);
// The first board starts the stream itself: the continuous run in video mode, then the
// enable, whose result is the start's. Only the colour board ends at a refused run.
constexpr Step kInitMono[] = {step::Wait(100), step::Table(kStartFirstA10, OnFail::kReturn), kFullwellStep, kDepthStep,
                              kModeStep, step::Wait(10), step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
                              step::Write(0x0A00, 0xFFFF, OnFail::kIgnore), step::Write(0xEE00, 1)};
constexpr Step kInitColor[] = {step::Wait(100), step::Table(kStartFirstA10, OnFail::kReturn), kFullwellStep, kDepthStep,
                               kModeStep, step::Wait(10), step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
                               step::Write(0x0A00, 0xFFFF, OnFail::kReturn), step::Write(0xEE00, 1)};
// The fourth revision starts it at the stream start: the continuous run in video mode
// (its failure answered), then the enable.
constexpr Step kInitRev4_A10[] = {step::Wait(50),  step::Write(0x1F08, 1, OnFail::kIgnore),
                              step::Wait(50),  step::Triples(kStartRev4_A10, OnFail::kReturn),
                              kFullwellStep,   kModeStep,
                              kDepthStep,      step::Wait(10),
                              step::Result0()};
constexpr Step kBeginRev4_A10[] = {step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
                               step::Write(0x0100, 0xFFFF, OnFail::kReturn), step::Write(0xEE00, 1)};

// ---- Trigger sequences ------------------------------------------------------------------

// A flush inside a trigger sequence: its failure ends the sequence.
constexpr Step kFlushStepA10 = {.kind = StepKind::kDdrFlush, .fail = OnFail::kReturn};
constexpr ListTriple FA10(uint16_t reg, uint16_t value) {
  return {kTargetFpga, reg, value};
}
constexpr ListTriple kBulkWait10 = {kTargetWait, kTargetWait, 10};

// Up to 5 s: the sensor held, one frame counted, the frame memory flushed, the count
// written again (first board, then fourth revision).
constexpr ListTriple kSingleFirst[] = {SA10(0x01EE, 1), SA10(0x0000, 0), step::Pair(0xB600, 0), SA10(0x0003, 0x10),
                                       step::Pair(0x0A00, 0), step::Pair(0x0A00, 1), SA10(0x0003, 0x10),
                                       step::Pair(0x0A00, 0), step::Sleep(1)};
constexpr ListTriple kSingleRev4[] = {SA10(0x01EE, 1), SA10(0x0000, 0), step::Pair(0x1F03, 0), SA10(0x0003, 0x10),
                                      step::Pair(0x0100, 0), step::Pair(0x0100, 1), SA10(0x0003, 0x10),
                                      step::Pair(0x0100, 0), step::Sleep(1)};
// Any other count: the sensor released, the count cleared, the memory flushed, then the
// count.
constexpr ListTriple kCountFirst[] = {SA10(0x01EE, 1), step::Pair(0xB600, 0), SA10(0x0003, 0x10), SA10(0x01EE, 1),
                                      step::Pair(0x0A00, 0), step::Sleep(1)};
constexpr ListTriple kCountRev4[] = {SA10(0x01EE, 1), SA10(0x0000, 0), step::Pair(0x1F03, 0), SA10(0x0003, 0x10),
                                     step::Pair(0x0100, 0), step::Sleep(1)};
// Above 5 s, first board: the frame armed and started in bulk pairs, the memory flushed,
// the frame released; then the exit list (5 ms, the sensor back to its run state, 100 ms,
// the sequence flag).
constexpr ListTriple kLongFirstArm[] = {step::Pair(0xB600, 0), SA10(0x01EE, 1), SA10(0x0000, 0), SA10(0x0003, 0x10),
                                        step::Pair(0x0A00, 0), step::Pair(0x0A00, 1)};
constexpr ListTriple kLongFirstHold[] = {step::Pair(0x0A00, 0), SA10(0x0003, 0x11)};
constexpr ListTriple kLongFirstRelease[] = {step::Pair(0xB600, 1), step::Pair(0x0A00, 1)};
constexpr ListTriple kLongFirstExit[] = {step::Sleep(5), SA10(0x01EE, 5), step::Sleep(100), step::Pair(0xB600, 1)};
constexpr Step kLongFirst[] = {step::BulkPairs(kLongFirstArm, OnFail::kReturn),
                               step::Wait(10),
                               step::BulkPairs(kLongFirstHold, OnFail::kReturn),
                               kFlushStepA10,
                               step::Wait(10),
                               step::BulkPairs(kLongFirstRelease, OnFail::kIgnore),
                               step::Table(kLongFirstExit, OnFail::kReturn),
                               step::Result0()};
// Above 5 s, fourth revision: the same in two bulk triple requests that carry their waits.
constexpr ListTriple kLongRev4Arm[] = {FA10(0x1F03, 0),   B(0x01EE, 1), B(0x0000, 0), B(0x0003, 0x10), FA10(0x0100, 0),
                                       FA10(0x0100, 1),   kBulkWait10,  FA10(0x0100, 0), B(0x0003, 0x11)};
constexpr ListTriple kLongRev4Exit[] = {FA10(0x1F03, 1), kBulkWait10,     FA10(0x0100, 1),
                                        {kTargetWait, kTargetWait, 5}, B(0x01EE, 5),
                                        {kTargetWait, kTargetWait, 100}, FA10(0x1F03, 1)};
constexpr Step kLongRev4[] = {step::Triples(kLongRev4Arm, OnFail::kReturn), kFlushStepA10,
                              step::Triples(kLongRev4Exit, OnFail::kReturn), step::Result0()};

// ---- Rows ---------------------------------------------------------------------------------

// The first board sets its readout register to 1 after the match and reads its version
// at each query; the fourth revision reads the version once (family A5's open).
constexpr OpenTailStep kTailFirstA10[] = {{.op = OpenTailOp::kWrite, .reg = 0x0400, .value = 1, .pause_ms = 100}};
constexpr OpenTailStep kTailRev4_A10[] = {{.op = OpenTailOp::kVersionWord, .reg = 0xFEFF}};
constexpr OpenForm kOpenFirstA10{.chip_reg = 0xFFFF, .mismatch_pause_ms = 30, .tail = kTailFirstA10,
                              .result = OpenResult::kZero};
constexpr OpenForm kOpenRev4_A10{.chip_reg = 0xFF00, .mismatch_pause_ms = 30, .tail = kTailRev4_A10};

// 68 bytes; frame counter at 48 and the 180 MHz tick count at 56.
constexpr VersionedTrailer kTrailerA10[] = {
    {0, {.length = 68, .from = FieldFrom::kBytesEnd, .counter_at = 20, .stamp_at = 12, .divisor = 180.0}}};

// Base line lengths by readout: USB 3 8-bit, USB 3 deep (low noise doubles it at full
// resolution), USB 2 8-bit, USB 2 deep.
constexpr uint32_t kBaseLines[3][4] = {{1200, 2500, 14400, 28800}, {906, 1200, 4712, 9424}, {454, 790, 2952, 5904}};

}  // namespace

// ---- Arithmetic ------------------------------------------------------------------------------

uint32_t A10LineLength(bool usb3, uint8_t mode, bool deep, bool low_noise, uint16_t level) {
  uint32_t base = kBaseLines[std::min<uint8_t>(mode, 2)][(usb3 ? 0 : 2) + (deep ? 1 : 0)];
  if (usb3 && deep && mode == 0 && low_noise) base *= 2;
  return std::min<uint32_t>(base * 12 / (uint32_t(level) + 3), 0xFFFE);
}

bool A10TwoLineStep(uint8_t mode, bool low_noise) {
  return mode == 2 || (mode == 0 && !low_noise);
}

A10Exposure A10ExposureOf(const A5Map& map, uint32_t time_us, uint32_t line, uint32_t height, bool two_line_step) {
  A10Exposure e;
  uint64_t n = 0;
  if (line != 0) n = (uint64_t(time_us) * 72 + line / 2) / line;
  if (n > 0xFFFFFFFFull) n = 0;
  const uint32_t step = two_line_step ? 2 : 1;
  e.lines = std::max<uint32_t>(uint32_t(n), step);
  const uint32_t v = height + 56;
  if (e.lines < v - step) {
    e.shutter = (v - e.lines) / step;
    e.frame = v;
  } else {
    e.shutter = 1;
    e.frame = e.lines >= 0xFFFFFFFDu ? 0xFFFFFFFDu : e.lines + step;
  }
  const uint64_t bits = uint64_t(line) * e.frame - uint64_t(kA10LongBase);
  e.long_count = int64_t(bits);
  SensorByte(e.list, 0x0018, e.shutter & 0xFF);
  SensorByte(e.list, 0x0019, (e.shutter >> 8) & 0x7F);
  e.list.Fpga(map.frame_high, e.frame >> 16).Fpga(map.frame_low, e.frame & 0xFFFF);
  e.list.Fpga(map.long_count[0], uint32_t(bits >> 32) & 0xFFFF)
      .Fpga(map.long_count[1], uint32_t(bits >> 16) & 0xFFFF)
      .Fpga(map.long_count[2], uint32_t(bits) & 0xFFFF);
  return e;
}

HwList A10GainList(uint16_t gain_percent, bool high_conversion_gain) {
  // Group 2's pair rows of the same sensor, as rows of the FPGA's sensor window.
  const HwList pairs = group2::Cm2811GainList(gain_percent, high_conversion_gain ? 1 : 0);
  HwList l;
  for (const HwTriple& t : pairs.triples()) l.Fpga(t.reg, t.value);
  return l;
}

uint8_t A10ConversionGainByte(uint32_t gain_percent, int32_t conversion_gain) {
  return uint8_t(group2::ConversionGainWord(gain_percent, (conversion_gain & 0xFF) != 0 ? 1 : 0) & 0xFF);
}

HwList A10BlackLevelList(uint16_t level, bool deep) {
  HwList l;
  for (const uint16_t reg : {uint16_t(0x0042), uint16_t(0x0044)}) {
    SensorByte(l, reg, deep ? level & 0xFF : 0x80);
    SensorByte(l, uint16_t(reg + 1), deep ? level >> 8 : level & 0xFF);
  }
  return l;
}

RoiRect A10AlignRoi(const RoiRect& rect, uint32_t width, uint32_t height) {
  const RoiGrid grid{.column_step = 16, .row_step = 4, .min_width = 96, .min_height = 32};
  return AlignRegion(rect, grid, int32_t(width), int32_t(height));
}

HwList A10WindowList(const A5Map& map, A5Board board, uint8_t mode, bool low_noise, uint32_t w, uint32_t h,
                     uint32_t x, uint32_t y) {
  constexpr uint16_t kStartMul[3] = {1, 2, 3}, kStartAdd[3] = {25, 25, 27};
  const uint8_t m = std::min<uint8_t>(mode, 2);
  const uint16_t top = uint16_t(kStartMul[m] * y + kStartAdd[m]);
  const uint32_t rows = h + 40;
  const uint32_t code = m != 0 ? 0x17 : (low_noise ? 0x2B : 0x2D);
  HwList l;
  const bool rev4 = board == A5Board::kRev4;
  if (rev4) {
    SensorByte(l, 0x00A7, m == 0 ? 0x01 : 0x00);
    SensorByte(l, 0x01D8, m == 0 ? 0x04 : 0x00);
  }
  SensorByte(l, 0x0008, top & 0xFF);
  SensorByte(l, 0x0009, (top >> 8) & 0x3F);
  SensorByte(l, 0x000A, rows & 0xFF);
  SensorByte(l, 0x000B, (rows >> 8) & 0x3F);
  uint32_t start = (x + (m == 1 ? 32 : 24)) / 4;
  if (rev4 && m == 0) {
    // At full resolution the fourth revision crops the columns in the sensor.
    SensorByte(l, 0x00A8, (x >> 4) & 0xFF);
    SensorByte(l, 0x00A9, (x >> 12) & 0x01);
    SensorByte(l, 0x01DD, (w + 40) & 0xFF);
    SensorByte(l, 0x01DE, ((w + 40) >> 8) & 0x7F);
    start = 6;
  }
  return l.Fpga(map.width, w / 4).Fpga(map.height, h).Fpga(map.start, start).Fpga(map.code, code);
}

A10Table A10TableOf(uint8_t mode, bool deep, bool low_noise) {
  if (mode == 1) return A10Table::kBin2;
  if (mode >= 2) return A10Table::kBin3;
  if (deep) return low_noise ? A10Table::kFullDeepLowNoise : A10Table::kFullDeep;
  return low_noise ? A10Table::kFull8LowNoise : A10Table::kFull8;
}

HwList A10TableList(A10Table table) {
  HwList l;
  for (size_t i = 0; i < kA10TableRows; ++i) SensorByte(l, kTableRegistersA10[i], kTablesA10[size_t(table)][i]);
  return l;
}

SingleFramePath SingleFramePathOf(uint16_t count, uint32_t time_us, uint32_t single_us, uint32_t long_us) {
  if (count != 1 || time_us <= single_us) return SingleFramePath::kCount;
  return time_us > long_us ? SingleFramePath::kLong : SingleFramePath::kSingle;
}

HRESULT ReadFpgaVersionNow(CUsb& usb, uint16_t* version) {
  if (version == nullptr) return E_POINTER;
  uint16_t word = 0;
  const HRESULT hr = ReadRegister(&usb, 0xFEFF, &word);
  if (SUCCEEDED(hr)) *version = word;
  return hr;
}

HRESULT WriteLineTransfer(CUsb& usb, const std::array<uint16_t, 3>& words) {
  (void)WriteRegister(&usb, 0x5A00, words[0]);
  (void)WriteRegister(&usb, 0x5C00, words[1]);
  return WriteRegister(&usb, 0x5E00, words[2]);
}

// ---- The sensor's row --------------------------------------------------------------------

namespace {

// A single frame runs one of three sequences by its exposure.
HRESULT A10Trigger(CTecThreeReadout& d, uint16_t count) {
  const SingleFramePath path = SingleFramePathOf(count, d.PlbGetExpoTime(), kA10MediumSingleUs, kA10LongSingleUs);
  if (path == SingleFramePath::kLong) return d.RunWithHooks(d.Rev4() ? std::span<const Step>(kLongRev4) : kLongFirst);
  const bool single = path == SingleFramePath::kSingle;
  const std::span<const ListTriple> rows = d.Rev4() ? (single ? std::span<const ListTriple>(kSingleRev4) : kCountRev4)
                                                    : (single ? std::span<const ListTriple>(kSingleFirst) : kCountFirst);
  const Step steps[] = {step::Table(rows, OnFail::kReturn), kFlushStepA10, step::Wait(10),
                        step::Write(d.map().trigger, count, OnFail::kKeep)};
  return d.RunWithHooks(steps);
}

// The first board's 3 x 3 table opens with its readout register.
HwList A10ModeTable(A5Board board, uint8_t mode, bool deep, bool low_noise) {
  HwList table;
  if (mode >= 2 && board == A5Board::kFirst) table.Fpga(A5MapOf(board).mode, 2);
  table.Append(A10TableList(A10TableOf(mode, deep, low_noise)).triples());
  return table;
}

constexpr ThreeReadoutSensor kSensorA10{
    .start_line_length = kA10StartLineLength,
    .exposure = [](const A5Map& map, uint32_t time_us, uint32_t line, uint32_t height, uint8_t mode,
                   bool low_noise) { return A10ExposureOf(map, time_us, line, height, A10TwoLineStep(mode, low_noise)).list; },
    .gain = A10GainList,
    .black_level = A10BlackLevelList,
    .line_length = [](A5Board, uint8_t mode, bool usb3, bool deep, bool low_noise, uint16_t level, uint32_t) {
      return A10LineLength(usb3, mode, deep, low_noise, level);
    },
    .align = A10AlignRoi,
    .window = A10WindowList,
    .table = A10ModeTable,
    // Without a pipeline the gain is taken as 100 %, never divided by.
    .conversion_gain = [](CTecThreeReadout& d, int32_t mode) {
      return WriteSensorReg8(&d, 0x002F, A10ConversionGainByte(group2::PipelineGainOf(d), mode));
    },
    .trigger = A10Trigger,
    .clear_mode_byte = false,
    .deep_sample_path = 3,
    // Row by row on the first board, stopping quietly at a refused row.
    .tables_as = FirstBoardList::kHostPairs,
    .window_as = FirstBoardList::kHostPairs,
    .window_transfer = true,
    .speed_transfer = false,
    .low_noise = LowNoiseSwitch::kCodeSpeed,
    .code_low_noise = 0x2B,
    .code_normal = 0x2D,
    .high_fullwell = true};

// The first board runs its clock at 2000 deep and 400 at 8 bits and stops the fan at the
// shutdown; the fourth revision starts the stream itself, runs 2000 and leaves fan and
// cooler running. A depth change writes the kept region again, which sets the speed.
constexpr ThreeReadoutBoard kBoardFirstA10{
    .board = A5Board::kFirst, .start_window = 0, .begin = {},
    .speed_clock = {.reg = 0x1D00, .deep = 2000, .shallow = 400}, .depth_region = true, .depth_speed = false,
    .flush = &kFrameMemoryFlush, .controls = {.first = &kThreeReadoutCoolerFirst, .second = {}, .register_lights = false},
    .paced_cooler = false, .taillight_from = 0, .stop_fan = true};
constexpr ThreeReadoutBoard kBoardRev4_A10{
    .board = A5Board::kRev4, .start_window = 0, .begin = kBeginRev4_A10,
    .speed_clock = {.reg = 0x1A00, .deep = 2000, .shallow = 2000}, .depth_region = true, .depth_speed = false,
    .flush = &kFrameMemoryFlush, .controls = {.first = nullptr, .second = {}, .register_lights = true},
    .paced_cooler = false, .taillight_from = 0, .stop_fan = false};

}  // namespace

// Only the colour first board ends its start-up at a refused continuous run.
const ThreeReadoutRow kCTecA10Mono = {
    .frame = CooledFrameRow("CTecA10Mono", 0x12BF, 0x12C0, 0x1291, &kOpenFirstA10, kTrailerA10, false),
    .sensor = &kSensorA10, .board = &kBoardFirstA10, .init = kInitMono, .mode_write = A5ModeWrite::kFirst,
    .heater_level4 = 0, .single_frame_mark = false, .long_settle = true};
const ThreeReadoutRow kCTecA10MonoRev4 = {
    .frame = CooledFrameRow("CTecA10MonoRev4", 0x1428, 0x1429, 0x1291, &kOpenRev4_A10, kTrailerA10, true),
    .sensor = &kSensorA10, .board = &kBoardRev4_A10, .init = kInitRev4_A10, .mode_write = A5ModeWrite::kFirst,
    .heater_level4 = 50, .single_frame_mark = false, .long_settle = true};
const ThreeReadoutRow kCTecA10Color = {
    .frame = CooledFrameRow("CTecA10Color", 0x12B7, 0x12B8, 0x1291, &kOpenFirstA10, kTrailerA10, false),
    .sensor = &kSensorA10, .board = &kBoardFirstA10, .init = kInitColor, .mode_write = A5ModeWrite::kFirst,
    .heater_level4 = 0, .single_frame_mark = false, .long_settle = true};
const ThreeReadoutRow kCTecA10ColorRev4 = {
    .frame = CooledFrameRow("CTecA10ColorRev4", 0x13DA, 0x13DB, 0x1291, &kOpenRev4_A10, kTrailerA10, true),
    .sensor = &kSensorA10, .board = &kBoardRev4_A10, .init = kInitRev4_A10, .mode_write = A5ModeWrite::kFirst,
    .heater_level4 = 50, .single_frame_mark = false, .long_settle = true};

}  // namespace ostrel::models::cooled_a
