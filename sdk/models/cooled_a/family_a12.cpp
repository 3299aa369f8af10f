/*
 * Turns exposure time, gain, black level, region and readout mode into register lists for one
 * sensor on two camera board revisions. The sensor tables are built and checked at compile time,
 * and the arithmetic functions are free of state: they take the board's register addresses through
 * an A5Map, so the same code serves both revisions. kSensorA12 gathers these functions as the
 * hooks of the shared three-readout driver, and two board records hold what differs around them.
 * The four rows at the end join sensor, board and start-up steps. Only the trigger works on the
 * driver object itself, choosing one of three sequences by frame count and exposure time.
 */
#include "models/cooled_a/family_a12.h"

#include <algorithm>
#include <array>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/cm2814_timing.h"
#include "models/common/cooler.h"
#include "models/common/group_b_bodies.h"
#include "models/common/tec_forms.h"
#include "models/frame/cooling.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "models/frame/step_list.h"
#include "models/frame/usb_constants.h"

namespace ostrel::models::cooled_a {

namespace {

// ---- Sensor tables ---------------------------------------------------------------------

// The sensor configuration of each readout, in the camera's register order: 36 rows
// in page 0x00, 6 in 0x01, 2 in 0x02, 7 in 0x03, 3 in 0x04, 52 in 0x05, 29 in 0x06, 5
// in 0x07 and 18 in 0x0A (158); the binned tables add the five rows that switch the
// sensor's horizontal crop off (163). The values that tell the readouts apart are the
// camera's; the remaining rows are placeholder trims of registers the driver never
// writes otherwise, to be replaced with the sensor maker's settings when a camera is
// at hand. The simulator takes any value.
constexpr uint16_t kPage00[] = {0x0000, 0x0001, 0x0002, 0x0003, 0x0006, 0x0016, 0x0052, 0x0053, 0x0058,
                                0x0059, 0x005A, 0x005B, 0x0060, 0x0061, 0x0070, 0x0071, 0x0080, 0x0081,
                                0x0090, 0x0091, 0x00A0, 0x00A1, 0x00AB, 0x00B0, 0x00B1, 0x00C0, 0x00C1,
                                0x00C4, 0x00C5, 0x00CC, 0x00CE, 0x00D1, 0x00D4, 0x00D5, 0x00D7, 0x00DA};
// 0x0112 has to stay in this list, because BuildTable inserts three of the crop rows right after
// it.
constexpr uint16_t kPages01To04[] = {0x0111, 0x0112, 0x0120, 0x0121, 0x0130, 0x0131, 0x02F0, 0x02F4,
                                     0x0310, 0x0311, 0x0312, 0x0313, 0x0314, 0x0315, 0x0316, 0x040E,
                                     0x041F, 0x048F};
// Six listed registers, then 45 in steps of 3 from 0x0520 up to 0x05A4, then 0x05AF as the last.
// The assertion further down keeps the stepped run below that last register, so none occurs twice.
constexpr std::array<uint16_t, 52> Page05() {
  std::array<uint16_t, 52> r{0x0509, 0x050A, 0x050B, 0x0512, 0x0513, 0x0514};
  for (size_t i = 6; i < 51; ++i) r[i] = uint16_t(0x0520 + 3 * (i - 6));
  r[51] = 0x05AF;
  return r;
}
// 28 registers in steps of 3 from 0x0603 to 0x0654, closed by 0x068A, which carries a
// depth-dependent value.
constexpr std::array<uint16_t, 29> Page06() {
  std::array<uint16_t, 29> r{};
  for (size_t i = 0; i < 28; ++i) r[i] = uint16_t(0x0603 + 3 * i);
  r[28] = 0x068A;
  return r;
}
constexpr uint16_t kPage07[] = {0x0701, 0x0702, 0x0703, 0x0704, 0x0705};
constexpr uint16_t kPage0A[] = {0x0A43, 0x0A44, 0x0A45, 0x0A46, 0x0A47, 0x0A48, 0x0A49, 0x0A4A, 0x0A80,
                                0x0A81, 0x0A82, 0x0A83, 0x0A84, 0x0A85, 0x0A86, 0x0A87, 0x0A88, 0x0A96};
constexpr auto kPage05 = Page05();
constexpr auto kPage06 = Page06();
// Guards the row counts and the generated runs at compile time. The pages add up to 36 + 18 + 52 +
// 29 + 5 + 18 = 158 rows.
static_assert(std::size(kPage00) == 36 && std::size(kPages01To04) == 18 && kPage05[50] < 0x05AF &&
              kPage06[27] < 0x067F && std::size(kPage0A) == 18);
// The horizontal crop of the binned modes, off.
constexpr uint16_t kBinnedCrop[] = {0x00A5, 0x00A6, 0x0187, 0x018C, 0x018D};

// What sets one table apart from the next; all other rows follow from the register number and the
// depth.
struct A12TableFacts {
  uint8_t mode_byte;  // sensor 0x0001
  bool binned;
  bool deep;
  uint8_t top;    // sensor 0x0006
  uint8_t timing;  // sensor 0x0016
};
// A12TableList uses the A12Table enumerator as an index into the tables built from these entries,
// so their order must match the enumeration. The two binned entries are marked as not deep because
// each serves both depths.
constexpr A12TableFacts kTableFacts[] = {
    {0x00, false, true, 0x1D, 0x02}, {0x01, false, true, 0x1D, 0x02}, {0x80, false, false, 0x1D, 0x02},
    {0x81, false, false, 0x1D, 0x02}, {0x85, true, false, 0x1D, 0x02}, {0x89, true, false, 0x27, 0x03},
};

// The deep tables differ from the 8-bit ones in 71 rows: the camera's seven and the
// first 64 placeholder trims.
constexpr size_t kDeepTrims = 64;
// Derives a fixed byte from the register number. For the first 64 trims a deep table flips bit 6,
// which guarantees a different value: 0x0052 gives 82 * 37 + 43 = 3077, low byte 0x05, and 0x45
// when deep.
constexpr uint8_t TrimA12(uint16_t reg, size_t trim_index, bool deep) {
  const uint8_t v = uint8_t((reg * 37 + 0x2B) & 0xFF);
  return deep && trim_index < kDeepTrims ? uint8_t(v ^ 0x40) : v;
}

// The trim index matters only in the default case. Between a deep and an 8-bit table seven of
// these fixed rows change: the mode byte, 0x00CC, 0x00CE, 0x00D7, 0x068A, 0x0513 and 0x0514.
constexpr uint8_t DataOfA12(const A12TableFacts& f, uint16_t reg, size_t trim_index) {
  switch (reg) {
    case 0x0000: return 0x04;
    case 0x0001: return f.mode_byte;
    case 0x0002: return 0x10;
    case 0x0003: return 0x00;
    case 0x0006: return f.top;
    case 0x0016: return f.timing;
    case 0x00CC:
    case 0x00CE: return f.deep ? 0x8A : 0x7E;
    case 0x00D7:
    case 0x068A: return f.deep ? 0x22 : 0x88;
    case 0x0513: return f.deep ? 0x70 : 0xFF;
    case 0x0514: return f.deep ? 0x70 : 0xFF;
    case 0x0A96: return 0x01;
    default: return TrimA12(reg, trim_index, f.deep);
  }
}
// Must name the same registers as the cases of DataOfA12. One missing here would use up a trim
// index and so shift which 64 trims the deep tables change.
constexpr bool IsQuoted(uint16_t reg) {
  for (const uint16_t r : {0x0000, 0x0001, 0x0002, 0x0003, 0x0006, 0x0016, 0x00CC, 0x00CE, 0x00D7, 0x068A,
                           0x0513, 0x0514, 0x0A96})
    if (r == reg) return true;
  return false;
}

// 158 common rows plus the five crop rows. A table that outgrew this would not compile, since
// writing past the array is an error in constant evaluation.
constexpr size_t kMaxTableRows = 163;
// Rows past count stay zero and are no register writes, so readers must stop at count.
struct A12TableRows {
  std::array<ListTriple, kMaxTableRows> rows{};
  size_t count = 0;
};
// Lays the pages out in ascending order and puts the crop rows of the binned modes where their
// registers belong.
constexpr A12TableRows BuildTable(const A12TableFacts& f) {
  A12TableRows t;
  size_t trims = 0;
  const auto add = [&](uint16_t reg) {
    // The trim counter advances only for registers without a fixed value, so the first 64 trims
    // are counted across page borders.
    const uint8_t data = IsQuoted(reg) ? DataOfA12(f, reg, 0) : DataOfA12(f, reg, trims++);
    // A sensor write goes through an FPGA register chosen by the page, with the low address byte
    // above the data: 0x70 for sensor 0x0513 becomes value 0x1370 at register 0x1005.
    t.rows[t.count++] = {kTargetFpga, uint16_t(0x1000 + (reg >> 8)), uint16_t((reg & 0xFF) << 8 | data)};
  };
  // Same packing with a data byte of 0. These rows bypass the trim counter, so they do not disturb
  // the numbering of the trims.
  const auto crop = [&](uint16_t reg) {
    t.rows[t.count++] = {kTargetFpga, uint16_t(0x1000 + (reg >> 8)), uint16_t((reg & 0xFF) << 8)};
  };
  for (const uint16_t r : kPage00) add(r);
  if (f.binned) crop(kBinnedCrop[0]), crop(kBinnedCrop[1]);
  for (const uint16_t r : kPages01To04) {
    add(r);
    if (f.binned && r == 0x0112) crop(kBinnedCrop[2]), crop(kBinnedCrop[3]), crop(kBinnedCrop[4]);
  }
  for (const uint16_t r : kPage05) add(r);
  for (const uint16_t r : kPage06) add(r);
  for (const uint16_t r : kPage07) add(r);
  for (const uint16_t r : kPage0A) add(r);
  return t;
}
constexpr std::array<A12TableRows, 6> kTablesA12 = {BuildTable(kTableFacts[0]), BuildTable(kTableFacts[1]),
                                                 BuildTable(kTableFacts[2]), BuildTable(kTableFacts[3]),
                                                 BuildTable(kTableFacts[4]), BuildTable(kTableFacts[5])};
// Compares by position, which has a meaning only for two tables that list the same registers in
// the same order, full with full or binned with binned.
constexpr size_t DifferingRows(const A12TableRows& a, const A12TableRows& b) {
  size_t n = 0;
  for (size_t i = 0; i < a.count; ++i) n += a.rows[i].value != b.rows[i].value ? 1 : 0;
  return n;
}
static_assert(kTablesA12[0].count == 158 && kTablesA12[3].count == 158 && kTablesA12[4].count == 163 &&
              kTablesA12[5].count == 163);
// The two deep full tables differ in the mode byte alone, and deep against 8-bit in 64 trims plus
// 7 fixed rows. The binned pair differs in the mode byte, 0x0006 and 0x0016.
static_assert(DifferingRows(kTablesA12[0], kTablesA12[1]) == 1 && DifferingRows(kTablesA12[0], kTablesA12[2]) == 71 &&
              DifferingRows(kTablesA12[4], kTablesA12[5]) == 3);

// ---- Start-up ---------------------------------------------------------------------------

constexpr uint8_t kSrcDepth = step_src::kDepth;
using three_readout_step::kBodyModeSetup;

// A sensor row in the directly issued form.
constexpr Step DirectSensor(uint16_t reg, uint8_t data) {
  // Uses the packing of the tables, but as a step of its own that ends the start-up on the first
  // refusal.
  return step::Guarded(uint16_t(0x1000 + (reg >> 8)), uint16_t((reg & 0xFF) << 8 | data), OnFail::kReturn);
}
// Its value comes from the driver's depth at run time, so one constant step list serves both 8-bit
// and deep starts.
constexpr Step kDirectDepth = {.kind = StepKind::kGuarded, .reg = 0x0200, .src = kSrcDepth, .fail = OnFail::kReturn};

// First revision: black level cleared and the sensor's operating set-up, each row in
// the directly issued form; the mode; the continuous run in video mode and the stream
// enable, whose result is the start's.
constexpr Step kInitFirst[] = {step::Wait(100),
                               DirectSensor(0x0040, 0),
                               DirectSensor(0x0041, 0),
                               DirectSensor(0x0042, 0),
                               DirectSensor(0x0043, 0),
                               DirectSensor(0x019E, 0x01),
                               DirectSensor(0x0000, 0x04),
                               DirectSensor(0x0002, 0x10),
                               DirectSensor(0x0005, 0x01),
                               DirectSensor(0x004F, 0x08),
                               DirectSensor(0x0113, 0x00),
                               step::Guarded(0xBF00, 0x9E, OnFail::kReturn),
                               kDirectDepth,
                               step::Body(kBodyModeSetup, OnFail::kIgnore),
                               step::Wait(10),
                               step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
                               step::Write(0x0A00, 0xFFFF, OnFail::kIgnore),
                               step::Write(0xEE00, 1)};

// The same packing again as a plain list row, for lists that are sent in bulk; the start-up and
// the long trigger of the fourth revision use it.
constexpr ListTriple Page(uint16_t reg, uint8_t data) {
  return {kTargetFpga, uint16_t(0x1000 + (reg >> 8)), uint16_t((reg & 0xFF) << 8 | data)};
}
// A wait row has the wait marker in its first two fields and the duration in the third. The two
// waits of 50 around the 0x1F08 write add up to the 100 with which the first revision begins.
constexpr ListTriple kStartRev4Rows[] = {
    {kTargetWait, kTargetWait, 50}, {kTargetFpga, 0x1F08, 1}, {kTargetWait, kTargetWait, 50},
    Page(0x0040, 0),                Page(0x0041, 0),           Page(0x0042, 0),
    Page(0x0043, 0),                Page(0x009E, 0x01),        Page(0x0000, 0x04),
    Page(0x0002, 0x10),             Page(0x0005, 0x01),        Page(0x004F, 0x08),
    Page(0x0113, 0x00),             {kTargetFpga, 0x1F04, 0x9E}};
static_assert(std::size(kStartRev4Rows) == 14);
// Fourth revision: the continuous run and the stream enable wait for the stream start.
constexpr Step kInitRev4[] = {step::Triples(kStartRev4Rows, OnFail::kReturn), kDirectDepth,
                              step::Body(kBodyModeSetup, OnFail::kIgnore), step::Wait(10), step::Result0()};
// The condition covers just the one step after it: in trigger mode the continuous run is skipped
// and the stream is still enabled.
constexpr Step kBeginRev4[] = {step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
                               step::Guarded(0x0100, 0xFFFF, OnFail::kReturn), step::Write(0xEE00, 1)};

// The flush: the hold in the directly issued form, the reset, the release. The first
// failure is answered; the release runs on every exit once the hold was sent.
constexpr Step kFlushStepsA12[] = {step::Guarded(0xB200, 1, OnFail::kReturn), step::Wait(1),
                                {.kind = StepKind::kStreamReset, .fail = OnFail::kReturn}, step::Wait(30)};
constexpr Step kFlushCloseA12[] = {step::Write(0xB200, 0, OnFail::kKeep), step::Wait(1)};
// close_from names the step from which the release is owed. It is 0 because the hold is the first
// step, so a step placed before the hold has to move this number too.
constexpr StepList kFlushA12{.steps = kFlushStepsA12, .close = kFlushCloseA12, .close_from = 0};

// ---- Line lengths --------------------------------------------------------------------------

// Per level 0-2 and link: mode 0 8-bit, deep, deep low noise; mode 1 8-bit, deep;
// mode 2 8-bit, deep.
struct A12Speed {
  // With 8-bit samples low noise has no column of its own; there it changes only the minimum that
  // A12LineLength applies.
  uint16_t full8, full_deep, full_deep_low_noise, bin2_8, bin2_deep, bin3_8, bin3_deep;
};
// One row per speed level, slowest first. Full-readout entries apply to the full width of 9568
// columns and are scaled down for narrower windows; binned entries are used as they stand.
constexpr A12Speed kUsb3[] = {{3600, 7200, 12000, 2400, 4800, 1200, 2200},
                              {2400, 4800, 9000, 1700, 3400, 800, 1600},
                              {1800, 3600, 5800, 1180, 2360, 600, 1100}};
// The slower link needs longer lines. Deep full readout has the same length with and without low
// noise here, so at full width the low-noise switch does not change the line.
constexpr A12Speed kUsb2[] = {{29500, 59000, 59000, 9600, 19200, 6250, 12500},
                              {19000, 38000, 38000, 6400, 12800, 4150, 8300},
                              {14400, 28800, 28800, 4712, 9424, 2952, 5904}};

// ---- Frame rows ----------------------------------------------------------------------------

constexpr OpenTailStep kVersionRev4[] = {{.op = OpenTailOp::kVersionWord, .reg = 0xFE00}};
// The first look at the chip id comes after 100 ms, then one every 100 ms until the 2000 ms limit.
// The version word is read in the tail, once the id has matched.
constexpr OpenForm kOpenRev4{.chip_reg = 0xFFFF,
                             .first_wait_ms = 100,
                             .interval_ms = 100,
                             .mismatch_pause_ms = 30,
                             .limit_ms = 2000,
                             .give_up = GiveUp::kAtLeast,
                             .tail = kVersionRev4};
constexpr VersionedTrailer kTrailerA12[] = {{0, {.length = 68, .divisor = 180.0}}};

}  // namespace

// ---- Arithmetic ------------------------------------------------------------------------------

uint32_t A12LineLength(A5Board board, uint8_t mode, bool usb3, bool deep, bool low_noise, uint16_t level,
                       uint32_t width) {
  // The fourth revision takes the shortest row whatever the level and stretches the result at the
  // end. The first picks its row by level, and levels above 2 count as 2.
  const bool rev4 = board == A5Board::kRev4;
  const size_t row = rev4 || level > 2 ? 2 : level;  // a named value: GCC misreads std::min's temporary
  const A12Speed& s = (usb3 ? kUsb3 : kUsb2)[row];
  uint32_t l = 0;
  // Binned lengths depend on neither the window width nor low noise, so a region does not speed up
  // a binned line.
  if (mode == 1) {
    l = deep ? s.bin2_deep : s.bin2_8;
  } else if (mode >= 2) {
    l = deep ? s.bin3_deep : s.bin3_8;
  } else {
    const uint32_t c = !deep ? s.full8 : low_noise ? s.full_deep_low_noise : s.full_deep;
    // A narrow window cannot shorten the line below this minimum. At 96 columns, 8-bit level 0 on
    // USB 3 computes 32 + 36 = 68 and is raised to 640.
    const uint32_t floor = low_noise ? (deep ? 5630 : 1180) : (deep ? 2820 : 640);
    // Scales with the window width and drops the fraction: on USB 3 at level 0 in 8 bits, 9568
    // columns give 32 + 3600 = 3632, and half that width gives 32 + 1800 = 1832.
    l = std::max(floor, 32 + uint32_t(double(width) / 9568.0 * double(c)));
  }
  if (!rev4) return l;
  // Level 9 keeps the length as it is, and level 0 makes it ten times longer: 1832 becomes 18320
  // before the cap. Multiplying before dividing keeps the precision of the integer division.
  return std::min<uint32_t>(l * 10 / (uint32_t(level) + 1), kA12LineLimit);
}

// Converts the time to whole lines, places the shutter inside the frame or stretches the frame
// around it, and lists the writes. The caller must pass the current line length and window height,
// so a change of either calls for a new exposure.
A12Exposure A12ExposureOf(const A5Map& map, uint32_t time_us, uint32_t line, uint32_t height, uint8_t mode,
                          bool low_noise) {
  uint64_t n = 0;
  // Rounds to the nearest line at 72 clocks per microsecond: 10000 us at 3632 clocks is (1816 +
  // 720000) / 3632 = 198 lines. A line length of 0 leaves n at 0, which avoids the division.
  if (line != 0) n = (uint64_t(line) / 2 + 72ull * time_us) / line;
  // A count beyond 32 bits falls to 0 and is then raised to the margin below, like a time shorter
  // than one line.
  if (n > 0xFFFFFFFFull) n = 0;
  // The 2x2 readout and the low-noise full readout count the shutter in single lines; the others
  // count it in pairs, hence the margin of 2 and the halving below.
  const bool single = mode == 1 || (mode == 0 && low_noise);
  const uint64_t margin = single ? 1 : 2;
  n = std::max<uint64_t>(n, margin);
  // The shortest frame: the window height plus 60 lines, 540 for a window of 480 rows.
  const uint64_t v0 = uint64_t(uint16_t(height)) + 60;
  A12Exposure e;
  e.lines = uint32_t(n);
  // A short exposure keeps the shortest frame and delays the shutter. With 540 lines and n = 198
  // the shutter is (540 - 198) / 2 = 171, or 342 when counted in single lines.
  if (n < v0 - margin) {
    e.frame = uint32_t(v0);
    e.shutter = uint32_t(single ? v0 - n : (v0 - n) / 2);
  } else {
    // A long exposure stretches the frame instead: n = 1000 with a margin of 2 gives 1002 lines
    // and shutter 1. At the border, n = 538 of 540, both formulas agree on shutter 1. The cap
    // keeps the sum within 32 bits.
    e.frame = uint32_t(std::min<uint64_t>(n + margin, 0xFFFFFFFDull));
    e.shutter = 1;
  }
  // The clocks of the whole frame less a fixed base, so short frames come out negative. The cast
  // below keeps the two's complement bits, and the lowest 48 of them go out in three 16-bit parts,
  // highest first.
  e.long_count = int64_t(uint64_t(line) * e.frame) - kA5LongBase;
  const uint64_t bits = uint64_t(e.long_count);
  // The sensor table also writes 0x0016, so the exposure has to follow a table to stay in force.
  SensorByte(e.list, 0x0016, e.shutter & 0xFF);
  SensorByte(e.list, 0x0017, (e.shutter >> 8) & 0x7F);
  e.list.Fpga(map.frame_high, e.frame >> 16).Fpga(map.frame_low, e.frame & 0xFFFF);
  e.list.Fpga(map.long_count[0], uint32_t(bits >> 32) & 0xFFFF)
      .Fpga(map.long_count[1], uint32_t(bits >> 16) & 0xFFFF)
      .Fpga(map.long_count[2], uint32_t(bits) & 0xFFFF);
  return e;
}

// The same 12-bit code goes to two register pairs, low byte first: 3580, or 0x0DFC, is sent as
// 0xFC and 0x0D. The last two writes follow range thresholds on the code: 0x004D steps up at 2043
// and again at 3580, 0x002D only at 3580.
HwList A12GainList(uint16_t gain_percent) {
  const uint16_t v = GainCodeOf(kInverse12BitGain, gain_percent);
  const uint8_t a = v >= 3580 ? 0x10 : 0x00;
  const uint8_t b = v >= 3580 ? 0x04 : v >= 2043 ? 0x02 : 0x00;
  HwList l;
  SensorByte(l, 0x002E, v & 0xFF);
  SensorByte(l, 0x002F, (v >> 8) & 0x0F);
  SensorByte(l, 0x0030, v & 0xFF);
  SensorByte(l, 0x0031, (v >> 8) & 0x0F);
  SensorByte(l, 0x002D, a);
  return SensorByte(l, 0x004D, b);
}

// Deep samples take the level unchanged, while 8-bit levels are scaled by 256 with half a step
// added. Level 1 becomes 0x0180, sent as 0x80 and 0x01, and level 0 still gives 0x0080. The result
// depends on the depth, so a depth change calls for new writes.
HwList A12BlackLevelList(uint16_t level, bool deep) {
  const uint16_t v = deep ? level : uint16_t(level * 256 + 0x80);
  HwList l;
  for (const uint16_t reg : {uint16_t(0x0040), uint16_t(0x0042)}) {
    SensorByte(l, reg, v & 0xFF);
    SensorByte(l, uint16_t(reg + 1), (v >> 8) & 0xFF);
  }
  return l;
}

// Regions are laid on a grid of 16 columns and 4 rows and kept to at least 96 by 32. The column
// step matches the unit of 16 in which A12WindowList passes the left edge to the sensor.
RoiRect A12AlignRoi(const RoiRect& rect, uint32_t width, uint32_t height) {
  const RoiGrid grid{.column_step = 16, .row_step = 4, .min_width = 96, .min_height = 32};
  return AlignRegion(rect, grid, int32_t(width), int32_t(height));
}

// Coordinates are in output pixels of the current readout; the binned branch converts the top row
// to sensor rows itself. The sensor is given 10 rows more than the height written to the FPGA.
HwList A12WindowList(const A5Map& map, uint8_t mode, bool low_noise, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  const uint16_t rows = uint16_t(h + 10);
  if (mode == 1 || mode == 2) {
    // Binned: the sensor crops the rows, the FPGA the columns.
    const uint16_t top = uint16_t(mode == 1 ? 2 * y + 25 : 3 * y + 27);
    // The horizontal crop is switched off again here, since a full-readout window may have
    // switched it on.
    SensorByte(l, 0x00A5, 0x00);
    SensorByte(l, 0x0187, 0x00);
    SensorByte(l, 0x0006, top & 0xFF);
    SensorByte(l, 0x0007, (top >> 8) & 0x3F);
    SensorByte(l, 0x0008, rows & 0xFF);
    SensorByte(l, 0x0009, (rows >> 8) & 0x3F);
    // With the crop off, the sensor sends whole lines and the FPGA cuts the columns, in units of
    // 4. For x = 16 the start is (16 + 12) / 4 = 7 in mode 1 and (16 + 8) / 4 = 6 in mode 2.
    return l.Fpga(map.width, w / 4)
        .Fpga(map.height, h)
        .Fpga(map.start, (x + (mode == 1 ? 12 : 8)) / 4)
        .Fpga(map.code, mode == 1 ? 0x1D : 0x19);
  }
  const uint16_t top = uint16_t(y + 25);
  SensorByte(l, 0x00A5, 0x01);
  SensorByte(l, 0x0187, 0x04);
  // The left edge goes out in units of 16 columns, split over two registers: x = 4112 is unit 257,
  // sent as 0x01 and 0x01.
  SensorByte(l, 0x00A6, (x / 16) & 0xFF);
  SensorByte(l, 0x00A7, (x / 4096) & 0x03);
  // The sensor crops 40 columns more than the window is wide: 640 columns are sent as 680, or
  // 0x02A8.
  SensorByte(l, 0x018C, (w + 40) & 0xFF);
  SensorByte(l, 0x018D, ((w + 40) >> 8) & 0x7F);
  SensorByte(l, 0x0006, top & 0xFF);
  SensorByte(l, 0x0007, (top >> 8) & 0x3F);
  SensorByte(l, 0x0008, rows & 0xFF);
  SensorByte(l, 0x0009, (rows >> 8) & 0x3F);
  // The start is fixed at 6 because the sensor has already moved the left edge; adding x here
  // would shift the picture twice.
  return l.Fpga(map.width, w / 4).Fpga(map.height, h).Fpga(map.start, 6).Fpga(map.code, low_noise ? 0x2D : 0x2F);
}

// Binned readouts ignore depth and low noise, so switching either of them there selects the same
// table again.
A12Table A12TableOf(uint8_t mode, bool deep, bool low_noise) {
  if (mode == 1) return A12Table::kBin2;
  if (mode >= 2) return A12Table::kBin3;
  if (deep) return low_noise ? A12Table::kFullDeepLowNoise : A12Table::kFullDeep;
  return low_noise ? A12Table::kFull8LowNoise : A12Table::kFull8;
}

// Copies only the rows in use. The target field is dropped because all rows of the tables go to
// the FPGA.
HwList A12TableList(A12Table table) {
  const A12TableRows& t = kTablesA12[size_t(table)];
  HwList l;
  for (size_t i = 0; i < t.count; ++i) l.Fpga(t.rows[i].reg, t.rows[i].value);
  return l;
}

// ---- The sensor's row --------------------------------------------------------------------

namespace {

// A single frame runs the ordinary count, the medium path (above 150 ms on the first
// revision, 200 ms on the fourth) or the long path above 5 s.
HRESULT A12Trigger(CTecThreeReadout& d, uint16_t count) {
  // The two boards keep these registers at different addresses, so the sequences below must go
  // through the map and not name an address.
  const uint16_t trig = d.map().trigger, hold = d.map().long_arm;
  const uint32_t e = d.PlbGetExpoTime();
  const auto sensor = [](uint16_t reg, uint8_t data) {
    return step::Pair(uint16_t(0x1000 + (reg >> 8)), uint16_t((reg & 0xFF) << 8 | data));
  };
  // The two differ only on failure: the first lets the sequence go on, the second ends it and
  // hands the error to the caller.
  const Step flush_kept = {.kind = StepKind::kDdrFlush, .fail = OnFail::kIgnore};
  const Step flush_returned = {.kind = StepKind::kDdrFlush, .fail = OnFail::kReturn};
  // Only a count of exactly 1 can reach the long and medium sequences; several frames take the
  // ordinary one at any exposure time.
  if (count == 1 && e > kA12LongUs) {
    // One long frame: the frame held, the sensor in its long-exposure state, the
    // frame memory flushed, then the frame started and armed.
    const ListTriple a[] = {step::Pair(hold, 0), sensor(0x019E, 0x01), sensor(0x0000, 0x00),
                            sensor(0x0002, 0x10), step::Pair(trig, 0),  step::Pair(trig, 1),
                            step::Sleep(10),     step::Pair(trig, 0),  sensor(0x0002, 0x11)};
    // The fourth revision sends the same opening rows as one bulk list, so they are translated
    // first. A sleep shows itself by register 0xFFFF and becomes a wait row; all others become
    // FPGA writes.
    if (d.Rev4()) {
      ListTriple bulk_a[std::size(a)];
      for (size_t i = 0; i < std::size(a); ++i)
        bulk_a[i] = a[i].reg == 0xFFFF ? ListTriple{kTargetWait, kTargetWait, a[i].value}
                                       : ListTriple{kTargetFpga, a[i].reg, a[i].value};
      const ListTriple b[] = {{kTargetFpga, hold, 1},     {kTargetWait, kTargetWait, 10}, {kTargetFpga, trig, 1},
                              {kTargetWait, kTargetWait, 5}, Page(0x019E, 0x05),
                              {kTargetWait, kTargetWait, 100}, {kTargetFpga, hold, 1}};
      const Step steps[] = {step::Triples(bulk_a, OnFail::kReturn), flush_returned, step::Triples(b, OnFail::kReturn),
                            step::Result0()};
      return d.RunWithHooks(steps);
    }
    // On the first revision, holding and starting the frame go out together after the flush, and a
    // refusal there does not stop the sequence; the sensor rows that follow do return their
    // failure.
    const ListTriple start[] = {step::Pair(hold, 1), step::Pair(trig, 1)};
    const ListTriple b[] = {step::Sleep(5), sensor(0x019E, 0x05), step::Sleep(100), step::Pair(hold, 1)};
    const Step steps[] = {step::Table(a, OnFail::kReturn), flush_kept, step::Wait(10),
                          step::BulkPairs(start, OnFail::kIgnore), step::Table(b, OnFail::kReturn), step::Result0()};
    return d.RunWithHooks(steps);
  }
  if (count == 1 && e > (d.Rev4() ? kA12MediumRev4Us : kA12MediumFirstUs)) {
    // The trigger goes 0, 1, 0 here, which starts a frame and ends it again. After the flush has
    // emptied the frame memory, the closing write of 1 starts the frame that is kept.
    const ListTriple walk[] = {sensor(0x019E, 0x01), sensor(0x0000, 0x00), step::Pair(hold, 0),
                               sensor(0x0002, 0x10), step::Pair(trig, 0),  step::Pair(trig, 1),
                               sensor(0x0002, 0x10), step::Pair(trig, 0),  step::Sleep(1)};
    const Step steps[] = {step::Table(walk, OnFail::kReturn), flush_returned, step::Wait(10),
                          step::Write(trig, 1, OnFail::kKeep)};
    return d.RunWithHooks(steps);
  }
  // The sensor rows undo the state a long frame leaves behind, 0x11 in 0x0002 and 0x05 in 0x019E,
  // before the new count is written.
  const ListTriple rows[] = {step::Pair(hold, 0), sensor(0x0002, 0x10), sensor(0x019E, 0x01), step::Pair(trig, 0),
                             step::Sleep(1)};
  const Step steps[] = {step::Table(rows, OnFail::kReturn), flush_kept, step::Wait(10),
                        step::Write(trig, count, OnFail::kKeep)};
  return d.RunWithHooks(steps);
}

// Small adapters fit the functions above to the shared signatures. Gain ignores its second
// argument, and the window and table ignore the board, since the sensor side is the same on both
// revisions.
constexpr ThreeReadoutSensor kSensorA12{
    .start_line_length = kA12StartLineLength,
    .exposure = [](const A5Map& map, uint32_t time_us, uint32_t line, uint32_t height, uint8_t mode,
                   bool low_noise) { return A12ExposureOf(map, time_us, line, height, mode, low_noise).list; },
    .gain = [](uint16_t gain_percent, bool) { return A12GainList(gain_percent); },
    .black_level = A12BlackLevelList,
    .line_length = A12LineLength,
    .align = A12AlignRoi,
    .window = [](const A5Map& map, A5Board, uint8_t mode, bool low_noise, uint32_t w, uint32_t h, uint32_t x,
                 uint32_t y) { return A12WindowList(map, mode, low_noise, w, h, x, y); },
    .table = [](A5Board, uint8_t mode, bool deep, bool low_noise) {
      return A12TableList(A12TableOf(mode, deep, low_noise));
    },
    .conversion_gain = [](CTecThreeReadout& d, int32_t mode) {
      // Only the low byte of the mode counts, and only the first row of the returned list is sent,
      // as a single register write.
      const HwTriple row = group2::ConversionGain1006(mode & 0xFF).triples().front();
      return WriteRegister(&d, row.reg, row.value);
    },
    .trigger = A12Trigger,
    .clear_mode_byte = false,
    .deep_sample_path = 3,
    .tables_as = FirstBoardList::kBulkPairs,
    .window_as = FirstBoardList::kHostPairs,
    // The window keeps its place for the low-noise switch and leaves the transfer to the speed.
    .window_transfer = false,
    .speed_transfer = true,
    .low_noise = LowNoiseSwitch::kTableWindow,
    .code_low_noise = 0x2D,
    .code_normal = 0x2F,
    .high_fullwell = false};

// The first revision runs on family A5's first board (stopping the fan goes on after a
// refused cooler switch-off); the fourth starts the stream itself, writes the kept region
// again at a depth change, paces its cooler writes by 10 ms, leaves fan and cooler running
// at the shutdown and has its tail light from FPGA version 0x0420.
constexpr ThreeReadoutBoard kBoardFirst{
    .board = A5Board::kFirst, .start_window = 0, .begin = {},
    .speed_clock = {.reg = 0x1D00, .deep = 0x2000, .shallow = 0x0400}, .depth_region = false, .depth_speed = true,
    .flush = &kFlushA12, .controls = {.first = &kThreeReadoutCoolerFirst, .second = {}, .register_lights = false},
    .paced_cooler = false, .taillight_from = 0, .stop_fan = true};
// The begin steps hold the continuous run and the stream enable, which the first revision has at
// the end of its start-up list; that is why its own begin is empty. The clock values are the same,
// but their register moves from 0x1D00 to 0x1A00.
constexpr ThreeReadoutBoard kBoardRev4{
    .board = A5Board::kRev4, .start_window = 0, .begin = kBeginRev4,
    .speed_clock = {.reg = 0x1A00, .deep = 0x2000, .shallow = 0x0400}, .depth_region = true, .depth_speed = true,
    .flush = &kFlushA12, .controls = {.first = nullptr, .second = {}, .register_lights = true},
    .paced_cooler = true, .taillight_from = 0x0420, .stop_fan = false};

}  // namespace

// The colour and mono rows of the first revision differ only in name and ids; sensor, board and
// start-up list are shared, so a change to one of those reaches both.
const ThreeReadoutRow kCTecA12Color = {
    .frame = CooledFrameRow("CTecA12Color", 0x12E0, 0x12E1, cooled_b::kCoolBChipId, &cooled_b::kOpenUsbCoolB,
                            kTrailerA12, false),
    .sensor = &kSensorA12, .board = &kBoardFirst, .init = kInitFirst, .mode_write = A5ModeWrite::kFirst,
    .heater_level4 = 0, .single_frame_mark = false, .long_settle = true};
const ThreeReadoutRow kCTecA12Mono = {
    .frame = CooledFrameRow("CTecA12Mono", 0x12E2, 0x12E3, cooled_b::kCoolBChipId, &cooled_b::kOpenUsbCoolB,
                            kTrailerA12, false),
    .sensor = &kSensorA12, .board = &kBoardFirst, .init = kInitFirst, .mode_write = A5ModeWrite::kFirst,
    .heater_level4 = 0, .single_frame_mark = false, .long_settle = true};
// The start-up list and the board record belong together: kInitRev4 does not enable the stream, so
// paired with the first board, whose begin is empty, it would leave the stream off.
const ThreeReadoutRow kCTecA12ColorRev4 = {
    .frame = CooledFrameRow("CTecA12ColorRev4", 0x146B, 0x146C, 0x1291, &kOpenRev4, kTrailerA12, true),
    .sensor = &kSensorA12, .board = &kBoardRev4, .init = kInitRev4, .mode_write = A5ModeWrite::kFirst,
    .heater_level4 = 100, .single_frame_mark = false, .long_settle = true};
// Unlike the first revision's pair, this mono row also differs from its colour row in the heater:
// level 4 is 50 here and 100 there.
const ThreeReadoutRow kCTecA12MonoRev4 = {
    .frame = CooledFrameRow("CTecA12MonoRev4", 0x1469, 0x146A, 0x1291, &kOpenRev4, kTrailerA12, true),
    .sensor = &kSensorA12, .board = &kBoardRev4, .init = kInitRev4, .mode_write = A5ModeWrite::kFirst,
    .heater_level4 = 50, .single_frame_mark = false, .long_settle = true};

}  // namespace ostrel::models::cooled_a
