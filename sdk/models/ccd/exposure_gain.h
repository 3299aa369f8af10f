// Exposure and gain of the CCcd cameras (rows CcdA01-CcdA42) as data and arithmetic:
// one gain law with two constants per row, five exposure forms with their constants,
// and which front-end register map each row writes. The functions answer `CcdWrites`;
// the driver sends them with `SendCcdWrites`, whose answer is the operation's result.
//
// For the driver:
// - Rows of the packed kind write with the packed form whatever the packed flag says
//   (CcdA01 keeps the flag clear); legacy-map writes use the form the flag selects, which
//   is clear whenever a row runs its legacy map.
// - CcdA34 runs the map its AFE form byte names (`afe_form` = 1: packed) and keeps the
//   packed flag equal to it: store `ExposurePackedAfe` into the flag before sending.
// - CcdA38 answers 0 on success, not the writer's own code. `SendCcdWrites` answers
//   S_OK whenever no checked write failed, which gives that for every row.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "models/common/ccd_writes.h"

namespace ostrel::models::ccd {

// ---- Gain ----------------------------------------------------------------------------

// The gain law's constants: K scales the gain into the front end's ratio r, D0 is the
// code of a ratio outside [K, 5 K].
struct CcdGainConstants {
  uint16_t k = 0;
  uint16_t d0 = 0;
  friend bool operator==(const CcdGainConstants&, const CcdGainConstants&) = default;
};

// r = (g x K + 50) / 100 kept as 16 bits; code = trunc((20 log10(r / 100) - 6) x 28.5)
// for K <= r <= 5 K, else D0.
uint16_t CcdGainCode(uint16_t gain_percent, CcdGainConstants c);

// ---- Register maps -------------------------------------------------------------------

// The rows' kinds: one map, or the map the packed flag selects.
enum class CcdAfeMap : uint8_t { kLegacy, kPacked, kDual };

// Where each map keeps frame count, shutter line and gain. The packed map's frame
// count carries the count plus 0x1000; shutter values carry the line in bits 12 and up.
struct AfeMapRegisters {
  uint16_t frame_count = 0;
  uint32_t frame_count_bias = 0;
  uint16_t shutter = 0;
  uint16_t gain = 0;
};
inline constexpr AfeMapRegisters kLegacyMap{
    .frame_count = 98, .frame_count_bias = 0, .shutter = 99, .gain = 1};
inline constexpr AfeMapRegisters kPackedMap{
    .frame_count = 99, .frame_count_bias = 0x1000, .shutter = 100, .gain = 5};
inline constexpr uint32_t kShutterLineUnit = 4096;

// ---- Constants by speed level --------------------------------------------------------

// Which levels take the fast value: some rows switch at every level but 0, others only
// at level 1 (their other levels take the slow value).
enum class FastWhen : uint8_t { kLevelNot0, kLevel1, kEveryLevel };

struct ByLevel {
  double fast = 0;
  double slow = 0;
  FastWhen when = FastWhen::kLevelNot0;
  constexpr double At(uint16_t level) const {
    const bool is_fast =
        when == FastWhen::kEveryLevel || (when == FastWhen::kLevelNot0 ? level != 0 : level == 1);
    return is_fast ? fast : slow;
  }
  friend bool operator==(const ByLevel&, const ByLevel&) = default;
};

// The pixel clock in MHz of most rows, fast at every level but 0; the single-frame and
// resolution-dependent forms count ticks of the fast clock at every level.
inline constexpr double kPixelClockMHz = 28.6364;
inline constexpr ByLevel kClock28_6364{
    .fast = kPixelClockMHz, .slow = 14.3182, .when = FastWhen::kLevelNot0};

// ---- Exposure forms ------------------------------------------------------------------

enum class ExposureForm : uint8_t {
  kNone,                  // the map is not used by the row
  kFrameLength,           // the FPGA's frame length grows with the exposure
  kFrameLengthFromClock,  // the same from the pixel-clock count less 520 (CcdA03, CcdA04)
  kFrameSplit,            // whole frames counted, the remainder as the shutter line
  kSingleFrame,           // one frame at most, no frame count
  kResolutionDependent,   // frame split over a frame height that follows the index
};

// How the frame-length form counts lines: t / (L / f) or t x f / L.
enum class LineCount : uint8_t { kOverLineTime, kTimesClock };

struct FrameLengthConstants {
  ByLevel clock{};
  LineCount count = LineCount::kOverLineTime;
  // true: line length and minimum frame length are the timing's `lineLength` and
  // `frameLength` (the values below are unused).
  bool from_timing = false;
  uint16_t line_length = 0;  // L, pixel clocks
  uint16_t vmin_index0 = 0;  // minimum frame length at resolution index 0
  uint16_t vmin_other = 0;   // at every other index
  friend bool operator==(const FrameLengthConstants&, const FrameLengthConstants&) = default;
};

// The frame-split form: k = trunc(t / P) frames, then the remainder r in clocks
// c = trunc(r x f), line = (max(c, O + 1) - O) / Dv, shutter (N - line) x 4096. Rows
// whose offset is not subtracted keep the floor O + 1 and divide c itself.
struct FrameSplitConstants {
  ByLevel period{};  // P, microseconds
  ByLevel clock{};   // f
  uint16_t offset = 0;
  bool offset_subtracted = true;
  uint16_t divisor = 0;  // Dv
  uint16_t top = 0;      // N
  friend bool operator==(const FrameSplitConstants&, const FrameSplitConstants&) = default;
};

// The single-frame form: n = min(trunc(t x 28.6364 / Lt), Nf), shutter (Nf - n) x 4096.
struct SingleFrameConstants {
  ByLevel line_ticks{};  // Lt
  uint16_t top = 0;      // Nf
  friend bool operator==(const SingleFrameConstants&, const SingleFrameConstants&) = default;
};

// The resolution-dependent form of CcdA24 and CcdA41, one set for both: frame height N
// by index and map, line time T and ticks per line G by map.
struct ResolutionConstants {
  uint16_t top_index0 = 0;
  uint16_t top_other = 0;
  uint16_t top_packed_index1 = 0;
  double line_time_packed = 0;
  double line_time_legacy = 0;
  ByLevel ticks_packed{};  // G
  ByLevel ticks_legacy{};
};
// T x 28.6364 is 6452 and 6392 ticks: the line time at level 0.
inline constexpr ResolutionConstants kResolutionForm{
    .top_index0 = 2060,
    .top_other = 938,
    .top_packed_index1 = 1066,
    .line_time_packed = 225.30765040298363,
    .line_time_legacy = 223.21241496836197,
    .ticks_packed = {.fast = 3226, .slow = 6452, .when = FastWhen::kLevelNot0},
    .ticks_legacy = {.fast = 3196, .slow = 6392, .when = FastWhen::kLevelNot0}};

// One map's form and its constants (only those of `form` are meaningful).
struct MapExposure {
  ExposureForm form = ExposureForm::kNone;
  FrameLengthConstants frame_length{};
  FrameSplitConstants split{};
  SingleFrameConstants single{};
};

inline constexpr MapExposure kFromClockForm{.form = ExposureForm::kFrameLengthFromClock};
inline constexpr MapExposure kResolutionDependentForm{.form = ExposureForm::kResolutionDependent};

// One CCcd row's exposure and gain columns.
struct ExposureRow {
  CcdAfeMap map = CcdAfeMap::kPacked;
  CcdGainConstants gain{};
  MapExposure packed{};  // the packed map's form (kNone for legacy rows)
  MapExposure legacy{};  // the legacy map's form (kNone for packed rows)
  // The exposure is clamped to this range first (only CcdA31 narrows it).
  uint32_t min_time = 0;
  uint32_t max_time = std::numeric_limits<uint32_t>::max();
  // The map follows the AFE form byte read at open rather than the packed flag (CcdA34).
  bool map_from_afe_form = false;
};

// ---- Row constants, named as the rows share them ---------------------------------------

namespace exposure_rows {

constexpr MapExposure FrameLength(FrameLengthConstants c) {
  return {.form = ExposureForm::kFrameLength, .frame_length = c};
}
constexpr MapExposure FrameSplit(FrameSplitConstants c) {
  return {.form = ExposureForm::kFrameSplit, .split = c};
}
constexpr MapExposure SingleFrame(SingleFrameConstants c) {
  return {.form = ExposureForm::kSingleFrame, .single = c};
}

inline constexpr CcdGainConstants kGain495{.k = 495, .d0 = 225};
inline constexpr CcdGainConstants kGain495High{.k = 495, .d0 = 273};
inline constexpr CcdGainConstants kGain561{.k = 561, .d0 = 256};
inline constexpr CcdGainConstants kGain671{.k = 671, .d0 = 300};
inline constexpr CcdGainConstants kGain773{.k = 773, .d0 = 335};
inline constexpr CcdGainConstants kGain1050{.k = 1050, .d0 = 308};
inline constexpr CcdGainConstants kGain1546{.k = 1546, .d0 = 507};

constexpr FrameLengthConstants FixedLines(ByLevel clock, LineCount count, uint16_t line_length,
                                          uint16_t vmin) {
  return {.clock = clock,
          .count = count,
          .line_length = line_length,
          .vmin_index0 = vmin,
          .vmin_other = vmin};
}
inline constexpr FrameLengthConstants kLines845 =
    FixedLines(kClock28_6364, LineCount::kOverLineTime, 845, 505);
inline constexpr FrameLengthConstants kLines960 = FixedLines(
    {.fast = 28, .slow = 14, .when = FastWhen::kLevelNot0}, LineCount::kTimesClock, 960, 314);
inline constexpr FrameLengthConstants kLinesTimingA09{
    .clock = kClock28_6364, .count = LineCount::kTimesClock, .from_timing = true};
inline constexpr FrameLengthConstants kLinesTimingA10{
    .clock = {.fast = kPixelClockMHz, .slow = kPixelClockMHz, .when = FastWhen::kEveryLevel},
    .count = LineCount::kOverLineTime,
    .from_timing = true};
inline constexpr FrameLengthConstants kLines1834 =
    FixedLines(kClock28_6364, LineCount::kOverLineTime, 1834, 1054);
inline constexpr FrameLengthConstants kLines1958 =
    FixedLines(kClock28_6364, LineCount::kOverLineTime, 1958, 1228);
// The start-up programs 2308 clocks per line; the exposure counts 2288.
inline constexpr FrameLengthConstants kLines2288 =
    FixedLines(kClock28_6364, LineCount::kTimesClock, 2288, 818);
inline constexpr FrameLengthConstants kLines2926 =
    FixedLines(kClock28_6364, LineCount::kTimesClock, 2926, 1040);
inline constexpr FrameLengthConstants kLines3072 =
    FixedLines(kClock28_6364, LineCount::kTimesClock, 3072, 729);
inline constexpr FrameLengthConstants kLines3260{.clock = kClock28_6364,
                                                 .count = LineCount::kTimesClock,
                                                 .line_length = 3260,
                                                 .vmin_index0 = 2060,
                                                 .vmin_other = 1066};

// Frame periods: P = (N + 1) x Dv / f, given as the literal values the cameras use; the
// fast period is taken at level 1 only unless a row says otherwise.
constexpr FrameSplitConstants Split(double fast, double slow, uint16_t offset, uint16_t divisor,
                                    uint16_t top, FastWhen when = FastWhen::kLevel1) {
  return {.period = {.fast = fast, .slow = slow, .when = when},
          .clock = kClock28_6364,
          .offset = offset,
          .divisor = divisor,
          .top = top};
}
inline constexpr FrameSplitConstants kSplit499 =
    Split(13619.030325040858, 27238.060650081716, 520, 780, 499);
inline constexpr FrameSplitConstants kSplit1067 =
    Split(66758.39141791567, 133516.78283583134, 800, 1790, 1067);
inline constexpr FrameSplitConstants kSplit1051 =
    Split(66492.99492953025, 132985.9898590605, 800, 1810, 1051);
inline constexpr FrameSplitConstants kSplit1053 =
    Split(66104.11923286448, 132208.23846572897, 800, 1796, 1053);
inline constexpr FrameSplitConstants kSplit1227 =
    Split(82334.37163889318, 164668.74327778636, 1100, 1920, 1227);
// Clocked by the integer factors 16 and 8: r x 16 is exact in double precision, so the
// product equals the 32-bit integer one over every remainder of a frame.
constexpr FrameSplitConstants Clocked16(FrameSplitConstants c) {
  c.clock = {.fast = 16, .slow = 8, .when = FastWhen::kLevelNot0};
  return c;
}
inline constexpr FrameSplitConstants kSplit791 = Clocked16(Split(63063, 126126, 848, 1274, 791));
inline constexpr FrameSplitConstants kSplit1051x16 =
    Clocked16(Split(119007.5, 238015, 800, 1810, 1051));
// CcdA34's period is 818 lines of 154.90773979969552 us, halved at every level but 0.
inline constexpr double kPeriodA34 = 818 * 154.90773979969552;
inline constexpr FrameSplitConstants kSplit817 =
    Split(kPeriodA34 / 2, kPeriodA34, 1251, 2288, 817, FastWhen::kLevelNot0);
inline constexpr FrameSplitConstants kSplit1048Packed =
    Split(106012.13839728458, 212024.27679456916, 1530, 2894, 1048, FastWhen::kLevelNot0);
constexpr FrameSplitConstants OffsetKept(FrameSplitConstants c) {
  c.offset_subtracted = false;
  return c;
}
inline constexpr FrameSplitConstants kSplit1048Legacy = OffsetKept(kSplit1048Packed);

inline constexpr SingleFrameConstants kSingle871{.line_ticks = {.fast = 2544, .slow = 5088},
                                                 .top = 871};
inline constexpr SingleFrameConstants kSingle733{.line_ticks = {.fast = 3032, .slow = 6064},
                                                 .top = 733};

constexpr ExposureRow PackedRow(CcdGainConstants gain, MapExposure form) {
  return {.map = CcdAfeMap::kPacked, .gain = gain, .packed = form};
}
constexpr ExposureRow LegacyRow(CcdGainConstants gain, MapExposure form) {
  return {.map = CcdAfeMap::kLegacy, .gain = gain, .legacy = form};
}
constexpr ExposureRow DualRow(CcdGainConstants gain, MapExposure packed, MapExposure legacy) {
  return {.map = CcdAfeMap::kDual, .gain = gain, .packed = packed, .legacy = legacy};
}
constexpr ExposureRow DualRow(CcdGainConstants gain, MapExposure both) {
  return DualRow(gain, both, both);
}
constexpr ExposureRow Clamped(ExposureRow row, uint32_t min_time, uint32_t max_time) {
  row.min_time = min_time;
  row.max_time = max_time;
  return row;
}
constexpr ExposureRow MapFromAfeForm(ExposureRow row) {
  row.map_from_afe_form = true;
  return row;
}

// Index = row number - 1 (CcdA01 at 0).
inline constexpr std::array<ExposureRow, 42> kExposureRows{{
    /* CcdA01 */ PackedRow(kGain495, FrameLength(kLines845)),
    /* CcdA02 */ PackedRow(kGain495, FrameLength(kLines845)),
    /* CcdA03 */ PackedRow(kGain495, kFromClockForm),
    /* CcdA04 */ PackedRow(kGain495, kFromClockForm),
    /* CcdA05 */ PackedRow(kGain495High, FrameLength(kLines960)),
    /* CcdA06 */ PackedRow(kGain495High, FrameLength(kLines960)),
    /* CcdA07 */ PackedRow(kGain495High, FrameLength(kLines960)),
    /* CcdA08 */ PackedRow(kGain495High, FrameLength(kLines960)),
    /* CcdA09 */ PackedRow(kGain495High, FrameLength(kLinesTimingA09)),
    /* CcdA10 */ PackedRow(kGain495, FrameLength(kLinesTimingA10)),
    /* CcdA11 */ LegacyRow(kGain671, FrameSplit(kSplit499)),
    /* CcdA12 */ PackedRow(kGain495High, FrameLength(kLines960)),
    /* CcdA13 */ PackedRow(kGain495High, FrameLength(kLines960)),
    /* CcdA14 */ PackedRow(kGain495High, FrameLength(kLines960)),
    /* CcdA15 */ PackedRow(kGain495High, FrameLength(kLines960)),
    /* CcdA16 */ DualRow(kGain495, FrameSplit(kSplit1053), FrameSplit(kSplit1067)),
    /* CcdA17 */ PackedRow(kGain495, FrameLength(kLines1834)),
    /* CcdA18 */ DualRow(kGain495, FrameSplit(kSplit1053), FrameSplit(kSplit1067)),
    /* CcdA19 */ PackedRow(kGain495, FrameLength(kLines1834)),
    /* CcdA20 */ LegacyRow(kGain495, FrameSplit(kSplit1067)),
    /* CcdA21 */ DualRow(kGain773, FrameSplit(kSplit1053), FrameSplit(kSplit1051)),
    /* CcdA22 */ LegacyRow(kGain495, FrameSplit(kSplit1067)),
    /* CcdA23 */ LegacyRow(kGain773, FrameSplit(kSplit1051)),
    /* CcdA24 */ DualRow(kGain1050, kResolutionDependentForm),
    /* CcdA25 */ LegacyRow(kGain561, FrameSplit(kSplit791)),
    /* CcdA26 */ LegacyRow(kGain773, FrameSplit(kSplit1051x16)),
    /* CcdA27 */ DualRow(kGain1546, FrameSplit(kSplit1053), FrameSplit(kSplit1051)),
    /* CcdA28 */ PackedRow(kGain1546, FrameLength(kLines1834)),
    /* CcdA29 */ LegacyRow(kGain773, FrameSplit(kSplit1051x16)),
    /* CcdA30 */ DualRow(kGain773, FrameSplit(kSplit1053), FrameSplit(kSplit1051)),
    /* CcdA31 */ Clamped(PackedRow(kGain773, FrameLength(kLines1834)), 127, 60000000),
    /* CcdA32 */ DualRow(kGain561, FrameSplit(kSplit1227)),
    /* CcdA33 */ PackedRow(kGain561, FrameLength(kLines1958)),
    /* CcdA34 */ MapFromAfeForm(DualRow(kGain495, FrameSplit(kSplit817), SingleFrame(kSingle871))),
    /* CcdA35 */ PackedRow(kGain495, FrameLength(kLines2288)),
    /* CcdA36 */ DualRow(kGain495High, FrameSplit(kSplit1048Packed), FrameSplit(kSplit1048Legacy)),
    /* CcdA37 */ PackedRow(kGain495High, FrameLength(kLines2926)),
    /* CcdA38 */ DualRow(kGain495, SingleFrame(kSingle733)),
    /* CcdA39 */ PackedRow(kGain495, FrameLength(kLines3072)),
    /* CcdA40 */ PackedRow(kGain1050, FrameLength(kLines3260)),
    /* CcdA41 */ DualRow(kGain1050, kResolutionDependentForm),
    /* CcdA42 */ PackedRow(kGain1050, FrameLength(kLines3260)),
}};
// Every row names the form of each map it writes and a gain law: a row left out of the
// table would have neither.
constexpr bool ExposureRowsComplete() {
  for (const ExposureRow& row : kExposureRows) {
    if (row.gain.k == 0) return false;
    if (row.map != CcdAfeMap::kLegacy && row.packed.form == ExposureForm::kNone) return false;
    if (row.map != CcdAfeMap::kPacked && row.legacy.form == ExposureForm::kNone) return false;
  }
  return true;
}
static_assert(kExposureRows.size() == 42 && ExposureRowsComplete());

}  // namespace exposure_rows

using exposure_rows::kExposureRows;

// ---- Operations ----------------------------------------------------------------------

struct ExposureInputs {
  uint32_t time_us = 0;
  uint16_t speed_level = 0;
  bool packed_afe = false;    // the driver's packed flag
  uint8_t resolution = 0;     // the pipeline's resolution index
  uint32_t line_length = 0;   // the timing's `lineLength` (rows whose lines come from it)
  uint32_t frame_length = 0;  // the timing's `frameLength`
  uint8_t afe_form = 0;       // the AFE form byte read at open (CcdA34)
};

// The map the row writes for these inputs: true for the packed one.
bool UsesPackedMap(const ExposureRow& row, const ExposureInputs& in);
// The packed flag the driver holds after the exposure write: CcdA34 sets it from its AFE
// form byte, every other row leaves it as it is.
bool ExposurePackedAfe(const ExposureRow& row, const ExposureInputs& in);

// The writes of the row's exposure form; earlier writes of a form are unchecked, so the
// answer is the last write's (the FPGA list's, the shutter line's).
CcdWrites ExposureWrites(const ExposureRow& row, const ExposureInputs& in);

// The gain write: the gain code to register 1 (legacy map) or 5 (packed map); a dual
// row picks the map by the packed flag.
CcdWrites GainWrites(const ExposureRow& row, uint16_t gain_percent, bool packed_afe);

// ---- Pieces shared with the still switches ----------------------------------------

// trunc(x) as an unsigned 32-bit count: 0 for a negative or undefined value, the
// largest count above 32 bits.
uint32_t TruncCount(double x);

// Whole frames of `period` in t, and the remainder t - trunc(frames x period).
struct FrameRemainder {
  uint32_t frames = 0;
  uint32_t remainder = 0;
  friend bool operator==(const FrameRemainder&, const FrameRemainder&) = default;
};
FrameRemainder SplitFrames(uint32_t time_us, double period);

// top - line, 0 once the line reaches the top: a remainder a microsecond past a frame's
// last whole line gives the longest shutter, never a wrapped register value.
uint32_t LinesToTop(uint32_t top, uint32_t line);
// The shutter register's value of that line: LinesToTop x 4096.
uint32_t ShutterValue(uint32_t top, uint32_t line);

// The resolution-dependent form's counts: frame height N, period P = N x T (halved at
// level 1), whole frames and remainder, and the remainder's line in ticks G.
struct ResolutionLines {
  uint32_t top = 0;
  double period = 0;
  FrameRemainder split{};
  uint32_t ticks = 0;
  uint16_t line = 0;
};
ResolutionLines CountResolutionLines(bool packed, uint8_t resolution, uint16_t speed_level,
                                     uint32_t time_us);

// The frame-length form's line count n and frame length V (V = Vmin while n < Vmin, else
// n + 1). A line length of 0 (timing not loaded yet) counts no lines.
struct FrameLines {
  uint32_t lines = 0;
  uint32_t frame = 0;
  friend bool operator==(const FrameLines&, const FrameLines&) = default;
};
FrameLines CountFrameLines(const FrameLengthConstants& c, const ExposureInputs& in);

// The FPGA frame length V: registers 0 and 1 (low and high 16 bits), then the pulse on 9.
CcdWrites FpgaFrameLength(uint32_t frame_lines);

}  // namespace ostrel::models::ccd
