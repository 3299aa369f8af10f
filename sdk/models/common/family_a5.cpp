/*
 * Turns exposure, gain, window, depth and readout mode into register lists for the A5 cameras, on
 * the first board and on the fourth revision. The arithmetic functions touch no device: they
 * return lists or numbers, and kSensorA5 exposes them as callbacks that take a mode, a depth and a
 * noise setting. The sensor tables are built at compile time and picked by A5TableOf, while the
 * step lists hold the start-up order of each board. A5Trigger runs its steps on the camera,
 * stopping the trigger and flushing the frame memory before the next frames start. The four rows
 * at the end join sensor, board, opening form and start-up steps into one model each.
 */
#include "models/common/family_a5.h"

#include <algorithm>
#include <array>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/frame/cooling.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "models/frame/step_list.h"
#include "models/frame/usb_constants.h"
#include "models/common/cooler.h"

namespace ostrel::models::cooled_a {

namespace {

// ---- Sensor tables ---------------------------------------------------------------------

struct A5Byte {
  uint16_t reg;
  uint8_t data;
};

// The sensor configuration of each readout, in the camera's register order: 15 rows in
// page 0x00, two in 0x01, three in 0x02, six in 0x04, 23 in 0x05, 25 in 0x06, two in
// 0x0A, then the closing rows. The values that tell the readouts apart are the
// camera's; the remaining rows (in the placeholder lists below) are placeholder trims
// of registers the driver never writes otherwise, to be replaced with the sensor
// maker's settings when a camera is at hand. The simulator takes any value.
constexpr uint16_t kPage00_A5[] = {0x0001, 0x0025, 0x0052, 0x0053, 0x0058, 0x0059, 0x005A, 0x005B,
                                0x0060, 0x0061, 0x00AB, 0x00CC, 0x00D1, 0x00D5, 0x00D7};
constexpr uint16_t kPages01To04_A5[] = {0x0111, 0x0112, 0x02F0, 0x02F4, 0x02F6, 0x040E,
                                     0x041F, 0x048F, 0x049A, 0x04C3, 0x04C7};
constexpr uint16_t kPage05_A5[] = {0x0509, 0x050A, 0x050B, 0x0512, 0x0513, 0x0514, 0x0520, 0x0521,
                                0x0528, 0x0529, 0x0530, 0x0531, 0x0538, 0x0539, 0x0540, 0x0550,
                                0x0558, 0x0560, 0x0568, 0x0570, 0x0580, 0x0590, 0x059A};
// Fills 24 registers from 0x0603 in steps of 3, so the run ends at 0x0648, and sets 0x068A by hand
// as the 25th.
constexpr std::array<uint16_t, 25> Page06_A5() {
  std::array<uint16_t, 25> r{};
  for (size_t i = 0; i < 24; ++i) r[i] = uint16_t(0x0603 + 3 * i);
  r[24] = 0x068A;
  return r;
}
constexpr auto kPage06_A5 = Page06_A5();
// The stepped run has to stay below 0x067F, because the start-up writes that register on its own:
// page address 0x1006 with 0x7F in the high byte.
static_assert(std::size(kPage05_A5) == 23 && kPage06_A5[23] < 0x067F);

// What tells one readout's table from another. DataOfA5 turns these facts into register values,
// and registers without a case there fall back to a trim.
struct A5TableFacts {
  uint8_t mode_byte;  // sensor 0x0001
  bool binned;
  bool deep;
  bool low_noise;
  uint8_t timing;  // sensor 0x0512-0x0514
  uint8_t ramp;    // sensor 0x0A2F and 0x0A36
};
// The order is a contract: A5TableList casts an A5Table value straight to an index into the tables
// built from these rows. They run full frame deep, deep low noise, 8-bit, 8-bit low noise, then
// the two binned readouts.
constexpr A5TableFacts kTableFactsA5[] = {
    {0x40, false, true, false, 0x70, 0x73},  {0x41, false, true, true, 0x70, 0x73},
    {0x80, false, false, false, 0xB8, 0xAF}, {0x81, false, false, true, 0xC0, 0xAF},
    {0x84, true, false, false, 0x9B, 0xAF},  {0x88, true, false, false, 0x80, 0xC8},
};

// A placeholder trim: a value of the register's own, moved in the low-noise tables.
constexpr uint8_t TrimA5(uint16_t reg, bool low_noise) {
  // For 0x0509 the sum is 1289 * 29 + 23 = 37404, whose low byte is 0x1C. The low three bits of
  // that register are 1, so a low-noise table gets 0x1C ^ 0x0C = 0x10 instead.
  const uint8_t v = uint8_t((reg * 29 + 0x17) & 0xFF);
  return low_noise && (reg & 0x7) == 1 ? uint8_t(v ^ 0x0C) : v;
}

// A register added to one of the page lists without a case here silently receives a trim value, so
// a setting that matters needs its own case.
constexpr uint8_t DataOfA5(const A5TableFacts& f, uint16_t reg) {
  switch (reg) {
    case 0x0001:
      return f.mode_byte;
    case 0x0025:
      return f.binned ? 0x04 : 0x02;
    case 0x0058:
      return f.deep ? 0x8A : 0x20;
    case 0x0059:
      return f.deep ? 0x04 : 0x00;
    case 0x0512:
    case 0x0513:
    case 0x0514:
      return f.timing;
    case 0x0A2F:
    case 0x0A36:
      return f.ramp;
    default:
      return TrimA5(reg, f.low_noise);
  }
}

// The longest table: 15 + 11 + 23 + 25 page rows, two ramp rows, 0x00A4 and four closing rows make
// 81. Deep tables leave out 0x00A4 and have 80.
constexpr size_t kMaxTableRowsA5 = 81;
struct A5TableRows {
  std::array<A5Byte, kMaxTableRowsA5> rows{};
  size_t count = 0;
};
// Rows are appended in the order the camera receives them. The tables are evaluated at compile
// time, so a row past kMaxTableRowsA5 stops the build rather than overrunning the array.
constexpr A5TableRows BuildTableA5(const A5TableFacts& f) {
  A5TableRows t;
  const auto add = [&](uint16_t reg, uint8_t data) { t.rows[t.count++] = {reg, data}; };
  for (const uint16_t r : kPage00_A5) add(r, DataOfA5(f, r));
  for (const uint16_t r : kPages01To04_A5) add(r, DataOfA5(f, r));
  for (const uint16_t r : kPage05_A5) add(r, DataOfA5(f, r));
  for (const uint16_t r : kPage06_A5) add(r, DataOfA5(f, r));
  add(0x0A2F, DataOfA5(f, 0x0A2F));
  add(0x0A36, DataOfA5(f, 0x0A36));
  // The deep tables carry no row for 0x00A4; for those readouts the clearing write is the one in
  // kSensorStandbyOff during the start-up.
  if (!f.deep) add(0x00A4, 0x00);
  add(0x00D4, 0x00);
  add(0x0501, 0x08);
  add(0x0502, 0x05);
  add(0x0503, 0x00);
  return t;
}
constexpr std::array<A5TableRows, 6> kTablesA5 = {
    BuildTableA5(kTableFactsA5[0]), BuildTableA5(kTableFactsA5[1]), BuildTableA5(kTableFactsA5[2]),
    BuildTableA5(kTableFactsA5[3]), BuildTableA5(kTableFactsA5[4]), BuildTableA5(kTableFactsA5[5])};
// Whoever adds or drops a row has to update these counts together with kMaxTableRowsA5.
static_assert(kTablesA5[0].count == 80 && kTablesA5[1].count == 80 && kTablesA5[2].count == 81 &&
              kTablesA5[5].count == 81);

// ---- Start-up ---------------------------------------------------------------------------

constexpr ListTriple PageA5(uint16_t target, uint16_t reg, uint8_t data) {
  // The sensor page goes into the address and the register's low byte into the high half of the
  // value, with the data below it. Register 0x019E with data 0x05 becomes address 0x1001, value
  // 0x9E05.
  return {target, uint16_t(0x1000 + (reg >> 8)), uint16_t((reg & 0xFF) << 8 | data)};
}
// The ten sensor rows of the start-up: black level cleared, then the sensor's operating
// set-up.
template <uint16_t kTarget>
constexpr std::array<ListTriple, 10> StartRows() {
  return {PageA5(kTarget, 0x0040, 0),    PageA5(kTarget, 0x0041, 0), PageA5(kTarget, 0x0042, 0),
          PageA5(kTarget, 0x0043, 0),    PageA5(kTarget, 0x019E, 1), PageA5(kTarget, 0x0000, 4),
          PageA5(kTarget, 0x0002, 0x10), PageA5(kTarget, 0x0005, 1), PageA5(kTarget, 0x00AE, 1),
          PageA5(kTarget, 0x0113, 0)};
}
// One pause, the ten shared rows at indexes 1 to 10, then the closing write at 11. A row added to
// StartRows shifts the closing index here and in StartRev4, and both array sizes.
constexpr std::array<ListTriple, 12> StartFirst() {
  std::array<ListTriple, 12> t{};
  t[0] = step::Sleep(256);
  const auto rows = StartRows<0>();
  for (size_t i = 0; i < rows.size(); ++i) t[i + 1] = rows[i];
  t[11] = step::Pair(0xBF00, 0x9E);
  return t;
}
// Has no pause of its own, since kInitRev4_A5 waits in separate steps before it runs this list.
constexpr std::array<ListTriple, 11> StartRev4() {
  std::array<ListTriple, 11> t{};
  const auto rows = StartRows<kTargetFpga>();
  for (size_t i = 0; i < rows.size(); ++i) t[i] = rows[i];
  t[10] = {kTargetFpga, 0x1F04, 0x9E};
  return t;
}
constexpr auto kStartFirstA5 = StartFirst();
constexpr auto kStartRev4_A5 = StartRev4();

using three_readout_step::kBodyModeSetup;
using three_readout_step::kSrcFullwell;

// Both writes ignore a failure, so a refused one does not end the start-up.
constexpr Step kSensorStandbyOff[] = {
    {.kind = StepKind::kWindowPage, .reg = 0x004E, .value = 0, .fail = OnFail::kIgnore},
    {.kind = StepKind::kWindowPage, .reg = 0x00A4, .value = 0, .fail = OnFail::kIgnore}};

// The start-up after the board's first steps: depth, full well, the mode, the sensor
// started, the continuous run in video mode and the stream enable, whose result is the
// start's.
#define OSTREL_A5_START_TAIL(trigger)                                                          \
  {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kReturn}, \
      {.kind = StepKind::kWrite,                                                               \
       .reg = 0x1006,                                                                          \
       .value = 0x7F00,                                                                        \
       .src = kSrcFullwell,                                                                    \
       .fail = OnFail::kIgnore},                                                               \
      step::Body(kBodyModeSetup, OnFail::kIgnore), kSensorStandbyOff[0], kSensorStandbyOff[1], \
      step::Wait(10), step::When(step_src::kVideo, Cond::kNonZero, 0, 1),                      \
      step::Write(trigger, 0xFFFF, OnFail::kIgnore), step::Write(0xEE00, 1)

// The two boards share the tail and differ in the trigger register passed to it: 0x0A00 here,
// 0x0100 on the fourth revision.
constexpr Step kInitFirstA5[] = {step::Table(kStartFirstA5, OnFail::kReturn),
                               OSTREL_A5_START_TAIL(0x0A00)};
// The write to 0x1F08 may fail without ending the start, but a failure in the sensor rows is
// returned. The waits on both sides of that write belong to the sequence and must keep their
// places.
constexpr Step kInitRev4_A5[] = {step::Wait(50), step::Write(0x1F08, 2, OnFail::kIgnore),
                              step::Wait(306), step::Triples(kStartRev4_A5, OnFail::kReturn),
                              OSTREL_A5_START_TAIL(0x0100)};
#undef OSTREL_A5_START_TAIL

// A flush inside a trigger sequence: its failure ends the sequence.
constexpr Step kFlushStepA5 = {.kind = StepKind::kDdrFlush, .fail = OnFail::kReturn};

// ---- Rows ---------------------------------------------------------------------------------

// The first board sets its readout register to 2 after the match and reads its version
// at each query; the fourth revision reads the version once.
constexpr OpenTailStep kTailFirst[] = {
    {.op = OpenTailOp::kWrite, .reg = 0x0400, .value = 2, .pause_ms = 100}};
constexpr OpenTailStep kTailRev4[] = {{.op = OpenTailOp::kVersionWord, .reg = 0xFEFF}};
constexpr OpenForm kOpenFirstA5{
    .chip_reg = 0xFFFF, .mismatch_pause_ms = 30, .tail = kTailFirst, .result = OpenResult::kZero};
constexpr OpenForm kOpenRev4_A5{.chip_reg = 0xFF00, .mismatch_pause_ms = 30, .tail = kTailRev4};

// 68 bytes; counter and time stamp (180 MHz) counted back from the end of the read.
constexpr VersionedTrailer kTrailerA5[] = {{0,
                                          {.length = 68,
                                           .from = FieldFrom::kBytesEnd,
                                           .counter_at = 20,
                                           .stamp_at = 12,
                                           .divisor = 180.0}}};

// Line lengths by readout, levels 0, 1, 2.
struct A5Speeds {
  // Indexed by speed level; A5LineLength caps the level at 2 before it reads here.
  uint32_t level[3];
};
// The first index is the depth, the second the noise setting.
constexpr A5Speeds kUsb3Full[2][2] = {
    {{1180, 790, 590}, {1720, 1152, 860}},      // 8-bit: normal, low noise
    {{2360, 1580, 1180}, {3560, 2384, 1780}}};  // deep
// The first entry serves mode 1, the second every higher mode. Depth and noise setting do not
// change a binned line over USB 3.
constexpr A5Speeds kUsb3Binned[2] = {{1500, 1004, 750}, {740, 496, 370}};
constexpr A5Speeds kUsb2_A5[3][2] = {
    {{14160, 9480, 7080}, {28320, 18960, 14160}},  // mode 0: 8-bit, deep
    {{7080, 4740, 3540}, {14160, 9480, 7080}},
    {{4440, 2972, 2220}, {8880, 5944, 4440}}};

}  // namespace

// ---- Arithmetic ------------------------------------------------------------------------------

uint32_t A5LineLength(bool usb3, uint8_t mode, bool deep, bool low_noise, uint16_t level) {
  // A level above 2 counts as 2, and over USB 2 so does a mode above 2, so neither can index past
  // its table.
  const size_t l = std::min<uint16_t>(level, 2);
  // USB 2 ignores the noise setting, and its deep lines are twice as long as the 8-bit ones.
  if (!usb3) return kUsb2_A5[std::min<uint8_t>(mode, 2)][deep ? 1 : 0].level[l];
  // Full frame, 8-bit, low noise at level 1 gives kUsb3Full[0][1].level[1], which is 1152.
  if (mode == 0) return kUsb3Full[deep ? 1 : 0][low_noise ? 1 : 0].level[l];
  return kUsb3Binned[mode == 1 ? 0 : 1].level[l];
}

A5Exposure A5ExposureOf(const A5Map& map, uint32_t time_us, uint32_t line, uint32_t height,
                        uint8_t mode, bool low_noise) {
  A5Exposure e;
  uint64_t n = 1;
  // Adding half a line before dividing rounds to the nearest line, at 72 clocks per microsecond. A
  // zero line length skips the division and leaves one line.
  if (line != 0) n = (uint64_t(line) / 2 + 72ull * time_us) / line;
  // A time shorter than half a line rounds to zero, so the exposure is held at one line.
  e.lines = uint32_t(std::max<uint64_t>(n, 1));
  e.frame = uint64_t(height) + 48;
  if (uint64_t(e.lines) + 3 < e.frame) {
    const uint64_t rows = e.frame - e.lines;
    // These readouts take the shutter as half the row count; an odd row is dropped by the
    // division.
    const bool pairs = mode == 2 || (mode == 0 && !low_noise);
    e.shutter = uint32_t(pairs ? rows / 2 : rows);
  } else {
    // The exposure no longer fits, so the frame grows to three lines more than it and the shutter
    // stays at 3. At height 3000 this starts at 3045 lines, where the frame is still 3048.
    e.frame = uint64_t(e.lines) + 3;
    e.shutter = 3;
  }
  // The product is formed in 64 bits because a long frame overflows 32. The difference is signed,
  // and a negative one goes out as the low 48 bits of its two's complement, highest word first.
  e.long_count = int64_t(uint64_t(line) * e.frame) - kA5LongBase;
  const uint64_t bits = uint64_t(e.long_count);
  SensorByte(e.list, 0x0016, e.shutter & 0xFF);
  SensorByte(e.list, 0x0017, (e.shutter >> 8) & 0x7F);
  e.list.Fpga(map.frame_high, uint32_t(e.frame >> 16))
      .Fpga(map.frame_low, uint32_t(e.frame & 0xFFFF));
  e.list.Fpga(map.long_count[0], uint32_t(bits >> 32) & 0xFFFF)
      .Fpga(map.long_count[1], uint32_t(bits >> 16) & 0xFFFF)
      .Fpga(map.long_count[2], uint32_t(bits) & 0xFFFF);
  return e;
}

// The gain code is split into a low byte and four high bits, so bits above the twelfth are
// dropped.
HwList A5GainList(uint16_t gain_percent) {
  const uint16_t v = GainCodeOf(kInverse12BitGain, gain_percent);
  HwList l;
  SensorByte(l, 0x0030, v & 0xFF);
  return SensorByte(l, 0x0031, (v >> 8) & 0x0F);
}

// In 8-bit formats the level is scaled by 64 with 32 added: level 10 becomes 672, or 0x02A0,
// written as 0xA0 and 0x02 to both register pairs. The high byte keeps six bits, so 255, giving
// 16352, is the largest 8-bit level that fits. Deep levels go out unscaled.
HwList A5BlackLevelList(uint16_t level, bool deep) {
  const uint16_t v = deep ? level : uint16_t(level * 64 + 32);
  HwList l;
  for (const uint16_t reg : {uint16_t(0x0040), uint16_t(0x0042)}) {
    SensorByte(l, reg, v & 0xFF);
    SensorByte(l, uint16_t(reg + 1), (v >> 8) & 0x3F);
  }
  return l;
}

// The column step of 16 matches A5WindowList, which writes x / 16 to the sensor in full frame and
// would lose the remainder of any other start.
RoiRect A5AlignRoi(const RoiRect& rect, uint32_t width, uint32_t height) {
  const RoiGrid grid{.column_step = 16, .row_step = 12, .min_width = 96, .min_height = 24};
  return AlignRegion(rect, grid, int32_t(width), int32_t(height));
}

// Expects a region already on the A5AlignRoi grid. In mode 0 the sensor crops both axes and the
// FPGA start stays 1. With x 96, y 48, w 208 and h 96 it writes column 6, width 248, top 63 and
// rows 107.
HwList A5WindowList(const A5Map& map, uint8_t mode, bool low_noise, uint32_t w, uint32_t h,
                    uint32_t x, uint32_t y) {
  HwList l;
  SensorByte(l, 0x0005, 0x01);
  if (mode == 0) {
    SensorByte(l, 0x00A5, 0x01);
    SensorByte(l, 0x0187, 0x04);
    SensorByte(l, 0x00A6, (x / 16) & 0xFF);
    SensorByte(l, 0x00A7, ((x / 16) >> 8) & 0x01);
    SensorByte(l, 0x018C, (w + 40) & 0xFF);
    SensorByte(l, 0x018D, ((w + 40) >> 8) & 0x7F);
    SensorByte(l, 0x0006, (y + 15) & 0xFF);
    SensorByte(l, 0x0007, ((y + 15) >> 8) & 0x3F);
    SensorByte(l, 0x0008, (h + 11) & 0xFF);
    SensorByte(l, 0x0009, ((h + 11) >> 8) & 0x3F);
    return l.Fpga(map.width, w / 4)
        .Fpga(map.height, h)
        .Fpga(map.start, 1)
        .Fpga(map.code, low_noise ? 0x11 : 0x13);
  }
  // Binned: the sensor crops the rows, the FPGA the columns.
  const uint32_t top = (mode == 1 ? 2 : 3) * y + 15;
  // The top is scaled by the binning factor but the height is not; it only gains a margin. With y
  // 24 and h 96, mode 1 writes top 63 and rows 107, any higher mode top 87 and rows 121.
  const uint32_t rows = h + (mode == 1 ? 11 : 25);
  SensorByte(l, 0x00A5, 0x00);
  SensorByte(l, 0x0187, 0x00);
  SensorByte(l, 0x0006, top & 0xFF);
  SensorByte(l, 0x0007, (top >> 8) & 0x3F);
  SensorByte(l, 0x0008, rows & 0xFF);
  SensorByte(l, 0x0009, (rows >> 8) & 0x3F);
  // Column 0 gives start 1, the same value as the full frame, and column 96 gives 25.
  return l.Fpga(map.width, w / 4)
      .Fpga(map.height, h)
      .Fpga(map.start, (x + 4) / 4)
      .Fpga(map.code, mode == 1 ? 0x0B : 0x0D);
}

// Describes one line as 1024-byte blocks plus a rest in units of 16 bytes; deep samples take two
// bytes, hence the halved divisors. An 8-bit line of 3008 is 2 blocks and a rest of 60 units, so
// the first word is 0x3C02. The rest counts as one more block, which makes 3 per line and 9000 for
// 3000 lines.
std::array<uint16_t, 3> A5LineTransfer(uint32_t w, uint32_t h, bool deep) {
  const uint32_t full = deep ? w / 512 : w / 1024;
  const uint32_t rest = (deep ? w / 8 : w / 16) & 0x3F;
  const uint32_t total = (rest != 0 ? full + 1 : full) * h;
  return {uint16_t(rest * 256 + full), uint16_t(total & 0xFFFF), uint16_t(total >> 16)};
}

// Sizes the frame ring and the transfer of a whole frame with 64 bytes added. For 208 by 96 in
// 8-bit that is 20032 bytes: 19 full blocks of 1024 and a rest of 576 bytes, written as 36 units
// of 16.
A5FrameBuffering A5FrameBufferingOf(uint32_t w, uint32_t h, bool deep, bool realtime) {
  const uint64_t n = uint64_t(w) * h;
  A5FrameBuffering b;
  b.ring = FrameRing(deep ? n * 2 : n);
  const uint32_t s = b.ring.slot_bytes;
  const uint64_t full = deep ? (n + 32) / 512 : (n + 64) / 1024;
  const uint64_t rest = deep ? ((n + 32) % 512) / 8 : ((n + 64) % 1024) / 16;
  // Real-time mode writes depth 0 to the board, while the returned ring still holds the computed
  // depth.
  b.rows.Fpga(0xB600, realtime ? 0 : b.ring.depth)
      .Fpga(0xB800, s & 0xFFF8)
      .Fpga(0xBA00, s >> 16)
      .Fpga(0xBC00, b.ring.ring_bytes & 0xFFFF)
      .Fpga(0xBE00, b.ring.ring_bytes >> 16)
      .Fpga(0x5A00, uint32_t(rest))
      .Fpga(0x5C00, uint32_t(full & 0xFFFF))
      .Fpga(0x5E00, uint32_t(full >> 16));
  return b;
}

// Each binned readout has a single table, so depth and noise setting count in full frame alone.
A5Table A5TableOf(uint8_t mode, bool deep, bool low_noise) {
  if (mode == 1) return A5Table::kBin2;
  if (mode >= 2) return A5Table::kBin3;
  if (deep) return low_noise ? A5Table::kFullDeepLowNoise : A5Table::kFullDeep;
  return low_noise ? A5Table::kFull8LowNoise : A5Table::kFull8;
}

HwList A5TableList(A5Table table) {
  const A5TableRows& t = kTablesA5[size_t(table)];
  HwList l;
  for (size_t i = 0; i < t.count; ++i) SensorByte(l, t.rows[i].reg, t.rows[i].data);
  return l;
}

// ---- The sensor's row --------------------------------------------------------------------

namespace {

// Starts count frames, or a single long one by a separate sequence. Both set the trigger register
// to 0 before the flush, and a failed step up to and including the flush returns before the count
// or the long start is written.
HRESULT A5Trigger(CTecThreeReadout& d, uint16_t count) {
  const uint16_t trig = d.map().trigger, arm = d.map().long_arm;
  const auto sensor = [](uint16_t reg, uint8_t data) { return PageA5(0, reg, data); };
  // Both conditions are needed: several long frames still take the ordinary path below.
  if (count == 1 && d.PlbGetExpoTime() > kA5LongSingleUs) {
    // One long frame: the sensor held in its long-exposure state, the frame memory
    // flushed, then the frame started and armed.
    const ListTriple a[] = {sensor(0x0002, 0x10), step::Pair(trig, 0), step::Pair(trig, 1),
                            step::Sleep(10),      step::Pair(trig, 0), sensor(0x0002, 0x11),
                            step::Pair(arm, 1),   step::Sleep(1)};
    // Leaves sensor 0x019E at 0x05 and the arm register at 1; the ordinary path puts them back to
    // 0x01 and 0 before its own start.
    const ListTriple b[] = {step::Sleep(10),      step::Pair(trig, 1), step::Sleep(5),
                            sensor(0x019E, 0x05), step::Sleep(100),    step::Pair(arm, 1)};
    // The colour first board arms without the 100 ms settle.
    const ListTriple b_short[] = {b[0], b[1], b[2], b[3], b[5]};
    const std::span<const ListTriple> tail =
        d.row().long_settle ? std::span<const ListTriple>(b) : b_short;
    // The tail is a view of an array local to this block, so the steps have to run before the
    // block is left.
    const Step steps[] = {step::Table(a, OnFail::kReturn), kFlushStepA5,
                          step::Table(tail, OnFail::kReturn), step::Result0()};
    return d.RunWithHooks(steps);
  }
  // The long path writes 0x11 on every model; here it takes both a count of one and a row that
  // asks for the mark.
  const uint8_t mark = d.row().single_frame_mark && count == 1 ? 0x11 : 0x10;
  const ListTriple rows[] = {step::Pair(arm, 0), sensor(0x0002, mark), sensor(0x019E, 0x01),
                             step::Pair(trig, 0), step::Sleep(1)};
  // The count is written last, after the flush and a 10 ms wait. A count of 0 therefore leaves the
  // trigger stopped with the memory flushed.
  const Step steps[] = {step::Table(rows, OnFail::kReturn), kFlushStepA5, step::Wait(10),
                        step::Write(trig, count, OnFail::kKeep)};
  return d.RunWithHooks(steps);
}

constexpr ThreeReadoutSensor kSensorA5{
    .start_line_length = kA5StartLineLength,
    .exposure = [](const A5Map& map, uint32_t time_us, uint32_t line, uint32_t height, uint8_t mode,
                   bool low_noise) { return A5ExposureOf(map, time_us, line, height, mode, low_noise).list; },
    .gain = [](uint16_t gain_percent, bool) { return A5GainList(gain_percent); },
    .black_level = A5BlackLevelList,
    .line_length = [](A5Board, uint8_t mode, bool usb3, bool deep, bool low_noise, uint16_t level, uint32_t) {
      // The callback receives the mode before the USB flag, A5LineLength the other way round. Both
      // types convert silently, so swapping them would compile and read the wrong table.
      return A5LineLength(usb3, mode, deep, low_noise, level);
    },
    .align = A5AlignRoi,
    .window = [](const A5Map& map, A5Board, uint8_t mode, bool low_noise, uint32_t w, uint32_t h, uint32_t x,
                 uint32_t y) { return A5WindowList(map, mode, low_noise, w, h, x, y); },
    .table = [](A5Board, uint8_t mode, bool deep, bool low_noise) {
      return A5TableList(A5TableOf(mode, deep, low_noise));
    },
    .conversion_gain = [](CTecThreeReadout& d, int32_t mode) {
      // Only the low byte of the mode is tested: 1 and 2 both switch the register to 1, but 256
      // writes 0.
      return WriteSensorReg8(&d, 0x002D, (mode & 0xFF) != 0 ? 1 : 0);
    },
    .trigger = A5Trigger,
    .clear_mode_byte = true,
    .deep_sample_path = 2,
    .tables_as = FirstBoardList::kBulkPairs,
    .window_as = FirstBoardList::kBulkPairs,
    .window_transfer = true,
    .speed_transfer = true,
    .low_noise = LowNoiseSwitch::kTableCodeSpeed,
    .code_low_noise = 0x11,
    .code_normal = 0x13,
    .high_fullwell = true};

// The first board starts from the full frame, the fourth revision from its first window;
// both stop the fan at the shutdown.
constexpr ThreeReadoutBoard kBoardFirstA5{
    .board = A5Board::kFirst, .start_window = 3008, .begin = {}, .speed_clock = {}, .depth_region = false,
    .depth_speed = true, .flush = &kFrameMemoryFlush,
    .controls = {.first = &kThreeReadoutCoolerFirst, .second = {}, .register_lights = false},
    .paced_cooler = false, .taillight_from = 0, .stop_fan = true};
constexpr ThreeReadoutBoard kBoardRev4_A5{
    .board = A5Board::kRev4, .start_window = 0, .begin = {}, .speed_clock = {}, .depth_region = false,
    .depth_speed = true, .flush = &kFrameMemoryFlush,
    .controls = {.first = nullptr, .second = {}, .register_lights = true},
    .paced_cooler = false, .taillight_from = 0, .stop_fan = true};

}  // namespace

// The one row with single_frame_mark set, so an ordinary trigger of one frame writes 0x11 to
// sensor 0x0002 here.
const ThreeReadoutRow kCTecA5Mono = {
    .frame = CooledFrameRow("CTecA5Mono", 0x13AF, 0x13B0, 0x1291, &kOpenFirstA5, kTrailerA5, false),
    .sensor = &kSensorA5, .board = &kBoardFirstA5, .init = kInitFirstA5, .mode_write = A5ModeWrite::kBinnedOnly,
    .heater_level4 = 0, .single_frame_mark = true, .long_settle = true};
// With long_settle clear, A5Trigger takes the shorter tail for a long single frame.
const ThreeReadoutRow kCTecA5Color = {
    .frame = CooledFrameRow("CTecA5Color", 0x12BB, 0x12BC, 0x1291, &kOpenFirstA5, kTrailerA5, false),
    .sensor = &kSensorA5, .board = &kBoardFirstA5, .init = kInitFirstA5, .mode_write = A5ModeWrite::kBinnedOnly,
    .heater_level4 = 0, .single_frame_mark = false, .long_settle = false};
// Shares the sensor callbacks with the first board; opening form, start-up steps and board table
// are the fourth revision's.
const ThreeReadoutRow kCTecA5MonoRev4 = {
    .frame = CooledFrameRow("CTecA5MonoRev4", 0x1424, 0x1425, 0x1291, &kOpenRev4_A5, kTrailerA5, true),
    .sensor = &kSensorA5, .board = &kBoardRev4_A5, .init = kInitRev4_A5, .mode_write = A5ModeWrite::kAfterClear,
    .heater_level4 = 0, .single_frame_mark = false, .long_settle = true};
// Differs from the monochrome row of this revision in its name, its identifiers and the place of
// the mode write.
const ThreeReadoutRow kCTecA5ColorRev4 = {
    .frame = CooledFrameRow("CTecA5ColorRev4", 0x1426, 0x1427, 0x1291, &kOpenRev4_A5, kTrailerA5, true),
    .sensor = &kSensorA5, .board = &kBoardRev4_A5, .init = kInitRev4_A5, .mode_write = A5ModeWrite::kFirst,
    .heater_level4 = 0, .single_frame_mark = false, .long_settle = true};

}  // namespace ostrel::models::cooled_a
